// The query history as a user meets it: statements run with F5 are listed in the History panel
// that Ctrl+H opens, the search box narrows them, Enter pastes one back into the editor, and
// the list is still there after the program was closed and started again.
#include "app/RunFixture.h"

#include "execution/QueryHistory.h"
#include "workspace/HistoryPanel.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

class HistoryTest : public TRunTest
{
protected:
    QTableView* List() const { return Form->HistoryPanel->List; }
    QLineEdit* SearchBox() const { return Form->HistoryPanel->SearchBox; }
    QString Cell(int row, const QString& heading) const
    {
        QAbstractItemModel* model = List()->model();
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->headerData(column, Qt::Horizontal).toString() == heading)
                return model->index(row, column).data().toString();
        ADD_FAILURE() << "no column " << S(heading);
        return {};
    }
    void Run(const QString& text)
    {
        Type(text);
        Press(Qt::Key_F5);
        WaitForRun();
    }
    // Ctrl+H, pressed where the user works.
    void OpenHistory()
    {
        QTest::keyClick(Tab()->Editor, Qt::Key_H, Qt::ControlModifier);
        ASSERT_TRUE(Form->HistoryDock->isVisible());
    }
    void WaitForEntries(int count)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return List()->model()->rowCount() == count; }, 5000))
            << List()->model()->rowCount() << " entries";
    }
};

TEST_F(HistoryTest, RunsAreListedNewestFirstAndEnterPastesTheOneFound)
{
    Start();
    Run("select 'x' as mark from dual");
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Run("select * from no_such_table");
    Type("");

    OpenHistory();
    EXPECT_TRUE(SearchBox()->hasFocus());
    WaitForEntries(2);
    EXPECT_EQ(S(Cell(0, "Statement")), "select * from no_such_table;");
    EXPECT_TRUE(Cell(0, "Outcome").startsWith("ORA-00942")) << S(Cell(0, "Outcome"));
    EXPECT_EQ(S(Cell(1, "Outcome")), "ok");
    EXPECT_EQ(S(Cell(1, "Rows")), "1");
    EXPECT_EQ(S(Cell(1, "Session")), "DEMO@embedded:demo");
    EXPECT_EQ(S(Cell(1, "Query")), "Query1");

    // Words in any order and case, over the text and the session.
    QTest::keyClicks(SearchBox(), "DUAL mark demo@");
    WaitForEntries(1);
    QTest::keyClick(SearchBox(), Qt::Key_Down);
    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_EQ(S(Tab()->Editor->text()), "select 'x' as mark from dual;");
    EXPECT_TRUE(Tab()->Editor->hasFocus());

    QTest::keyClicks(SearchBox(), " nothing-like-this");
    WaitForEntries(0);
    EXPECT_FALSE(Form->HistoryPanel->btnCopy->isEnabled());
}

TEST_F(HistoryTest, HistorySurvivesARestartAndDeleteRemovesAnEntryForGood)
{
    Start();
    Run("select count(*) from dept");
    Run("select dname from dept where deptno = 10");
    Form.reset();

    Start();
    OpenHistory();
    WaitForEntries(2);
    EXPECT_EQ(S(Cell(0, "Statement")), "select dname from dept where deptno = 10;");
    EXPECT_EQ(S(Cell(1, "Statement")), "select count(*) from dept;");

    QTest::keyClick(SearchBox(), Qt::Key_Down);
    QTest::mouseClick(Form->HistoryPanel->btnCopy, Qt::LeftButton);
    EXPECT_EQ(S(QGuiApplication::clipboard()->text()), "select dname from dept where deptno = 10;");
    QTest::mouseClick(Form->HistoryPanel->btnDelete, Qt::LeftButton);
    WaitForEntries(1);
    Form.reset();

    // The file itself, read as the next start reads it.
    TQueryHistory file(Dir.FilePath("History.db"), TQueryHistory::TRetention());
    const std::vector<TRunRecord> kept = file.ReadAll();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(S(kept[0].Text), "select count(*) from dept;");
    EXPECT_EQ(kept[0].Rows, 1);
    EXPECT_TRUE(kept[0].Error.isEmpty());
}

TEST_F(HistoryTest, RunAgainRunsTheEntryInTheActiveTabAndTheOutcomeChoiceNarrowsTheList)
{
    Start();
    Run("select 'again' as mark from dual");
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Run("select * from no_such_table");
    Type("select 1 from dual");

    OpenHistory();
    WaitForEntries(2);
    QComboBox* outcome = Form->HistoryPanel->OutcomeChoice;
    outcome->setFocus();
    QTest::keyClick(outcome, Qt::Key_Down); // Succeeded
    EXPECT_EQ(S(outcome->currentText()), "Succeeded");
    WaitForEntries(1);
    EXPECT_EQ(S(Cell(0, "Statement")), "select 'again' as mark from dual;");
    QTest::keyClick(outcome, Qt::Key_Down); // Failed
    WaitForEntries(1);
    EXPECT_TRUE(Cell(0, "Outcome").startsWith("ORA-00942"));
    QTest::keyClick(outcome, Qt::Key_Up);
    WaitForEntries(1);
    EXPECT_EQ(Form->HistoryPanel->SessionChoice->count(), 2); // every session, and DEMO's
    EXPECT_EQ(S(Form->HistoryPanel->SessionChoice->itemText(1)), "DEMO@embedded:demo");

    // Run Again: the statement goes into the active tab, selected, and runs there.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->visualRect(List()->model()->index(0, 0)).center());
    QTest::mouseClick(Form->HistoryPanel->btnRunAgain, Qt::LeftButton);
    EXPECT_TRUE(Tab()->Running || Tab()->Queued);
    WaitForRun();
    EXPECT_EQ(S(Column(0).join(",")), "again");
    EXPECT_EQ(S(Tab()->Editor->selectedText()), "select 'again' as mark from dual;");
    WaitForEntries(2); // the run again is recorded as a new entry
    EXPECT_EQ(S(Cell(0, "Statement")), "select 'again' as mark from dual;");
}

}
