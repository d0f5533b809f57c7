// DML ... RETURNING INTO and EXECUTE IMMEDIATE ... RETURNING INTO over a three-row table; the
// expected values are worked out by hand from its rows (1 a, 2 b, 3 c).
#include "EngineFixture.h"

namespace {

class TPlsqlReturningTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
        Execute("create table items (id number primary key, name varchar2(10))");
        Execute("insert into items values (1, 'a')");
        Execute("insert into items values (2, 'b')");
        Execute("insert into items values (3, 'c')");
        Execute("commit");
    }
};

} // namespace

TEST_F(TPlsqlReturningTest, ReturnedValuesReachVariablesRecordsAndCollections)
{
    const struct
    {
        const char* Block;
        const char* Output;
    } cases[] = {
        // One row into scalars; SQL%ROWCOUNT counts it.
        {"declare s varchar2(10); n number; begin update items set name = name || 'x' where id = 2 returning name, id into s, n;"
         " dbms_output.put_line(s || n || sql%rowcount); end;",
         "bx21"},
        // No row: the target is null and no NO_DATA_FOUND.
        {"declare s varchar2(10) := 'old'; begin delete from items where id = 9 returning name into s;"
         " dbms_output.put_line(nvl(s, 'null') || sql%rowcount); end;",
         "null0"},
        // A record takes the whole returned row.
        {"declare r items%rowtype; begin insert into items values (4, 'd') returning id, name into r;"
         " dbms_output.put_line(r.id || r.name); end;",
         "4d"},
        // BULK COLLECT: every changed row, in the collections' order of the rows.
        {"declare type tn is table of number; type tv is table of varchar2(10); ns tn; vs tv;"
         " begin delete from items where id >= 2 returning id, name bulk collect into ns, vs;"
         " dbms_output.put_line(ns.count || ':' || ns(1) || vs(1) || ns(2) || vs(2) || ':' || sql%rowcount); end;",
         "2:2b3c:2"},
        // Dynamic text: USING gives the inputs, RETURNING INTO the targets.
        {"declare s varchar2(10); begin execute immediate 'update items set name = :a where id = :b returning name into :c'"
         " using 'q', 3 returning into s; dbms_output.put_line(s); end;",
         "q"},
        // ... or trailing OUT arguments of USING.
        {"declare s varchar2(10); begin execute immediate 'delete items where id = :b return name into :c' using 1, out s;"
         " dbms_output.put_line(s || sql%rowcount); end;",
         "a1"},
        {"declare type tv is table of varchar2(10); vs tv; begin"
         " execute immediate 'update items set name = name || :s where id < 3 returning name into :v' using '!'"
         " returning bulk collect into vs; dbms_output.put_line(vs.count || vs(1) || vs(2)); end;",
         "2a!b!"},
    };
    for (const auto& c : cases) {
        Output();
        Execute(QString::fromUtf8(c.Block));
        EXPECT_EQ(Output(), QStringList({QString::fromUtf8(c.Output)})) << c.Block;
        Execute("rollback"); // each case starts from the three rows
    }
}

TEST_F(TPlsqlReturningTest, SeveralRowsIntoOneRowFailAndUndoTheStatement)
{
    // Earlier work of the block stays; the failing UPDATE leaves no row changed.
    Execute("declare s varchar2(10); begin insert into items values (5, 'e');"
            " update items set name = 'many' returning name into s;"
            " exception when too_many_rows then dbms_output.put_line(sqlerrm); end;");
    EXPECT_EQ(Output(), QStringList({"ORA-01422: exact fetch returns more than requested number of rows"}));
    EXPECT_EQ(Rows("select id, name from items order by id"), QStringList({"1|a", "2|b", "3|c", "5|e"}));
    // Unhandled, from dynamic text as well.
    const TEngineError error
        = ErrorOf("declare s varchar2(10); begin execute immediate 'update items set name = ''x'' returning name into :s' returning into s; end;");
    EXPECT_EQ(error.Code, 1422);
    EXPECT_EQ(Value("select count(*) from items where name = 'x'"), "0");
}

TEST_F(TPlsqlReturningTest, ReturnIntoOfStaticDmlIsRefusedBeforeAnythingRuns)
{
    const struct
    {
        const char* Block;
        const char* Message;
    } cases[] = {
        {"declare s varchar2(10); begin delete from items; update items set name = 'z' where id = 1 return name into s; end;",
         "PLS-00999: implementation restriction (may be temporary) RETURN INTO"},
        {"begin delete from items; update items set name = 'z' where id = 1 returning name; end;",
         "PL/SQL: ORA-00925: missing INTO keyword"},
        {"begin delete from items; insert into items values (4, 'd') returning id, name; end;", "PL/SQL: ORA-00925: missing INTO keyword"},
    };
    for (const auto& c : cases) {
        const TEngineError error = ErrorOf(QString::fromUtf8(c.Block));
        EXPECT_TRUE(error.Message.contains(QString::fromUtf8(c.Message))) << c.Block << "\n" << error.Message.toStdString();
        EXPECT_EQ(Value("select count(*) from items"), "3") << c.Block;
    }
}

// A change that finds no row holds no lock, with RETURNING as without it: the transaction the
// statement opened ends again. One that changes a row keeps it open until COMMIT.
TEST_F(TPlsqlReturningTest, ChangeOfNoRowLeavesNoTransactionOpen)
{
    const struct
    {
        const char* Block;
        bool Open;
    } cases[] = {
        {"begin update items set name = 'z' where id = 9; end;", false},
        {"declare s varchar2(10); begin update items set name = 'z' where id = 9 returning name into s; end;", false},
        {"declare type t is table of number; ids t; begin delete from items where id > 5 returning id bulk collect into ids; end;", false},
        {"declare s varchar2(10); begin update items set name = 'z' where id = 1 returning name into s; end;", true},
    };
    for (const auto& c : cases) {
        Execute(QString::fromUtf8(c.Block));
        EXPECT_EQ(Database->InTransaction(), c.Open) << c.Block;
        Execute("rollback");
    }
    EXPECT_EQ(Value("select name from items where id = 1"), "a");
}
