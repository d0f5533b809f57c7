// The history file's own rules: what a run's text keeps of a password, what the retention
// keeps at the next start, and a file that cannot be written told once without stopping a run.
#include "execution/HistoryText.h"
#include "execution/QueryHistory.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(QueryHistoryTest, PasswordsAreRemovedFromTheRecordedText)
{
    const struct
    {
        const char* Text;
        const char* Kept;
    } cases[] = {
        {"connect scott/tiger@orcl", "connect scott@orcl"},
        {"CONN scott/tiger", "CONN scott"},
        {"connect \"Scott\"/\"my pass@x\"@orcl as sysdba", "connect \"Scott\"@orcl as sysdba"},
        {"select 1 from dual;\nconnect demo/demo@embedded:demo\nselect 2 from dual;",
         "select 1 from dual;\nconnect demo@embedded:demo\nselect 2 from dual;"},
        {"connect scott@orcl", "connect scott@orcl"},
        {"alter user scott identified by tiger;", "alter user scott identified by ********;"},
        {"create user u Identified By \"p w\" account unlock", "create user u Identified By ******** account unlock"},
        {"select a/b from t", "select a/b from t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemovePasswords(c.Text).toStdString(), c.Kept) << c.Text;
}

TRunRecord RunOf(const QString& text, const QDateTime& started = QDateTime::currentDateTime())
{
    TRunRecord record;
    record.Started = started;
    record.Session = "DEMO@embedded:demo";
    record.QueryName = "Query1";
    record.Text = text;
    return record;
}

TEST(QueryHistoryTest, RetentionDropsOldAndSurplusEntriesAtTheNextStart)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("History.db");
    {
        TQueryHistory history(file, TQueryHistory::TRetention());
        for (int i = 1; i <= 4; ++i)
            history.Record(RunOf(QString("run %1").arg(i)));
        history.Record(RunOf("old", QDateTime::currentDateTime().addDays(-91)));
    }
    TQueryHistory reopened(file, {90, 3});
    reopened.Flush();
    QStringList texts;
    for (const TRunRecord& record : reopened.ReadAll())
        texts << record.Text;
    EXPECT_EQ(texts, QStringList({"run 4", "run 3"}));
}

TEST(QueryHistoryTest, AFileThatCannotBeWrittenIsToldOnce)
{
    QTemporaryDir dir;
    TQueryHistory history(dir.filePath("no such folder/History.db"), TQueryHistory::TRetention());
    QSignalSpy failed(&history, &TQueryHistory::Failed);
    history.Record(RunOf("select 1 from dual"));
    history.Record(RunOf("select 2 from dual"));
    history.Flush();
    QTest::qWait(20);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed[0][0].toString().contains("History.db")) << failed[0][0].toString().toStdString();
    EXPECT_TRUE(history.ReadAll().empty());
}

// A process killed with SIGKILL while it records runs: every run it had recorded before is in
// the file, which opens as usual; only what was being written may be missing.
TEST(QueryHistoryTest, AKillMidRunLosesAtMostTheRunningEntry)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("History.db");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child records ten runs, says so, then keeps recording until it is killed.
        TQueryHistory history(file, TQueryHistory::TRetention());
        for (int i = 0; i < 10; ++i)
            history.Record(RunOf(QString("select %1 from dual;").arg(i)));
        history.Flush();
        const char done = 'r';
        if (write(ready[1], &done, 1) != 1)
            _exit(2);
        for (int i = 10;; ++i)
            history.Record(RunOf(QString("select %1 from dual;").arg(i)));
    }
    close(ready[1]);
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    QTest::qWait(50); // in the middle of later runs
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    TQueryHistory reopened(file, TQueryHistory::TRetention());
    const std::vector<TRunRecord> kept = reopened.ReadAll();
    ASSERT_GE(kept.size(), 10u);
    // Newest first, without a gap: every run recorded before the kill is there, whole.
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i].Text.toStdString(), QString("select %1 from dual;").arg(kept.size() - 1 - i).toStdString());
    reopened.Record(RunOf("select 'after' from dual;"));
    reopened.Flush();
    EXPECT_EQ(reopened.ReadAll().size(), kept.size() + 1);
}

}

