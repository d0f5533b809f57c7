// Queries through the front end (parser and resolver): Oracle's errors where Oracle refuses a
// query, its headings and names, one clock per statement, and one value per scalar subquery.
#include "EngineFixture.h"

#include "engine/DemoSchema.h"
#include "engine/sql/parse/SqlParser.h"

#include <QThread>

namespace {

struct TErrorCase
{
    const char* Sql;
    const char* Message; // Oracle's text, code included
    int Column;          // where the error points, 1-based
};

class TQueryFrontEndTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        CreateDemoSchema(*Database);
    }

    // The rows of sql, separated by blanks.
    std::string Joined(const QString& sql) { return Rows(sql).join(' ').toStdString(); }

    // Each case fails with its message, pointing at its column.
    template <size_t N>
    void ExpectErrors(const TErrorCase (&cases)[N])
    {
        for (const TErrorCase& c : cases) {
            const TEngineError error = ErrorOf(c.Sql);
            EXPECT_EQ(error.Message.toStdString(), c.Message) << c.Sql;
            EXPECT_EQ(error.Column, c.Column) << c.Sql;
        }
    }

    QStringList Headings(const QString& sql)
    {
        auto cursor = Execute(sql);
        QStringList names;
        for (int i = 0; i < cursor->ColumnCount(); ++i)
            names << cursor->Column(i).Name;
        return names;
    }
};

struct TCase
{
    const char* Sql;
    const char* Expected;
};

} // namespace

// Each query here runs in SQLite as it stands and gave an answer; Oracle refuses it.
TEST_F(TQueryFrontEndTest, QueriesOracleRefusesFailWithItsErrorAndPosition)
{
    const TErrorCase cases[] = {
        {"select deptno, ename, sum(sal) from emp group by deptno", "ORA-00979: not a GROUP BY expression", 16},
        {"select d.deptno from emp e, dept d where e.deptno = d.deptno group by e.deptno", "ORA-00979: not a GROUP BY expression", 8},
        {"select deptno, count(*) from emp", "ORA-00937: not a single-group group function", 8},
        {"select ename from emp where sal > avg(sal)", "ORA-00934: group function is not allowed here", 35},
        {"select deptno from emp group by deptno having count(*) > 1 order by ename",
         "ORA-00979: not a GROUP BY expression", 69},
        {"select e.bogus from emp e", "ORA-00904: \"E\".\"BOGUS\": invalid identifier", 8},
        {"select \"ename\" from emp", "ORA-00904: \"ename\": invalid identifier", 8},
        {"select deptno from emp, dept", "ORA-00918: column ambiguously defined", 8},
        {"select empno, ename from emp union select deptno from dept",
         "ORA-01789: query block has incorrect number of result columns", 36},
        {"select ename from emp where sal = (select sal, comm from emp where empno = 7839)",
         "ORA-00913: too many values", 35},
        {"select 1 from dual; select 2 from dual", "ORA-00911: invalid character", 19},
    };
    ExpectErrors(cases);
}

// Text Oracle cannot read fails with the error Oracle names, at the token it stops at (past the
// end when the text ends too early); SQLite would report each as some syntax error at the start.
TEST_F(TQueryFrontEndTest, SyntaxErrorsAreOraclesAtTheTokenTheyStopAt)
{
    const TErrorCase cases[] = {
        {"select ename from emp where", "ORA-00936: missing expression", 28},
        {"select from emp", "ORA-00936: missing expression", 8},
        {"select ename, from emp", "ORA-00936: missing expression", 15},
        {"select sal + from emp", "ORA-00936: missing expression", 14},
        {"select ename job sal from emp", "ORA-00923: FROM keyword not found where expected", 18},
        {"select (sal + 1 from emp", "ORA-00907: missing right parenthesis", 17},
        {"select ename from emp where deptno in (10, 20 30)", "ORA-00907: missing right parenthesis", 47},
        {"select ename from emp where sal > (select max(sal) from emp", "ORA-00907: missing right parenthesis", 60},
        {"select ename from emp e f", "ORA-00933: SQL command not properly ended", 25},
        {"select ename from emp order by ename desc asc", "ORA-00933: SQL command not properly ended", 43},
    };
    ExpectErrors(cases);
}

// The same rules let through what Oracle runs: grouped expressions (qualified or not), columns of outer queries,
// ROLLUP, analytic windows, USING columns and aliases in ORDER BY.
TEST_F(TQueryFrontEndTest, GroupingAndNamesOracleAcceptsRun)
{
    const TCase cases[] = {
        {"select deptno, count(*) n from emp group by deptno order by n desc, deptno", "20|5 30|5 10|4"},
        {"select e.deptno from emp e group by deptno order by deptno", "10 20 30"},
        {"select d.deptno + 0 k, max(e.sal) from emp e join dept d on e.deptno = d.deptno"
         " group by d.deptno + 0 having max(e.sal) > 3700 order by k",
         "10|6200 20|3850"},
        {"select dname, (select count(*) from emp e where e.deptno = d.deptno) from dept d"
         " where exists (select 1 from emp where emp.deptno = d.deptno) order by dname",
         "ACCOUNTS|4 ENGINEERING|5 SALES|5"},
        {"select count(*) from (select deptno, job, sum(sal) from emp group by rollup (deptno, job))", "15"},
        {"select count(deptno) from emp join dept using (deptno)", "14"},
        {"select deptno, sum(sal) over (partition by deptno) s from emp where empno = 7101", "10|6200"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Joined(c.Sql), c.Expected) << c.Sql;
}

// Joins and names as SQLite's text is written from the tree: natural and nested joins, schema
// qualifiers, set operators, brackets, exact literals and Nulls' place in the order.
TEST_F(TQueryFrontEndTest, JoinsNamesAndOperatorsAreWrittenForSqlite)
{
    const TCase cases[] = {
        {"select count(*) from emp natural join dept", "14"},
        {"select dname, count(empno) from dept natural left outer join emp group by dname order by 1",
         "ACCOUNTS|4 ENGINEERING|5 SALES|5 SUPPORT|0"},
        {"select d.dname, count(m.empno) from dept d left join (emp e join emp m on e.mgr = m.empno)"
         " on e.deptno = d.deptno group by d.dname order by 1",
         "ACCOUNTS|3 ENGINEERING|5 SALES|5 SUPPORT|0"},
        {"select scott.emp.ename from scott.emp where scott.emp.empno = 7101", "HARGREAVE"},
        {"select count(*) from sys.dual, scott.dept", "4"},
        {"select deptno from dept minus select deptno from emp", "40"},
        {"select deptno from dept where deptno > 10 intersect select deptno from emp order by 1 desc", "30 20"},
        {"(select ename from emp where deptno = 10 order by sal desc fetch first 1 rows only) union all"
         " (select ename from emp where deptno = 20 order by sal fetch first 1 rows only)",
         "HARGREAVE GUPTA"},
        {"select deptno from dept minus (select deptno from emp intersect select 10 from dual) order by 1", "20 30 40"},
        {"select to_char(-99999999999999999999 - 1), to_char(12345678901234567.5 * 2) from dual", "-100000000000000000000|24691357802469135"},
        {"select ((((7)))) * ((2)) from dual", "14"},
        {"select ename, sum(sal) over (order by empno rows between 1 preceding and current row) from emp"
         " where deptno = 10 order by empno",
         "HARGREAVE|6200 MARSH|9475.5 ESPOSITO|5875.5 FAIRLIE|3880"},
        {"select 7 / 2, 5 - 7, 'a' || null || 'b' from dual", "3.5|-2|ab"},
        {"select comm from emp where empno in (7101, 7380) order by comm desc", "<null> 350"},
        {"select x from (select null x from dual union all select 1 from dual) order by x", "1 <null>"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Joined(c.Sql), c.Expected) << c.Sql;
}

TEST_F(TQueryFrontEndTest, ScalarSubqueryOfSeveralRowsFailsAsOracleDoes)
{
    const TEngineError error = ErrorOf("select ename from emp where sal = (select sal from emp where deptno = 10)");
    EXPECT_EQ(error.Message.toStdString(), "ORA-01427: single-row subquery returns more than one row");
    EXPECT_EQ(ErrorOf("select dname, (select ename from emp e where e.deptno = d.deptno) from dept d").Code, 1427);
    EXPECT_EQ(ErrorOf("select (with w as (select sal from emp) select sal from w) from dual").Code, 1427);
    // One row, or none (Null), is the value; a correlated subquery is checked for each outer row.
    const TCase cases[] = {
        {"select ename from emp where sal = (select sal s from emp where empno = 7101)", "HARGREAVE"},
        {"select (select ename from emp where empno = 1) from dual", "<null>"},
        {"select dname, (select max(sal) from emp e where e.deptno = d.deptno) from dept d order by 1",
         "ACCOUNTS|6200 ENGINEERING|3850 SALES|3600 SUPPORT|<null>"},
        {"select (select ename from emp where rownum = 1 and deptno = 10 and sal > 6000) from dual", "HARGREAVE"},
        // "*" of one column is that column's value.
        {"select (select * from dual) from dual", "X"},
        {"select d.deptno, (select * from (select e.ename from emp e where e.sal > 6000) where d.deptno = 10) from dept d"
         " where d.deptno < 30 order by 1",
         "10|HARGREAVE 20|<null>"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Joined(c.Sql), c.Expected) << c.Sql;
}

// A query form the engine cannot run with the tree's checks is refused where it stands, rather
// than handed to SQLite unchecked; a bracketed join is read and runs.
TEST_F(TQueryFrontEndTest, QueryFormsTheEngineLacksAreRefusedWhereTheyStand)
{
    const TErrorCase cases[] = {
        {"select d.dname, x.c from dept d cross apply (select count(*) c from emp e where e.deptno = d.deptno) x",
         "Tarnwick-020: CROSS APPLY is not supported by the embedded engine", 33},
        {"select count(*) from emp sample (50)", "ORA-03001: unimplemented feature", 26},
        {"select count(*) from emp as of timestamp sysdate", "Tarnwick-020: a flashback query (AS OF) is not supported by the embedded engine", 26},
        {"select count(*) from emp@remote", "Tarnwick-020: a database link is not supported by the embedded engine", 25},
        {"select * from emp match_recognize (order by empno measures a.empno as e pattern (a) define a as 1 = 1)",
         "ORA-03001: unimplemented feature", 19},
    };
    ExpectErrors(cases);
    EXPECT_EQ(Joined("select count(*) from (emp e join dept d on e.deptno = d.deptno) where d.dname = 'SALES'"), "5");
}

// A table that is not there fails at its name with ORA-00942 when the query is read, wherever
// it stands; every other name a FROM clause or a change may hold is found: WITH queries, views,
// synonyms, DUAL and the dictionary views, made or not yet, and a table made a moment ago.
TEST_F(TQueryFrontEndTest, MissingTablesFailAtTheirNameAndEveryOtherSourceIsFound)
{
    const char* const missing = "ORA-00942: table or view does not exist";
    const TErrorCase cases[] = {
        {"select ename from emp where deptno in (select deptno from nosuch)", missing, 59},
        {"select e.ename from emp e join nosuch n on n.x = e.empno", missing, 32},
        {"select * from scott.nosuch", missing, 15},
        // Oracle finds the missing table before it looks at the grouping.
        {"select deptno, count(*) from emp, nosuch", missing, 35},
        {"with w as (select 1 x from dual) select * from w, nosuch", missing, 51},
        {"update nosuch set x = 1", missing, 8},
        {"delete from nosuch where x = 1", missing, 13},
    };
    ExpectErrors(cases);

    Execute("create view rich as select ename from emp where sal > 3000");
    Execute("create synonym workers for emp");
    Execute("create public synonym everyone for dept");
    Execute("create table fresh (x number)");
    const TCase found[] = {
        {"with w as (select 1 x from dual) select count(*) from w, sys.dual", "1"},
        {"select count(*) from rich r, workers s, everyone d, fresh f where r.ename = s.ename and s.deptno = d.deptno", "0"},
        {"select count(*) from user_views where view_name = 'RICH'", "1"},
        {"select count(*) from all_synonyms where synonym_name in ('WORKERS', 'EVERYONE')", "2"},
    };
    for (const TCase& c : found)
        EXPECT_EQ(Joined(c.Sql), c.Expected) << c.Sql;
    Execute("update fresh set x = x where 1 = 0");
    EXPECT_EQ(Joined("select count(*) from pragma_journal_mode, sqlite_master where 1 = 0"), "0");
}

// INSERT, UPDATE and DELETE take the same checks: a one-value subquery of several rows fails
// and changes nothing, names and aggregates are Oracle's, and the table being changed may have
// an alias, which correlated subqueries and qualified target columns use.
TEST_F(TQueryFrontEndTest, DmlTakesTheSameChecksAsQueries)
{
    const QString salaries = QStringLiteral("select sum(sal) || '/' || count(*) from emp");
    const QString before = Rows(salaries).join(' ');
    const TErrorCase cases[] = {
        {"update emp set sal = (select sal from emp where deptno = 10)", "ORA-01427: single-row subquery returns more than one row", 1},
        {"delete from emp where sal = (select sal from emp where deptno = 10)", "ORA-01427: single-row subquery returns more than one row", 1},
        {"insert into emp (empno, sal) values (1, (select sal from emp))", "ORA-01427: single-row subquery returns more than one row", 1},
        {"update emp e set sal = e.bogus", "ORA-00904: \"E\".\"BOGUS\": invalid identifier", 24},
        {"update emp x set emp.sal = 1", "ORA-00904: \"EMP\".\"SAL\": invalid identifier", 18},
        {"update emp set sal = max(sal)", "ORA-00934: group function is not allowed here", 22},
        {"delete emp where count(*) > 1", "ORA-00934: group function is not allowed here", 18},
        {"update emp set sal = sal + where empno = 7101", "ORA-00936: missing expression", 28},
        {"insert into emp (empno, sal) values (1, abs(2)", "ORA-00907: missing right parenthesis", 47},
    };
    ExpectErrors(cases);
    EXPECT_EQ(Rows(salaries).join(' '), before);

    Execute("update emp e set e.comm = (select max(sal) from emp x where x.deptno = e.deptno), e.sal = e.sal + 1 where empno = 7101");
    EXPECT_EQ(Joined("select comm, sal - comm from emp where empno = 7101"), "6200|1");
    Execute("insert into dept (deptno, dname) values ((select max(deptno) + 1 from dept), 'NEW')");
    EXPECT_EQ(Joined("select count(*) from dept where dname = 'NEW'"), "1");
    Execute("delete from emp e where e.deptno = (select deptno from dept where dname = 'SALES')");
    EXPECT_EQ(Joined("select count(*) from emp e, dept d where e.deptno = d.deptno and d.dname = 'SALES'"), "0");
}

TEST_F(TQueryFrontEndTest, HeadingsAreOracles)
{
    Execute("create table odd (\"Odd \"\"Col\"\" x\" number, id number)");
    EXPECT_EQ(Headings("select user, sysdate, current_date from dual").join('|'), "USER|SYSDATE|CURRENT_DATE");
    EXPECT_EQ(Headings("select * from odd").join('|'), "Odd \"Col\" x|ID");
    EXPECT_EQ(Headings("select o.*, \"Odd \"\"Col\"\" x\" + 1, id + 1 from odd o").join('|'),
              "Odd \"Col\" x|ID|\"Odd \"\"Col\"\" x\"+1|ID+1");
    EXPECT_EQ(Headings("select 'x' nulls, 1 rows_ from dual").join('|'), "NULLS|ROWS_");
    EXPECT_EQ(Headings("select 1.5d, 2f + 1, 1e3D x from dual").join('|'), "1.5D|2F+1|X");
    EXPECT_EQ(Value("select 'x' nulls from dual"), "x");
}

TEST_F(TQueryFrontEndTest, SysdateIsReadOncePerStatement)
{
    // Enough rows to take a good part of a second: a clock read per row would move.
    const QStringList times = Rows("with r (n) as (select 1 from dual union all select n + 1 from r where n < 20000)"
                                   " select min(to_char(systimestamp, 'HH24:MI:SS.FF6')), max(to_char(systimestamp, 'HH24:MI:SS.FF6')),"
                                   " count(distinct to_char(current_timestamp, 'SS.FF6')) from r");
    ASSERT_EQ(times.size(), 1);
    const QStringList fields = times[0].split('|');
    EXPECT_EQ(fields[0], fields[1]);
    EXPECT_EQ(fields[2], "1");
    // Every call reads the same instant, however far apart the statement evaluates them: here a
    // slow subquery runs between the two.
    const QString slow = "(select count(*) from (with r (n) as (select 1 from dual union all select n + 1 from r where n < 20000) select n from r))";
    const TCase pairs[] = {
        {"to_char(systimestamp, 'HH24:MI:SS.FF6')", "to_char(systimestamp, 'HH24:MI:SS.FF6')"},
        {"to_char(current_timestamp, 'HH24:MI:SS.FF6')", "to_char(localtimestamp, 'HH24:MI:SS.FF6')"},
        {"to_char(sysdate, 'HH24:MI:SS')", "to_char(current_date, 'HH24:MI:SS')"},
        {"to_char(sysdate, 'HH24:MI:SS')", "to_char(systimestamp, 'HH24:MI:SS')"},
    };
    for (const TCase& c : pairs) {
        const QStringList read = Rows("select " + QString(c.Sql) + ", " + slow + ", " + c.Expected + " from dual")[0].split('|');
        EXPECT_EQ(read[0], read[2]) << c.Sql;
    }
    // A view holds the same clock: a view may hold no parameters.
    Execute("create view stamped as select sysdate d, systimestamp t from dual");
    EXPECT_EQ(Value("select count(*) from stamped where d is not null and t is not null"), "1");
    // The next run of the same statement reads the clock anew.
    const QString first = Value("select to_char(systimestamp, 'HH24:MI:SS.FF6') from dual");
    QThread::msleep(5);
    EXPECT_NE(Value("select to_char(systimestamp, 'HH24:MI:SS.FF6') from dual"), first);
}

TEST_F(TQueryFrontEndTest, FunctionsWithoutArgumentsAreCalledWithoutBrackets)
{
    Execute("create or replace function answer return number is begin return 42; end;");
    Execute("create or replace package pk is function g return varchar2; end pk;");
    Execute("create or replace package body pk is function g return varchar2 is begin return 'gee'; end; end pk;");
    EXPECT_EQ(Joined("select answer, pk.g, pk.g() from dual"), "42|gee|gee");
    EXPECT_EQ(Headings("select answer, pk.g, answer + 1 from dual").join('|'), "ANSWER|PK.G|ANSWER+1");
    EXPECT_EQ(ErrorOf("select nothing_here from dual").Message.toStdString(), "ORA-00904: \"NOTHING_HERE\": invalid identifier");
}

// The parser takes Oracle's non-reserved keywords as names and every clause the engine runs.
// A qualifier that names both the user and a table alias of the query is the alias, as Oracle
// resolves it; the user's prefix in front of a table still names the schema.
TEST_F(TQueryFrontEndTest, AliasNamedAsTheUserIsTheAlias)
{
    Database = std::make_unique<TEngineDatabase>(Folder.filePath("b.db"), "b", 200);
    Execute("create table t (d number, e number)");
    Execute("create table u (d number, f number)");
    Execute("insert into t values (1, 2)");
    Execute("insert into u values (1, 3)");
    const TCase cases[] = {
        {"select b.d from t b", "1"},
        {"select b.d, a.f from t b, u a where b.d = a.d", "1|3"},
        {"select b.e from t b join u a on b.d = a.d", "2"},
        {"select b.e from b.t b where b.d = 1", "2"},
        {"select t.e from b.t", "2"},
        {"select b.t.e from b.t", "2"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Joined(c.Sql), c.Expected) << c.Sql;
}

// DATE and TIMESTAMP literals are points in time: a number moves them by days, two dates give
// the days between them, and a TIMESTAMP moved by days is a DATE.
TEST_F(TQueryFrontEndTest, DateLiteralsTakePartInDateArithmetic)
{
    const TCase cases[] = {
        {"select date '2000-12-31' + 1 from dual", "2001-01-01 00:00:00"},
        {"select DATE '2020-03-01' - DATE '2020-02-01' from dual", "29"},
        {"select 1 + date '2000-02-28' from dual", "2000-02-29 00:00:00"},
        {"select date '2000-01-01' - 1.5 from dual", "1999-12-30 12:00:00"},
        {"select date '2000-01-01' + 1 + 1 from dual", "2000-01-03 00:00:00"},
        {"select (date '2000-03-01' + 1) - date '2000-02-01' from dual", "30"},
        {"select date '2000-03-01' - (date '2000-02-01' + 1) from dual", "28"},
        {"select timestamp '2000-01-01 10:30:00' + 1 from dual", "2000-01-02 10:30:00"},
        {"select date '2000-01-31' + interval '1' day from dual", "2000-02-01 00:00:00"},
        {"select count(*) from dual where date '2000-01-01' + 1 = date '2000-01-02'", "1"},
        {"select (select date '2000-01-01' + 2 from dual) from dual", "2000-01-03 00:00:00"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Joined(c.Sql), c.Expected) << c.Sql;
    EXPECT_EQ(Headings("select date '2000-12-31' + 1, date '2000-12-31' - 1 d from dual"),
              QStringList({"DATE'2000-12-31'+1", "D"}));
}

// q'x...x' holds the text between its delimiters as typed, quotes included, wherever a string
// literal may stand: a query, a view's text, a column default, a PL/SQL block.
TEST_F(TQueryFrontEndTest, AlternativeQuotingIsAStringLiteral)
{
    const TCase cases[] = {
        {"select q'[it's]' || Q'{a}b}' || q'<x>' || q'(y)' || q'!z!' from dual", "it'sa}bxyz"},
        {"select nq'#'';'#', length(NQ'[]') from dual where q'[a]' = 'a'", "'';'|<null>"},
        {"select ename from emp where ename in (q'[OKAFOR]', q'{HARGREAVE}') order by 1", "HARGREAVE OKAFOR"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Joined(c.Sql), c.Expected) << c.Sql;
    Execute("create view quoted as select q'[it's]' t from dual");
    EXPECT_EQ(Value("select t from quoted"), "it's");
    Execute("create table notes (id number, note varchar2(20) default q'<don't>')");
    Execute("insert into notes (id) values (1)");
    EXPECT_EQ(Value("select note from notes"), "don't");
    Execute("begin update notes set note = q'!o'k!' || nq'[!]'; end;");
    EXPECT_EQ(Value("select note from notes"), "o'k!");
    EXPECT_EQ(ErrorOf("select q'[open' from dual").Message.toStdString(), "ORA-01756: quoted string not properly terminated");
}

TEST(QueryParserTest, ReadsOraclesQueryForms)
{
    const char* const queries[] = {
        "select 'x' nulls, 1 first, 2 last, 3 rows_ from dual",
        "select level, sys_connect_by_path(ename, '/') from emp start with mgr is null connect by nocycle prior empno = mgr order siblings by ename",
        "with a (n) as (select 1 from dual union all select n + 1 from a where n < 3) select * from a",
        "select e.ename, d.dname from emp e, dept d where e.deptno = d.deptno(+) and d.loc(+) = 'X'",
        "select deptno, job, grouping(job) from emp group by grouping sets ((deptno, job), deptno, ()) having count(*) > 0",
        "select x.* from (select rank() over (partition by deptno order by sal desc nulls last) r from emp) x where r <= 2",
        "select listagg(ename, ',') within group (order by ename) from emp",
        "select max(sal) keep (dense_rank first order by hiredate) from emp",
        "select case when sal between 1 and 2 then 'a' when ename like 'A%' escape '\\' then 'b' else 'c' end from emp",
        "select cast(sal as number(7,2)), extract(year from hiredate), trim(leading '0' from '001') from emp",
        "select * from emp where (deptno, job) in (select deptno, job from emp) and sal > all (1, 2) and not exists (select 1 from dual)",
        "select * from emp order by 1 offset 2 rows fetch next 3 rows only",
        "select date '2020-01-02' + interval '1' day from dual",
        "select * from (select deptno, sal from emp) pivot (sum(sal) for deptno in (10 as ten, 20))",
        "(select 1 from dual) minus select 2 from dual",
        "select json_value('{\"a\":1}', '$.a' returning number) from dual",
    };
    for (const char* query : queries) {
        try {
            ParseQuery(TokenizeSql(query));
        } catch (const TParseFailure& failure) {
            ADD_FAILURE() << query << ": " << failure.What.toStdString() << " at " << failure.Offset;
        }
    }
}
