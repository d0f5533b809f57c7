// Find, Find Next and Replace on the active tab's editor through the main window's modeless find
// and replace dialogs. A failed search beeps and says "Text not found" in the tab's status line.
#include "Main.h"

#include "workspace/Editor.h"
#include "workspace/FindReplaceDialog.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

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

void TForm1::Find1Click()
{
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
    if (TMyTabSheet* sheet = Pages->ActiveSheet())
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
