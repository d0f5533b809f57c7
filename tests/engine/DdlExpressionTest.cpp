// Expressions standing in DDL (DEFAULT, CHECK, index keys) keep Oracle's meaning once written
// for SQLite: literals, Null text, concatenation and date literals.
#include "EngineFixture.h"

TEST_F(TEngineFixture, DdlExpressionsKeepOraclesMeaning)
{
    Execute("create table orders (id number,"
            " placed date default sysdate,"
            " code varchar2(10) default 'X' || 'Y',"
            " qty number check (qty between 1 and 10),"
            " note varchar2(10) check (note <> ''),"
            " due date check (due >= date '2020-01-01'))");
    Execute("create index orders_code on orders (upper(code) desc, id)");
    Execute("insert into orders (id, qty, note, due) values (1, 5, 'a', date '2021-05-05')");
    // The defaults: the clock of the insert, and the concatenation.
    EXPECT_EQ(Rows("select code, case when placed is not null then 'set' end from orders"), QStringList({"XY|set"}));
    // note <> '' compares with Null, which no CHECK refuses (unknown is not false).
    struct TCase
    {
        const char* Values;
        int Code; // 0: accepted
    };
    const TCase cases[] = {
        {"(2, 11, 'a', date '2021-01-01')", 2290},
        {"(3, 0, 'a', date '2021-01-01')", 2290},
        {"(4, 2, 'b', date '2019-12-31')", 2290},
        {"(5, 2, 'b', date '2020-01-01')", 0},
        {"(6, 2, null, null)", 0},
    };
    for (const TCase& c : cases) {
        const QString sql = QStringLiteral("insert into orders (id, qty, note, due) values %1").arg(c.Values);
        if (c.Code == 0)
            Execute(sql);
        else
            EXPECT_EQ(ErrorOf(sql).Code, c.Code) << c.Values;
    }
    EXPECT_EQ(Rows("select id from orders order by id"), QStringList({"1", "5", "6"}));
}

// CREATE TABLE ... AS SELECT copies what the query gives in Oracle: dates moved by days, exact
// division, '' as Null, and the column names of aliases.
TEST_F(TEngineFixture, CreateTableAsSelectTakesTheQuerysAnswers)
{
    Execute("create table staff (name varchar2(10), hired date, sal number)");
    Execute("insert into staff values ('ANN', date '2024-02-28', 10)");
    Execute("insert into staff values ('BOB', date '2023-12-31', 7)");
    Execute("create table copy as select name, hired + 2 moved, sal / 4 quarter, '' blank from staff where sal > 5");
    // 28 Feb 2024 + 2 is 1 Mar (a leap year); 31 Dec 2023 + 2 is 2 Jan 2024; 10 / 4 and 7 / 4.
    EXPECT_EQ(Rows("select name, to_char(moved, 'YYYY-MM-DD'), quarter, nvl(blank, '-') from copy order by name"),
              QStringList({"ANN|2024-03-01|2.5|-", "BOB|2024-01-02|1.75|-"}));
    EXPECT_EQ(ErrorOf("create table copy2 as select name from nowhere").Code, 942);
}

// A DEFAULT or CHECK reads the forms a query's expressions do (comparisons with ANY or ALL of a
// list, JSON functions, floating-point conditions), and what no column's value can hold is refused
// with Oracle's error: pseudo-columns and (+) marks of a query's rows, subqueries, a DEFAULT naming
// a column, a column's CHECK naming another, text no expression reads, literals out of range,
// functions of another schema.
TEST_F(TEngineFixture, DdlExpressionsReadQueryFormsAndRefuseWhatNoValueHolds)
{
    Execute("create table codes (c varchar2(5) check (c = any ('A', 'B')), n number check (n > all (0, 1)),"
            " f number check (f is not nan), doc varchar2(20) check (json_value(doc, '$.n' returning number) > 0),"
            " check (n > f))");
    Execute("insert into codes values ('A', 2, 1, '{\"n\": 1}')");
    EXPECT_EQ(ErrorOf("insert into codes values ('C', 2, 1, null)").Code, 2290);
    EXPECT_EQ(ErrorOf("insert into codes values ('B', 1, 1, null)").Code, 2290);
    EXPECT_EQ(ErrorOf("insert into codes values ('B', 2, 1, '{\"n\": -1}')").Code, 2290);
    EXPECT_EQ(Rows("select c, n from codes"), QStringList({"A|2"}));
    const struct
    {
        const char* Sql;
        int Code;
    } cases[] = {
        {"create table bad (a number check (rownum > 1))", 976},
        {"create table bad (a number, b number check (b > a(+)))", 976},
        {"create table bad (a number check (a > ))", 936},
        {"create table bad (a number default, b number)", 936},
        {"create table bad (a number check (a in (select 1 from dual)))", 2251},
        {"create table bad (a number default b, b number)", 984},
        {"create table bad (a number check (a > b), b number)", 2438},
        {"create table bad (a date default date '2020-02-30')", 1847},
        {"create table bad (a number default hr.pay.raise(1))", 904},
        {"create table bad (a number check (extract(timezone_hour from systimestamp) > 1))", 3001},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.Sql).Code, c.Code) << c.Sql;
}
