// The execution thread against the embedded engine: grid fetch limits, Run For Update's
// trailing ROWID, column kinds by type code, cancels while executing and while fetching, and
// script runs that fill the output pane.
#include "execution/GridList.h"
#include "execution/RunReporter.h"
#include "execution/Thread.h"
#include "execution/UserDataSource.h"
#include "oracle/EmbeddedDatabases.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleScript.h"
#include "oracle/OracleSession.h"
#include "settings/ProgramSettings.h"
#include "support/TempProgramDir.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class TRecordingReporter : public TRunReporter
{
public:
    void SetRunImage(int tabId, int image) override
    {
        EXPECT_EQ(tabId, 7);
        Images << image;
        if (image == 4 && OnExecuted)
            OnExecuted();
    }
    void ExecutionFinished(int tabId, const QString& message, const QString& elapsedText, int rowCount) override
    {
        EXPECT_EQ(tabId, 7);
        Message = message;
        ElapsedText = elapsedText;
        RowCount = rowCount;
        Finished = true;
    }

    QList<int> Images;
    std::function<void()> OnExecuted;
    QString Message;
    QString ElapsedText;
    int RowCount = -1;
    bool Finished = false;
};

class ThreadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SavedSettings = ProgramSettings;
        SetEmbeddedDatabaseFolder(ProgramDirectory.Path());
        LogOnSession();
        Sql("create table nums (n number(9), amount number(7,2), label varchar2(10), day date)");
        Sql("insert into nums values (1, 1.5, 'one', to_date('2024-01-02', 'YYYY-MM-DD'))");
        for (int i = 0; i < 4; ++i)
            Sql("insert into nums select n + (select count(*) from nums), amount, label, day from nums");
        Sql("commit");
    }

    void TearDown() override { ProgramSettings = SavedSettings; }

    // The session the runs use: the embedded database "thread" here, the same file through the
    // client driver in ThreadOnClientDriverTest.
    virtual void LogOnSession() { Session.LogOn("SCOTT", QString(), "embedded:thread"); }

    void CancelWhileExecuting();
    void CancelWhileFetching();

    void Sql(const QString& text)
    {
        TOracleQuery query(&Session);
        query.SetSQL(text);
        query.Execute();
    }

    // Starts a run of text and returns the thread, which frees itself when done.
    TMyThread* Start(const QString& text, bool asScript, bool editMode = false)
    {
        Script.SetLines(text.split('\n'));
        Script.OutputOptions = asScript ? TOracleScript::TOutputOptions(TOracleScript::ooFeedback | TOracleScript::ooError)
                                        : TOracleScript::TOutputOptions(TOracleScript::ooFeedback);
        Script.ExitOnError = true;
        Source = std::make_unique<TUserDataSource>(&Store);
        TMyThread::TInputs inputs;
        inputs.Session = &Session;
        inputs.AsScript = asScript;
        inputs.OutputMemo = &Memo;
        inputs.RowStore = &Store;
        inputs.DataSource = Source.get();
        inputs.EditMode = editMode;
        inputs.TabId = 7;
        inputs.Reporter = &Reporter;
        inputs.Script = &Script;
        return new TMyThread(inputs);
    }

    void WaitUntil(const std::function<bool()>& condition)
    {
        ASSERT_WITHIN(20000, condition());
    }

    void WaitForCompletion()
    {
        WaitUntil([this] { return Reporter.Finished; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TTempProgramDir ProgramDirectory;
    TProgramSettings SavedSettings;
    TOracleSession Session;
    TOracleScript Script;
    TGridList Store;
    std::unique_ptr<TUserDataSource> Source;
    QPlainTextEdit Memo;
    TRecordingReporter Reporter;
};

TEST_F(ThreadTest, FetchStopsAtMaxFetchRecordsUnlessFetchAll)
{
    ProgramSettings.FetchAll = false;
    ProgramSettings.MaxFetchRecords = 7;
    Start("select n from nums order by n;", false);
    WaitForCompletion();
    EXPECT_EQ(Reporter.Message, "");
    EXPECT_EQ(Reporter.RowCount, 7);
    EXPECT_EQ(Store.Rows.size(), 7u);
    EXPECT_EQ(Reporter.Images, QList<int>({4}));

    Reporter = TRecordingReporter();
    Store.ClearRows();
    ProgramSettings.FetchAll = true;
    Start("select n from nums;", false);
    WaitForCompletion();
    EXPECT_EQ(Reporter.RowCount, 16);
    EXPECT_EQ(Store.Rows.size(), 16u);
}

TEST_F(ThreadTest, ColumnKindsFollowTypeCodesAndStatementsWithoutRowsStoreNone)
{
    Start("select n, amount, label, day from nums where n = 1;", false);
    WaitForCompletion();
    ASSERT_EQ(Source->ColumnCount(), 4);
    EXPECT_EQ(Source->ColumnNames[0], "N");
    EXPECT_EQ(Source->ColumnTypes[0], TColumnType::String); // code 3, integer
    EXPECT_EQ(Source->ColumnTypes[1], TColumnType::Double); // code 4, float
    EXPECT_EQ(Source->ColumnTypes[2], TColumnType::String);
    EXPECT_EQ(Source->ColumnTypes[3], TColumnType::Date);
    EXPECT_EQ(Source->GetCellValue(0, 1), TOracleValue(1.5));

    Reporter = TRecordingReporter();
    Store.ClearRows();
    Start("update nums set label = 'x' where n = 1;", false);
    WaitForCompletion();
    EXPECT_EQ(Reporter.RowCount, 0);
    EXPECT_EQ(Source->ColumnCount(), 0);
    EXPECT_EQ(Script.Output, QStringList({"1 row updated."}));
}

TEST_F(ThreadTest, RunForUpdateStoresTrailingRowidAfterTheLastColumn)
{
    Start("select a.n, a.label, a.ROWID from nums a where n <= 2 order by n;", false, true);
    WaitForCompletion();
    ASSERT_EQ(Source->ColumnCount(), 2);
    ASSERT_EQ(Store.Rows.size(), 2u);
    const TCellValue rowId = Store.Rows[0].Value(2);
    ASSERT_TRUE(rowId.IsAssigned());
    EXPECT_EQ(rowId.Value().Kind(), TOracleValue::Text);
    EXPECT_FALSE(rowId.Value().ToString().isEmpty());
    EXPECT_TRUE(Source->flags(Source->index(0, 0)) & Qt::ItemIsEditable);
}

void ThreadTest::CancelWhileExecuting()
{
    for (int i = 0; i < 5; ++i)
        Sql("insert into nums select n + (select count(*) from nums), amount, label, day from nums");
    TMyThread* thread = Start("select count(*) from nums a, nums b, nums c, nums d;", false);
    QDeadlineTimer pause(150);
    while (!pause.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_FALSE(Reporter.Finished);
    thread->Cancel();
    WaitForCompletion();
    EXPECT_EQ(Reporter.Message, "breaked");
    EXPECT_EQ(Reporter.RowCount, 0);
    EXPECT_TRUE(Store.Rows.empty());
    EXPECT_EQ(Reporter.Images, QList<int>({4}));
}

void ThreadTest::CancelWhileFetching()
{
    for (int i = 0; i < 14; ++i)
        Sql("insert into nums select n + (select count(*) from nums), amount, label, day from nums");
    ProgramSettings.FetchAll = true;
    TMyThread* thread = Start("select n, label from nums;", false);
    WaitUntil([&] { return Reporter.Finished || thread->FetchedRowCount() >= 1000; });
    ASSERT_FALSE(Reporter.Finished) << "the fetch ended before it could be cancelled";
    thread->Cancel();
    WaitForCompletion();
    EXPECT_EQ(Reporter.Message, "Tarnwick-003: Row fetching canceled");
    EXPECT_GE(Reporter.RowCount, 1000);
    EXPECT_LT(Reporter.RowCount, 16 << 14);
    EXPECT_EQ(Store.Rows.size(), size_t(Reporter.RowCount));
}

TEST_F(ThreadTest, RowsReachTheModelInBatchesOnTheUiThreadWhileTheFetchRuns)
{
    for (int i = 0; i < 14; ++i)
        Sql("insert into nums select n + (select count(*) from nums), amount, label, day from nums");
    ProgramSettings.FetchAll = true;
    TMyThread* thread = Start("select n, label, day from nums;", false);
    QList<int> batchEnds;
    int batchesBeforeTheEnd = 0; // while the worker still fetched
    QObject::connect(Source.get(), &QAbstractItemModel::rowsInserted, Source.get(),
                     [&](const QModelIndex&, int first, int last) {
                         EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                         EXPECT_EQ(first, batchEnds.isEmpty() ? 0 : batchEnds.last() + 1);
                         EXPECT_EQ(Source->rowCount(), last + 1);
                         batchEnds << last;
                         // The thread object lives until its completion has been reported.
                         if (thread->isRunning())
                             ++batchesBeforeTheEnd;
                     });
    WaitForCompletion();
    EXPECT_EQ(Reporter.Message, "");
    EXPECT_EQ(Reporter.RowCount, 16 << 14);
    ASSERT_FALSE(batchEnds.isEmpty());
    EXPECT_EQ(batchEnds.last() + 1, 16 << 14);
    EXPECT_GE(batchesBeforeTheEnd, 2) << "the grid saw no rows before the fetch ended";
    EXPECT_EQ(Source->GetCellValue(Reporter.RowCount - 1, 1), TOracleValue("one"));
}

TEST_F(ThreadTest, CancelWhileExecutingIsBreakedWithoutRows)
{
    CancelWhileExecuting();
}

TEST_F(ThreadTest, CancelWhileFetchingKeepsTheRowsRead)
{
    CancelWhileFetching();
}

// The same cancels through the client driver, on the stand-in client library serving the file.
class ThreadOnClientDriverTest : public ThreadTest
{
protected:
    void LogOnSession() override
    {
        qputenv("TARNWICK_STANDIN_DATA", ProgramDirectory.Path().toUtf8());
        {
            TOracleSession creator;
            creator.LogOn("SCOTT", QString(), ProgramDirectory.FilePath("thread.db"));
        }
        Session.SetThreadSafe(true);
        Session.LogOn("SCOTT", "tiger", "//localhost/thread");
    }
};

TEST_F(ThreadOnClientDriverTest, CancelWhileExecutingIsBreakedWithoutRows)
{
    CancelWhileExecuting();
}

TEST_F(ThreadOnClientDriverTest, CancelWhileFetchingKeepsTheRowsRead)
{
    CancelWhileFetching();
}

TEST_F(ThreadTest, ScriptRunFillsTheOutputPaneAndShowsIt)
{
    Memo.hide();
    Start("prompt start\nselect label from nums where n <= 2 order by n;", true);
    WaitForCompletion();
    EXPECT_EQ(Reporter.Message, "");
    EXPECT_EQ(Memo.toPlainText().toStdString(),
              "start\nLABEL     \n----------\none       \none       \n\n2 rows selected.");
    EXPECT_FALSE(Memo.isHidden());
    EXPECT_EQ(Reporter.RowCount, 0);
}

TEST_F(ThreadTest, ServerOutputFollowsEachBlockWithoutSetServeroutput)
{
    Start("begin\ndbms_output.put_line('first');\nend;\n/\nset serveroutput off\n"
          "begin\ndbms_output.put_line('second');\nend;\n/",
          true);
    WaitForCompletion();
    EXPECT_EQ(Memo.toPlainText().toStdString(), "PL/SQL procedure successfully completed.\nfirst\n"
                                                "PL/SQL procedure successfully completed.\nsecond");
}

TEST_F(ThreadTest, ScriptErrorBecomesTheMessageAndLeavesThePaneHidden)
{
    Memo.hide();
    Start("select * from nosuch;\nprompt never", true);
    WaitForCompletion();
    EXPECT_TRUE(Reporter.Message.startsWith("ORA-00942")) << Reporter.Message.toStdString();
    EXPECT_TRUE(Memo.isHidden());
    EXPECT_FALSE(Memo.toPlainText().contains("never"));
    EXPECT_FALSE(Script.OnOutput);
}

TEST_F(ThreadTest, ResultWiderThanTheStoreEndsWithAMessageInsteadOfLosingColumns)
{
    QStringList columns;
    for (int i = 0; i <= 1001; ++i)
        columns << QString("%1 c%1").arg(i);
    // The database refuses a query wider than Oracle's 1000 columns before the store sees it.
    Start("select " + columns.join(", ") + " from dual;", false);
    WaitForCompletion();
    EXPECT_TRUE(Reporter.Message.startsWith("ORA-01792: maximum number of columns in a table or view is 1000"))
        << Reporter.Message.toStdString();
    EXPECT_EQ(Reporter.RowCount, 0);
    EXPECT_EQ(Source->ColumnCount(), 0);
}

TEST_F(ThreadTest, GridRunSecondsCountExecuteAndFetchScriptRunOnlyItsRun)
{
    const QString seconds = "[0-9]+(\\" + QLocale().decimalPoint() + "[0-9]+)?";
    Start("select n from nums;", false);
    WaitForCompletion();
    EXPECT_TRUE(QRegularExpression("^" + seconds + " / " + seconds + "$").match(Reporter.ElapsedText).hasMatch())
        << Reporter.ElapsedText.toStdString();

    Reporter = TRecordingReporter();
    Start("select n from nums;", true);
    WaitForCompletion();
    EXPECT_TRUE(QRegularExpression("^" + seconds + "$").match(Reporter.ElapsedText).hasMatch())
        << Reporter.ElapsedText.toStdString();
}

TEST_F(ThreadTest, ElapsedTextIsSecondsInShortestForm)
{
    EXPECT_EQ(TMyThread::ElapsedSecondsText(1234), "1.234");
    EXPECT_EQ(TMyThread::ElapsedSecondsText(2000), "2");
    EXPECT_EQ(TMyThread::ElapsedSecondsText(2500), "2.5");
}

}
