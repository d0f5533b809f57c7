// Find, Find Next and Replace on the active tab's editor through the main window's modeless find
// and replace dialogs. A failed search beeps and says "Text not found" in the tab's status line.
// When the result grid has the focus, Find and Find Next search the grid instead, as its keys do.
#include "Main.h"

#include "execution/FrameGrid.h"

#include "workspace/Editor.h"
#include "workspace/FindReplaceDialog.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QApplication>

void TForm1::CreateFindDialogs()
{
    LSFindDialogW = new TFindDialog(this);
    connect(LSFindDialogW, &TFindDialog::Find, this, &TForm1::LSFindDialogWFind);
    LSReplaceDialogW = new TReplaceDialog(this);
    connect(LSReplaceDialogW, &TReplaceDialog::Find, this, &TForm1::LSReplaceDialogWFind);
    connect(LSReplaceDialogW, &TReplaceDialog::Replace, this, &TForm1::LSReplaceDialogWReplace);
}

namespace {
void ShowModeless(QDialog* dialog)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
} // namespace

namespace {
// The active tab's grid when the focus is in it (its cells, cell editors or find bar).
TFrame_grid* FocusedGrid(TPC* pages)
{
    TMyTabSheet* sheet = pages->ActiveSheet();
    QWidget* focused = QApplication::focusWidget();
    if (!sheet || !sheet->GridFrame || !focused || !sheet->GridFrame->isVisible())
        return nullptr;
    return sheet->GridFrame->isAncestorOf(focused) ? sheet->GridFrame : nullptr;
}
} // namespace

void TForm1::Find1Click()
{
    if (TFrame_grid* grid = FocusedGrid(Pages))
        grid->ShowFindBar();
    else
        ShowModeless(LSFindDialogW);
}

void TForm1::Replace1Click()
{
    ShowModeless(LSReplaceDialogW);
}

void TForm1::LSFindDialogWFind()
{
    FindNext1Click();
    LSFindDialogW->close();
}

// Before any search the find text is empty, which finds nothing.
void TForm1::FindNext1Click()
{
    if (TFrame_grid* grid = FocusedGrid(Pages))
        grid->FindAgain();
    else if (TMyTabSheet* sheet = Pages->ActiveSheet())
        sheet->Editor->FindText(LSFindDialogW->Options());
}

void TForm1::LSReplaceDialogWFind()
{
    if (TMyTabSheet* sheet = Pages->ActiveSheet())
        sheet->Editor->ReplaceText(false, LSReplaceDialogW->Options());
    LSReplaceDialogW->close();
}

void TForm1::LSReplaceDialogWReplace()
{
    if (TMyTabSheet* sheet = Pages->ActiveSheet())
        sheet->Editor->ReplaceText(true, LSReplaceDialogW->Options());
    LSReplaceDialogW->close();
}
