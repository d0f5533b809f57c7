// Coordinator operations behind the query tree's commands, and the preview tab that follows
// the tree's selection.
#include "Mediator.h"

#include "app/Main.h"
#include "project/Project.h"
#include "project/Tree.h"
#include "widgets/CollapsibleSplitter.h"
#include "widgets/DialogService.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

void TMediator::AddQuery(bool asSubquery)
{
    const QString name = "Query" + QString::number(Pages->LastTabId);
    TQueryTreeModel* nodes = QueryTree->Model();
    TQueryNode* selected = QueryTree->SelectedNode();

    if (!asSubquery && !nodes->FirstNode()) {
        auto data = std::make_unique<TBasicNodeData>("Empty project", 0);
        data->TabId = -1;
        TQueryNode* group = nodes->AddNode(nullptr, std::move(data));
        QueryTree->SelectNode(group);
        QueryTree->StartEditing(group);
    } else {
        TQueryNode* parent = nullptr;
        if (asSubquery) {
            const TQueryNode* root = nodes->Root();
            parent = selected ? selected : root->HasChildren() ? root->Child(root->ChildCount() - 1) : nodes->Root();
            if (!TQueryTreeModel::FitsUnder(parent, 1)) {
                Dialogs().MessageBox(TreeDepthLimitMessage(), TMsgIcon::Information, TMsgButtons::Ok);
                return;
            }
            if (parent != root && !parent->HasChildren())
                QueryTree->TurnQueryIntoGroup(parent, false);
        } else {
            parent = selected ? selected->Parent() : nodes->Root();
        }
        auto data = std::make_unique<TBasicNodeData>(name, 1);
        data->TabId = -1;
        TQueryNode* query = nodes->AddNode(parent, std::move(data));
        OpenQueryTab(-1, query, false, std::nullopt, name, query->Data()->TabId);
        if (parent != nodes->Root())
            QueryTree->ExpandNode(parent);
        QueryTree->SelectNode(query);
        QueryTree->StartEditing(query);
        Project->Modified = true;
    }

    UpdateControls();
    if (MainForm->cxSplitter1->IsCollapsed()) {
        QueryTree->EndEditing();
        if (TMyTabSheet* sheet = Pages->ActiveSheet())
            sheet->FocusEditor();
    }
}

void TMediator::RenameSelectedQuery()
{
    if (TQueryNode* node = QueryTree->SelectedNode())
        QueryTree->StartEditing(node);
    UpdateControls();
}

// Queued runs and own sessions of the subtree's tabs are wound up by the run queue and the
// session layer; what is decided here is that a running query blocks the deletion.
bool TMediator::PrepareDeleteSelectedQueries()
{
    TQueryNode* selected = QueryTree->SelectedNode();
    for (TQueryNode* node = selected; node && TQueryTreeModel::IsInSubtree(node, selected);
         node = TQueryTreeModel::NextNode(node)) {
        TMyTabSheet* sheet = Pages->Sheet(FindTabIndex(node->Data()->TabId));
        if (!sheet)
            continue;
        if (sheet->Queued) {
            DequeueRun(sheet->TabId, false);
            sheet->Queued = false;
            SetRunImage(sheet->TabId, -1);
        }
        if (sheet->Running)
            return false;
        if (sheet->TabSession) {
            RemoveSessionNode(sheet->TabSession, sheet->TabId);
            EndTabConnection(sheet->TabId, node->Data()->Name);
            UpdateControls();
        }
    }
    return true;
}

namespace {
void ShowInPreview(TPC* pages, TQueryNode* node)
{
    TMyTabSheet* preview = pages->Sheet(0);
    const TBasicNodeData* data = node->Data();
    preview->SetEditorText(data->SqlText.value_or(QString()));
    pages->setTabText(0, TPC::EscapeAmpersands("Preview - " + data->Name));
    preview->QueryNode = data->SqlText ? node : nullptr;
}
}

void TMediator::PreviewSelectedQuery()
{
    TQueryNode* node = QueryTree->SelectedOrFirstNode();
    if (node && !node->HasChildren() && Pages->Sheet(0)) {
        ShowInPreview(Pages, node);
        Pages->setCurrentIndex(0);
    }
    UpdateControls();
}

void TMediator::RefreshPreview()
{
    const TMyTabSheet* preview = Pages->Sheet(0);
    if (preview && preview->QueryNode && !preview->QueryNode->HasChildren())
        ShowInPreview(Pages, preview->QueryNode);
}
