#include "workspace/Editor.h"

#include "widgets/DialogService.h"
#include "workspace/SqlLexer.h"

#include <QKeyEvent>

TEditor::TEditor(QWidget* parent)
    : QsciScintilla(parent)
{
    ApplyEditingSettings();
    connect(this, &QsciScintilla::textChanged, this, [this] { ++EditCount; });
}

void TEditor::ApplyEditingSettings()
{
    setUtf8(true);
    Lexer = new TSqlLexer(this);
    setLexer(Lexer);
    // Whole-word search and double-click selection go by Scintilla's own word characters, which
    // the lexer does not set.
    SendScintilla(SCI_SETWORDCHARS, static_cast<unsigned long>(0), Lexer->wordCharacters());
    setMarginsFont(Lexer->defaultFont());

    setTabWidth(4);
    setIndentationsUseTabs(false);
    setTabIndents(true);
    setBackspaceUnindents(false);
    setAutoIndent(true);

    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(0, QStringLiteral("00000"));
    setMarginWidth(1, 0);

    setEdgeMode(QsciScintilla::EdgeLine);
    setEdgeColumn(80);
    setEdgeColor(QColor(192, 192, 192));

    setOverwriteMode(false);
    setCaretLineVisible(true);
    SetActiveLineColor(paper());
}

void TEditor::LoadText(const QString& text)
{
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    setText(text);
    setReadOnly(readOnly);
    ClearUndoHistory();
    EditedLine = -1;
}

void TEditor::ClearUndoHistory()
{
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    setModified(false);
}

int TEditor::CaretLine() const
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    return line + 1;
}

int TEditor::CaretColumn() const
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    return index + 1;
}

void TEditor::ShowErrorLine(int line)
{
    setCursorPosition(line - 1, 0);
    ensureLineVisible(line - 1);
    SetActiveLineColor(QColor(255, 255, 0));
}

void TEditor::ResetActiveLineColor()
{
    SetActiveLineColor(paper());
}

void TEditor::SetActiveLineColor(const QColor& color)
{
    ActiveLineBackground = color;
    setCaretLineBackgroundColor(color);
}

void TEditor::SetSearchMessage(const QString& message)
{
    if (message == LastSearchMessage)
        return;
    LastSearchMessage = message;
    emit SearchMessageChanged(message);
}

void TEditor::keyPressEvent(QKeyEvent* event)
{
    int lineBefore = 0;
    int index = 0;
    getCursorPosition(&lineBefore, &index);
    const int linesBefore = lines();
    const quint64 editsBefore = EditCount;

    QsciScintilla::keyPressEvent(event);

    const bool edited = EditCount != editsBefore;
    int lineAfter = 0;
    getCursorPosition(&lineAfter, &index);
    // Blanks left at the end of a typed line are dropped when the caret leaves it; a line merged
    // into another (lines removed) is no longer where it was.
    if (lineAfter != lineBefore && lines() >= linesBefore && (edited || EditedLine == lineBefore))
        TrimTrailingBlanks(lineBefore);
    if (edited)
        EditedLine = lineAfter;
    else if (lineAfter != lineBefore)
        EditedLine = -1;

    SetSearchMessage(QString());
    ResetActiveLineColor();
}

void TEditor::keyReleaseEvent(QKeyEvent* event)
{
    QsciScintilla::keyReleaseEvent(event);
    // Enter or Esc closing the error message box lets its key-up reach the editor: that must not
    // clear the error line it has just marked.
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
        ResetActiveLineColor();
}

void TEditor::mouseReleaseEvent(QMouseEvent* event)
{
    QsciScintilla::mouseReleaseEvent(event);
    ResetActiveLineColor();
}

void TEditor::TrimTrailingBlanks(int line)
{
    const QString content = text(line);
    int end = int(content.size());
    while (end > 0 && (content[end - 1] == '\n' || content[end - 1] == '\r'))
        --end;
    int trimmed = end;
    while (trimmed > 0 && (content[trimmed - 1] == ' ' || content[trimmed - 1] == '\t'))
        --trimmed;
    if (trimmed == end)
        return;
    int caretLine = 0;
    int caretIndex = 0;
    getCursorPosition(&caretLine, &caretIndex);
    setSelection(line, trimmed, line, end);
    removeSelectedText();
    setCursorPosition(caretLine, caretIndex);
}

bool TEditor::FindText(const TSearchOptions& options)
{
    SetSearchMessage(QString());
    if (FindFrom(options))
        return true;
    ReportNotFound(options.Down);
    return false;
}

int TEditor::ReplaceText(bool replace, const TSearchOptions& options)
{
    SetSearchMessage(QString());
    int hits = 0;
    if (FindFrom(options)) {
        hits = 1;
        if (replace) {
            beginUndoAction();
            QsciScintilla::replace(options.ReplaceText);
            while (options.ReplaceAll && findNext()) {
                QsciScintilla::replace(options.ReplaceText);
                ++hits;
            }
            endUndoAction();
        }
    } else {
        ReportNotFound(options.Down);
    }
    CollapseSelection(false);
    return hits;
}

// Forwards from the end of the selection, backwards from its start, so that a repeated search
// moves on from the previous hit instead of finding it again.
bool TEditor::FindFrom(const TSearchOptions& options)
{
    if (options.FindText.isEmpty())
        return false;
    int line = 0;
    int index = 0;
    if (hasSelectedText()) {
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        line = options.Down ? lineTo : lineFrom;
        index = options.Down ? indexTo : indexFrom;
    } else {
        getCursorPosition(&line, &index);
    }
    return findFirst(options.FindText, false, options.MatchCase, options.WholeWord, false, options.Down, line,
                     index, true);
}

void TEditor::ReportNotFound(bool down)
{
    Dialogs().Beep();
    SetSearchMessage(QStringLiteral("Text not found"));
    CollapseSelection(down);
}

void TEditor::CollapseSelection(bool toEnd)
{
    int line = 0;
    int index = 0;
    if (hasSelectedText()) {
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        line = toEnd ? lineTo : lineFrom;
        index = toEnd ? indexTo : indexFrom;
    } else {
        getCursorPosition(&line, &index);
    }
    setCursorPosition(line, index);
}
