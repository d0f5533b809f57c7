// The Edit menu and its rule: undo and redo follow the active editor, Clear and UnComment its
// selection, Paste the clipboard, Select All and Copy Row(s) the control that has the focus.
#include "Main.h"

#include "app/FocusedControl.h"
#include "app/MenuItems.h"
#include "execution/FrameGrid.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QItemSelectionModel>
#include <QTableView>

void TForm1::CreateEditMenu()
{
    Edit2 = menuBar()->addMenu("&Edit");
    Undo1 = AddMenuItem(Edit2, "&Undo", "Ctrl+Z", [this] { Undo1Click(); });
    Redo1 = AddMenuItem(Edit2, "&Redo", "Ctrl+Alt+Z", [this] { Redo1Click(); });
    Edit2->addSeparator();
    Cut1 = AddMenuItem(Edit2, "Cu&t", "Ctrl+X", [this] { Cut1Click(); });
    Copy1 = AddMenuItem(Edit2, "&Copy", "Ctrl+C", [this] { Copy1Click(); });
    Paste1 = AddMenuItem(Edit2, "&Paste", "Ctrl+V", [this] { Paste1Click(); });
    Clear1 = AddMenuItem(Edit2, "Cle&ar", QString(), [this] { Clear1Click(); });
    SelectAll1 = AddMenuItem(Edit2, "Select A&ll", "Ctrl+A", [this] { SelectAll1Click(); });
    CreateCopyGridAsMenu();
    Edit2->addSeparator();
    Comment1 = AddMenuItem(Edit2, "C&omment", QString(), [this] { Comment1Click(); });
    UnComment1 = AddMenuItem(Edit2, "UnCo&mment", QString(), [this] { UnComment1Click(); });
    Edit2->addSeparator();
    Find1 = AddMenuItem(Edit2, "&Find...", "Ctrl+F", [this] { Find1Click(); });
    FindNext1 = AddMenuItem(Edit2, "Find &Next", "F3", [this] { FindNext1Click(); });
    Replace1 = AddMenuItem(Edit2, "R&eplace...", QString(), [this] { Replace1Click(); });

    // Hidden: the menu does not show it, Ctrl+Shift+C reaches it (registered with the shortcuts).
    mmCopyRows = new QAction("Copy Row(s)", Edit2);
    mmCopyRows->setShortcut(QKeySequence("Ctrl+Shift+C"));
    mmCopyRows->setEnabled(false);
    connect(mmCopyRows, &QAction::triggered, this, &TForm1::mmCopyRowsClick);

    Undo1->setIcon(CommandIcon("edit-undo"));
    Redo1->setIcon(CommandIcon("edit-redo"));
    Cut1->setIcon(CommandIcon("edit-cut"));
    Copy1->setIcon(CommandIcon("edit-copy"));
    Paste1->setIcon(CommandIcon("edit-paste"));
    connect(Edit2, &QMenu::aboutToShow, this, &TForm1::Edit1Click);
}

// The grid's copy forms act on the active tab's grid, whichever control has the focus.
void TForm1::CreateCopyGridAsMenu()
{
    mmCopyGridAs = Edit2->addMenu("Copy &Grid Selection");
    const auto addForm = [this](const QString& caption, void (TFrame_grid::*handler)()) {
        mmCopyGridAs->addAction(caption, this, [this, handler] {
            TMyTabSheet* sheet = Pages->ActiveSheet();
            if (sheet && sheet->GridFrame && !sheet->ScriptOutputShown)
                (sheet->GridFrame->*handler)();
        });
    };
    addForm("Copy with Headers", &TFrame_grid::grCopyWithHeadersClick);
    addForm("Copy as CSV", &TFrame_grid::grCopyAsCsvClick);
    addForm("Copy as INSERT Statements", &TFrame_grid::grCopyAsInsertClick);
    addForm("Copy as Markdown table", &TFrame_grid::grCopyAsMarkdownClick);
}

void TForm1::Edit1Click()
{
    const TMyTabSheet* active = Pages->ActiveSheet();
    const TEditor* editor = active ? active->Editor : nullptr;
    const bool selection = editor && editor->HasSelection();
    Undo1->setEnabled(editor && editor->CanUndo());
    Redo1->setEnabled(editor && editor->CanRedo());
    const bool queryTab = Pages->currentIndex() > 0;
    Clear1->setEnabled(queryTab && selection);
    UnComment1->setEnabled(queryTab && selection);
    Comment1->setEnabled(queryTab);
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    Paste1->setEnabled(clipboard && clipboard->hasText());

    const TFocusKind focus = FocusedControlKind(this);
    const int gridRows = active && active->GridFrame ? active->GridFrame->RecordCount() : 0;
    switch (focus) {
    case TFocusKind::Editor:
        SelectAll1->setEnabled(editor && editor->length() > 0 ? true : gridRows > 0);
        break;
    case TFocusKind::Other:
        SelectAll1->setEnabled(gridRows > 0);
        break;
    case TFocusKind::Memo:
        SelectAll1->setEnabled(active && active->OutputMemo && !active->OutputMemo->document()->isEmpty());
        break;
    default:
        SelectAll1->setEnabled(false);
    }
    const bool gridRowFocused =
        active && active->GridFrame && active->GridFrame->dbgrid->currentIndex().isValid();
    mmCopyRows->setEnabled(focus == TFocusKind::Other && gridRowFocused);
    mmCopyGridAs->setEnabled(active && !active->ScriptOutputShown && gridRows > 0
                             && active->GridFrame->dbgrid->selectionModel()->hasSelection());
}
