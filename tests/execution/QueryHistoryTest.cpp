// The history file's own rules: what a run's text keeps of a password, what the retention
// keeps at the next start, and a file that cannot be written told once without stopping a run.
#include "execution/HistoryText.h"
#include "execution/QueryHistory.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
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

}
