// A SQLite file made by another program, opened through the engine: reading it leaves it as it
// was to the byte, and the engine's catalog appears only with the first statement that defines
// something.
#include "EngineFixture.h"

#include <QCryptographicHash>
#include <QFile>

#include <sqlite3.h>

namespace {

// Makes a plain SQLite file (rollback journal, no catalog) with a table of two rows.
void MakePlainFile(const QString& path)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const char* sql = "CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR2(20), added DATE);"
                      "CREATE INDEX items_name ON items (name);"
                      "INSERT INTO items VALUES (1, 'one', '2024-01-02 00:00:00'), (2, 'two', NULL);";
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

QByteArray Digest(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Names of the file's tables as SQLite itself lists them, read without the engine.
QStringList PlainTables(const QString& path)
{
    sqlite3* db = nullptr;
    QStringList names;
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return names;
}

class TForeignFileTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Path = Folder.filePath("other.db");
        MakePlainFile(Path);
        Before = Digest(Path);
        Database = std::make_unique<TEngineDatabase>(Path, "scott", 200);
    }

    QString Path;
    QByteArray Before;
};

} // namespace

TEST_F(TForeignFileTest, ReadingLeavesTheFileUnchangedToTheByte)
{
    EXPECT_EQ(Rows("select id, name from items order by id"), QStringList({"1|one", "2|two"}));
    EXPECT_EQ(Rows("select table_name, num_rows from user_tables"), QStringList({"ITEMS|2"}));
    EXPECT_EQ(Rows("select object_name, object_type from user_objects order by 1"),
              QStringList({"ITEMS|TABLE", "ITEMS_NAME|INDEX"}));
    EXPECT_EQ(Rows("select column_name, nullable from user_tab_columns where table_name = 'ITEMS' order by column_id"),
              QStringList({"ID|N", "NAME|Y", "ADDED|Y"}));
    // Views over the catalog answer as if it were empty.
    for (const char* view : {"user_constraints", "user_cons_columns", "user_triggers", "user_source", "user_procedures",
                             "user_sequences", "user_synonyms", "all_synonyms", "user_errors", "user_views", "user_arguments"})
        EXPECT_EQ(Value(QString("select count(*) from %1").arg(view)), "0") << view;
    EXPECT_EQ(Rows("select table_name, comments from user_tab_comments"), QStringList({"ITEMS|<null>"}));
    Database->EnableServerOutput(2000);
    Execute("begin for r in (select name from items order by id) loop dbms_output.put_line(r.name); end loop; end;");
    EXPECT_EQ(Output(), QStringList({"one", "two"}));
    EXPECT_EQ(ErrorOf("drop sequence nothing").Code, 2289);
    EXPECT_EQ(ErrorOf("drop procedure nothing").Code, 4043);
    Execute("commit");
    Execute("rollback");
    Database->Close();

    EXPECT_EQ(Digest(Path), Before);
    EXPECT_FALSE(QFile::exists(Path + "-wal"));
    EXPECT_EQ(PlainTables(Path), QStringList({"items"}));
}

TEST_F(TForeignFileTest, FirstDefinitionMakesTheCatalogAndKeepsTheData)
{
    Execute("alter table items add constraint items_name_uq unique (name)");
    EXPECT_EQ(ErrorOf("insert into items (id, name) values (3, 'one')").Message.toStdString(),
              "ORA-00001: unique constraint (SCOTT.ITEMS_NAME_UQ) violated");
    Execute("create sequence item_ids start with 10");
    Execute("insert into items (id, name) values (item_ids.nextval, 'ten')");
    Execute("commit");
    Database->Close();

    EXPECT_NE(Digest(Path), Before);
    const QStringList tables = PlainTables(Path);
    EXPECT_TRUE(tables.contains("ENGINE$CONSTRAINTS")) << tables.join(' ').toStdString();
    EXPECT_TRUE(tables.contains("ENGINE$SEQUENCES")) << tables.join(' ').toStdString();
    Database = std::make_unique<TEngineDatabase>(Path, "scott", 200);
    EXPECT_EQ(Rows("select id, name from items order by id"), QStringList({"1|one", "2|two", "10|ten"}));
    EXPECT_EQ(Rows("select constraint_name, constraint_type from user_constraints"), QStringList({"ITEMS_NAME_UQ|U"}));
    EXPECT_EQ(Value("select last_number from user_sequences"), "11");
}

// A DDL that fails rolls the catalog's creation back with it; the views keep answering.
TEST_F(TForeignFileTest, FailedFirstDefinitionLeavesNoHalfCatalog)
{
    EXPECT_EQ(ErrorOf("alter table items add constraint items_big check (id > 5)").Code, 2293);
    EXPECT_EQ(Value("select count(*) from user_constraints"), "0");
    Execute("comment on table items is 'Things'");
    EXPECT_EQ(Value("select comments from user_tab_comments"), "Things");
}

// Another connection that makes the catalog is seen at once: its constraints, its sequences.
TEST_F(TForeignFileTest, CatalogMadeByAnotherConnectionIsSeen)
{
    EXPECT_EQ(Value("select count(*) from user_constraints"), "0");
    TEngineDatabase other(Path, "scott", 200);
    TEngineBinds binds;
    other.Execute("alter table items add constraint items_id_ck check (id < 100)", binds);
    other.Execute("create sequence s", binds);
    EXPECT_EQ(Rows("select constraint_name, search_condition from user_constraints"), QStringList({"ITEMS_ID_CK|id < 100"}));
    EXPECT_EQ(ErrorOf("insert into items (id) values (100)").Message.toStdString(),
              "ORA-02290: check constraint (SCOTT.ITEMS_ID_CK) violated");
    EXPECT_EQ(Value("select s.nextval from dual"), "1");
    Execute("create table more (x number)");
    EXPECT_EQ(Value("select count(*) from user_tables"), "2");
}
