#include "workspace/Editor.h"

#include "widgets/DialogService.h"
#include "workspace/EditorIndent.h"
#include "workspace/SqlLexer.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QKeyEvent>

#include <algorithm>

TEditor::TEditor(QWidget* parent)
    : QsciScintilla(parent)
{
    ApplyEditingSettings();
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, [this](int, int type, auto...) {
        if (!(type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)))
            return;
        if (type & SC_PERFORMED_USER)
            ++EditCount;
        else
            ++HistoryStepCount;
    });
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
    setAutoIndent(true);

    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(0, QStringLiteral("00000"));
    setMarginWidth(1, 0);

    setEdgeMode(QsciScintilla::EdgeLine);
    setEdgeColumn(80);
    setEdgeColor(QColor(192, 192, 192));

    setOverwriteMode(false);
    // Esc belongs to the main window (it closes the dictionary pop-up, else stops the run); a
    // key bound here would be taken by the editor before any window shortcut.
    if (QsciCommand* cancel = standardCommands()->boundTo(Qt::Key_Escape))
        cancel->setKey(0);
    setCaretLineVisible(true);
    // The error line must stay yellow while the error message box has the focus.
    SendScintilla(SCI_SETCARETLINEVISIBLEALWAYS, 1);
    ResetActiveLineColor();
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

void TEditor::ShowErrorLine(int line, int column)
{
    // The position comes from the database and may lie beyond the text as it is now.
    const int index = std::clamp(line, 1, lines()) - 1;
    setCursorPosition(index, std::clamp(column - 1, 0, int(LineText(index).size())));
    ensureLineVisible(index);
    setCaretLineBackgroundColor(QColor(255, 255, 0));
}

void TEditor::ResetActiveLineColor()
{
    setCaretLineBackgroundColor(paper());
}

QColor TEditor::ActiveLineColor() const
{
    const long bgr = SendScintilla(SCI_GETCARETLINEBACK);
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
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
    // A line break and the trimming of the line it ends are undone together.
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (lineBreak)
        beginUndoAction();
    const TCaretStep step = BeginCaretStep();
    if (!TypeSmartIndent(*event))
        QsciScintilla::keyPressEvent(event);
    EndCaretStep(step);
    if (lineBreak)
        endUndoAction();
    SetSearchMessage(QString());
    ResetActiveLineColor();
}

// Tab and Backspace without a selection line up with the lines above; Scintilla's own handling
// (block indent of a selection included) does the rest.
bool TEditor::TypeSmartIndent(const QKeyEvent& event)
{
    const int key = event.key();
    if ((key != Qt::Key_Tab && key != Qt::Key_Backspace) || event.modifiers() != Qt::NoModifier || isReadOnly()
        || HasSelection())
        return false;
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    const TLineSource lineAt = [this](int number) { return LineText(number); };
    if (key == Qt::Key_Tab) {
        replaceSelectedText(QString(SmartTabBlanks(lineAt, line, index, tabWidth()), ' '));
        return true;
    }
    const int column = SmartBackspaceColumn(lineAt, line, index);
    if (column < 0)
        return false;
    setSelection(line, column, line, index);
    removeSelectedText();
    return true;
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

void TEditor::mousePressEvent(QMouseEvent* event)
{
    const TCaretStep step = BeginCaretStep();
    QsciScintilla::mousePressEvent(event);
    EndCaretStep(step);
}

void TEditor::mouseReleaseEvent(QMouseEvent* event)
{
    QsciScintilla::mouseReleaseEvent(event);
    ResetActiveLineColor();
}

TEditor::TCaretStep TEditor::BeginCaretStep() const
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    return {line, lines(), EditCount, HistoryStepCount};
}

// Blanks left at the end of a typed line are dropped when the caret leaves it. A line that was
// merged into another (lines removed) is no longer where it was, so it is left alone; and undo or
// redo must never trim, as a new change would end the redo history.
void TEditor::EndCaretStep(const TCaretStep& step)
{
    if (HistoryStepCount != step.HistorySteps) {
        EditedLine = -1;
        return;
    }
    const bool edited = EditCount != step.Edits;
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    if (line != step.Line && lines() >= step.Lines && (edited || EditedLine == step.Line))
        TrimTrailingBlanks(step.Line);
    if (edited)
        EditedLine = line;
    else if (line != step.Line)
        EditedLine = -1;
}

QString TEditor::LineText(int line) const
{
    QString content = text(line);
    while (content.endsWith('\n') || content.endsWith('\r'))
        content.chop(1);
    return content;
}

void TEditor::TrimTrailingBlanks(int line)
{
    const QString content = LineText(line);
    const int end = int(content.size());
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
        // The preview's text is not to be changed: replacing there is just finding.
        if (replace && !isReadOnly()) {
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
    if (HasSelection()) {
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
    if (HasSelection()) {
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        line = toEnd ? lineTo : lineFrom;
        index = toEnd ? indexTo : indexFrom;
    } else {
        getCursorPosition(&line, &index);
    }
    setCursorPosition(line, index);
}
