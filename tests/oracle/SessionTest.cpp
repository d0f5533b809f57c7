// Session behaviour: Oracle's transactions across sessions, breaks, shared connections, the
// connection check, lost connections and server output.
#include "EmbeddedFixture.h"

#include "oracle/EmbeddedDatabases.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <atomic>
#include <thread>

TEST_F(TEmbeddedFixture, UncommittedChangesStayInvisibleToOtherSessionsUntilCommit)
{
    auto other = LogOn();
    Run(*Session, "update emp set sal = 5000 where empno = 7101");
    EXPECT_TRUE(Session->InTransaction());
    EXPECT_FALSE(other->InTransaction());
    EXPECT_EQ(Scalar(*Session, "select sal from emp where empno = 7101"), "5000");
    EXPECT_EQ(Scalar(*other, "select sal from emp where empno = 7101"), "6200");
    Session->Commit();
    EXPECT_FALSE(Session->InTransaction());
    EXPECT_EQ(Scalar(*other, "select sal from emp where empno = 7101"), "5000");
}

TEST_F(TEmbeddedFixture, RollbackUndoesTheTransactionAndQueriesStartNone)
{
    Run(*Session, "select * from emp");
    EXPECT_FALSE(Session->InTransaction());
    Run(*Session, "delete from bonus");
    Run(*Session, "insert into bonus values ('X', 'CLERK', 1, 2)");
    EXPECT_TRUE(Session->InTransaction());
    Session->Rollback();
    EXPECT_FALSE(Session->InTransaction());
    EXPECT_EQ(Scalar(*Session, "select count(*) from bonus"), "0");
}

TEST_F(TEmbeddedFixture, DdlCommitsTheOpenTransaction)
{
    auto other = LogOn();
    Run(*Session, "insert into bonus values ('X', 'CLERK', 1, 2)");
    Run(*Session, "create table notes (id number(9), text varchar2(100))");
    EXPECT_FALSE(Session->InTransaction());
    Session->Rollback();
    EXPECT_EQ(Scalar(*other, "select count(*) from bonus"), "1");
}

TEST_F(TEmbeddedFixture, WriteWaitingForAnotherSessionsLockGivesUpWithResourceBusy)
{
    auto other = LogOn();
    Run(*Session, "update emp set sal = 1 where empno = 7101");
    QElapsedTimer timer;
    timer.start();
    try {
        Run(*other, "update emp set sal = 2 where empno = 7214");
        FAIL() << "the second writer did not wait for the lock";
    } catch (const TOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 54);
        EXPECT_TRUE(error.Message().startsWith("ORA-00054: resource busy"));
    }
    EXPECT_GE(timer.elapsed(), 150);
    EXPECT_LT(timer.elapsed(), 5000);
    Session->Commit();
    Run(*other, "update emp set sal = 2 where empno = 7214");
    other->Commit();
    EXPECT_EQ(Scalar(*Session, "select sal from emp where empno = 7214"), "2");
}

// A query still being fetched (as a background load of names does on a shared connection) does
// not keep the write lock of a change that failed or found no row: other sessions can write, and
// the query reads on to its end.
TEST_F(TEmbeddedFixture, AChangeOfNoRowWhileAQueryIsFetchingLeavesTheFileFreeForOtherSessions)
{
    TOracleQuery reading(Session.get());
    reading.SetSQL("select empno from emp order by empno");
    reading.Execute();
    ASSERT_FALSE(reading.Eof());
    reading.Next();
    const struct
    {
        const char* Change;
        int Error;
    } cases[] = {{"update dept set loc = 'A LOCATION TOO LONG' where deptno = 10", 12899},
                 {"update dept set loc = 'X' where deptno = 99", 0}};
    for (const auto& [change, expected] : cases) {
        int error = 0;
        try {
            Run(*Session, change);
        } catch (const TOracleError& failed) {
            error = failed.ErrorCode();
        }
        EXPECT_EQ(error, expected) << change;
        EXPECT_FALSE(Session->InTransaction()) << change;
    }
    auto other = LogOn();
    Run(*other, "update dept set loc = 'HULL' where deptno = 20");
    other->Commit();
    int rows = 1;
    for (; !reading.Eof(); reading.Next())
        ++rows;
    EXPECT_EQ(QString::number(rows), Scalar(*Session, "select count(*) from emp"));
}

TEST_F(TEmbeddedFixture, LogoffCommitsUnlessRollbackOnDisconnect)
{
    Run(*Session, "update dept set loc = 'HULL' where deptno = 10");
    Session->LogOff();
    auto rolledBack = LogOn();
    EXPECT_EQ(Scalar(*rolledBack, "select loc from dept where deptno = 10"), "HULL");
    rolledBack->SetRollbackOnDisconnect(true);
    Run(*rolledBack, "update dept set loc = 'BATH' where deptno = 10");
    rolledBack->LogOff();
    Session = LogOn();
    EXPECT_EQ(Scalar(*Session, "select loc from dept where deptno = 10"), "HULL");
}

// Ending a session after the user was asked, and destroying one, never commit what is left.
TEST_F(TEmbeddedFixture, RollbackAndLogOffAndTheDestructorNeverCommit)
{
    Run(*Session, "update dept set loc = 'HULL' where deptno = 10");
    Session->RollbackAndLogOff();
    EXPECT_FALSE(Session->Connected());
    Session = LogOn();
    EXPECT_NE(Scalar(*Session, "select loc from dept where deptno = 10"), "HULL");

    Run(*Session, "update dept set loc = 'BATH' where deptno = 10");
    Session.reset();
    Session = LogOn();
    EXPECT_NE(Scalar(*Session, "select loc from dept where deptno = 10"), "BATH");
}

TEST_F(TEmbeddedFixture, OpenResultFailsAfterLogoff)
{
    TOracleQuery query(Session.get());
    query.SetSQL("select ename from emp");
    query.Execute();
    Session->LogOff();
    EXPECT_EQ(ErrorCodeOf([&] { query.Next(); }), 3114);
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(ErrorCodeOf([&] { query.Execute(); }), 3114);
}

TEST_F(TEmbeddedFixture, AutoCommitCommitsEveryStatement)
{
    Session->SetAutoCommit(true);
    Run(*Session, "update dept set loc = 'HULL' where deptno = 10");
    EXPECT_FALSE(Session->InTransaction());
    auto other = LogOn();
    EXPECT_EQ(Scalar(*other, "select loc from dept where deptno = 10"), "HULL");
}

TEST_F(TEmbeddedFixture, BreakFromAnotherThreadCancelsTheRunningStatement)
{
    const QString endless = "with n(i) as (select 1 from dual union all select i + 1 from n where i < 1000000000) "
                            "select count(*) from n";
    std::atomic<bool> done{false};
    int code = 0;
    QString message;
    std::thread worker([&] {
        try {
            Run(*Session, endless);
        } catch (const TOracleError& error) {
            code = error.ErrorCode();
            message = error.Message();
        }
        done = true;
    });
    // A break that arrives before the statement starts has nothing to cancel, so repeat it.
    for (int i = 0; i < 500 && !done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Session->BreakExecution();
    }
    worker.join();
    EXPECT_EQ(code, 1013);
    EXPECT_EQ(message, "ORA-01013: user requested cancel of current operation");
    EXPECT_EQ(Scalar(*Session, "select 'x' from dual"), "x");
}

TEST_F(TEmbeddedFixture, BreakEndsALockWait)
{
    SetEmbeddedLockWait(20000);
    auto waiting = LogOn();
    Run(*Session, "update emp set sal = 1 where empno = 7101");
    int code = 0;
    QElapsedTimer timer;
    timer.start();
    std::thread worker([&] { code = ErrorCodeOf([&] { Run(*waiting, "delete from bonus"); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    waiting->BreakExecution();
    worker.join();
    EXPECT_EQ(code, 1013);
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(TEmbeddedFixture, SharedSessionWorksInTheSameTransactionAndLogsOffAlone)
{
    TOracleSession shared;
    shared.ShareConnection(*Session);
    EXPECT_TRUE(shared.Connected());
    EXPECT_EQ(shared.LogonUsername(), Session->LogonUsername());
    EXPECT_EQ(shared.LogonDatabase(), Session->LogonDatabase());
    Run(shared, "update dept set loc = 'HULL' where deptno = 10");
    EXPECT_TRUE(Session->InTransaction());
    EXPECT_EQ(Scalar(*Session, "select loc from dept where deptno = 10"), "HULL");
    shared.LogOff();
    EXPECT_FALSE(shared.Connected());
    EXPECT_TRUE(Session->InTransaction());
    Session->Rollback();
    EXPECT_EQ(Scalar(*Session, "select loc from dept where deptno = 10"), "LEEDS");
}

TEST_F(TEmbeddedFixture, ThreadSafeSessionSerialisesCallsFromSeveralThreads)
{
    Session->SetThreadSafe(true);
    TOracleSession shared;
    shared.ShareConnection(*Session);
    std::atomic<int> failures{0};
    auto work = [&](TOracleSession& session) {
        for (int i = 0; i < 50; ++i) {
            try {
                if (Rows(session, "select empno from emp order by empno").size() != 14)
                    ++failures;
            } catch (const TOracleError&) {
                ++failures;
            }
        }
    };
    std::thread first([&] { work(*Session); });
    std::thread second([&] { work(shared); });
    first.join();
    second.join();
    EXPECT_EQ(failures, 0);
}

TEST_F(TEmbeddedFixture, ConnectionCheckReportsLostConnectionsAndLogsThemOff)
{
    EXPECT_TRUE(Session->CheckConnection());
    TOracleSession shared;
    shared.ShareConnection(*Session);
    Session->SimulateConnectionLoss();
    EXPECT_TRUE(Session->Connected());
    EXPECT_EQ(ErrorCodeOf([&] { Run(shared, "select 'x' from dual"); }), 3113);
    EXPECT_EQ(ErrorCodeOf([&] { Run(shared, "select 'x' from dual"); }), 3114);
    EXPECT_FALSE(Session->CheckConnection());
    EXPECT_FALSE(Session->Connected());
    EXPECT_EQ(ErrorCodeOf([&] { Session->Commit(); }), 3114);
    EXPECT_FALSE(Session->CheckConnection());
    EXPECT_NO_THROW(shared.LogOff());
}

TEST_F(TEmbeddedFixture, ServerOutputIsReadLineByLine)
{
    Session->EnableServerOutput(20000);
    Run(*Session, "begin dbms_output.put_line('first'); dbms_output.put_line('second'); end;");
    QString line;
    ASSERT_TRUE(Session->ReadServerOutputLine(line));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(Session->ReadServerOutputLine(line));
    EXPECT_EQ(line, "second");
    EXPECT_FALSE(Session->ReadServerOutputLine(line));
    Session->DisableServerOutput();
    Run(*Session, "begin dbms_output.put_line('dropped'); end;");
    EXPECT_FALSE(Session->ReadServerOutputLine(line));
}

// "embedded:NAME" is a database in the Databases folder and nothing else: a name that leaves the
// folder, names one of its own or is empty is refused, and no file or folder is made for it.
TEST_F(TEmbeddedFixture, AnEmbeddedNameMustBeAPlainNameInsideTheDatabasesFolder)
{
    const QString outside = Folder.filePath("outside");
    const QStringList refused = {"embedded:../escaped", "embedded:../../x", "embedded:sub/x",
                                 "embedded:" + outside + "/deep/x", "embedded:/dev/null", "embedded:",
                                 "embedded:  ", "embedded:..", "embedded:a\\b"};
    for (const QString& database : refused) {
        TOracleSession session;
        try {
            session.LogOn("SCOTT", QString(), database);
            ADD_FAILURE() << "accepted " << database.toStdString();
        } catch (const TOracleError& error) {
            EXPECT_EQ(error.ErrorCode(), 12154) << database.toStdString();
            EXPECT_TRUE(error.Message().contains("plain name")) << error.Message().toStdString();
        }
        EXPECT_FALSE(session.Connected());
    }
    EXPECT_FALSE(QFileInfo::exists(Folder.filePath("../escaped.db")));
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists("/dev/null.db"));

    // A file elsewhere is given as its path; its folder is not made for it.
    EXPECT_NE(ErrorCodeOf([&] { LogOn(outside + "/deep/x.db"); }), 0);
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_NO_THROW(LogOn(Folder.filePath("elsewhere.db")));
    EXPECT_TRUE(QFileInfo::exists(Folder.filePath("elsewhere.db")));
}
