// Several connections on one database file: a connection follows the schema changes another
// made, and a file nobody may write opens read-only and refuses writes with a message naming it.
#include "EngineFixture.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

TEST_F(TEngineFixture, ConnectionFollowsSchemaChangesOfAnother)
{
    TEngineBinds binds;
    TEngineDatabase other(Folder.filePath("test.db"), "scott", 200);
    Execute("create table t2 (x number)");
    Execute("insert into t2 values (1)");
    Execute("commit");
    const QString sum = "select x + 1 from t2";
    EXPECT_EQ(Value(sum), "2");

    // The other connection makes a table with a size and changes the type of one this one read.
    other.Execute("create table t (name varchar2(10))", binds);
    other.Execute("insert into t values ('x')", binds);
    other.Execute("drop table t2", binds);
    other.Execute("create table t2 (x date)", binds);
    other.Execute("insert into t2 values (date '2024-01-31')", binds);
    other.Execute("commit", binds);

    EXPECT_EQ(ErrorOf("update t set name = 'abcdefghijklmnopq'").Message.toStdString(),
              "ORA-12899: value too large for column \"SCOTT\".\"T\".\"NAME\" (actual: 17, maximum: 10)");
    EXPECT_EQ(Value(sum), "2024-02-01 00:00:00");
    EXPECT_EQ(Value("select count(*) from user_tables where table_name = 'T'"), "1");
}

// A new file goes to WAL when it opens, its first page on disk before any commit can go to the
// WAL file, and the connection keeps syncing each commit.
TEST_F(TEngineFixture, NewFileStartsInWalWithFullSyncing)
{
    const QString path = Folder.filePath("test.db");
    EXPECT_EQ(QFileInfo(path).size(), Value("select page_size from pragma_page_size").toLongLong());
    EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
    EXPECT_EQ(Value("select journal_mode from pragma_journal_mode"), "wal");
    EXPECT_EQ(Value("select synchronous from pragma_synchronous"), "2");
}

TEST_F(TEngineFixture, FileThatIsNoDatabaseIsNamedInTheError)
{
    const QString path = Folder.filePath("notes.db");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("These are notes, not a database.\n").repeated(200));
    file.close();
    try {
        TEngineDatabase database(path, "scott", 200);
        ADD_FAILURE() << "opened";
    } catch (const TEngineError& error) {
        EXPECT_EQ(error.Message.toStdString(), "ORA-27048: \"" + path.toStdString() + "\" is not a database file, or it is damaged");
    }
}

// A WAL file in a folder nobody may write: it is read, and writes are refused with a message
// naming it. Root may write anything, so the check runs as an unprivileged user in a child.
TEST_F(TEngineFixture, ReadOnlyWalFileIsReadAndRefusesWrites)
{
    Execute("create table t (id number)");
    Execute("insert into t values (7)");
    Execute("commit");
    EXPECT_EQ(Value("select journal_mode from pragma_journal_mode"), "wal");
    Database.reset();
    const QString path = Folder.filePath("test.db");
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    ASSERT_EQ(chmod(QFile::encodeName(Folder.path()).constData(), 0555), 0);
    auto readAndWrite = [&] {
        if (geteuid() == 0 && setuid(65534) != 0)
            std::_Exit(3);
        TEngineDatabase database(path, "scott", 200);
        TEngineBinds binds;
        auto cursor = database.Execute("select id from t", binds);
        if (cursor->Eof() || TEngineFixture::Text(cursor->Value(0)) != "7")
            std::_Exit(4);
        cursor.reset();
        const QString refused = "ORA-16000: database open for read-only access: \"" + path + "\" cannot be written";
        for (const char* write : {"insert into t values (8)", "create table u (id number)", "create sequence s"}) {
            try {
                database.Execute(write, binds);
                std::_Exit(5);
            } catch (const TEngineError& error) {
                if (error.Message != refused)
                    std::_Exit(6);
            }
        }
        std::_Exit(0);
    };
    EXPECT_EXIT(readAndWrite(), testing::ExitedWithCode(0), "");
    chmod(QFile::encodeName(Folder.path()).constData(), 0755);
    chmod(QFile::encodeName(path).constData(), 0644);
}
