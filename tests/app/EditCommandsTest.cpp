// The Edit menu on the active query tab: undo and redo, the clipboard on whatever has the focus,
// clear, select all, comment and uncomment with their messages, find and replace.
#include "app/MenuFixture.h"

#include "support/WaitFor.h"
#include "widgets/StatusHeader.h"

#include "workspace/FindReplaceDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
class EditCommandsTest : public TMenuTest
{
protected:
    void SetUp() override
    {
        TMenuTest::SetUp();
        Start();
        QGuiApplication::clipboard()->clear();
    }

    void SelectText(int fromLine, int fromIndex, int toLine, int toIndex)
    {
        Editor()->setFocus();
        Editor()->setSelection(fromLine, fromIndex, toLine, toIndex);
    }

    QString StatusMessage() const { return Tab()->StatusHeader->SectionText(3); }

    // Runs a query into the grid and puts the focus on its first cell.
    void RunIntoGrid(const QString& sql)
    {
        Type(sql);
        Press(Qt::Key_F5);
        WaitForRun();
        ClickCell(0, 0);
    }
};
}

TEST_F(EditCommandsTest, UndoAndRedoFollowTheEditorAndItsButtons)
{
    Type("select");
    Editor()->setFocus();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Editor()->text(), "");
    EXPECT_TRUE(Form->tbRedo->isEnabled());
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Editor()->text(), "select");
    EXPECT_TRUE(Choose(Form->Edit2, Form->Undo1));
    EXPECT_EQ(Editor()->text(), "");
    EXPECT_FALSE(Choose(Form->Edit2, Form->Undo1)) << "nothing left to undo";
    Form->tbRedo->trigger();
    EXPECT_EQ(Editor()->text(), "select");
}

TEST_F(EditCommandsTest, CutCopyAndPasteGoToTheFocusedControl)
{
    Type("select dummy from dual");
    SelectText(0, 7, 0, 12);
    EXPECT_TRUE(Choose(Form->Edit2, Form->Cut1));
    QCoreApplication::processEvents();
    EXPECT_EQ(Editor()->text(), "select  from dual");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "dummy");

    Editor()->setCursorPosition(0, 7);
    Editor()->setFocus();
    Key(Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(Editor()->text(), "select dummy from dual");

    SelectText(0, 0, 0, 6);
    Form->tbCopy->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "select");
}

TEST_F(EditCommandsTest, PasteIsEnabledOnlyWithTextOnTheClipboard)
{
    Editor()->setFocus();
    EXPECT_FALSE(Choose(Form->Edit2, Form->Paste1));
    QGuiApplication::clipboard()->setText("dual");
    EXPECT_TRUE(Choose(Form->Edit2, Form->Paste1));
    QCoreApplication::processEvents();
    EXPECT_EQ(Editor()->text(), "dual");
}

TEST_F(EditCommandsTest, ClearDeletesTheSelectionAndSelectAllFollowsTheFocus)
{
    Type("select 1 from dual");
    Editor()->setFocus();
    EXPECT_FALSE(Choose(Form->Edit2, Form->Clear1)) << "no selection";
    SelectText(0, 6, 0, 8);
    EXPECT_TRUE(Choose(Form->Edit2, Form->Clear1));
    EXPECT_EQ(Editor()->text(), "select from dual");

    Editor()->setFocus();
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Editor()->selectedText(), "select from dual");

    // In the grid, Select All selects the rows.
    RunIntoGrid("select * from dept");
    EXPECT_TRUE(Choose(Form->Edit2, Form->SelectAll1));
    EXPECT_EQ(View()->selectionModel()->selectedRows().size(), 4);
}

TEST_F(EditCommandsTest, CommentWrapsTheSelectionAndUnCommentTakesTheMarkersAway)
{
    Editor()->setFocus();
    EXPECT_TRUE(Choose(Form->Edit2, Form->Comment1));
    EXPECT_EQ(Editor()->text(), "/**/") << "without a selection the markers go to the caret";
    SelectText(0, 0, 0, 4);
    EXPECT_TRUE(Choose(Form->Edit2, Form->UnComment1));
    EXPECT_EQ(Editor()->text(), "");

    Type("  /* a */ ");
    SelectText(0, 0, 0, 10);
    EXPECT_TRUE(Choose(Form->Edit2, Form->UnComment1));
    EXPECT_EQ(Editor()->text(), "   a  ");

    Type("select 1");
    SelectText(0, 0, 0, 8);
    EXPECT_TRUE(Choose(Form->Edit2, Form->Comment1));
    EXPECT_EQ(Editor()->text(), "/*select 1*/");
    EXPECT_TRUE(Editor()->Modified());
}

TEST_F(EditCommandsTest, UnCommentRefusesWhatIsNotOneCommentWithAPlainMessage)
{
    const QList<QPair<QString, QString>> cases = {
        {"select 1 */", "Selected text must start with a /*"},
        {"/* select 1", "Selected text must end with a */"},
        {"/*/", "Selected text must start with a /* and end with a */"},
    };
    for (const auto& [text, message] : cases) {
        Type(text);
        SelectText(0, 0, 0, int(text.size()));
        Dialogs->Clear();
        Dialogs->AnswerMessage(TMsgAnswer::Ok);
        EXPECT_TRUE(Choose(Form->Edit2, Form->UnComment1));
        EXPECT_EQ(Dialogs->Messages(), QStringList({message}));
        EXPECT_EQ(Dialogs->Shown().value(0).Icon, TMsgIcon::None);
        EXPECT_EQ(Editor()->text(), text) << "the text stays as it was";
    }
}

TEST_F(EditCommandsTest, UnCommentWithTheFocusInTheGridDoesNothing)
{
    RunIntoGrid("/* x */ select * from dept");
    SelectText(0, 0, 0, 7);
    View()->setFocus();
    EXPECT_TRUE(Choose(Form->Edit2, Form->UnComment1));
    EXPECT_EQ(Editor()->text(), "/* x */ select * from dept");
}

TEST_F(EditCommandsTest, CopyInTheGridCopiesRowsAndCtrlShiftCKeepsTheLastLineBreak)
{
    RunIntoGrid("select deptno, dname from dept order by deptno");
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "10\tACCOUNTS");
    QGuiApplication::clipboard()->clear();
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "10\tACCOUNTS\r\n");

    // In the editor the hidden item is disabled: the key copies no rows.
    QGuiApplication::clipboard()->clear();
    Editor()->setFocus();
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
}

TEST_F(EditCommandsTest, FindFindNextAndReplaceSearchTheActiveEditor)
{
    Type("select ename from emp where ename like 'A%'");
    Editor()->setCursorPosition(0, 0);
    Editor()->setFocus();
    Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Form->LSFindDialogW->isVisible());
    Form->LSFindDialogW->SetFindText("ename");
    QPushButton* findNext = nullptr;
    for (QPushButton* button : Form->LSFindDialogW->findChildren<QPushButton*>())
        if (button->text() == "&Find Next")
            findNext = button;
    ASSERT_NE(findNext, nullptr);
    QTest::mouseClick(findNext, Qt::LeftButton);
    EXPECT_FALSE(Form->LSFindDialogW->isVisible()) << "the dialog closes after its search";
    int line = 0, from = 0, to = 0;
    Editor()->getSelection(&line, &from, &line, &to);
    EXPECT_EQ(from, 7);
    Editor()->setFocus();
    Key(Qt::Key_F3);
    Editor()->getSelection(&line, &from, &line, &to);
    EXPECT_EQ(from, 28);
    Key(Qt::Key_F3);
    EXPECT_EQ(StatusMessage(), "Text not found");
    EXPECT_EQ(Dialogs->Beeps(), 1);

    EXPECT_TRUE(Choose(Form->Edit2, Form->Replace1));
    ASSERT_TRUE(Form->LSReplaceDialogW->isVisible());
    Form->LSReplaceDialogW->SetFindText("ename");
    Form->LSReplaceDialogW->findChild<QLineEdit*>("ReplaceEdit")->setText("job");
    Editor()->setCursorPosition(0, 0);
    for (QPushButton* button : Form->LSReplaceDialogW->findChildren<QPushButton*>())
        if (button->text() == "Replace &All")
            QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Editor()->text(), "select job from emp where job like 'A%'");
    EXPECT_FALSE(Form->LSReplaceDialogW->isVisible());
}

TEST_F(EditCommandsTest, FindNextBeforeAnySearchFindsNothing)
{
    Type("select 1 from dual");
    Editor()->setFocus();
    Key(Qt::Key_F3);
    EXPECT_EQ(StatusMessage(), "Text not found");
    EXPECT_EQ(Dialogs->Beeps(), 1);
}

TEST_F(EditCommandsTest, TheTabPopupMenuOpensInTheEditorWithTheRulesOfTheTab)
{
    Type("select 1 from dual");
    SelectText(0, 0, 0, 6);
    const QPoint inside = Editor()->viewport()->rect().center();
    ASSERT_TRUE(ChoosePopup(Editor()->viewport(), inside, Form->PagePopupMenu, Form->Comment2));
    EXPECT_EQ(Editor()->text(), "/*select*/ 1 from dual");
    EXPECT_FALSE(Form->pmSSOutput->isVisible()) << "no script output";
    EXPECT_FALSE(Form->pmEndConnection1->isEnabled());

    Form->Pages->setCurrentIndex(0);
    OpenPopup(Form->Pages->Sheet(0)->Editor->viewport(), inside, Form->PagePopupMenu);
    for (QAction* item : {Form->pmCloseSheet, Form->Comment2, Form->Cut2, Form->pmNewConnection1})
        EXPECT_FALSE(item->isEnabled()) << S(item->text());
    EXPECT_TRUE(Form->pmCloseAll->isEnabled());
    CloseMenu(Form->PagePopupMenu);

    Form->Pages->setCurrentIndex(1);
    Type("prompt done");
    Press(Qt::Key_F6);
    WaitForRun();
    OpenPopup(Editor()->viewport(), inside, Form->PagePopupMenu);
    EXPECT_TRUE(Form->pmSSOutput->isVisible());
    EXPECT_TRUE(Form->pmSSOutput->isEnabled());
    CloseMenu(Form->PagePopupMenu);
}

// The replace dialog is filled in with the keyboard alone: Tab goes from "Find what" to "Replace
// with", the labels' mnemonics reach their fields, and Alt+A replaces with what was typed.
TEST_F(EditCommandsTest, TheReplaceDialogIsFilledInWithTabAndMnemonics)
{
    Type("select ename from emp where ename like 'A%'");
    Editor()->setCursorPosition(0, 0);
    EXPECT_TRUE(Choose(Form->Edit2, Form->Replace1));
    TReplaceDialog* dialog = Form->LSReplaceDialogW;
    ASSERT_TRUE(dialog->isVisible());
    QApplication::setActiveWindow(dialog);
    auto* findEdit = dialog->findChild<QLineEdit*>("FindEdit");
    auto* replaceEdit = dialog->findChild<QLineEdit*>("ReplaceEdit");
    EXPECT_EQ(QApplication::focusWidget(), findEdit);

    Key(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), replaceEdit) << "Alt+P goes to Replace with";
    Key(Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), findEdit) << "Alt+N goes to Find what";
    QTest::keyClicks(findEdit, "ename");
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), replaceEdit);
    QTest::keyClicks(QApplication::focusWidget(), "job");
    Key(Qt::Key_A, Qt::AltModifier);
    // A button's mnemonic clicks it with its short press animation.
    ASSERT_EQ_WITHIN(1000, S(Editor()->text()), "select job from emp where job like 'A%'");
}

// A selection typed over is gone: Clear and UnComment, which work on a selection, are disabled.
TEST_F(EditCommandsTest, ClearAndUnCommentNeedASelectionEvenAfterOneWasTypedOver)
{
    Type("select 1 from dual");
    Editor()->setFocus();
    Key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Editor(), "select 2 from dual");
    EXPECT_FALSE(Choose(Form->Edit2, Form->Clear1));
    EXPECT_FALSE(Choose(Form->Edit2, Form->UnComment1));
    EXPECT_EQ(Editor()->text(), "select 2 from dual");
}
