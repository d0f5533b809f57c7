// Query forms of Oracle's dialect over the demo schema, each answer worked out by hand from
// Oracle's documented semantics: the (+) outer join, WITH TIES, ROWNUM conditions, LISTAGG,
// grouping sets, MERGE and multitable inserts, hierarchical operators, PIVOT and UNPIVOT.
#include "DemoQueryFixture.h"

namespace {

class TOracleQueryFormsTest : public TDemoQueryFixture
{
protected:
    qint64 Processed(const QString& sql) { return Execute(sql)->RowsProcessed(); }
};

} // namespace

TEST_F(TOracleQueryFormsTest, OuterJoinOperatorJoinsTheMarkedTable)
{
    ExpectRows({
        {"select d.dname, e.ename from dept d, emp e where d.deptno = e.deptno(+) and d.deptno in (30, 40) order by d.dname, e.ename",
         {"SALES|ABARA", "SALES|DUMONT", "SALES|LINDQVIST", "SALES|QUINLAN", "SALES|VOLKOVA", "SUPPORT|<null>"}},
        {"select count(*) from dept d, emp e where e.deptno(+) = d.deptno", {"15"}},
        // A condition on the marked table alone restricts the join, not the result.
        {"select d.dname, count(e.empno) from dept d, emp e where d.deptno = e.deptno(+) and e.job(+) = 'CLERK'"
         " group by d.dname order by d.dname",
         {"ACCOUNTS|1", "ENGINEERING|1", "SALES|1", "SUPPORT|0"}},
        {"select e.ename, m.ename, d.dname from emp e, emp m, dept d where m.deptno = d.deptno(+) and e.mgr = m.empno(+)"
         " and e.empno = 7101",
         {"HARGREAVE|<null>|<null>"}},
        {"select dname, ename from dept, emp where dept.deptno = emp.deptno(+) and loc = 'NORWICH'", {"SUPPORT|<null>"}},
        {"select count(*) from emp e where exists (select 1 from dept d, emp m where d.deptno = m.deptno(+) and d.deptno = e.deptno)",
         {"14"}},
        // Every marked condition joins: only BRENNAN is an analyst above 2700.
        {"select d.dname, e.ename from dept d, emp e where e.deptno(+) = d.deptno and e.job(+) = 'ANALYST' and e.sal(+) > 2700"
         " order by 1, 2",
         {"ACCOUNTS|<null>", "ENGINEERING|BRENNAN", "SALES|<null>", "SUPPORT|<null>"}},
        // A marked constant condition alone still keeps each department once.
        {"select count(*), count(e.ename) from dept d, emp e where e.job(+) = 'PILOT'", {"4|0"}},
        {"select count(*) from dept d, emp e where e.job(+) = 'DIRECTOR'", {"4"}},
        // An unmarked condition on the joined table filters after the join: SUPPORT has no clerk.
        {"select count(*) from dept d, emp e where d.deptno = e.deptno(+) and e.job = 'CLERK'", {"3"}},
        // One table joined to two others; the director HARGREAVE manages one manager per
        // department but SUPPORT's.
        {"select d.dname, m.ename, e.ename from dept d, emp m, emp e where e.deptno(+) = d.deptno and e.mgr(+) = m.empno"
         " and m.job = 'DIRECTOR' order by 1",
         {"ACCOUNTS|HARGREAVE|MARSH", "ENGINEERING|HARGREAVE|OKAFOR", "SALES|HARGREAVE|LINDQVIST", "SUPPORT|HARGREAVE|<null>"}},
        {"select d.dname, v.n from dept d, (select deptno, count(*) n from emp group by deptno) v where v.deptno(+) = d.deptno"
         " order by 1",
         {"ACCOUNTS|4", "ENGINEERING|5", "SALES|5", "SUPPORT|<null>"}},
        // With no other table the mark is a plain condition.
        {"select count(*) from emp where deptno(+) = 10", {"4"}},
        {"with m as (select empno, ename from emp where job = 'MANAGER') select count(*), count(m.ename) from emp e, m"
         " where e.mgr = m.empno(+)",
         {"14|10"}},
    });
    ExpectErrors({
        {"select 1 from dept d, emp e where d.deptno = e.deptno(+) or d.deptno = 10", 1719},
        {"select 1 from dept d, emp e where e.deptno(+) in (10, 20)", 1719},
        {"select 1 from dept d, emp e where e.deptno(+) = d.deptno(+)", 1468},
        {"select 1 from dept d join emp e on d.deptno = e.deptno(+)", 25156},
        {"select 1 from dept d join emp e on d.deptno = e.deptno, emp m where m.empno(+) = e.mgr", 25156},
        {"select 1 from emp a, emp b where a.mgr(+) = b.empno and b.mgr(+) = a.empno", 1416},
        {"select 1 from emp a, emp b, emp c where a.empno(+) = b.mgr and b.empno(+) = c.mgr and c.empno(+) = a.mgr", 1416},
        {"select 1 from dept d, emp e where e.deptno(+) = (select max(deptno) from dept)", 1799},
        {"select 1 from dept d where exists (select 1 from emp e where d.deptno(+) = e.deptno)", 1705},
        {"select e.ename(+) from dept d, emp e where e.deptno(+) = d.deptno", 30563},
        {"select e.ename from dept d, emp e where e.deptno(+) = d.deptno order by e.ename(+)", 30563},
    });
}

TEST_F(TOracleQueryFormsTest, FetchWithTiesKeepsRowsTiedWithTheLast)
{
    Execute("create table scores (name varchar2(5), pts number)");
    Execute("insert into scores values ('a', 10), ('b', 9), ('c', 9), ('d', 8), ('e', 7)");
    ExpectRows({
        {"select name from (select name from scores order by pts desc fetch first 2 rows with ties) order by name", {"a", "b", "c"}},
        {"select name from (select name from scores order by pts desc offset 1 row fetch next 1 row with ties) order by name", {"b", "c"}},
        {"select count(*) from (select name from scores order by pts desc fetch first 40 percent rows with ties)", {"3"}},
        {"select count(*) from (select name, pts p from scores order by 2 desc fetch first 2 rows with ties)", {"3"}},
        {"select count(*) from (select name, pts p from scores order by p desc fetch first 2 rows with ties)", {"3"}},
        {"select count(*) from (select name from scores order by pts desc fetch first 2 rows only)", {"2"}},
        {"select count(*) from (select name from scores order by pts desc, name fetch first 2 rows with ties)", {"2"}},
        {"select name from scores order by pts fetch first 1 row with ties", {"e"}},
        {"select count(*) from (select name from scores where pts < 10 order by pts desc fetch first row with ties)", {"2"}},
        // Three points values occur once: the first group by count ties with two more.
        {"select count(*) from (select pts from scores group by pts order by count(*) fetch first 1 row with ties)", {"3"}},
        {"with s as (select name, pts from scores) select count(*) from (select name from s order by pts desc"
         " fetch first 2 rows with ties)",
         {"3"}},
        // A fifth of five rows, over a WITH query.
        {"with s as (select name, pts from scores) select name from s order by pts desc fetch first 20 percent rows only", {"a"}},
        // Without an order there is nothing to tie with.
        {"select count(*) from (select name from scores fetch first 2 rows with ties)", {"2"}},
        // Over a set operation (10, 9, 9, 9, 8, 7) and over distinct rows (10, 9, 8, 7).
        {"select count(*) from (select pts from scores union all select 9 from dual order by 1 desc fetch first 2 rows with ties)", {"4"}},
        {"select count(*) from (select pts p from scores union all select 9 from dual order by p desc offset 1 row"
         " fetch next 1 row with ties)",
         {"3"}},
        {"select count(*) from (select distinct pts from scores order by pts desc fetch first 2 rows with ties)", {"2"}},
        {"select name from scores union select 'z' from dual order by name fetch first 1 row with ties", {"a"}},
        // A number counts the columns "*" stands for.
        {"select * from scores order by 2 fetch first 1 row with ties", {"e|7"}},
        {"select name from (select * from scores union all select * from scores order by 2 desc fetch first 3 rows with ties)"
         " order by name",
         {"a", "a", "b", "b", "c", "c"}},
    });
    // A set operation is ordered by its columns' numbers and names, never by other expressions.
    ExpectErrors({
        {"select name, pts from scores union all select 'z', 1 from dual order by pts * 2 fetch first 1 row with ties", 1785},
        {"select name, pts from scores union all select 'z', 1 from dual order by 3 fetch first 1 row with ties", 1785},
        {"select name, pts from scores union all select 'z', 1 from dual order by bogus fetch first 1 row with ties", 904},
    });
}

// Department 30 by EMPNO has the commissions Null, 350, 520, 0, Null (LINDQVIST, ABARA, VOLKOVA,
// QUINLAN, DUMONT): IGNORE NULLS passes over the Nulls, RESPECT NULLS (the default) does not.
TEST_F(TOracleQueryFormsTest, ValueWindowFunctionsRespectOrIgnoreNulls)
{
    const auto column = [this](const char* call) {
        return Rows(QStringLiteral("select %1 from emp where deptno = 30 order by empno").arg(QLatin1StringView(call))).join(u' ');
    };
    const struct
    {
        const char* Call;
        const char* Expected;
    } cases[] = {
        {"last_value(comm ignore nulls) over (order by empno)", "<null> 350 520 0 0"},
        {"last_value(comm respect nulls) over (order by empno)", "<null> 350 520 0 <null>"},
        {"first_value(comm ignore nulls) over (order by empno rows between current row and unbounded following)", "350 350 520 0 <null>"},
        {"nth_value(comm, 2) ignore nulls over (order by empno rows between unbounded preceding and unbounded following)",
         "520 520 520 520 520"},
        {"lag(comm, 1, -1) ignore nulls over (order by empno)", "-1 -1 350 520 0"},
        {"lag(comm, 2) ignore nulls over (order by empno)", "<null> <null> <null> 350 520"},
        {"lag(comm) respect nulls over (order by empno)", "<null> <null> 350 520 0"},
        {"lead(comm) ignore nulls over (order by empno)", "350 520 0 <null> <null>"},
        {"lead(comm, 1, 99) ignore nulls over (partition by deptno order by empno)", "350 520 0 99 99"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(column(c.Call).toStdString(), c.Expected) << c.Call;
}

// Frames bounded by binds and constant arithmetic; a RANGE over a DATE counts days. Department
// 10 by hire date: HARGREAVE 2011-03-12 (6200), MARSH 2013-06-05 (3275.5), ESPOSITO 2020-05-27
// (2600), FAIRLIE 2021-03-09 (1280), the last two 286 days apart.
TEST_F(TOracleQueryFormsTest, WindowFramesBoundedByExpressions)
{
    Binds.insert("N", qint64(1));
    const auto column = [this](const char* call) {
        return Rows(QStringLiteral("select %1 from emp where deptno = 10 order by hiredate").arg(QLatin1StringView(call))).join(u' ');
    };
    const struct
    {
        const char* Call;
        const char* Expected;
    } cases[] = {
        {"sum(sal) over (order by hiredate rows between :n preceding and current row)", "6200 9475.5 5875.5 3880"},
        {"sum(sal) over (order by hiredate rows between 1 + 1 preceding and current row)", "6200 9475.5 12075.5 7155.5"},
        {"count(*) over (order by hiredate range between interval '300' day preceding and current row)", "1 1 1 2"},
        {"count(*) over (order by hiredate range between interval '280' day preceding and current row)", "1 1 1 1"},
        {"count(*) over (order by hiredate range between 365 preceding and current row)", "1 1 1 2"},
        // Descending, the rows that follow are earlier: FAIRLIE's frame reaches ESPOSITO, 287.5 days back.
        {"count(*) over (order by hiredate desc range between current row and interval '6900' hour following)", "1 1 1 2"},
        {"count(*) over (order by hiredate range between unbounded preceding and current row)", "1 2 3 4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(column(c.Call).toStdString(), c.Expected) << c.Call;
    EXPECT_EQ(ErrorOf("select count(*) over (order by hiredate range between interval '1' year preceding and current row) from emp").Message,
              "Tarnwick-020: a window frame of YEAR or MONTH intervals is not supported by the embedded engine");
}

TEST_F(TOracleQueryFormsTest, RownumConditionsFollowOraclesNumbering)
{
    ExpectRows({
        {"select ename from emp where rownum > 1", {}},
        {"select ename from emp where rownum = 2", {}},
        {"select ename from emp where rownum between 2 and 3", {}},
        {"select count(*) from (select ename from emp where rownum > 0)", {"14"}},
        {"select count(*) from (select ename from emp where rownum >= 1 and rownum <= 2)", {"2"}},
        {"select count(*) from (select ename from emp where rownum < 3)", {"2"}},
        {"select count(*) from (select ename from emp where rownum <> 4)", {"3"}},
        {"select count(*) from (select ename from emp where deptno = 30 and rownum between 1 and 3)", {"3"}},
        {"select count(*) from (select ename from emp where 3 > rownum)", {"2"}},
        {"select ename from (select ename from emp order by sal desc) where rownum <= 3", {"HARGREAVE", "OKAFOR", "LINDQVIST"}},
        {"select ename from (select rownum rn, ename from (select ename from emp order by ename) where rownum <= 4) where rn > 2",
         {"DUMONT", "ESPOSITO"}},
    });
}

// Where no row limit can stand for the condition, a row gets the next number only when the
// whole WHERE clause holds with it: the first three rows read, then only those of department 10.
TEST_F(TOracleQueryFormsTest, RownumUnderOrNumbersOnlyTheRowsThatPass)
{
    ExpectRows({
        {"select ename from emp where rownum <= 3 or deptno = 10",
         {"HARGREAVE", "OKAFOR", "LINDQVIST", "MARSH", "ESPOSITO", "FAIRLIE"}},
        {"select count(*) from emp where rownum <= 3 or deptno = 10", {"6"}},
        {"select ename from emp where deptno = 20 or rownum = 1 order by ename",
         {"BRENNAN", "GUPTA", "HARGREAVE", "NAKAMURA", "OKAFOR", "PEREIRA"}},
        // Numbered before the sort, as read.
        {"select ename from emp where rownum <= 3 order by ename", {"HARGREAVE", "LINDQVIST", "OKAFOR"}},
        {"select rownum, ename from emp where rownum <= 3 or deptno = 10 order by ename",
         {"5|ESPOSITO", "6|FAIRLIE", "1|HARGREAVE", "3|LINDQVIST", "4|MARSH", "2|OKAFOR"}},
        {"select count(*) from emp where rownum <= 3", {"3"}},
        // A row failing with number 1 leaves 1 to the next row, which fails too.
        {"select ename from emp where mod(rownum, 2) = 0", {}},
        {"select ename, sal from emp where rownum < 3 or sal > 3000 and job <> 'MANAGER'",
         {"HARGREAVE|6200", "OKAFOR|3850", "PEREIRA|3100"}},
        // The query around an inline view filters its numbered rows; it never numbers them.
        {"select ename from (select ename, sal from emp where rownum <= 2 or sal > 3000) where sal < 4000 order by ename",
         {"LINDQVIST", "MARSH", "OKAFOR", "PEREIRA"}},
    });
    // Each run counts afresh.
    EXPECT_EQ(Rows("select count(*) from emp where rownum <= 3 or deptno = 10"), QStringList {"6"});
    // A view's rows are counted as the view gives them: its own condition drops the well paid
    // before any of them could take a number. Joined, it is read once with the joined rows.
    Execute("create view v_poor as select ename, deptno, sal from emp where sal < (select losal from salgrade where grade = 4)");
    ExpectRows({
        {"select ename from v_poor where rownum <= 2 or deptno = 10", {"ABARA", "VOLKOVA", "FAIRLIE"}},
        {"select rownum, p.ename from scott.v_poor p where rownum <= 2 or p.deptno = 10", {"1|ABARA", "2|VOLKOVA", "3|FAIRLIE"}},
        {"select count(*) from v_poor v, dept d where v.deptno = d.deptno and (rownum <= 2 or d.loc = 'NORWICH')", {"2"}},
        {"select count(*) from v_poor v, dept d where v.deptno = d.deptno and rownum <= 3", {"3"}},
        {"select count(*) from dept d, v_poor v where v.deptno(+) = d.deptno and (rownum < 1 or d.loc = 'NORWICH')", {"1"}},
        {"select * from v_poor v, dept d where v.deptno = d.deptno and d.loc = 'LEEDS' and (rownum < 1 or v.sal > 1000)",
         {"FAIRLIE|10|1280|10|ACCOUNTS|LEEDS"}},
        {"select v.*, d.dname from v_poor v join dept d on d.deptno = v.deptno where d.loc = 'LEEDS' and (rownum < 1 or v.sal > 0)",
         {"FAIRLIE|10|1280|ACCOUNTS"}},
        // So is an inline view.
        {"select count(*) from (select ename, deptno from emp where sal < 2000) x join dept d on d.deptno = x.deptno"
         " where rownum <= 2 or d.loc = 'NORWICH'",
         {"2"}},
        {"select x.ename from (select ename, deptno from emp where sal < 2000) x, dept d where x.deptno = d.deptno"
         " and d.loc = 'LEEDS' and (rownum < 1 or x.ename like 'F%')",
         {"FAIRLIE"}},
        {"select count(*) from (select x.ename, d.dname from (select ename, deptno, sal from emp order by sal desc) x, dept d"
         " where x.deptno = d.deptno and rownum <= 3 order by d.dname)",
         {"3"}},
        // Its "*" stands for its named columns, never the rowids carried beside them.
        {"select * from (select ename, deptno from emp) x, dept d where x.deptno = d.deptno and (rownum <= 2 or d.loc = 'YORK')",
         {"HARGREAVE|10|10|ACCOUNTS|LEEDS", "OKAFOR|20|20|ENGINEERING|BRISTOL", "LINDQVIST|30|30|SALES|YORK", "ABARA|30|30|SALES|YORK",
          "VOLKOVA|30|30|SALES|YORK", "QUINLAN|30|30|SALES|YORK", "DUMONT|30|30|SALES|YORK"}},
    });
    // A subquery may run once per outer row, needing a fresh count each time, and two views of
    // one join cannot both carry their columns: there such ROWNUM conditions are refused.
    ExpectErrors({
        {"select ename from emp e where exists (select 1 from emp m where m.mgr = e.empno and (rownum <= 1 or m.sal > 3000))", 3001},
        {"select v.ename from dept_staff v, v_poor p where v.ename = p.ename and (rownum <= 2 or p.sal > 1000)", 3001},
        {"select * from (select ename, sal * 2 from emp) x, dept d where (rownum <= 2 or d.loc = 'YORK')", 3001},
        {"create view v_first as select ename from emp where rownum <= 3 or deptno = 10", 3001},
        {"create view v_joined as select e.ename from emp e, dept d where e.deptno = d.deptno and (rownum <= 2 or d.loc = 'YORK')", 3001},
    });
}

// ROWNUM numbers the rows a block's WHERE passes, joined rows included, before the block
// groups or sorts them; a subquery numbers afresh for each outer row. Which rows come first
// is unspecified over a join, so only what Oracle guarantees is checked.
TEST_F(TOracleQueryFormsTest, RownumOverJoinsAndCorrelatedSubqueries)
{
    ExpectRows({
        {"select count(*) from emp e, dept d where e.deptno = d.deptno and rownum <= 3", {"3"}},
        {"select count(*) from emp e, dept d where e.deptno = d.deptno and rownum <= 20", {"14"}},
        {"select count(*) from emp e join dept d on d.deptno = e.deptno where rownum > 1", {"0"}},
        {"select count(*), count(distinct e.deptno) from emp e join dept d on d.deptno = e.deptno where d.loc = 'LEEDS'"
         " and rownum between 1 and 3",
         {"3|1"}},
        // Numbered before the sort: 1 to 3 whatever the order.
        {"select min(r), max(r), count(*) from (select rownum r, e.ename from emp e, dept d where e.deptno = d.deptno"
         " and d.loc = 'LEEDS' and rownum <= 3 order by e.ename)",
         {"1|3|3"}},
        // The row an outer join adds for a department without staff is numbered too.
        {"select count(*) from dept d, emp e where e.deptno(+) = d.deptno and rownum <= 20", {"15"}},
        {"select count(*) from (select d.dname, e.ename from dept d, emp e where e.deptno(+) = d.deptno and rownum <= 3)", {"3"}},
        {"select d.dname, count(e.empno) from dept d left join emp e on e.deptno = d.deptno where rownum <= 20 group by d.dname"
         " order by 1",
         {"ACCOUNTS|4", "ENGINEERING|5", "SALES|5", "SUPPORT|0"}},
        {"select d.dname, (select count(*) from emp e where e.deptno = d.deptno and rownum <= 2) from dept d order by d.deptno",
         {"ACCOUNTS|2", "ENGINEERING|2", "SALES|2", "SUPPORT|0"}},
        {"select count(*) from dept d where (select e.deptno from emp e where e.deptno = d.deptno and rownum = 1 order by e.sal desc)"
         " = d.deptno",
         {"3"}},
        // An ordered inline view numbers its rows in its order; the join takes them as they are.
        {"select e.ename, d.dname from (select * from (select ename, deptno, sal from emp order by sal desc) where rownum <= 3) e,"
         " dept d where e.deptno = d.deptno order by e.sal desc",
         {"HARGREAVE|ACCOUNTS", "OKAFOR|ENGINEERING", "LINDQVIST|SALES"}},
        // Under OR each joined row is tested with the next number and counted only when it
        // passes: five rows, never the staff of five departments.
        {"select count(*) from dept d, emp e where e.deptno = d.deptno and (rownum <= 5 or d.loc = 'NORWICH')", {"5"}},
        {"select min(r), max(r), count(*) from (select rownum r from emp e, dept d where e.deptno = d.deptno"
         " and (rownum <= 5 or d.loc = 'NORWICH'))",
         {"1|5|5"}},
        {"select count(*) from emp e join dept d on d.deptno = e.deptno where rownum < 1 or d.loc = 'YORK'", {"5"}},
        {"select count(*) from emp e, dept d where e.deptno = d.deptno and mod(rownum, 2) = 0", {"0"}},
        {"select * from dept d, salgrade s where d.deptno = 10 and (rownum < 1 or s.grade = 5)", {"10|ACCOUNTS|LEEDS|5|3500|9999"}},
        {"select v.ename, d.dname from dept d, (select ename, deptno from emp where rownum <= 3 or deptno = 10) v"
         " where v.deptno = d.deptno order by 1",
         {"ESPOSITO|ACCOUNTS", "FAIRLIE|ACCOUNTS", "HARGREAVE|ACCOUNTS", "LINDQVIST|SALES", "MARSH|ACCOUNTS", "OKAFOR|ENGINEERING"}},
        // A hierarchy's rows are numbered in its depth-first order.
        {"select level from emp where rownum <= 3 start with mgr is null connect by prior empno = mgr", {"1", "2", "3"}},
        // The first three in that order, then sorted.
        {"select ename from emp where rownum <= 3 start with mgr is null connect by prior empno = mgr order by ename",
         {"HARGREAVE", "OKAFOR", "PEREIRA"}},
    });
    ExpectErrors({
        {"select count(*) from dept_staff v, emp e, dept_staff w where v.ename = e.ename and w.ename = e.ename and rownum <= 2", 3001},
    });
}

TEST_F(TOracleQueryFormsTest, ListaggJoinsValuesInTheirGroupOrder)
{
    ExpectRows({
        {"select listagg(ename, ',') within group (order by ename) from emp where deptno = 10", {"ESPOSITO,FAIRLIE,HARGREAVE,MARSH"}},
        {"select deptno, listagg(ename, '; ') within group (order by sal desc) names from emp group by deptno order by deptno",
         {"10|HARGREAVE; MARSH; ESPOSITO; FAIRLIE", "20|OKAFOR; PEREIRA; NAKAMURA; BRENNAN; GUPTA",
          "30|LINDQVIST; ABARA; VOLKOVA; QUINLAN; DUMONT"}},
        {"select listagg(distinct job, ',') within group (order by job) from emp where deptno = 20", {"ANALYST,CLERK,ENGINEER,MANAGER"}},
        {"select listagg(ename, ',') within group (order by comm, ename) from emp where deptno = 30",
         {"QUINLAN,ABARA,VOLKOVA,DUMONT,LINDQVIST"}},
        {"select listagg(ename, ',') within group (order by comm desc nulls last, ename) from emp where deptno = 30",
         {"VOLKOVA,ABARA,QUINLAN,DUMONT,LINDQVIST"}},
        {"select listagg(ename) within group (order by empno) from emp where deptno = 10", {"HARGREAVEMARSHESPOSITOFAIRLIE"}},
        {"select ename, listagg(ename, ',') within group (order by ename) over (partition by deptno) from emp where deptno = 10"
         " and sal > 3000 order by ename",
         {"HARGREAVE|HARGREAVE,MARSH", "MARSH|HARGREAVE,MARSH"}},
        {"select length(listagg(rpad('x', 1000, 'x'), ',' on overflow truncate) within group (order by empno)) from emp", {"3010"}},
        {"select substr(listagg(rpad('x', 1000, 'x'), ',' on overflow truncate) within group (order by empno), 3000) from emp",
         {"xxx,...(11)"}},
        {"select substr(listagg(rpad('x', 1000, 'x'), ',' on overflow truncate '~' without count) within group (order by empno), 3000)"
         " from emp",
         {"xxx,~"}},
    });
    ExpectErrors({
        {"select listagg(rpad('x', 1000, 'x'), ',') within group (order by empno) from emp", 1489},
        {"select listagg(rpad('x', 1000, 'x'), ',' on overflow error) within group (order by empno) from emp", 1489},
    });
}

TEST_F(TOracleQueryFormsTest, GroupingSetsAddSubtotalRows)
{
    ExpectRows({
        {"select deptno, sum(sal) from emp group by rollup(deptno) order by deptno",
         {"10|13355.5", "20|13930", "30|10395.25", "<null>|37680.75"}},
        {"select deptno, job, count(*) from emp where deptno = 10 group by rollup(deptno, job) order by deptno, job",
         {"10|ANALYST|1", "10|CLERK|1", "10|DIRECTOR|1", "10|MANAGER|1", "10|<null>|4", "<null>|<null>|4"}},
        {"select deptno, grouping(deptno) g, count(*) from emp group by cube(deptno) order by deptno",
         {"10|0|4", "20|0|5", "30|0|5", "<null>|1|14"}},
        {"select deptno, job, count(*) n from emp where deptno in (10, 20) group by grouping sets ((deptno), (job)) order by deptno, job",
         {"10|<null>|4", "20|<null>|5", "<null>|ANALYST|2", "<null>|CLERK|2", "<null>|DIRECTOR|1", "<null>|ENGINEER|2",
          "<null>|MANAGER|2"}},
        {"select deptno, job, grouping_id(deptno, job) gid, count(*) from emp where deptno = 30 group by cube(deptno, job)"
         " order by gid, deptno, job",
         {"30|CLERK|0|1", "30|MANAGER|0|1", "30|SALESREP|0|3", "30|<null>|1|5", "<null>|CLERK|2|1", "<null>|MANAGER|2|1",
          "<null>|SALESREP|2|3", "<null>|<null>|3|5"}},
        {"select e.deptno, sum(e.sal) from emp e group by rollup(e.deptno) having count(*) > 4 order by 1",
         {"20|13930", "30|10395.25", "<null>|37680.75"}},
        {"select nvl(d.dname, 'ALL') dept, count(*) from emp e join dept d on d.deptno = e.deptno group by rollup(d.dname)"
         " order by grouping(d.dname), dept",
         {"ACCOUNTS|4", "ENGINEERING|5", "SALES|5", "ALL|14"}},
    });
}

// GROUP_ID() numbers the repeats of a grouping set: 0 for its first appearance, 1 for the next.
TEST_F(TOracleQueryFormsTest, GroupIdTellsRepeatedGroupingSetsApart)
{
    ExpectRows({
        {"select deptno, group_id() g, count(*) from emp group by grouping sets (deptno, deptno, ()) order by g, deptno",
         {"10|0|4", "20|0|5", "30|0|5", "<null>|0|14", "10|1|4", "20|1|5", "30|1|5"}},
        // (deptno, deptno) is the set (deptno) again.
        {"select deptno, job, group_id() g, count(*) from emp where deptno = 10 group by deptno, rollup(deptno, job)"
         " order by g, job",
         {"10|ANALYST|0|1", "10|CLERK|0|1", "10|DIRECTOR|0|1", "10|MANAGER|0|1", "10|<null>|0|4", "10|<null>|1|4"}},
        {"select deptno, count(*) from emp group by grouping sets (deptno, deptno) having group_id() = 0 order by deptno",
         {"10|4", "20|5", "30|5"}},
        {"select deptno, group_id() from emp where deptno = 10 group by deptno", {"10|0"}},
    });
    ExpectErrors({{"select group_id(deptno) from emp group by cube(deptno)", 909}});
}

// An analytic call with its window is one operand of arithmetic; RATIO_TO_REPORT divides by
// the partition's sum.
TEST_F(TOracleQueryFormsTest, AnalyticCallsAsOperandsAndRatioToReport)
{
    ExpectRows({
        {"select ename, max(sal) over (partition by job) - sal from emp where deptno = 30 order by ename",
         {"ABARA|0", "DUMONT|0", "LINDQVIST|0", "QUINLAN|174.75", "VOLKOVA|50"}},
        // WHERE comes first: the partition holds FAIRLIE alone.
        {"select ename, 2 * sum(sal) over (partition by deptno) / 10 from emp where deptno = 10 and job = 'CLERK'", {"FAIRLIE|256"}},
        {"select ename, round(ratio_to_report(sal) over (), 4) from emp where deptno = 10 order by sal desc",
         {"HARGREAVE|0.4642", "MARSH|0.2453", "ESPOSITO|0.1947", "FAIRLIE|0.0958"}},
        {"select deptno, sum(r) from (select deptno, ratio_to_report(sal) over (partition by deptno) r from emp)"
         " group by deptno order by deptno",
         {"10|1", "20|1", "30|1"}},
        {"select ratio_to_report(comm) over () from emp where ename = 'HARGREAVE'", {"<null>"}},
    });
    ExpectErrors({
        {"select ratio_to_report(sal) over (order by sal) from emp", 30487},
        {"select ratio_to_report(sal) from emp", 30484},
    });
}

TEST_F(TOracleQueryFormsTest, MergeUpdatesMatchedRowsAndInsertsTheOthers)
{
    Execute("create table bonus2 (empno number(4), amount number(7,2))");
    Execute("insert into bonus2 values (7101, 100), (7214, 200)");
    EXPECT_EQ(Processed("merge into bonus2 b using (select empno, sal from emp where deptno = 20) s on (b.empno = s.empno)"
                        " when matched then update set b.amount = b.amount + s.sal / 10"
                        " when not matched then insert (empno, amount) values (s.empno, s.sal / 100)"),
              5);
    EXPECT_EQ(Rows("select empno, amount from bonus2 order by empno"),
              QStringList({"7101|100", "7214|585", "7302|31", "7315|29.8", "7344|27.5", "7488|12.5"}));
    EXPECT_EQ(Processed("merge into bonus2 b using emp e on (b.empno = e.empno) when matched then update set b.amount = 0"
                        " where e.deptno = 20 delete where b.amount = 0 and e.job = 'CLERK'"),
              5);
    EXPECT_EQ(Rows("select empno, amount from bonus2 order by empno"),
              QStringList({"7101|100", "7214|0", "7302|0", "7315|0", "7344|0"}));
    EXPECT_EQ(Processed("merge into bonus2 b using dept d on (b.empno = d.deptno) when not matched then insert values (d.deptno, 1)"), 4);
    EXPECT_EQ(Value("select count(*) from bonus2"), "9");
    ExpectErrors({
        {"merge into bonus2 b using emp e on (b.empno = e.mgr) when matched then update set amount = 1", 30926},
        {"merge into bonus2 b using emp e on (b.empno = e.empno) when matched then update set b.empno = 1", 38104},
        {"merge into bonus2 b using emp e on (b.empno = e.empno) when not matched then insert values (e.empno, e.sal * 1000)", 1438},
        {"merge into bonus2 b using emp e when matched then update set amount = 1", 969},
        {"merge into bonus2 b using emp e on b.empno = e.empno when matched then update set amount = 1", 969},
    });
    // A failing MERGE leaves nothing of itself behind.
    EXPECT_EQ(Value("select count(*) from bonus2"), "9");
}

TEST_F(TOracleQueryFormsTest, MultitableInsertsRouteEachRow)
{
    Execute("create table t_a (ename varchar2(10))");
    Execute("create table t_b (ename varchar2(10))");
    Execute("create table t_short (ename varchar2(5))");
    EXPECT_EQ(Processed("insert all when sal < 2000 then into t_a values (ename) when sal >= 3000 then into t_b values (ename)"
                        " select ename, sal from emp"),
              11);
    EXPECT_EQ(Value("select count(*) from t_a"), "6");
    EXPECT_EQ(Value("select count(*) from t_b"), "5");
    Execute("delete from t_a");
    Execute("delete from t_b");
    EXPECT_EQ(Processed("insert first when deptno = 10 then into t_a values (ename) when sal > 3000 then into t_b values (ename)"
                        " else into t_b values (lower(ename)) select ename, deptno, sal from emp"),
              14);
    EXPECT_EQ(Value("select count(*) from t_a"), "4");
    EXPECT_EQ(Rows("select ename from t_b where ename = upper(ename) order by ename"), QStringList({"LINDQVIST", "OKAFOR", "PEREIRA"}));
    EXPECT_EQ(Value("select count(*) from t_b where ename = lower(ename)"), "7");
    EXPECT_EQ(Processed("insert all into t_a values (ename) into t_b (ename) values ('x') select ename from emp where deptno = 10"), 8);
    ExpectErrors({
        {"insert all into t_a values (ename) into t_short values (ename) select ename from emp", 12899},
        {"insert all into t_a select ename from t_a", 3001},
    });
    EXPECT_EQ(Value("select count(*) from t_a"), "8");
}

TEST_F(TOracleQueryFormsTest, HierarchicalOperators)
{
    Execute("create table cyc (id number, parent number)");
    Execute("insert into cyc values (1, 3), (2, 1), (3, 2)");
    ExpectRows({
        {"select sys_connect_by_path(ename, '/') from emp where ename = 'GUPTA' start with mgr is null connect by prior empno = mgr",
         {"/HARGREAVE/OKAFOR/GUPTA"}},
        {"select ename, connect_by_root ename from emp where ename in ('GUPTA', 'FAIRLIE') start with mgr = 7101"
         " connect by prior empno = mgr order by ename",
         {"FAIRLIE|MARSH", "GUPTA|OKAFOR"}},
        {"select ename, connect_by_isleaf from emp where ename in ('HARGREAVE', 'OKAFOR', 'GUPTA') start with mgr is null"
         " connect by prior empno = mgr order by ename",
         {"GUPTA|1", "HARGREAVE|0", "OKAFOR|0"}},
        {"select ename, connect_by_isleaf from emp where ename = 'OKAFOR' start with mgr is null connect by prior empno = mgr and level <= 2",
         {"OKAFOR|1"}},
        {"select id, connect_by_iscycle from cyc start with id = 1 connect by nocycle prior id = parent", {"1|0", "2|0", "3|1"}},
        {"select ename from emp start with mgr is null connect by prior empno = mgr order siblings by ename",
         {"HARGREAVE", "LINDQVIST", "ABARA", "DUMONT", "QUINLAN", "VOLKOVA", "MARSH", "ESPOSITO", "FAIRLIE", "OKAFOR", "BRENNAN",
          "GUPTA", "NAKAMURA", "PEREIRA"}},
        {"select lpad(' ', level - 1) || ename from emp start with mgr is null connect by prior empno = mgr order siblings by sal desc",
         {"HARGREAVE", " OKAFOR", "  PEREIRA", "  NAKAMURA", "  BRENNAN", "  GUPTA", " LINDQVIST", "  ABARA", "  VOLKOVA", "  QUINLAN",
          "  DUMONT", " MARSH", "  ESPOSITO", "  FAIRLIE"}},
    });
    // A view, or a synonym's view, numbers its rows instead of reading rowids.
    Execute("create view v_emp as select empno, ename, mgr from emp where deptno in (10, 20)");
    ExpectRows({
        {"select ename from v_emp start with mgr is null connect by prior empno = mgr order siblings by ename",
         {"HARGREAVE", "MARSH", "ESPOSITO", "FAIRLIE", "OKAFOR", "BRENNAN", "GUPTA", "NAKAMURA", "PEREIRA"}},
        {"select count(*) from staff start with mgr is null connect by prior empno = mgr", {"14"}},
        {"select sys_connect_by_path(ename, '>') from v_emp where empno = 7473 start with mgr is null connect by prior empno = mgr",
         {">HARGREAVE>MARSH>FAIRLIE"}},
    });
    ExpectErrors({
        {"select id from cyc start with id = 1 connect by prior id = parent", 1436},
        {"select id, connect_by_iscycle from cyc start with id = 1 connect by prior id = parent", 30930},
        {"select e.ename from emp e join dept d using (deptno) start with e.mgr is null connect by prior e.empno = e.mgr", 3001},
    });
}

// Oracle joins first, then connects the joined rows, then applies WHERE to the hierarchy.
TEST_F(TOracleQueryFormsTest, HierarchyOverAJoinConnectsTheJoinedRows)
{
    ExpectRows({
        {"select e.ename, d.dname, level from emp e join dept d on d.deptno = e.deptno where level <= 2"
         " start with e.mgr is null connect by prior e.empno = e.mgr order siblings by e.ename",
         {"HARGREAVE|ACCOUNTS|1", "LINDQVIST|SALES|2", "MARSH|ACCOUNTS|2", "OKAFOR|ENGINEERING|2"}},
        {"select sys_connect_by_path(e.ename, '/'), connect_by_root d.loc, connect_by_isleaf from emp e"
         " join dept d on d.deptno = e.deptno where d.loc = 'LEEDS' start with e.mgr is null connect by prior e.empno = e.mgr",
         {"/HARGREAVE|LEEDS|0", "/HARGREAVE/MARSH|LEEDS|0", "/HARGREAVE/MARSH/ESPOSITO|LEEDS|1", "/HARGREAVE/MARSH/FAIRLIE|LEEDS|1"}},
        // The join's own condition limits the rows the hierarchy can reach.
        {"select e.ename, level from emp e join dept d on d.deptno = e.deptno and d.loc <> 'YORK'"
         " start with e.mgr is null connect by prior e.empno = e.mgr order siblings by e.ename",
         {"HARGREAVE|1", "MARSH|2", "ESPOSITO|3", "FAIRLIE|3", "OKAFOR|2", "BRENNAN|3", "GUPTA|3", "NAKAMURA|3", "PEREIRA|3"}},
        {"select d.dname, e.ename, level from dept d left join emp e on e.deptno = d.deptno and e.job = 'MANAGER'"
         " start with e.mgr = 7101 or e.empno is null connect by prior e.empno = e.mgr order by 1",
         {"ACCOUNTS|MARSH|1", "ENGINEERING|OKAFOR|1", "SALES|LINDQVIST|1", "SUPPORT|<null>|1"}},
    });
}

// Over a FROM list the WHERE conditions naming columns of two or more of its tables join them
// before the hierarchy is built; the others filter the hierarchy's rows, the walk still passing
// through the rows they drop.
TEST_F(TOracleQueryFormsTest, HierarchyOverAFromListJoinsWithItsJoinConditions)
{
    ExpectRows({
        {"select e.ename, d.dname, level from emp e, dept d where d.deptno = e.deptno"
         " start with e.mgr is null connect by prior e.empno = e.mgr order siblings by e.ename",
         {"HARGREAVE|ACCOUNTS|1", "LINDQVIST|SALES|2", "ABARA|SALES|3", "DUMONT|SALES|3", "QUINLAN|SALES|3", "VOLKOVA|SALES|3",
          "MARSH|ACCOUNTS|2", "ESPOSITO|ACCOUNTS|3", "FAIRLIE|ACCOUNTS|3", "OKAFOR|ENGINEERING|2", "BRENNAN|ENGINEERING|3",
          "GUPTA|ENGINEERING|3", "NAKAMURA|ENGINEERING|3", "PEREIRA|ENGINEERING|3"}},
        // Filtering the managers out before connecting would leave HARGREAVE alone.
        {"select e.ename, d.dname, level from emp e, dept d where e.deptno = d.deptno and e.job <> 'MANAGER'"
         " start with e.mgr is null connect by prior e.empno = e.mgr order siblings by e.ename",
         {"HARGREAVE|ACCOUNTS|1", "ABARA|SALES|3", "DUMONT|SALES|3", "QUINLAN|SALES|3", "VOLKOVA|SALES|3", "ESPOSITO|ACCOUNTS|3",
          "FAIRLIE|ACCOUNTS|3", "BRENNAN|ENGINEERING|3", "GUPTA|ENGINEERING|3", "NAKAMURA|ENGINEERING|3", "PEREIRA|ENGINEERING|3"}},
        // Connecting the 56 rows of the product, then joining, would give 692 rows.
        {"select count(*) from emp e, dept d where e.deptno = d.deptno start with e.mgr is null connect by prior e.empno = e.mgr",
         {"14"}},
        {"select count(*) from emp e, dept d start with e.mgr is null connect by prior e.empno = e.mgr", {"692"}},
        // An inline view's rows are joined as a table's are.
        {"select count(*) from (select * from emp) e, dept d where e.deptno = d.deptno start with e.mgr is null"
         " connect by prior e.empno = e.mgr",
         {"14"}},
        // A BETWEEN over both tables joins; the grade condition filters.
        {"select e.ename, s.grade, level from emp e, salgrade s where e.sal between s.losal and s.hisal and s.grade >= 4"
         " start with e.mgr is null connect by prior e.empno = e.mgr order siblings by e.ename",
         {"HARGREAVE|5|1", "LINDQVIST|5|2", "MARSH|4|2", "ESPOSITO|4|3", "OKAFOR|5|2", "BRENNAN|4|3", "NAKAMURA|4|3", "PEREIRA|4|3"}},
        // An outer join's (+) condition joins too.
        {"select e.ename, m.ename, level from emp e, emp m where e.mgr = m.empno(+) and e.deptno = 10"
         " start with e.mgr is null connect by prior e.empno = e.mgr order siblings by e.ename",
         {"HARGREAVE|<null>|1", "MARSH|HARGREAVE|2", "ESPOSITO|MARSH|3", "FAIRLIE|MARSH|3"}},
        // Bare names belong to the one table that has them.
        {"select ename, dname, level from emp, dept where emp.deptno = dept.deptno and loc = 'LEEDS'"
         " start with mgr is null connect by prior empno = mgr order siblings by ename",
         {"HARGREAVE|ACCOUNTS|1", "MARSH|ACCOUNTS|2", "ESPOSITO|ACCOUNTS|3", "FAIRLIE|ACCOUNTS|3"}},
    });
    ExpectErrors({
        {"select e.ename from emp e, dept d where deptno = 10 start with e.mgr is null connect by prior e.empno = e.mgr", 918},
        // A subquery's columns may come from either side: not told apart, refused.
        {"select e.ename from emp e, dept d where e.deptno = d.deptno and exists (select 1 from bonus b where b.ename = e.ename)"
         " start with e.mgr is null connect by prior e.empno = e.mgr",
         3001},
        {"select e.ename from emp e, dept d where e.deptno = d.deptno + level start with e.mgr is null connect by prior e.empno = e.mgr",
         3001},
    });
}

TEST_F(TOracleQueryFormsTest, PivotAndUnpivot)
{
    ExpectRows({
        {"select * from (select deptno, job, sal from emp) pivot (sum(sal) for deptno in (10 as d10, 20 as d20, 30 as d30)) order by job",
         {"ANALYST|2600|2750|<null>", "CLERK|1280|1250|1320", "DIRECTOR|6200|<null>|<null>", "ENGINEER|<null>|6080|<null>",
          "MANAGER|3275.5|3850|3600", "SALESREP|<null>|<null>|5475.25"}},
        {"select job, d10_n from (select job, deptno from emp) pivot (count(*) n for deptno in (10 d10)) order by job",
         {"ANALYST|1", "CLERK|1", "DIRECTOR|1", "ENGINEER|0", "MANAGER|1", "SALESREP|0"}},
    });
    auto cursor = Execute("select * from (select job, deptno from emp) pivot (count(*) for job in ('CLERK', 'MANAGER')) order by deptno");
    ASSERT_EQ(cursor->ColumnCount(), 3);
    EXPECT_EQ(cursor->Column(1).Name, "'CLERK'");
    EXPECT_EQ(Rows("select * from (select job, deptno from emp) pivot (count(*) for job in ('CLERK', 'MANAGER')) order by deptno"),
              QStringList({"10|1|1", "20|1|1", "30|1|1"}));
    Execute("create table quarters (yr number, q1 number, q2 number)");
    Execute("insert into quarters values (2024, 10, null), (2025, 5, 7)");
    ExpectRows({
        {"select * from quarters unpivot (amount for quarter in (q1, q2)) order by yr, quarter", {"2024|Q1|10", "2025|Q1|5", "2025|Q2|7"}},
        {"select yr, quarter, amount from quarters unpivot include nulls (amount for quarter in (q1 as 'first', q2 as 'second'))"
         " order by yr, quarter",
         {"2024|first|10", "2024|second|<null>", "2025|first|5", "2025|second|7"}},
    });
}

TEST_F(TOracleQueryFormsTest, TimestampsKeepNineFractionDigitsRoundedToTheirPrecision)
{
    Execute("create table stamps9 (id number, t9 timestamp(9), t6 timestamp, t3 timestamp(3))");
    Execute("insert into stamps9 select 1, x, x, x from (select to_timestamp('2024-01-02 03:04:05.123456789',"
            " 'YYYY-MM-DD HH24:MI:SS.FF9') x from dual)");
    Execute("insert into stamps9 (id, t6) values (2, to_timestamp('2024-01-02 03:04:05.9999999', 'YYYY-MM-DD HH24:MI:SS.FF'))");
    ExpectRows({
        {"select to_char(to_timestamp('2024-01-02 03:04:05.123456789', 'YYYY-MM-DD HH24:MI:SS.FF9'), 'FF9') from dual", {"123456789"}},
        {"select to_char(t9, 'FF9'), to_char(t6, 'FF9'), to_char(t3, 'FF9') from stamps9 where id = 1", {"123456789|123457000|123000000"}},
        {"select to_char(t6, 'HH24:MI:SS.FF6') from stamps9 where id = 2", {"03:04:06.000000"}},
        {"select count(*) from stamps9 where t9 > to_timestamp('2024-01-02 03:04:05.123456788', 'YYYY-MM-DD HH24:MI:SS.FF9')", {"1"}},
        {"select count(*) from stamps9 where t9 < to_timestamp('2024-01-02 03:04:05.12345679', 'YYYY-MM-DD HH24:MI:SS.FF')", {"1"}},
    });
}

TEST_F(TOracleQueryFormsTest, IntervalsMoveDatesAndReadAsOracleShowsThem)
{
    ExpectRows({
        {"select to_char(date '2024-01-31' + interval '36' hour, 'YYYY-MM-DD HH24:MI') from dual", {"2024-02-01 12:00"}},
        {"select to_char(date '2024-01-15' + interval '1-2' year to month, 'YYYY-MM-DD') from dual", {"2025-03-15"}},
        {"select to_char(hiredate - interval '2 12:30:00' day to second, 'YYYY-MM-DD HH24:MI') from emp where empno = 7101",
         {"2011-03-09 11:30"}},
        {"select to_char(hiredate + numtodsinterval(90, 'MINUTE'), 'HH24:MI') from emp where empno = 7101", {"01:30"}},
        {"select interval '2 03:04:05.5' day to second, interval '3-4' year to month, interval '25' hour from dual",
         {"+02 03:04:05.500000|+03-04|+01 01:00:00.000000"}},
        {"select numtodsinterval(36, 'HOUR'), numtoyminterval(18, 'MONTH') from dual", {"+000000001 12:00:00.000000000|+000000001-06"}},
        {"select to_timestamp('2024-01-02 10:00:00', 'YYYY-MM-DD HH24:MI:SS') - to_timestamp('2024-01-01 08:30:00.25',"
         " 'YYYY-MM-DD HH24:MI:SS.FF') from dual",
         {"+000000001 01:29:59.750000"}},
        {"select extract(day from numtodsinterval(36, 'HOUR')), extract(hour from numtodsinterval(36, 'HOUR')),"
         " extract(year from interval '3-4' year to month) from dual",
         {"1|12|3"}},
        // Two DATEs still differ by a number of days.
        {"select hiredate - hiredate from emp where empno = 7101", {"0"}},
    });
    ExpectErrors({
        {"select date '2024-01-31' + interval '1' month from dual", 1839},
        {"select interval '1 25:00:00' day to second from dual", 1867},
        {"select interval '1' fortnight from dual", 30089},
    });
}

// Each case reads "T", "F" or "U" (unknown) for the condition c.
static QString TriState(const char* c)
{
    return QStringLiteral("select case when %1 then 'T' when not (%1) then 'F' else 'U' end from dual").arg(QLatin1String(c));
}

TEST_F(TOracleQueryFormsTest, QuantifiedComparisonsFollowOraclesNullSemantics)
{
    // The commissions of department 30: Null, 350, 520, 0, Null.
    const struct
    {
        const char* Condition;
        const char* Answer;
    } cases[] = {
        {"1 > all (select comm from emp where deptno = 30)", "F"},  // 1 > 350 is false
        {"-1 < all (select comm from emp where deptno = 30)", "U"}, // true for each number, unknown for the Nulls
        {"350 = any (select comm from emp where deptno = 30)", "T"},
        {"5 = some (select comm from emp where deptno = 30)", "U"},
        {"5 = any (select comm from emp where deptno = 30 and comm is not null)", "F"},
        {"5 > all (select comm from emp where deptno = 40)", "T"}, // no rows
        {"5 > any (select comm from emp where deptno = 40)", "F"},
        {"5 = any (1, null)", "U"},
        {"1 = any (1, null)", "T"},
        {"5 <> all (1, 2)", "T"},
        {"5 <> all (5, null)", "F"},
        {"(10, 'MANAGER') = any (select deptno, job from emp where ename in ('MARSH', 'GUPTA'))", "T"},
        {"(10, 'CLERK') = any (select deptno, job from emp where ename in ('MARSH', 'GUPTA'))", "F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(TriState(c.Condition)), QLatin1String(c.Answer)) << c.Condition;
}

TEST_F(TOracleQueryFormsTest, QuantifiedComparisonsFilterRows)
{
    ExpectRows({
        {"select count(*) from emp where sal > all (select sal from emp where deptno = 30)", {"2"}},
        {"select count(*) from emp where sal > any (2500, 3000)", {"8"}},
        {"select count(*) from emp where sal = some (select sal from emp where deptno = 30)", {"5"}},
        {"select ename from emp e where sal >= all (select sal from emp where deptno = e.deptno) order by ename",
         {"HARGREAVE", "LINDQVIST", "OKAFOR"}},
        {"select ename from emp where hiredate > all (select hiredate from emp where deptno = 10)", {"GUPTA"}},
        // One inside the other.
        {"select dname from dept where deptno = any (select deptno from emp where sal > all (select sal from emp where deptno = 30))"
         " order by dname",
         {"ACCOUNTS", "ENGINEERING"}},
    });
}

TEST_F(TOracleQueryFormsTest, HypotheticalRanksPlaceAGivenRowAmongTheGroup)
{
    ExpectRows({
        // Five salaries above 3000 and none equal: sixth of fifteen, six of them at or before it.
        {"select rank(3000) within group (order by sal desc), dense_rank(3000) within group (order by sal desc),"
         " cume_dist(3000) within group (order by sal desc) from emp",
         {"6|6|0.4"}},
        // Four salaries below 1850, one equal: the tie shares the rank and counts in CUME_DIST.
        {"select rank(1850) within group (order by sal), cume_dist(1850) within group (order by sal) from emp", {"5|0.4"}},
        // Jobs in order: ANALYST x2, CLERK x3, DIRECTOR.
        {"select rank('DIRECTOR') within group (order by job), dense_rank('DIRECTOR') within group (order by job) from emp",
         {"6|3"}},
        // Eleven Null commissions: last by default, first when asked.
        {"select rank(1000) within group (order by comm), rank(1000) within group (order by comm nulls first),"
         " dense_rank(1000) within group (order by comm nulls first) from emp",
         {"4|15|5"}},
        {"select rank(1850, 600) within group (order by sal, comm desc), rank(1850, 500) within group (order by sal, comm desc)"
         " from emp",
         {"5|6"}},
        {"select deptno, rank(3000) within group (order by sal desc), percent_rank(3000) within group (order by sal desc)"
         " from emp group by deptno order by deptno",
         {"10|3|0.5", "20|3|0.4", "30|2|0.2"}},
        {"select rank(1) within group (order by sal), percent_rank(1) within group (order by sal),"
         " cume_dist(1) within group (order by sal) from emp where 1 = 0",
         {"1|0|1"}},
    });
    ExpectErrors({{"select rank(1, 2) within group (order by sal) from emp", 909}});
}

TEST_F(TOracleQueryFormsTest, KeepAggregatesOnlyTheRowsRankedFirstOrLast)
{
    ExpectRows({
        // Department 30's commissions: Null, 350, 520, 0, Null; Nulls sort last ascending, first descending.
        {"select min(sal) keep (dense_rank first order by comm), max(sal) keep (dense_rank last order by comm),"
         " min(sal) keep (dense_rank last order by comm), max(sal) keep (dense_rank first order by comm desc),"
         " max(sal) keep (dense_rank first order by comm desc nulls last) from emp where deptno = 30",
         {"1725.25|3600|1320|3600|1850"}},
        {"select deptno, min(sal) keep (dense_rank first order by comm) from emp group by deptno order by deptno",
         {"10|1280", "20|1250", "30|1725.25"}},
        {"select count(*) keep (dense_rank first order by deptno), sum(sal) keep (dense_rank first order by deptno),"
         " avg(sal) keep (dense_rank last order by deptno), count(distinct job) keep (dense_rank first order by deptno desc)"
         " from emp",
         {"4|13355.5|2079.05|3"}},
        {"select to_char(min(hiredate) keep (dense_rank last order by sal), 'YYYY-MM-DD') from emp", {"2011-03-12"}},
        {"select count(*) keep (dense_rank first order by sal) from emp where 1 = 0", {"0"}},
    });
}

TEST_F(TOracleQueryFormsTest, KeepAggregatesAsAnalyticFunctions)
{
    ExpectRows({
        {"select distinct deptno, min(ename) keep (dense_rank first order by sal desc) over (partition by deptno) from emp"
         " order by deptno",
         {"10|HARGREAVE", "20|OKAFOR", "30|LINDQVIST"}},
        // A sliding frame of the row before and the row itself: the better paid of the two.
        {"select ename, max(ename) keep (dense_rank last order by sal) over (order by hiredate rows between 1 preceding and current row)"
         " from emp where deptno = 20 order by hiredate",
         {"OKAFOR|OKAFOR", "PEREIRA|OKAFOR", "NAKAMURA|PEREIRA", "BRENNAN|NAKAMURA", "GUPTA|BRENNAN"}},
    });
}

// The MGR tree: HARGREAVE over LINDQVIST (ABARA, VOLKOVA, QUINLAN, DUMONT), MARSH (ESPOSITO,
// FAIRLIE) and OKAFOR (PEREIRA, NAKAMURA, BRENNAN, GUPTA).
TEST_F(TOracleQueryFormsTest, RecursiveWithSearchNumbersRowsInTheChosenOrder)
{
    const QString org = QStringLiteral("with org (empno, ename, mgr, lvl) as (select empno, ename, mgr, 0 from emp where mgr is null"
                                       " union all select e.empno, e.ename, e.mgr, r.lvl + 1 from org r join emp e on r.empno = e.mgr) %1"
                                       " select %2 from org order by ord");
    const auto rows = [&](const char* search, const char* items) { return Rows(org.arg(QLatin1String(search), QLatin1String(items))); };
    EXPECT_EQ(rows("search depth first by ename set ord", "lpad(' ', 2 * lvl) || ename, ord"),
              QStringList({"HARGREAVE|1", "  LINDQVIST|2", "    ABARA|3", "    DUMONT|4", "    QUINLAN|5", "    VOLKOVA|6", "  MARSH|7",
                           "    ESPOSITO|8", "    FAIRLIE|9", "  OKAFOR|10", "    BRENNAN|11", "    GUPTA|12", "    NAKAMURA|13",
                           "    PEREIRA|14"}));
    // Numbers in descending order: 7473 before 7460 under MARSH (7258), the first child.
    EXPECT_EQ(rows("search depth first by empno desc set ord", "empno"),
              QStringList({"7101", "7258", "7473", "7460", "7233", "7422", "7405", "7391", "7380", "7214", "7488", "7344", "7315", "7302"}));
    // Breadth first: a level's rows in key order whoever their parent is.
    EXPECT_EQ(rows("search breadth first by ename desc set ord", "ename, lvl, ord"),
              QStringList({"HARGREAVE|0|1", "OKAFOR|1|2", "MARSH|1|3", "LINDQVIST|1|4", "VOLKOVA|2|5", "QUINLAN|2|6", "PEREIRA|2|7",
                           "NAKAMURA|2|8", "GUPTA|2|9", "FAIRLIE|2|10", "ESPOSITO|2|11", "DUMONT|2|12", "BRENNAN|2|13", "ABARA|2|14"}));
    // Negative and positive keys, and equal keys under different parents: each row times -2 and 3.
    EXPECT_EQ(Rows("with t (n, d) as (select 1, 0 from dual union all select n * k, d + 1 from t,"
                   " (select -2 k from dual union all select 3 from dual) where d < 2) search depth first by n set o"
                   " select n, o from t order by o"),
              QStringList({"1|1", "-2|2", "-6|3", "4|4", "3|5", "-6|6", "9|7"}));
    // Two anchor members: the trees under LINDQVIST and MARSH, breadth first by name.
    EXPECT_EQ(Rows("with org (ename, empno, lvl) as (select ename, empno, 0 from emp where ename = 'MARSH'"
                   " union all select ename, empno, 0 from emp where ename = 'LINDQVIST'"
                   " union all select e.ename, e.empno, r.lvl + 1 from org r, emp e where r.empno = e.mgr)"
                   " search breadth first by ename set ord select ename from org order by ord"),
              QStringList({"LINDQVIST", "MARSH", "ABARA", "DUMONT", "ESPOSITO", "FAIRLIE", "QUINLAN", "VOLKOVA"}));
    // Nulls ('' among them) last by default, first when asked.
    const QString letters = QStringLiteral("with t (k, d) as (select 'r', 0 from dual union all select c.k, d + 1 from t,"
                                           " (select 'b' k from dual union all select '' from dual union all select 'a' from dual) c"
                                           " where d < 1) search depth first by k %1 set o select nvl(k, '-'), o from t order by o");
    EXPECT_EQ(Rows(letters.arg(QString())), QStringList({"r|1", "a|2", "b|3", "-|4"}));
    EXPECT_EQ(Rows(letters.arg(QStringLiteral("nulls first"))), QStringList({"r|1", "-|2", "a|3", "b|4"}));
}

TEST_F(TOracleQueryFormsTest, RecursiveWithCycleMarksARowThatRepeatsAnAncestor)
{
    ExpectRows({
        {"with t (n) as (select 1 from dual union all select mod(n, 3) + 1 from t) cycle n set c to 'Y' default 'N'"
         " select n, c from t",
         {"1|N", "2|N", "3|N", "1|Y"}},
        // Both columns together repeat only at the seventh row.
        {"with t (n, m) as (select 1, 0 from dual union all select mod(n, 3) + 1, mod(m + 1, 2) from t)"
         " cycle n, m set c to '*' default '-' select n, m, c from t",
         {"1|0|-", "2|1|-", "3|0|-", "1|1|-", "2|0|-", "3|1|-", "1|0|*"}},
    });
    // A cycle made on purpose: HARGREAVE now reports to ESPOSITO, who reports to MARSH. From MARSH
    // the walk comes back to MARSH, which is marked and not expanded again.
    Execute("update emp set mgr = 7460 where empno = 7101");
    EXPECT_EQ(Rows("with org (empno, ename, mgr) as (select empno, ename, mgr from emp where ename = 'MARSH'"
                   " union all select e.empno, e.ename, e.mgr from org r, emp e where r.empno = e.mgr)"
                   " search depth first by ename set ord cycle empno set is_cycle to 'Y' default 'N'"
                   " select ename, is_cycle, ord from org order by ord"),
              QStringList({"MARSH|N|1", "ESPOSITO|N|2", "HARGREAVE|N|3", "LINDQVIST|N|4", "ABARA|N|5", "DUMONT|N|6", "QUINLAN|N|7",
                           "VOLKOVA|N|8", "MARSH|Y|9", "OKAFOR|N|10", "BRENNAN|N|11", "GUPTA|N|12", "NAKAMURA|N|13", "PEREIRA|N|14",
                           "FAIRLIE|N|15"}));
    ExpectErrors({
        {"with t as (select 1 n from dual union all select n + 1 from t where n < 3) search depth first by n set o select n from t", 32039},
        {"with t (n) as (select 1 from dual union all select n + 1 from t where n < 3) search depth first by x set o select n from t", 904},
        {"with t (n) as (select 1 from dual union all select n + 1 from t where n < 3) cycle n set c to 'Y' select n from t", 905},
    });
}

TEST_F(TOracleQueryFormsTest, FormsTheEngineRefusesAreNamed)
{
    const TEngineError model = ErrorOf("select * from emp model dimension by (empno) measures (sal) rules ()");
    EXPECT_EQ(model.Message, QStringLiteral("Tarnwick-020: the MODEL clause is not supported by the embedded engine"));
    EXPECT_EQ(model.Column, 19);
    const struct
    {
        const char* Sql;
        const char* Form;
    } cases[] = {
        {"select * from emp cross apply (select * from dept where dept.deptno = emp.deptno)", "CROSS APPLY"},
        {"select * from emp@remote", "a database link"},
        {"select * from emp as of timestamp sysdate", "a flashback query (AS OF)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.Sql).Message, QStringLiteral("Tarnwick-020: %1 is not supported by the embedded engine").arg(QLatin1String(c.Form)))
            << c.Sql;
}

// The same forms in the WHERE of UPDATE and DELETE and in INSERT ... SELECT: the highest pay in
// department 30 is LINDQVIST's 3600, above which only HARGREAVE (6200) and OKAFOR (3850) earn.
TEST_F(TOracleQueryFormsTest, QueryFormsWorkInsideInsertUpdateAndDelete)
{
    EXPECT_EQ(Processed("update emp set comm = 1 where sal > all (select sal from emp where deptno = 30)"), 2);
    ExpectRows({{"select ename from emp where comm = 1 order by ename", {"HARGREAVE", "OKAFOR"}}});
    Execute("create table top_paid (deptno number, ename varchar2(10), staff varchar2(200))");
    EXPECT_EQ(Processed("insert into top_paid select deptno, max(ename) keep (dense_rank first order by sal desc),"
                        " json_arrayagg(empno order by empno) from emp where deptno in (10, 30) group by deptno"),
              2);
    ExpectRows({{"select deptno, ename, staff from top_paid order by deptno",
                 {"10|HARGREAVE|[7101,7258,7460,7473]", "30|LINDQVIST|[7233,7380,7391,7405,7422]"}}});
    EXPECT_EQ(Processed("delete from top_paid where deptno = any (20, 30)"), 1);
    EXPECT_EQ(Processed("delete from emp where empno in (select n from json_table('[7473, 7488]', '$[*]' columns (n number path '$')))"), 2);
    // A (+) join within the change, and one on the changed table alone, a plain filter there;
    // grade 10 is missing, yet its department's row is there to count.
    EXPECT_EQ(Processed("update emp e set comm = (select count(s.grade) from dept d, salgrade s where d.deptno = e.deptno"
                        " and s.grade(+) = d.deptno) where e.deptno(+) = 10"),
              3);
    ExpectRows({{"select distinct comm from emp where deptno = 10", {"0"}}});
}
