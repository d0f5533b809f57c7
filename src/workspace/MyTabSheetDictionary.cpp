// The tab's dictionary pop-up: opened by typing (after the pop-up delay), Backspace and
// Ctrl+Space, entered with Down and Page Down, closed by editing keys and clicks, and the
// insertion of the chosen name; and the load of the tab's own session's dictionary.
#include "MyTabSheet.h"

#include "coordinator/Mediator.h"
#include "dictionary/DictionaryFilter.h"
#include "dictionary/DictionaryLists.h"
#include "dictionary/EditorPopupTableList.h"
#include "dictionary/ThreadUpdateDictionary.h"
#include "oracle/OracleSession.h"
#include "workspace/Editor.h"
#include "workspace/PC.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTableView>

namespace {

// The pop-up stays within the editor, this far from its right edge.
constexpr int RightBorderRoom = 380;

// The editor shows the busy-but-usable cursor while the pop-up is being filled.
class TBusyCursor
{
public:
    // The constructor saves the widget's cursor before switching to the busy one, and the
    // destructor puts it back, so every return path of the pop-up filling restores the editor's
    // cursor.
    explicit TBusyCursor(QWidget* widget) : Widget(widget), Saved(widget->cursor())
    {
        Widget->setCursor(Qt::BusyCursor);
    }
    ~TBusyCursor() { Widget->setCursor(Saved); }
    // Copying is removed so that only one object restores the saved cursor.
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    QWidget* Widget;
    QCursor Saved;
};

}

// The pop-up is a child of the tab; its Exited signal, raised when the user leaves the list, leads
// through PopupListExit to InsertChosenName.
void TMyTabSheet::CreatePopupList()
{
    PopupList = new TEditorPopupTableList(this);
    connect(PopupList, &TEditorPopupTableList::Exited, this, &TMyTabSheet::PopupListExit);
}

// Returns true to let the key reach the editor. While the pop-up is hidden every key passes. Down
// and Page Down move focus into the list and are kept from the editor; Page Down is also sent on
// to the list, so it pages at once. Navigation and editing keys close the pop-up but still reach
// the editor.
bool TMyTabSheet::PopupKeyDown(int key)
{
    if (!PopupList->isVisible())
        return true;
    switch (key) {
    case Qt::Key_Backspace:
        // The editor has not yet deleted the character, so the filter runs as though it were gone.
        ShowDictionaryPopup(true, false);
        return true;
    case Qt::Key_Down:
        PopupList->cxListView1->setFocus();
        return false;
    case Qt::Key_PageDown: {
        PopupList->cxListView1->setFocus();
        QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(PopupList->cxListView1, &pageDown);
        return false;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_PageUp:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        HidePopupList();
        return true;
    default:
        return true;
    }
}

void TMyTabSheet::PopupTimerTick()
{
    // Stopping first makes each pause in typing fill the pop-up once instead of on every tick.
    PopupTimer->stop();
    ShowDictionaryPopup(false, false);
}

void TMyTabSheet::PopupListExit()
{
    InsertChosenName();
}

void TMyTabSheet::HidePopupList()
{
    PopupList->hide();
}

void TMyTabSheet::ShowDictionaryPopup(bool backspace, bool forced)
{
    // The preview page and a tab without a coordinator never show the pop-up.
    if (Container->currentIndex() == 0 || !Coordinator)
        return;
    int line = 0;
    int index = 0;
    Editor->getCursorPosition(&line, &index);
    const QString lineText = Editor->LineText(line);
    // The caret index is clamped to the line length before the text left of it is searched for a
    // schema prefix.
    const QString prefix =
        DictionarySchemaPrefix(QStringView(lineText).left(std::min<qsizetype>(index, lineText.size())),
                               LastKey == Qt::Key_Space);
    TBusyCursor busy(Editor->viewport());

    QString word = Editor->wordAtLineIndex(line, index);
    if (backspace)
        word.chop(1);
    const bool visible = PopupList->isVisible();
    // Opens for a word of three or more characters, for any non-empty word while already visible,
    // when forced, or after a schema prefix. For example, "emp" opens a hidden pop-up but "em"
    // hides it; with Backspace, "emp" is filtered as "em".
    if (!(word.size() > 2 || (visible && !word.isEmpty()) || forced || !prefix.isEmpty())) {
        HidePopupList();
        return;
    }

    // A tab with its own session uses its own lists, which stay empty until its load fills them;
    // without lists nothing changes, not even hiding.
    const std::shared_ptr<TDictionaryLists> lists = TabSession ? DictionaryLists : Coordinator->DictionaryLists;
    if (!lists)
        return;
    std::vector<int> rows = FilterDictionary(*lists, prefix, word);
    const bool noRows = rows.empty();
    PopupList->SetRows(lists, std::move(rows));
    // A visible pop-up stays open on an empty result, so it narrows as the user types; a hidden
    // one is not opened when nothing matches.
    if ((lists->Count() == 0 || noRows) && !visible)
        return;

    PlacePopupList(visible);
    PopupList->cxListView1->setColumnWidth(0, 235);
    PopupList->cxListView1->setColumnWidth(1, 100);
    // No row counts as chosen until the user picks one; InsertChosenName inserts nothing while
    // this is -1.
    PopupList->SelectedIndex = -1;
    PopupList->show();
    PopupList->raise();
}

// Below the caret's line; when already shown, the pop-up follows the caret leftwards only.
void TMyTabSheet::PlacePopupList(bool visible)
{
    QWidget* viewport = Editor->viewport();
    const long caret = Editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    const auto pixelX = [this](long position) {
        return int(Editor->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, position));
    };
    const int line = Editor->CaretLine() - 1;
    // The list sits two pixels below the caret's line: the caret's y plus that line's text height
    // plus 2.
    const int top = int(Editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, caret))
                    + int(Editor->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, line)) + 2;
    int left = pixelX(caret);
    // For example, with the list at x 120, a caret now at x 100 places it at the character before
    // the caret, while a caret at x 140 leaves it at 120.
    if (visible) {
        const int currentLeft = viewport->mapFrom(this, PopupList->pos()).x();
        if (left <= currentLeft)
            left = pixelX(Editor->SendScintilla(QsciScintilla::SCI_POSITIONBEFORE, caret));
        else
            left = currentLeft;
    }
    // With an editor 1000 pixels wide the left edge is at most 620; an editor narrower than 380
    // pixels puts it at 0.
    left = std::max(0, std::min(left, Editor->width() - RightBorderRoom));
    PopupList->move(viewport->mapTo(this, QPoint(left, top)));
}

void TMyTabSheet::InsertChosenName()
{
    if (PopupList->SelectedIndex == -1) {
        HidePopupList();
        return;
    }
    const QString name = PopupList->ChosenName();
    // Chosen once: a later exit of the list inserts nothing more.
    PopupList->SelectedIndex = -1;
    const long caret = Editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    // The word bounds around the caret count only word characters; outside a word both are equal
    // and the name is inserted at the caret with no selection.
    const long wordStart = Editor->SendScintilla(QsciScintilla::SCI_WORDSTARTPOSITION, caret, 1L);
    const long wordEnd = Editor->SendScintilla(QsciScintilla::SCI_WORDENDPOSITION, caret, 1L);
    // One undo action, so a single undo removes the whole replacement.
    Editor->beginUndoAction();
    if (wordStart < wordEnd)
        Editor->SendScintilla(QsciScintilla::SCI_SETSEL, wordStart, wordEnd);
    Editor->replaceSelectedText(name);
    Editor->endUndoAction();
    if (Editor->isEnabled() && Editor->isVisible())
        Editor->setFocus();
}

void TMyTabSheet::StartTabDictionaryLoad()
{
    // Only a tab with its own, connected session loads a dictionary; the loader fills the shared
    // DictionaryLists.
    if (!TabSession || !TabSession->Connected())
        return;
    DictionaryThread = Coordinator->CreateDictionaryLoader(TabSession, TabId, DictionaryLists);
    DictionaryRunning = true;
}

void TMyTabSheet::CancelTabDictionaryLoad()
{
    // The pointer clears itself once the loader object is gone, so only a live load is cancelled;
    // the flag is cleared either way, so RunConnectionAlive checks the session again.
    if (DictionaryThread)
        DictionaryThread->Cancel();
    DictionaryRunning = false;
}
