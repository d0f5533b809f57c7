// INSERT, UPDATE and DELETE as Oracle runs them: values stored through their column's type,
// Oracle's errors for columns and value counts, and changes through a synonym.
#include "EngineFixture.h"

namespace {

class TDmlStatementsTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Execute("create table acct (id number(4) primary key, name varchar2(6), code char(3), amt number(7,2), opened date)");
        Execute("insert into acct values (1, 'ann', 'a', 10.456, date '2020-01-31')");
        Execute("insert into acct values (2, 'bob', 'bb', 20, null)");
    }

    std::string Joined(const QString& sql) { return Rows(sql).join(' ').toStdString(); }
};

struct TChange
{
    const char* Sql;
    const char* Query;    // what the change left
    const char* Expected; // worked out by hand from Oracle's rules
};

struct TRefusal
{
    const char* Sql;
    const char* Message;
    int Column;
};

} // namespace

// Each statement runs on the two rows of SetUp as the one before it left them. NUMBER(7,2)
// rounds half away from zero, CHAR(3) pads with blanks, '' is Null.
TEST_F(TDmlStatementsTest, ChangesStoreWhatOracleStores)
{
    const TChange changes[] = {
        {"insert into acct (amt, id, code) select 5.555, 3, 'c' from dual", "select amt || '/' || code || '/' from acct where id = 3",
         "5.56/c  /"},
        {"insert into acct a (a.id, a.name) values (4, '')", "select nvl(name, 'null') from acct where id = 4", "null"},
        {"insert into acct (id, amt) values (5, 1.004), (6, -2.345)", "select amt from acct where id in (5, 6) order by id", "1 -2.35"},
        {"update acct set amt = amt * 2, code = 'x' where id = 1", "select amt || code from acct where id = 1", "20.92x  "},
        {"update acct e set e.amt = e.amt + 0.001 where e.id = 2", "select amt from acct where id = 2", "20"},
        {"update acct set (name, code) = (select upper(name), 'yz' from acct b where b.id = 1) where id = 2",
         "select name || '/' || code || '/' from acct where id = 2", "ANN/yz /"},
        {"update acct a set amt = (select count(*) from acct b where b.id <= a.id) where id > 4", "select amt from acct where id > 4 order by id",
         "5 6"},
        {"update acct set opened = opened + 1 where opened is not null", "select to_char(opened, 'YYYY-MM-DD') from acct where id = 1",
         "2020-02-01"},
        {"delete acct where id = 6", "select count(*) from acct", "5"},
        {"delete from acct x where x.name is null and x.id > 3", "select listagg(id, ',') within group (order by id) from acct", "1,2,3"},
    };
    for (const TChange& c : changes) {
        Execute(c.Sql);
        EXPECT_EQ(Joined(c.Query), c.Expected) << c.Sql;
    }
}

TEST_F(TDmlStatementsTest, ReturningGivesTheChangedRowsValues)
{
    Database->EnableServerOutput(20000);
    Execute("declare n number; c varchar2(10); begin"
            " update acct set amt = amt + 1.006 where id = 2 returning amt * 2, code || '|' into n, c;"
            " dbms_output.put_line(n || ' ' || c);"
            " delete acct where id = 1 returning name into c; dbms_output.put_line(c); end;");
    // amt 20 + 1.006 stored as 21.01; code CHAR(3) 'bb ' as stored.
    EXPECT_EQ(Output(), QStringList({"42.02 bb |", "ann"}));
}

TEST_F(TDmlStatementsTest, TargetColumnsAndValueCountsFailAsOracleDoes)
{
    const QString before = Rows("select * from acct order by id").join(' ');
    const TRefusal refusals[] = {
        {"insert into acct (id, nosuch) values (3, 1)", "ORA-00904: \"NOSUCH\": invalid identifier", 23},
        {"update acct set nosuch = 1", "ORA-00904: \"NOSUCH\": invalid identifier", 17},
        {"insert into acct (id, name, id) values (3, 'c', 4)", "ORA-00957: duplicate column name", 29},
        {"update acct set amt = 1, amt = 2", "ORA-00957: duplicate column name", 26},
        {"update acct set (amt, code) = (select 1, 'a' from dual), code = 'b'", "ORA-00957: duplicate column name", 58},
        {"insert into acct (id, name) values (3)", "ORA-00947: not enough values", 13},
        {"insert into acct (id) values (3, 'c')", "ORA-00913: too many values", 13},
        {"insert into acct values (3, 'c', 'c', 1, null), (4)", "ORA-00947: not enough values", 13},
        {"insert into acct (id, name) select id from acct", "ORA-00947: not enough values", 13},
        {"insert into acct select * from acct, dual", "ORA-00913: too many values", 13},
        {"update acct set (amt, code) = (select 1 from dual)", "ORA-00947: not enough values", 31},
        {"update acct set (amt, code) = (select 1, 2, 3 from dual)", "ORA-00913: too many values", 31},
        {"update acct set (amt, code) = 1", "ORA-01767: UPDATE ... SET expression must be a subquery", 31},
        {"update acct set date = 1", "ORA-01747: invalid user.table.column, table.column, or column specification", 17},
        {"insert into acct (id, select) values (3, 1)", "ORA-01747: invalid user.table.column, table.column, or column specification", 23},
        {"update acct a set b.amt = 1", "ORA-00904: \"B\".\"AMT\": invalid identifier", 19},
        // A missing target column is named with the qualifier it was written with.
        {"update acct a set a.bogus = 1", "ORA-00904: \"A\".\"BOGUS\": invalid identifier", 19},
        {"update acct a set b.bogus = 1", "ORA-00904: \"B\".\"BOGUS\": invalid identifier", 19},
        {"update acct \"a\" set \"a\".bogus = 1", "ORA-00904: \"a\".\"BOGUS\": invalid identifier", 21},
        {"update acct set acct.amt = 1, scott.acct.bogus = 2", "ORA-00904: \"SCOTT\".\"ACCT\".\"BOGUS\": invalid identifier", 31},
        {"insert into acct a (a.id, a.nosuch) values (3, 1)", "ORA-00904: \"A\".\"NOSUCH\": invalid identifier", 27},
        {"delete from nosuch where id = 1", "ORA-00942: table or view does not exist", 13},
        {"insert into acct (id, name) values (3, 'sevenxx')",
         "ORA-12899: value too large for column \"SCOTT\".\"ACCT\".\"NAME\" (actual: 7, maximum: 6)", 0},
        {"update acct set amt = 123456 where id = 1", "ORA-01438: value larger than specified precision allowed for this column", 0},
    };
    for (const TRefusal& r : refusals) {
        const TEngineError error = ErrorOf(r.Sql);
        EXPECT_EQ(error.Message.toStdString(), r.Message) << r.Sql;
        if (r.Column > 0)
            EXPECT_EQ(error.Column, r.Column) << r.Sql;
    }
    EXPECT_EQ(Rows("select * from acct order by id").join(' '), before);
}

// A subquery giving a SET its value must give one row: a second row fails the whole statement
// with ORA-01427 and changes nothing, whatever form the subquery takes; no row sets Null.
TEST_F(TDmlStatementsTest, SetFromASubqueryOfSeveralRowsFailsAsOracleDoes)
{
    const QString before = Rows("select * from acct order by id").join(' ');
    const char* const severalRows[] = {
        "update acct set (name, code) = (select name, code from acct) where id = 1",
        "update acct a set (amt, name) = (select amt + a.amt, 'x' from acct b where b.id >= a.id)",
        "update acct set (amt, code) = (select 1, 'a' from dual union all select 2, 'b' from dual)",
        "update acct set amt = (select amt from acct) where id = 1",
        "update acct set amt = (select 1 from dual union all select 2 from dual)",
        "update acct set amt = (with w as (select id from acct) select id from w)",
    };
    for (const char* sql : severalRows) {
        const TEngineError error = ErrorOf(sql);
        EXPECT_EQ(error.Message.toStdString(), "ORA-01427: single-row subquery returns more than one row") << sql;
    }
    EXPECT_EQ(Rows("select * from acct order by id").join(' '), before);

    // One row is taken whole; no row sets both columns to Null. NUMBER(7,2) rounds 1.234 to 1.23.
    Execute("update acct set (amt, code) = (select 1.234, 'q' from dual union all select 2, 'r' from dual where 1 = 0) where id = 1");
    Execute("update acct set (amt, name) = (select amt, name from acct where id = 9) where id = 2");
    EXPECT_EQ(Joined("select id || '/' || nvl(to_char(amt), '-') || '/' || nvl(name, '-') || '/' || code || ';' from acct order by id"),
              "1/1.23/ann/q  ; 2/-/-/bb ;");
}

// A synonym names its table: changes through it are the table's, its triggers fire, and its
// name or alias qualifies the columns.
TEST_F(TDmlStatementsTest, ChangesThroughAPrivateSynonymChangeItsTable)
{
    Execute("create table acct_log (what varchar2(20))");
    Execute("create trigger acct_changed after update or delete on acct begin insert into acct_log values ('changed'); end;");
    Execute("create synonym accounts for acct");
    Execute("update accounts set amt = accounts.amt + 1.005 where id = 1");
    Execute("update accounts a set a.name = 'zed' where a.id = 2");
    Execute("insert into accounts (id, code) values (3, 'q')");
    Execute("delete accounts where id = 2");
    EXPECT_EQ(Joined("select id || '/' || amt || '/' || name || '/' || code || ';' from acct order by id"), "1/11.47/ann/a  ; 3///q  ;");
    EXPECT_EQ(Joined("select count(*) from acct_log"), "3");
    EXPECT_EQ(ErrorOf("update accounts set nosuch = 1").Message.toStdString(), "ORA-00904: \"NOSUCH\": invalid identifier");
}

// DEFAULT leaves a column to its default, Null where it has none; the other values are fitted
// as always.
TEST_F(TDmlStatementsTest, DefaultValuesTakeTheColumnsDefault)
{
    Execute("create table tally (id number(3) default 7, tag varchar2(4) default 'none', n number(5,1))");
    const TChange changes[] = {
        {"insert into tally values (default, 'a', 1.26)", "select id || '/' || tag || '/' || n from tally", "7/a/1.3"},
        {"insert into tally (n, tag) values (default, default)", "select count(*) from tally where id = 7 and tag = 'none' and n is null", "1"},
        {"insert into tally values (default, default, default)", "select count(*) from tally where tag = 'none'", "2"},
        {"insert into tally (tag, id) values ('b', default), ('c', default)", "select listagg(tag, ',') within group (order by tag) from tally where id = 7",
         "a,b,c,none,none"},
    };
    for (const TChange& c : changes) {
        Execute(c.Sql);
        EXPECT_EQ(Joined(c.Query), c.Expected) << c.Sql;
    }
    EXPECT_EQ(ErrorOf("insert into tally (tag, id) values ('d', default), (default, 2)").Message.toStdString(), "ORA-03001: unimplemented feature");
    EXPECT_EQ(ErrorOf("insert into tally values (default, 'toolong', default)").Code, 12899);
    EXPECT_EQ(ErrorOf("insert into tally (id, tag) values (default)").Message.toStdString(), "ORA-00947: not enough values");
}

// A DML form the engine does not run fails naming it, where it stands, and changes nothing.
TEST_F(TDmlStatementsTest, FormsTheEngineLacksAreRefusedByName)
{
    const QString before = Rows("select * from acct order by id").join(' ');
    const TRefusal refusals[] = {
        {"insert into (select id, name from acct) values (3, 'c')",
         "Tarnwick-020: a query or table function as the target of INSERT, UPDATE or DELETE is not supported by the embedded engine", 13},
        {"update acct set name = default where id = 1", "Tarnwick-020: SET column = DEFAULT is not supported by the embedded engine", 24},
        {"delete from acct where current of c", "Tarnwick-020: WHERE CURRENT OF is not supported by the embedded engine", 24},
        {"update acct set amt = 0 returning amt into :a", "Tarnwick-020: RETURNING ... INTO outside PL/SQL is not supported by the embedded engine", 39},
        {"delete from acct log errors into err$_acct", "Tarnwick-020: DML error logging (LOG ERRORS) is not supported by the embedded engine", 18},
    };
    for (const TRefusal& r : refusals) {
        const TEngineError error = ErrorOf(r.Sql);
        EXPECT_EQ(error.Message.toStdString(), r.Message) << r.Sql;
        EXPECT_EQ(error.Column, r.Column) << r.Sql;
    }
    EXPECT_EQ(Rows("select * from acct order by id").join(' '), before);
}
