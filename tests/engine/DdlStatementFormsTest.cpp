// TRUNCATE, CREATE TABLE ... AS query and the DDL the engine does not make, each read as Oracle
// reads it: the forms it allows run, the others fail with Oracle's error at their place.
#include "EngineFixture.h"

namespace {

struct TRefusal
{
    const char* Sql;
    const char* Message;
    int Column; // 0: the error has no place in the statement
};

class TDdlStatementFormsTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Execute("create table item (id number(3), name varchar2(5))");
        Execute("create view item_view as select * from item");
        Execute("create synonym goods for item");
        FillItems();
    }

    void FillItems()
    {
        Execute("insert into item values (1, 'bolt')");
        Execute("insert into item values (2, 'nut')");
        Execute("insert into item values (3, '')");
        Execute("commit");
    }

    std::string Joined(const QString& sql) { return Rows(sql).join(' ').toStdString(); }

    void ExpectRefusals(std::initializer_list<TRefusal> refusals)
    {
        for (const TRefusal& r : refusals) {
            const TEngineError error = ErrorOf(r.Sql);
            EXPECT_EQ(error.Message.toStdString(), r.Message) << r.Sql;
            if (r.Column > 0) {
                EXPECT_EQ(error.Column, r.Column) << r.Sql;
            }
        }
    }
};

} // namespace

// TRUNCATE commits the work before it and its own, as DDL does; a synonym stands for its table.
TEST_F(TDdlStatementFormsTest, TruncateEmptiesTheTableAndCommits)
{
    const char* const statements[] = {
        "truncate table item",
        "truncate table scott.item drop all storage",
        "TRUNCATE TABLE goods REUSE STORAGE CASCADE",
        "truncate table \"ITEM\" purge materialized view log drop storage;",
    };
    for (const char* sql : statements) {
        Execute("insert into item values (4, 'pin')");
        Execute(sql);
        EXPECT_FALSE(Database->InTransaction()) << sql;
        EXPECT_EQ(Value("select count(*) from item"), "0") << sql;
        Execute("rollback");
        EXPECT_EQ(Value("select count(*) from item"), "0") << sql;
        FillItems();
    }
}

// Rows leave without a trigger seeing them; a key of another table referring to the table
// refuses TRUNCATE even with no child row, while the table's own keys do not.
TEST_F(TDdlStatementFormsTest, TruncateFiresNoTriggerAndHonoursForeignKeys)
{
    Execute("create table item_log (what varchar2(10))");
    Execute("create trigger item_row after delete on item for each row begin insert into item_log values ('row'); end;");
    Execute("create trigger item_all after delete on item begin insert into item_log values ('statement'); end;");
    Execute("truncate table item");
    EXPECT_EQ(Value("select count(*) from item"), "0");
    EXPECT_EQ(Value("select count(*) from item_log"), "0");
    Execute("delete from item_log");

    Execute("create table part (id number primary key, parent number references part)");
    Execute("insert into part values (1, null)");
    Execute("insert into part values (2, 1)");
    Execute("create table usage (part_id number references part)");
    EXPECT_EQ(ErrorOf("truncate table part").Message.toStdString(), "ORA-02266: unique/primary keys in table referenced by enabled foreign keys");
    EXPECT_EQ(Value("select count(*) from part"), "2");
    Execute("drop table usage");
    Execute("truncate table part");
    EXPECT_EQ(Value("select count(*) from part"), "0");
    Execute("insert into part values (1, null)");
    EXPECT_EQ(ErrorOf("insert into part values (3, 9)").Code, 2291);
}

TEST_F(TDdlStatementFormsTest, TruncateOfAnythingButATableFailsAsOracleDoes)
{
    ExpectRefusals({
        {"truncate table item_view", "ORA-00942: table or view does not exist", 16},
        {"truncate table nosuch", "ORA-00942: table or view does not exist", 16},
        {"truncate item", "ORA-03290: Invalid truncate command - missing CLUSTER or TABLE keyword", 10},
        {"truncate cluster item", "ORA-00943: cluster does not exist", 18},
        {"truncate table", "ORA-00903: invalid table name", 15},
        {"truncate table item drop", "ORA-03291: Invalid truncate option - missing STORAGE keyword", 25},
        {"truncate table item reuse space", "ORA-03291: Invalid truncate option - missing STORAGE keyword", 27},
        {"truncate table item purge materialized log", "ORA-00905: missing keyword", 40},
        {"truncate table item cascade now", "ORA-00933: SQL command not properly ended", 29},
    });
    EXPECT_EQ(Value("select count(*) from item"), "3");
}

// The query is the generator's; the properties before AS change nothing in the engine's file.
TEST_F(TDdlStatementFormsTest, CreateTableAsQueryCopiesTheRows)
{
    const struct
    {
        const char* Sql;
        const char* Query;
        const char* Expected;
    } cases[] = {
        {"create table copy1 as select id * 10 tens, name from item where id > 1", "select tens || name from copy1 order by tens", "20nut 30"},
        {"create table scott.copy2 nologging tablespace users storage (initial 64k) as select * from item",
         "select count(*) from copy2", "3"},
        {"create global temporary table copy3 on commit preserve rows as select nvl(name, '-') n from item",
         "select listagg(n, ',') within group (order by n) from copy3", "-,bolt,nut"},
        {"create table copy4 as (select count(*) n from goods)", "select n from copy4", "3"},
    };
    for (const auto& c : cases) {
        Execute(c.Sql);
        EXPECT_EQ(Joined(c.Query), c.Expected) << c.Sql;
    }
    ExpectRefusals({
        {"create table copy5 as select nosuch from item", "ORA-00904: \"NOSUCH\": invalid identifier", 30},
        {"create table copy5 as select * from nowhere", "ORA-00942: table or view does not exist", 37},
        {"create table item as select * from item", "ORA-00955: name is already used by an existing object", 0},
        {"create table copy5 parallel 2 as select 1 from dual where", "ORA-00936: missing expression", 0},
    });
}

// An Oracle object the engine does not make is refused by name; a word Oracle does not know
// after CREATE, DROP, ALTER, COMMENT or ANALYZE is Oracle's error for an invalid command.
TEST_F(TDdlStatementFormsTest, DdlWithoutARoadFailsNamingTheForm)
{
    ExpectRefusals({
        {"create materialized view mv as select * from item", "Tarnwick-020: CREATE MATERIALIZED VIEW is not supported by the embedded engine", 1},
        {"create or replace directory d as '/tmp'", "Tarnwick-020: CREATE DIRECTORY is not supported by the embedded engine", 1},
        {"drop public database link remote", "Tarnwick-020: DROP PUBLIC DATABASE LINK is not supported by the embedded engine", 1},
        {"alter system flush shared_pool", "Tarnwick-020: ALTER SYSTEM is not supported by the embedded engine", 1},
        {"alter sequence s increment by 2", "Tarnwick-020: ALTER SEQUENCE is not supported by the embedded engine", 1},
        {"create gadget g", "ORA-00901: invalid CREATE command", 8},
        {"drop gadget g", "ORA-00950: invalid DROP option", 6},
        {"alter gadget g", "ORA-00940: invalid ALTER command", 7},
        {"create table t", "ORA-00906: missing left parenthesis", 15},
        {"create global temporary table t on commit delete rows", "ORA-00906: missing left parenthesis", 33},
        {"create table", "ORA-00903: invalid table name", 13},
        {"create table people of person_type", "Tarnwick-020: an object table (CREATE TABLE ... OF type) is not supported by the embedded engine", 21},
        {"analyze cluster c compute statistics", "ORA-00943: cluster does not exist", 17},
        {"analyze schema scott", "ORA-01490: invalid ANALYZE command", 9},
        {"comment table item is 'x'", "ORA-00905: missing keyword", 9},
    });
}
