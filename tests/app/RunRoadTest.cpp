// The road of a run as a user travels it: logged on to the demo database through the logon
// dialog, the user types into Query1's editor and presses F5 (F6, F7, F8, Ctrl+F5, Ctrl+F6); the
// shortcut goes through Qt to the Run menu, the request through the run queue to the thread,
// and the rows are read back from the grid's model.
#include "app/RunFixture.h"

#include "execution/FrameGridNav.h"
#include "execution/UserDataSource.h"
#include "oracle/OracleScript.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

using RunRoadTest = TRunTest;

TEST_F(RunRoadTest, F5ShowsTheRowsOfTheStatementInTheGrid)
{
    Start();
    Type("select * from emp order by empno");
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));
    ASSERT_EQ(Grid()->rowCount(), 14);
    EXPECT_EQ(Grid()->columnCount(), 8);
    EXPECT_EQ(S(Grid()->headerData(1, Qt::Horizontal).toString()), "ENAME");
    EXPECT_EQ(S(Column(1).first()), "HARGREAVE");
    EXPECT_EQ(S(Status(0)), "14 rows selected");
    EXPECT_EQ(S(Status(2)), "Rows: 14");
    EXPECT_TRUE(Status(3).startsWith("Secs:")) << S(Status(3));
    EXPECT_GT(Status(3).size(), 5);
    EXPECT_EQ(Tab()->ImageIndex, 2);
    EXPECT_TRUE(Tab()->NavFrame->tbFirst->isEnabled());
    EXPECT_FALSE(Tab()->NavFrame->Insert->isEnabled());
}

TEST_F(RunRoadTest, CaretSelectionAndDefinesChooseWhatRuns)
{
    Start();
    Type("select * from dept;\n\nselect ename\n  from emp where deptno = 10;\n");
    PutCaret(4);
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_EQ(S(Column(0).join(",")), "HARGREAVE,MARSH,ESPOSITO,FAIRLIE");

    // A selection runs the selection.
    Tab()->Editor->setSelection(0, 0, 0, 18);
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_EQ(Grid()->rowCount(), 4);
    EXPECT_EQ(S(Grid()->headerData(0, Qt::Horizontal).toString()), "DEPTNO");

    // A DEFINE above the statement is sent in front of it: the first run, which opens the
    // variables panel, runs it alone, and the next run uses its value.
    Type("define d = 30\nselect count(*) from emp where deptno = &d;\n");
    PutCaret(2);
    Press(Qt::Key_F5);
    WaitForRun();
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_EQ(S(Column(0).join(",")), "5");
}

TEST_F(RunRoadTest, MaxFetchRecordsStopsTheFetchAndSaysSo)
{
    ProgramSettings.MaxFetchRecords = 5;
    ProgramSettings.FetchAll = false;
    Start();
    Type("select * from emp");
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_EQ(Grid()->rowCount(), 5);
    EXPECT_EQ(S(Status(0)), "5 rows selected | MaxFetchRecords is set to 5");

    Type("select * from emp where rownum <= 1");
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_EQ(S(Status(0)), "1 row selected");

    Type("update emp set sal = sal where empno = 7101");
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_EQ(S(Status(0)), "1 row updated.");
    EXPECT_EQ(S(Status(2)), "Rows: 0");
}

TEST_F(RunRoadTest, RunAsScriptWritesTheSameTranscriptAsTheScriptRunner)
{
    ProgramSettings.ShowSQLInScript = false;
    Start();
    const QString goldenDir = QStringLiteral(TARNWICK_GOLDEN_DIR);
    QFile golden(goldenDir + "/feedback.sql");
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    QFile expected(goldenDir + "/feedback.out");
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    Type(QString::fromUtf8(golden.readAll()));
    PutCaret(3);
    Press(Qt::Key_F6);
    WaitForRun();
    ASSERT_NE(Tab()->OutputMemo, nullptr);
    EXPECT_TRUE(Tab()->OutputMemo->isVisible());
    EXPECT_TRUE(Tab()->GridFrame->isHidden());
    EXPECT_EQ(S(Tab()->OutputMemo->toPlainText() + "\n"), S(QString::fromUtf8(expected.readAll())));
}

TEST_F(RunRoadTest, ExplainPlanShowsThePlanTree)
{
    Start();
    Type("define x = 1\nselect * from emp where empno = 7101;");
    PutCaret(2);
    Press(Qt::Key_F8);
    WaitForRun();
    EXPECT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));
    ASSERT_EQ(Grid()->columnCount(), 4);
    EXPECT_EQ(S(Grid()->headerData(0, Qt::Horizontal).toString()), "Query Plan");
    EXPECT_TRUE(Column(0).first().startsWith("SELECT STATEMENT")) << S(Column(0).join("|"));
    EXPECT_GE(Grid()->rowCount(), 2);
    EXPECT_TRUE(Column(0)[1].startsWith("  ")) << S(Column(0)[1]);
}

TEST_F(RunRoadTest, RunForUpdateGivesEditableRowsEndingWithTheRowid)
{
    Start();
    Type("select * from dept where deptno < 30");
    Press(Qt::Key_F7);
    WaitForRun();
    EXPECT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));
    EXPECT_EQ(S(Tab()->UpdateTable), " dept ");
    TUserDataSource* source = Tab()->DataSource;
    ASSERT_EQ(source->ColumnCount(), 3);
    ASSERT_EQ(source->rowCount(), 2);
    EXPECT_FALSE(source->RowIdCell(0).Value().ToString().isEmpty());
    EXPECT_TRUE(source->flags(source->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(Tab()->NavFrame->Insert->isEnabled());
    EXPECT_TRUE(Tab()->NavFrame->Accept->isEnabled());

    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Type("select sysdate");
    Press(Qt::Key_F7);
    WaitForRun();
    EXPECT_EQ(S(Dialogs->Messages().last()), "This is not valid SQL statement for update!");
    EXPECT_EQ(Tab()->ImageIndex, 3);
}

TEST_F(RunRoadTest, ErrorShowsItsMessageAndPutsTheCaretOnTheFailingPlace)
{
    Start();
    Type("select 1 from dual;\n\nselect ename,\n       nosuch\n  from emp;");
    PutCaret(3);
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Press(Qt::Key_F5);
    WaitForRun();
    ASSERT_EQ(Dialogs->Messages().size(), 1);
    EXPECT_TRUE(Dialogs->Messages().first().startsWith("ORA-00904")) << S(Dialogs->Messages().first());
    EXPECT_EQ(Dialogs->Shown().last().Icon, TMsgIcon::None);
    EXPECT_EQ(Tab()->Editor->CaretLine(), 4);
    EXPECT_EQ(Tab()->Editor->CaretColumn(), 8);
    EXPECT_EQ(Tab()->ImageIndex, 3);
}

// F5 hands on the statement up to the line that ends it, as SQL*Plus reads it: two statements
// on one line reach the database as one text, which Oracle refuses at the ";" between them.
TEST_F(RunRoadTest, F5RunsTheStatementUpToTheLineThatEndsIt)
{
    struct TCase
    {
        const char* Text;
        int CaretLine;
        const char* Outcome; // the error's first words, or the rows of the first column
        int ErrorLine;
        int ErrorColumn;
    };
    const TCase cases[] = {
        {"select 1 from dual; select 2 from dual", 1, "ORA-00911: invalid character", 1, 19},
        {"select 1 from dual; select 2 from dual;", 1, "ORA-00911: invalid character", 1, 19},
        {"select 5 from dual;\nselect 1 from dual; select 2\n  from dual;", 3, "ORA-00911: invalid character", 2, 19},
        {"select 3 from dual;", 1, "3", 0, 0},
        {"select 4 from dual; -- the last one\nselect 5 from dual;", 1, "4", 0, 0},
    };
    Start();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        Type(c.Text);
        PutCaret(c.CaretLine);
        if (c.ErrorLine != 0)
            Dialogs->AnswerMessage(TMsgAnswer::Ok);
        const qsizetype shown = Dialogs->Messages().size();
        Press(Qt::Key_F5);
        WaitForRun();
        if (c.ErrorLine == 0) {
            EXPECT_EQ(Dialogs->Messages().size(), shown) << S(Dialogs->Messages().join("|"));
            EXPECT_EQ(S(Column(0).join(",")), c.Outcome);
            continue;
        }
        ASSERT_EQ(Dialogs->Messages().size(), shown + 1);
        EXPECT_TRUE(Dialogs->Messages().last().startsWith(c.Outcome)) << S(Dialogs->Messages().last());
        EXPECT_EQ(Tab()->Editor->CaretLine(), c.ErrorLine);
        EXPECT_EQ(Tab()->Editor->CaretColumn(), c.ErrorColumn);
    }
}

TEST_F(RunRoadTest, StopEndsAnEndlessLoopWithinASecondWithoutADialog)
{
    Start();
    Type("begin\n  loop\n    null;\n  end loop;\nend;");
    Press(Qt::Key_F5);
    QTest::qWait(300);
    ASSERT_TRUE(Tab()->Running);
    EXPECT_EQ(Tab()->ImageIndex, 1);

    // F5 again asks; No leaves the run alone.
    Dialogs->AnswerMessage(TMsgAnswer::No);
    Press(Qt::Key_F5);
    EXPECT_EQ(S(Dialogs->Messages().last()), "Terminate the current query?");
    QTest::qWait(100);
    ASSERT_TRUE(Tab()->Running);

    QElapsedTimer timer;
    timer.start();
    Form->mmStop->trigger();
    WaitForRun();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(Dialogs->Messages().size(), 1);
    EXPECT_EQ(Tab()->ImageIndex, 3);
    EXPECT_TRUE(Tab()->StopRequested);
}

// Stop during Run As Script keeps what the script wrote before the stop, followed by the
// cancel, in the output pane.
TEST_F(RunRoadTest, StopDuringRunAsScriptKeepsTheOutputWrittenBeforeIt)
{
    ProgramSettings.ShowSQLInScript = false;
    Start();
    Type("select 'before' as word from dual;\nbegin\n  loop\n    null;\n  end loop;\nend;\n/\nselect 'after' from dual;");
    Press(Qt::Key_F6);
    QTest::qWait(300);
    ASSERT_TRUE(Tab()->Running);
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Form->mmStop->trigger();
    WaitForRun();
    EXPECT_EQ(S(Dialogs->Messages().join('|')), "Tarnwick-003: Row fetching canceled");

    ASSERT_NE(Tab()->OutputMemo, nullptr);
    EXPECT_TRUE(Tab()->OutputMemo->isVisible());
    const QStringList lines = Tab()->OutputMemo->toPlainText().split('\n');
    ASSERT_GE(lines.size(), 4) << S(lines.join('|'));
    EXPECT_EQ(S(lines.mid(0, 3).join('|')), "WORD  |------|before");
    EXPECT_EQ(S(lines.last()), "ORA-01013: user requested cancel of current operation");
    EXPECT_FALSE(Tab()->OutputMemo->toPlainText().contains("after"));
    EXPECT_EQ(Tab()->ImageIndex, 3);
}

TEST_F(RunRoadTest, CommitAndRollbackFromTheTab)
{
    Start();
    Type("update dept set loc = 'X' where deptno = 10");
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_EQ(S(Status(0)), "1 row updated.");
    Press(Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(S(Status(0)), "Rollback complete");
    EXPECT_EQ(CommittedRows("dept where loc = 'X'"), 0);

    Press(Qt::Key_F5);
    WaitForRun();
    Press(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(S(Status(0)), "Commit complete");
    EXPECT_EQ(CommittedRows("dept where loc = 'X'"), 1);
}

TEST_F(RunRoadTest, F5OnThePreviewTabRunsNothing)
{
    Start();
    Form->Pages->setCurrentIndex(0);
    QTest::keyClick(Form->Pages->Sheet(0)->Editor, Qt::Key_F5);
    QTest::qWait(50);
    EXPECT_TRUE(Dialogs->Messages().isEmpty());
    EXPECT_FALSE(Form->Pages->Sheet(0)->Queued || Form->Pages->Sheet(0)->Running);
    EXPECT_FALSE(Form->mmRunC->isEnabled());
}

}

// Text typed over a selection leaves none, so F5 runs the statement under the caret: a DESC of a
// missing object shows Oracle's message, not an empty output pane.
TEST_F(RunRoadTest, F5AfterTypingOverASelectionRunsTheTypedStatement)
{
    Start();
    Type("select 1 from dual");
    Tab()->Editor->setFocus();
    Press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Tab()->Editor, "desc nosuch");
    Press(Qt::Key_F5);
    WaitForRun();
    ASSERT_NE(Tab()->OutputMemo, nullptr);
    EXPECT_TRUE(Tab()->OutputMemo->toPlainText().contains("ORA-04043")) << S(Tab()->OutputMemo->toPlainText());
}

// Columns were fitted to the first rows; a longer value further down is shown whole once it
// comes into view, through the navigator's Last button or a sort on the column.
TEST_F(RunRoadTest, ColumnsWidenForLongerValuesThatComeIntoView)
{
    ProgramSettings.MaxFetchRecords = 2000;
    Start();
    Type("select case when level = 1500 then rpad('9', 30, '9') else '1' end as v, level as n "
         "from dual connect by level <= 1500");
    Press(Qt::Key_F5);
    WaitForRun();
    ASSERT_EQ(Grid()->rowCount(), 1500);
    const auto neededWidth = [this](int row) { return View()->sizeHintForIndex(Grid()->index(row, 0)).width(); };
    const int fitted = View()->columnWidth(0);
    ASSERT_LT(fitted, neededWidth(1499)) << "the first rows need less room";

    const auto clickButton = [](QAction* action) {
        for (QObject* widget : action->associatedObjects())
            if (auto* button = qobject_cast<QToolButton*>(widget); button && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button for " << S(action->text());
    };
    clickButton(Tab()->NavFrame->tbLast);
    ASSERT_TRUE(QTest::qWaitFor([&] { return View()->columnWidth(0) >= neededWidth(1499); }, 2000))
        << View()->columnWidth(0) << " < " << neededWidth(1499);

    // A fresh run fits the first rows again; a sort on the second column brings the long value
    // to the top.
    Press(Qt::Key_F5);
    WaitForRun();
    ASSERT_LT(View()->columnWidth(0), neededWidth(1499));
    QHeaderView* header = View()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(Grid()->index(0, 1).data().toString(), "1500");
    EXPECT_TRUE(QTest::qWaitFor([&] { return View()->columnWidth(0) >= neededWidth(0); }, 2000));
}
