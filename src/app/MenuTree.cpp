// The Tree menu and the query tree's pop-up menu: opening, previewing, adding, deleting and
// renaming queries and the own connections of their tabs, each with the rule that enables its
// items when it opens.
#include "Main.h"

#include "app/MenuItems.h"
#include "coordinator/Mediator.h"
#include "printing/PrintCommands.h"
#include "project/Project.h"
#include "project/Tree.h"
#include "widgets/DialogService.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void TForm1::CreateTreeMenu()
{
    ree1 = menuBar()->addMenu("&Tree");
    mmOpenNode = AddMenuItem(ree1, "&Edit Query", "Ctrl+E", [this] { mmOpenNodeClick(); });
    mmPreviewQuery = AddMenuItem(ree1, "Pre&view Query", "F4", [this] { mmPreviewQueryClick(); });
    ree1->addSeparator();
    AddQuery1 = AddMenuItem(ree1, "&Add Query", "Ctrl+N", [] { Mediator->AddQuery(false); });
    mmAddSubquery = AddMenuItem(ree1, "Add &Subquery", "Ctrl+Shift+N", [] { Mediator->AddQuery(true); });
    mmDeleteQuery = AddMenuItem(ree1, "&Delete Query", QString(), [this] { Delete1Click(); });
    mmRenameQuery = AddMenuItem(ree1, "&Rename Query", QString(), [] { Mediator->RenameSelectedQuery(); });
    ree1->addSeparator();
    mmNewConnection =
        AddMenuItem(ree1, "&New Connection", QString(), [] { Mediator->OpenFocusedQueryWithNewConnection(); });
    mmEndConnection = AddMenuItem(ree1, "End &Connection", QString(), [this] { EndConnection1Click(); });
    connect(ree1, &QMenu::aboutToShow, this, &TForm1::ree1Click);
}

void TForm1::CreateTreePopupMenu()
{
    TreePopupMenu = new QMenu(this);
    ptOpenQuery = AddMenuItem(TreePopupMenu, "Edit Query", QString(), [this] { mmOpenNodeClick(); });
    ptPrintNode =
        AddMenuItem(TreePopupMenu, "Print Query", QString(), [this] { TPrintCommands::Of(this).mmPrintNodeClick(); });
    PrintTree = AddMenuItem(TreePopupMenu, "Print Tree", QString(), [this] { TPrintCommands::Of(this).PrintTreeClick(); });
    PrintTree->setVisible(false);
    TreePopupMenu->addSeparator();
    Add1 = AddMenuItem(TreePopupMenu, "Add Query", QString(), [] { Mediator->AddQuery(false); });
    ptAddSubquery = AddMenuItem(TreePopupMenu, "Add Subquery", QString(), [] { Mediator->AddQuery(true); });
    Delete1 = AddMenuItem(TreePopupMenu, "Delete Query", QString(), [this] { Delete1Click(); });
    RenameQuery1 = AddMenuItem(TreePopupMenu, "Rename Query", QString(), [] { Mediator->RenameSelectedQuery(); });
    TreePopupMenu->addSeparator();
    NewConnection = AddMenuItem(TreePopupMenu, "New Connection", QString(),
                                [] { Mediator->OpenFocusedQueryWithNewConnection(); });
    EndConnection1 = AddMenuItem(TreePopupMenu, "End Connection", QString(), [this] { EndConnection1Click(); });
    connect(TreePopupMenu, &QMenu::aboutToShow, this, &TForm1::TreePopupMenuPopup);
    // A right click selects the node under the mouse first (the view's own press handling).
    connect(QueryTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { TreePopupMenu->popup(QueryTree->viewport()->mapToGlobal(at)); });
}

namespace {
// The rule shared by the Tree menu and the tree's pop-up menu.
struct TTreeItems
{
    QAction* NewConnection;
    QAction* PreviewQuery; // none in the pop-up menu
    QAction* OpenNode;
    QAction* DeleteQuery;
    QAction* RenameQuery;
    QAction* AddSubquery;
    QAction* EndConnection;
};

// Without an Oracle client the embedded databases still take logons (Login stays enabled too), and
// printing needs no database at all: a missing client disables nothing here.
void EnableTreeItems(const TTreeItems& items, const TTree& tree, const TPC& pages)
{
    const auto enable = [](QAction* item, bool enabled) {
        if (item)
            item->setEnabled(enabled);
    };
    bool hasNode = false;
    if (tree.FocusIsGroup(hasNode)) {
        for (QAction* item : {items.NewConnection, items.PreviewQuery, items.OpenNode})
            enable(item, false);
    } else {
        enable(items.NewConnection, hasNode);
    }
    const TQueryNode* selected = tree.SelectedNode();
    for (QAction* item : {items.DeleteQuery, items.RenameQuery, items.OpenNode, items.AddSubquery, items.PreviewQuery})
        enable(item, selected != nullptr);
    const TMyTabSheet* sheet = selected ? pages.Sheet(pages.FindTabById(selected->Data()->TabId)) : nullptr;
    enable(items.EndConnection, sheet && sheet->TabSession);
    if (sheet && sheet->Running) {
        enable(items.NewConnection, false);
        enable(items.EndConnection, false);
    }
}
} // namespace

void TForm1::ree1Click()
{
    EnableTreeItems({mmNewConnection, mmPreviewQuery, mmOpenNode, mmDeleteQuery, mmRenameQuery, mmAddSubquery,
                     mmEndConnection},
                    *QueryTree, *Pages);
}

// Print Query is enabled for a query, never for a group.
void TForm1::TreePopupMenuPopup()
{
    EnableTreeItems({NewConnection, nullptr, ptOpenQuery, Delete1, RenameQuery1, ptAddSubquery, EndConnection1},
                    *QueryTree, *Pages);
    bool hasNode = false;
    const bool group = QueryTree->FocusIsGroup(hasNode);
    ptPrintNode->setEnabled(hasNode && !group);
}

void TForm1::mmOpenNodeClick()
{
    QueryTree->OpenFocusedQuery(false);
    if (TMyTabSheet* sheet = Pages->ActiveSheet())
        sheet->FocusEditor();
}

// The preview follows the tree's selection by itself; F4 shows the selected query there again,
// after it was edited, say.
void TForm1::mmPreviewQueryClick()
{
    Mediator->PreviewSelectedQuery();
}

void TForm1::Delete1Click()
{
    if (!Mediator->PrepareDeleteSelectedQueries()) {
        Dialogs().MessageBox("Query or it's subquery is running! Stop it to delete.", TMsgIcon::Information,
                             TMsgButtons::Ok);
        return;
    }
    QueryTree->DeleteSelectedNodes();
    Project->Modified = true;
    Mediator->UpdateControls();
}
