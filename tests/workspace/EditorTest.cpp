#include "workspace/Editor.h"

#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

class EditorTest : public testing::Test
{
protected:
    TEditor Editor;
    TScriptedDialogsScope Dialogs;

    void Key(Qt::Key key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&Editor, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(&Editor, &release);
    }

    void Type(const QString& text)
    {
        for (const QChar ch : text) {
            if (ch == '\n')
                Key(Qt::Key_Return, "\r");
            else
                Key(ch == ' ' ? Qt::Key_Space : Qt::Key_A, ch);
        }
    }

    void Click()
    {
        const QPointF at(40, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, Editor.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Editor.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Editor.viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Editor.viewport(), &release);
    }

    QString Selection() const { return Editor.selectedText(); }

    std::pair<int, int> Caret() const { return {Editor.CaretLine(), Editor.CaretColumn()}; }
};

TSearchOptions Search(const QString& text, bool down = true)
{
    TSearchOptions options;
    options.FindText = text;
    options.Down = down;
    return options;
}

} // namespace

TEST_F(EditorTest, TabTypesBlanksToTheNextStopOfFour)
{
    Key(Qt::Key_Tab, "\t");
    Type("ab");
    Key(Qt::Key_Tab, "\t");
    EXPECT_EQ(Editor.text(), "    ab  ");
    EXPECT_EQ(Editor.CaretColumn(), 9);
}

TEST_F(EditorTest, TabAndBackspaceLineUpWithTheLinesAbove)
{
    Type("select ename, sal\n");
    Key(Qt::Key_Tab, "\t");
    Type("x\n");
    EXPECT_EQ(Editor.text(), "select ename, sal\n       x\n       ");
    Key(Qt::Key_Backspace, "\b");
    EXPECT_EQ(Editor.text(), "select ename, sal\n       x\n");
    Key(Qt::Key_Backspace, "\b");
    EXPECT_EQ(Editor.text(), "select ename, sal\n       x");
}

TEST_F(EditorTest, EnterKeepsTheIndentAndDropsTrailingBlanks)
{
    Type("  select x   \n");
    EXPECT_EQ(Editor.text(), "  select x\n  ");
    EXPECT_EQ(Caret(), std::make_pair(2, 3));
    // A line that holds only the carried-over indent is left empty.
    Type("\nfrom dual  ");
    EXPECT_EQ(Editor.text(), "  select x\n\n  from dual  ");
    Key(Qt::Key_Up);
    EXPECT_EQ(Editor.text(), "  select x\n\n  from dual");
}

TEST_F(EditorTest, UndoOfEnterBringsBackTheLineAsTyped)
{
    Type("  x  \n");
    ASSERT_EQ(Editor.text(), "  x\n  ");
    Editor.undo();
    EXPECT_EQ(Editor.text(), "  x  ");
}

TEST_F(EditorTest, ClickOnAnotherLineTrimsTheTypedOne)
{
    Editor.LoadText("x\n");
    Editor.setCursorPosition(1, 0);
    Type("abc   ");
    Click();
    EXPECT_EQ(Editor.CaretLine(), 1);
    EXPECT_EQ(Editor.text(), "x\nabc");
}

// Undo and redo by keyboard restore the trailing blanks without trimming them again, which would
// cut off the redo history.
TEST_F(EditorTest, UndoAndRedoKeysPassTrimmingBy)
{
    Type("a  \nb");
    ASSERT_EQ(Editor.text(), "a\nb");
    while (Editor.CanUndo())
        Key(Qt::Key_Z, "\x1a", Qt::ControlModifier);
    EXPECT_EQ(Editor.text(), "");
    while (Editor.CanRedo())
        Key(Qt::Key_Y, "\x19", Qt::ControlModifier);
    EXPECT_EQ(Editor.text(), "a\nb");
}

TEST_F(EditorTest, MovingThroughLoadedTextTrimsNothing)
{
    Editor.LoadText("a  \nb  \n");
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(Editor.text(), "a  \nb  \n");
    EXPECT_FALSE(Editor.Modified());
}

TEST_F(EditorTest, ModifiedIsHavingUndoHistory)
{
    Editor.LoadText("select 1 from dual");
    EXPECT_FALSE(Editor.Modified());
    Type("a");
    EXPECT_TRUE(Editor.Modified());
    EXPECT_TRUE(Editor.CanUndo());
    Editor.undo();
    EXPECT_FALSE(Editor.Modified());
    EXPECT_TRUE(Editor.CanRedo());
    Editor.redo();
    Editor.ClearUndoHistory();
    EXPECT_FALSE(Editor.Modified());
    EXPECT_FALSE(Editor.CanRedo());
    EXPECT_EQ(Editor.text(), "aselect 1 from dual");
}

TEST_F(EditorTest, ReadOnlyEditorTakesLoadedTextButNoTyping)
{
    Editor.setReadOnly(true);
    Editor.LoadText("select 1 from dual");
    Type("x");
    EXPECT_EQ(Editor.text(), "select 1 from dual");
    EXPECT_FALSE(Editor.CanUndo());
}

TEST_F(EditorTest, InsertKeyTogglesOverwrite)
{
    Editor.LoadText("abc");
    EXPECT_TRUE(Editor.InsertMode());
    Key(Qt::Key_Insert);
    EXPECT_FALSE(Editor.InsertMode());
    Type("x");
    EXPECT_EQ(Editor.text(), "xbc");
}

TEST_F(EditorTest, ErrorLineStaysYellowUntilTheNextKeyOrClick)
{
    Editor.LoadText("select\nfrom\nwhere");
    const QColor background = Editor.ActiveLineColor();
    Editor.ShowErrorLine(2, 3);
    EXPECT_EQ(Caret(), std::make_pair(2, 3));
    EXPECT_EQ(Editor.ActiveLineColor(), QColor(255, 255, 0));
    // The key-up of the Enter or Esc that closed the error message arrives afterwards.
    QKeyEvent enterUp(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(&Editor, &enterUp);
    QKeyEvent escUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&Editor, &escUp);
    EXPECT_EQ(Editor.ActiveLineColor(), QColor(255, 255, 0));
    Key(Qt::Key_Right);
    EXPECT_EQ(Editor.ActiveLineColor(), background);

    Editor.ShowErrorLine(3, 1);
    Click();
    EXPECT_EQ(Editor.ActiveLineColor(), background);
}

TEST_F(EditorTest, ErrorBeyondTheTextStopsAtItsEnd)
{
    Editor.LoadText("select\nfrom");
    Editor.ShowErrorLine(1, 40);
    EXPECT_EQ(Caret(), std::make_pair(1, 7));
    Editor.ShowErrorLine(9, 2);
    EXPECT_EQ(Caret(), std::make_pair(2, 2));
}

TEST_F(EditorTest, FindUpwardsWalksTowardsTheStart)
{
    Editor.LoadText("abc\nx abc\nabc");
    Editor.setCursorPosition(2, 3);
    for (const auto& expected : {std::make_pair(3, 1), std::make_pair(2, 3), std::make_pair(1, 1)}) {
        ASSERT_TRUE(Editor.FindText(Search("ABC", false)));
        EXPECT_EQ(Selection(), "abc");
        int line = 0, index = 0, lineTo = 0, indexTo = 0;
        Editor.getSelection(&line, &index, &lineTo, &indexTo);
        EXPECT_EQ(std::make_pair(line + 1, index + 1), expected);
    }
    EXPECT_FALSE(Editor.FindText(Search("ABC", false)));
    // Reduced to an empty selection at the start of the former one.
    EXPECT_EQ(Selection(), "");
    EXPECT_EQ(Caret(), std::make_pair(1, 1));
}

TEST_F(EditorTest, FailedFindNextBeepsReportsAndTheNextKeyClears)
{
    QStringList reported;
    QObject::connect(&Editor, &TEditor::SearchMessageChanged, [&](const QString& m) { reported << m; });
    Editor.LoadText("select x from dual");
    ASSERT_TRUE(Editor.FindText(Search("x")));
    ASSERT_TRUE(Editor.FindText(Search("from")));
    EXPECT_FALSE(Editor.FindText(Search("from")));
    EXPECT_EQ(Dialogs->Beeps(), 1);
    EXPECT_EQ(Editor.SearchMessage(), "Text not found");
    EXPECT_EQ(Selection(), "");
    EXPECT_EQ(Caret(), std::make_pair(1, 14));

    // A second failure beeps again and leaves the caret where the first put it.
    EXPECT_FALSE(Editor.FindText(Search("from")));
    EXPECT_EQ(Dialogs->Beeps(), 2);
    EXPECT_EQ(Caret(), std::make_pair(1, 14));

    Key(Qt::Key_End);
    EXPECT_EQ(Editor.SearchMessage(), "");
    EXPECT_EQ(reported, (QStringList{"Text not found", "", "Text not found", ""}));
}

TEST_F(EditorTest, FindNextWithoutTextFindsNothing)
{
    Editor.LoadText("select");
    EXPECT_FALSE(Editor.FindText(Search("")));
    EXPECT_EQ(Editor.SearchMessage(), "Text not found");
    EXPECT_EQ(Dialogs->Beeps(), 1);
}

TEST_F(EditorTest, MatchCaseAndWholeWordNarrowTheSearch)
{
    struct TCase
    {
        bool MatchCase;
        bool WholeWord;
        int FoundAt; // 1-based column, 0 for none
    };
    const TCase cases[] = {{false, false, 1}, {true, false, 10}, {false, true, 30}, {true, true, 0}};
    for (const TCase& c : cases) {
        // "$" belongs to Oracle names, so "sys$select" is one word.
        Editor.LoadText("Selected select_x sys$select Select");
        TSearchOptions options = Search("select");
        options.MatchCase = c.MatchCase;
        options.WholeWord = c.WholeWord;
        Editor.setCursorPosition(0, 0);
        const bool found = Editor.FindText(options);
        EXPECT_EQ(found, c.FoundAt != 0) << c.MatchCase << c.WholeWord;
        if (found) {
            EXPECT_EQ(Caret(), std::make_pair(1, c.FoundAt + 6)) << c.MatchCase << c.WholeWord;
        }
    }
}

TEST_F(EditorTest, ReplaceDialogFindPutsTheCaretAtTheHitAndReplaceTakesIt)
{
    Editor.LoadText("a := 1; b := 1;");
    TSearchOptions options = Search("1");
    options.ReplaceText = "two";
    EXPECT_EQ(Editor.ReplaceText(false, options), 1);
    EXPECT_EQ(Selection(), "");
    EXPECT_EQ(Caret(), std::make_pair(1, 6));
    EXPECT_EQ(Editor.ReplaceText(true, options), 1);
    EXPECT_EQ(Editor.text(), "a := two; b := 1;");
    EXPECT_EQ(Caret(), std::make_pair(1, 6));
}

TEST_F(EditorTest, ReplaceAllReplacesFromTheCaretOnAsOneUndoStep)
{
    struct TCase
    {
        const char* Text;
        int CaretIndex; // on the first line, 0-based
        bool Down;
        const char* Expected;
        int Hits;
    };
    const TCase cases[] = {{"x a a\na", 2, true, "x aa aa\naa", 3}, {"a a\na", 3, false, "aa aa\na", 2}};
    for (const TCase& c : cases) {
        Editor.LoadText(c.Text);
        Editor.setCursorPosition(0, c.CaretIndex);
        TSearchOptions options = Search("a", c.Down);
        options.ReplaceText = "aa";
        options.ReplaceAll = true;
        EXPECT_EQ(Editor.ReplaceText(true, options), c.Hits) << c.Text;
        EXPECT_EQ(Editor.text(), c.Expected);
        Editor.undo();
        EXPECT_EQ(Editor.text(), c.Text);
        EXPECT_FALSE(Editor.Modified());
    }
    EXPECT_EQ(Dialogs->Beeps(), 0);
}

TEST_F(EditorTest, ReplaceOnTheReadOnlyPreviewOnlyFinds)
{
    Editor.setReadOnly(true);
    Editor.LoadText("a a");
    TSearchOptions options = Search("a");
    options.ReplaceAll = true;
    EXPECT_EQ(Editor.ReplaceText(true, options), 1);
    EXPECT_EQ(Editor.text(), "a a");
}

TEST_F(EditorTest, ReplaceAllWithNothingToReplaceReportsTextNotFound)
{
    Editor.LoadText("select * from dual");
    TSearchOptions options = Search("emp");
    options.ReplaceText = "dept";
    options.ReplaceAll = true;
    EXPECT_EQ(Editor.ReplaceText(true, options), 0);
    EXPECT_EQ(Editor.text(), "select * from dual");
    EXPECT_EQ(Editor.SearchMessage(), "Text not found");
    EXPECT_EQ(Dialogs->Beeps(), 1);
    EXPECT_FALSE(Editor.Modified());
}
