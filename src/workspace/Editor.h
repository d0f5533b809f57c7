// The SQL editor of every query tab: a QScintilla editor with the Oracle SQL lexer, the editing
// settings of a query tab, "modified" as "has undo history", the error-line mark and the find and
// replace routines behind the main window's Find, Find Next and Replace commands.
#pragma once

#include "workspace/FindReplace.h"

#include <Qsci/qsciscintilla.h>

class TSqlLexer;

class TEditor : public QsciScintilla
{
    Q_OBJECT

public:
    explicit TEditor(QWidget* parent = nullptr);

    TSqlLexer* Highlighter() const { return Lexer; }

    // Replaces the whole text as a fresh start: no undo history, so not modified. Works on a
    // read-only editor too (the preview tab's).
    void LoadText(const QString& text);

    // A query counts as modified exactly when its editor has undo history.
    bool Modified() const { return isUndoAvailable(); }
    bool CanUndo() const { return !isReadOnly() && isUndoAvailable(); }
    bool CanRedo() const { return !isReadOnly() && isRedoAvailable(); }
    // Called when the text has been stored into the project.
    void ClearUndoHistory();

    // 1-based, as the status line shows them.
    int CaretLine() const;
    int CaretColumn() const;
    // Whether text is selected, asked of the editor itself: QScintilla's own hasSelectedText()
    // keeps saying yes after a selection was typed over.
    bool HasSelection() const { return SendScintilla(SCI_GETSELECTIONEMPTY) == 0; }
    bool InsertMode() const { return !overwriteMode(); }
    void SetInsertMode(bool insert) { setOverwriteMode(!insert); }

    // The active line carries no visible highlight except after an execution error, when the
    // caret goes to the error (1-based line and column) and its line turns yellow until the next
    // key or click.
    void ShowErrorLine(int line, int column);
    QString LineText(int line) const; // 0-based, without its line break
    void ResetActiveLineColor();
    QColor ActiveLineColor() const;

    // Search from the caret with the options of the find dialog; a failure beeps, reports "Text
    // not found" and collapses the selection towards the search direction.
    bool FindText(const TSearchOptions& options);
    // The replace dialog's Find (replace false), Replace and Replace All (replace true); returns
    // the number of hits found or replaced. The caret ends at the start of the selection.
    int ReplaceText(bool replace, const TSearchOptions& options);
    // The last search message for section 4 of the tab's status line; the next key clears it.
    QString SearchMessage() const { return LastSearchMessage; }

signals:
    void SearchMessageChanged(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct TCaretStep
    {
        int Line;
        int Lines;
        quint64 Edits;
        quint64 HistorySteps;
    };

    bool TypeSmartIndent(const QKeyEvent& event);
    TCaretStep BeginCaretStep() const;
    void EndCaretStep(const TCaretStep& step);
    void ApplyEditingSettings();
    void SetSearchMessage(const QString& message);
    void TrimTrailingBlanks(int line);
    bool FindFrom(const TSearchOptions& options);
    void ReportNotFound(bool down);
    void CollapseSelection(bool toEnd);

    TSqlLexer* Lexer = nullptr;
    QString LastSearchMessage;
    int EditedLine = -1; // 0-based line last changed by typing; trimmed when the caret leaves it
    quint64 EditCount = 0;        // text changes made by typing or commands
    quint64 HistoryStepCount = 0; // text changes made by undo and redo
};
