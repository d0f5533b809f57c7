// The logon history file: entries read in the old form with a password and the new one
// without, the file rewritten without passwords, and the Database list of the logon dialog with
// the net service names of the client's tnsnames.ora.
#include "oracle/LogonHistory.h"
#include "oracle/TnsNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
}

TEST(LogonHistoryTest, EntriesParseInTheirOldAndNewForms)
{
    struct Case
    {
        QString Text, User, Password, Database, Role;
    };
    const Case cases[] = {
        {"DEMO@embedded:demo", "DEMO", "", "embedded:demo", ""},
        {"scott/tiger@orcl", "scott", "tiger", "orcl", ""},
        {"sys/p@ss@orcl as SYSDBA", "sys", "p@ss", "orcl", "SYSDBA"},
        {"op@orcl as sysoper", "op", "", "orcl", "SYSOPER"},
        {"scott@/data/x.db", "scott", "", "/data/x.db", ""},
        {"scott@host:1521/service", "scott", "", "host:1521/service", ""},
        {"scott/tiger@host/service", "scott", "tiger", "host/service", ""},
        {"scott", "scott", "", "", ""},
    };
    for (const Case& c : cases) {
        const TLogonEntry entry = ParseLogonEntry(c.Text);
        EXPECT_EQ(entry.User, c.User) << c.Text.toStdString();
        EXPECT_EQ(entry.Password, c.Password) << c.Text.toStdString();
        EXPECT_EQ(entry.Database, c.Database) << c.Text.toStdString();
        EXPECT_EQ(entry.Role, c.Role) << c.Text.toStdString();
    }
    EXPECT_EQ(ParseLogonEntry("sys/x@orcl as SYSDBA").Key(), "sys@orcl as SYSDBA");
}

TEST(LogonHistoryTest, AnOldFileIsReadInKeyOrderAndRewrittenWithoutPasswords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log_hist.ini");
    WriteAll(path, "[Other]\r\n0=x@y\r\n[Logon]\r\n1=scott/tiger@orcl\r\n0=DEMO@embedded:demo\r\n2=a/b@c\r\n");

    const QList<TLogonEntry> read = ReadLogonHistory(path, 2);
    ASSERT_EQ(read.size(), 2) << "at most the history size";
    EXPECT_EQ(read[0].Key(), "DEMO@embedded:demo");
    EXPECT_EQ(read[1].Key(), "scott@orcl");
    EXPECT_EQ(read[1].Password, "tiger");

    WriteLogonHistory(path, read);
    EXPECT_EQ(ReadAll(path), "[Logon]\r\n0=DEMO@embedded:demo\r\n1=scott@orcl\r\n");
}

TEST(LogonHistoryTest, TheLatestLogonComesFirstOnceAndTheListKeepsItsSize)
{
    QList<TLogonEntry> history = {ParseLogonEntry("a@x"), ParseLogonEntry("b/pw@y"), ParseLogonEntry("c@z")};
    const QList<TLogonEntry> after = WithLatestLogon(history, ParseLogonEntry("B@y"), 2);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].Key(), "B@y");
    EXPECT_TRUE(after[0].Password.isEmpty());
    EXPECT_EQ(after[1].Key(), "a@x");
    EXPECT_TRUE(WithLatestLogon(history, ParseLogonEntry("d@w"), 0).isEmpty());
}

TEST(LogonHistoryTest, ALineBreakInAFieldNeverMakesAnEntryOfItsOwn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log_hist.ini");
    TLogonEntry injected;
    injected.User = "x\r\n1=evil";
    injected.Database = "db";
    WriteLogonHistory(path, {injected, ParseLogonEntry("ok@db")});
    EXPECT_EQ(ReadAll(path), "[Logon]\r\n0=ok@db\r\n");
}

TEST(LogonHistoryTest, DatabaseChoicesOfferHistoryThenServiceNamesThenDemoThenTheFolder)
{
    QTemporaryDir dir;
    for (const char* name : {"sales.db", "old.sqlite", "notes.txt"})
        WriteAll(dir.filePath(name), "x");
    const QList<TLogonEntry> history = {ParseLogonEntry("a@orcl"), ParseLogonEntry("b@embedded:sales"),
                                        ParseLogonEntry("c@orcl")};
    EXPECT_EQ(LogonDatabaseChoices(history, {"ORCL", "sales_prod"}, dir.path()),
              QStringList({"orcl", "embedded:sales", "ORCL", "sales_prod", "embedded:demo",
                           QDir(dir.path()).filePath("old.sqlite")}));
}

TEST(LogonHistoryTest, ServiceNamesAreTheTopLevelAliasesOfTnsNames)
{
    QTemporaryDir dir;
    WriteAll(dir.filePath("tnsnames.ora"),
             "# Sales databases = (not an entry)\n"
             "SALES, SALES.WORLD =\n"
             "  (DESCRIPTION =\n"
             "    (ADDRESS = (PROTOCOL = TCP)(HOST = db1)(PORT = 1521)) # primary\n"
             "    (CONNECT_DATA = (SERVICE_NAME = sales))\n"
             "  )\n"
             "IFILE = /etc/oracle/more.ora\n"
             "hr_test=(DESCRIPTION=(ADDRESS=(HOST=db2))(CONNECT_DATA=(SID=hr)))\n"
             "\n"
             "Sales = (DESCRIPTION = (ADDRESS = (HOST = db3)))\n"
             "  REPORTS\n"
             "    = (DESCRIPTION = (ADDRESS = (HOST = db4)))\n");
    EXPECT_EQ(TnsNamesAliases(dir.filePath("tnsnames.ora")), QStringList({"SALES", "SALES.WORLD", "hr_test"}));
    EXPECT_TRUE(TnsNamesAliases(dir.filePath("missing.ora")).isEmpty());

    const bool wasSet = qEnvironmentVariableIsSet("TNS_ADMIN");
    const QByteArray saved = qgetenv("TNS_ADMIN");
    qputenv("TNS_ADMIN", dir.path().toUtf8());
    EXPECT_EQ(TnsNamesFile(), dir.filePath("tnsnames.ora"));
    if (wasSet)
        qputenv("TNS_ADMIN", saved);
    else
        qunsetenv("TNS_ADMIN");
}

TEST(LogonHistoryTest, AMissingFileIsAnEmptyHistoryAndAnUnwritableOneIsReported)
{
    QTemporaryDir dir;
    EXPECT_TRUE(ReadLogonHistory(dir.filePath("none.ini"), 10).isEmpty());
    EXPECT_THROW(WriteLogonHistory(dir.filePath("missing/folder/log_hist.ini"), {}), std::runtime_error);
}
