// The text commands of the Edit menu, the tool bar and the tab pop-up menu on the active query
// tab: undo and redo, the clipboard, clear, select all, comment and uncomment.
#include "Main.h"

#include "app/FocusedControl.h"
#include "coordinator/Mediator.h"
#include "execution/FrameGrid.h"
#include "widgets/DialogService.h"
#include "workspace/CommentText.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTableView>

namespace {
// The clipboard commands go to whatever control has the focus (the editor, the output pane, an
// in-place editor of the grid or of the bind variables list). They are queued, so they reach the
// control after the command has returned, when a menu that was open has given the focus back.
void PostToFocusedControl(const char* command)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->metaObject()->indexOfSlot(QByteArray(command) + "()") >= 0)
        QMetaObject::invokeMethod(focused, command, Qt::QueuedConnection);
}

bool GridRowFocused(const TMyTabSheet* sheet)
{
    return sheet && sheet->GridFrame && sheet->GridFrame->dbgrid->currentIndex().isValid();
}
} // namespace

void TForm1::Undo1Click()
{
    if (TMyTabSheet* sheet = Pages->ActiveSheet(); sheet && sheet->Editor->CanUndo())
        sheet->Editor->undo();
}

void TForm1::Redo1Click()
{
    if (TMyTabSheet* sheet = Pages->ActiveSheet(); sheet && sheet->Editor->CanRedo())
        sheet->Editor->redo();
}

void TForm1::Cut1Click()
{
    PostToFocusedControl("cut");
}

void TForm1::Copy1Click()
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    const TFocusKind focus = FocusedControlKind(this);
    const bool gridFocus = focus != TFocusKind::Editor && focus != TFocusKind::QueryTree
                           && focus != TFocusKind::SessionTree && focus != TFocusKind::TabContainer
                           && focus != TFocusKind::Memo;
    if (sheet && !sheet->ScriptOutputShown && gridFocus && GridRowFocused(sheet))
        sheet->GridFrame->grCopyRowsClick();
    PostToFocusedControl("copy");
}

// Unlike the grid's own Copy, the rows keep their final line break.
void TForm1::mmCopyRowsClick()
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    if (!sheet || sheet->ScriptOutputShown || !sheet->GridFrame || sheet->GridFrame->RecordCount() == 0)
        return;
    if (GridRowFocused(sheet))
        QApplication::clipboard()->setText(sheet->GridFrame->SelectedRowsText());
}

void TForm1::Paste1Click()
{
    PostToFocusedControl("paste");
}

void TForm1::Clear1Click()
{
    if (TMyTabSheet* sheet = Pages->ActiveSheet(); sheet && sheet->Editor->HasSelection())
        sheet->Editor->removeSelectedText();
}

void TForm1::SelectAll1Click()
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    if (!sheet)
        return;
    switch (FocusedControlKind(this)) {
    case TFocusKind::Editor:
        sheet->Editor->selectAll();
        break;
    case TFocusKind::Other:
        if (sheet->GridFrame)
            sheet->GridFrame->grSelectAllClick();
        break;
    case TFocusKind::Memo:
        if (sheet->OutputMemo)
            sheet->OutputMemo->selectAll();
        break;
    default:
        break;
    }
}

void TForm1::Comment1Click()
{
    if (TMyTabSheet* sheet = Pages->ActiveSheet(); sheet && !sheet->Editor->isReadOnly())
        sheet->Editor->replaceSelectedText(CommentText(sheet->Editor->selectedText()));
}

void TForm1::UnComment1Click()
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    if (!sheet || FocusedControlKind(this) != TFocusKind::Editor || sheet->Editor->isReadOnly())
        return;
    const TUncommentResult result = UncommentText(sheet->Editor->selectedText());
    if (!result.Error.isEmpty()) {
        Dialogs().MessageBox(result.Error, TMsgIcon::None, TMsgButtons::Ok);
        return;
    }
    sheet->Editor->replaceSelectedText(result.Text);
}
