// ROWNUM as Oracle numbers rows: each row that reaches the WHERE clause is tested with the next
// number, and counted only when it passes; grouping, DISTINCT, aggregates and ORDER BY come
// after. The answers are worked out by hand over the demo EMP table, whose rows are numbered
// in the order they were inserted: HARGREAVE(10) OKAFOR(20) LINDQVIST(30) MARSH(10) PEREIRA(20)
// NAKAMURA(20) BRENNAN(20) ABARA(30) VOLKOVA(30) QUINLAN(30) DUMONT(30) ESPOSITO(10)
// FAIRLIE(10) GUPTA(20).
#include "EngineFixture.h"

#include "engine/DemoSchema.h"

namespace {

class TRowNumCountingTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        CreateDemoSchema(*Database);
    }
};

struct TRowsCase
{
    const char* Sql;
    const char* Rows; // rows separated by blanks, fields by "|"
};

} // namespace

TEST_F(TRowNumCountingTest, RowsAreNumberedAsTheyPassTheWhereClause)
{
    const TRowsCase cases[] = {
        // No row is ever numbered 2 when the first must be 1 to pass.
        {"select count(*) from emp where rownum > 1", "0"},
        {"select ename from emp where rownum = 1", "HARGREAVE"},
        // The first four pass by their number; then only department 10 passes, numbered 5 and 6.
        {"select ename from emp where rownum < 5 or deptno = 10", "HARGREAVE OKAFOR LINDQVIST MARSH ESPOSITO FAIRLIE"},
        {"select ename from emp where deptno = 20 or rownum = 1", "HARGREAVE OKAFOR PEREIRA NAKAMURA BRENNAN GUPTA"},
        // Every row after the first is tested as number 2, and fails.
        {"select count(*) from emp where mod(rownum, 2) = 1", "1"},
        // The rows are numbered before they are sorted, grouped, aggregated or made distinct.
        {"select ename from emp where rownum <= 4 order by ename", "HARGREAVE LINDQVIST MARSH OKAFOR"},
        {"select deptno, count(*) from emp where rownum <= 5 group by deptno order by deptno", "10|2 20|2 30|1"},
        {"select sum(sal) from emp where rownum <= 3", "13650"},
        {"select ename, rank() over (order by sal) from emp where rownum <= 3 order by 2", "LINDQVIST|1 OKAFOR|2 HARGREAVE|3"},
        {"select distinct job from emp where rownum <= 3 order by job", "DIRECTOR MANAGER"},
        {"select count(distinct deptno) from emp where rownum <= 4 or sal < 1300", "3"},
        // In the select list: the number the row passed with, from before the sort.
        {"select rownum, ename from emp where deptno = 10 order by sal", "4|FAIRLIE 3|ESPOSITO 2|MARSH 1|HARGREAVE"},
        {"select rownum, ename from emp where rownum < 3 or sal > 3500 order by ename", "1|HARGREAVE 3|LINDQVIST 2|OKAFOR"},
        // Top-N: an inline view sorts, the query around it numbers.
        {"select ename from (select ename, sal from emp order by sal desc) where rownum <= 3", "HARGREAVE OKAFOR LINDQVIST"},
        {"select * from (select ename from emp order by ename) where rownum <= 2 or ename = 'GUPTA'", "ABARA BRENNAN GUPTA"},
        // An inline view counts its own rows; the outer condition filters them afterwards
        // (HARGREAVE OKAFOR LINDQVIST ABARA VOLKOVA QUINLAN DUMONT, of which five hold an A).
        {"select count(*) from (select ename from emp where rownum < 3 or deptno = 30) where ename like '%A%'", "5"},
        {"select count(*) from (select ename from emp where rownum < 3 or deptno = 30) v where v.ename like '%A%'", "5"},
        // Over a view: its rows, counted; "rownum < 1" never holds.
        {"select count(*) from dept_staff where rownum < 1 or sal > 3700", "2"},
        {"select count(*) from staff where rownum <= 2 or deptno = 30", "7"},
        // Joined rows are numbered once each, after the join has decided they are there: two
        // rows outside YORK come first whichever table leads, then YORK's five.
        {"select count(*) from emp e, dept d where e.deptno = d.deptno and (rownum <= 2 or d.loc = 'YORK')", "7"},
        {"select count(*) from emp e join dept d on d.deptno = e.deptno where rownum > 1", "0"},
        {"select d.dname, count(e.empno) from dept d left join emp e on e.deptno = d.deptno where rownum <= 20"
         " group by d.dname order by 1",
         "ACCOUNTS|4 ENGINEERING|5 SALES|5 SUPPORT|0"},
        {"select count(*) from emp e, dept d where e.deptno = d.deptno and mod(rownum, 2) = 1", "1"},
        // A subquery numbers its rows afresh on each run (department 20's first three earn
        // 3850, 3100 and 2980).
        {"select d.dname, (select count(*) from emp e where e.deptno = d.deptno and rownum <= 2) from dept d order by d.deptno",
         "ACCOUNTS|2 ENGINEERING|2 SALES|2 SUPPORT|0"},
        {"select (select min(sal) from emp e where rownum <= 3 and e.deptno = 20) from dept where deptno = 10", "2980"},
        {"select count(*) from dept d where (select e.ename from emp e, dept x where e.deptno = x.deptno and x.deptno = d.deptno"
         " and rownum = 1 order by e.sal) is not null",
         "3"},
    };
    for (const TRowsCase& c : cases)
        EXPECT_EQ(Rows(c.Sql).join(' ').toStdString(), c.Rows) << c.Sql;
}

// Each block that runs once counts its own rows: both sides of a set operation, and a WITH query
// of the statement however often it is read (five rows, read twice over).
TEST_F(TRowNumCountingTest, EveryBlockRunOnceCountsItsOwnRows)
{
    const TRowsCase cases[] = {
        {"select ename from emp where rownum < 3 or deptno = 10 union all select dname from dept where rownum < 2 or deptno = 40",
         "HARGREAVE OKAFOR MARSH ESPOSITO FAIRLIE ACCOUNTS SUPPORT"},
        {"select ename from emp where rownum <= 3 or deptno = 10 minus select ename from emp where rownum < 2 or sal > 5000",
         "ESPOSITO FAIRLIE LINDQVIST MARSH OKAFOR"},
        {"select * from (select ename from emp order by ename) where rownum <= 2 union all select dname from dept where rownum = 1",
         "ABARA BRENNAN ACCOUNTS"},
        {"with q as (select ename from emp where rownum < 3 or deptno = 10) select count(*) from q, q q2", "25"},
        // A row limit reading the rows once more counts them afresh.
        {"select ename from emp where rownum <= 3 union all select ename from emp where rownum <= 1 order by 1"
         " fetch first 2 rows with ties",
         "HARGREAVE HARGREAVE"},
        {"select ename from emp where rownum < 3 or deptno = 10 order by ename fetch first 40 percent rows only", "ESPOSITO FAIRLIE"},
        // Sorted by the numbers the rows were given.
        {"select ename from emp where deptno = 10 order by rownum desc", "FAIRLIE ESPOSITO MARSH HARGREAVE"},
        // Limited in a grouped subquery over an outer join: department 40 has no staff, yet its
        // one joined row is numbered and counted.
        {"select (select count(*) from dept d left join emp e on e.deptno = d.deptno where d.deptno = s.grade * 10 and rownum <= 4"
         " group by d.deptno) from salgrade s order by s.grade",
         "4 4 4 1 <null>"},
    };
    for (const TRowsCase& c : cases)
        EXPECT_EQ(Rows(c.Sql).join(' ').toStdString(), c.Rows) << c.Sql;
}

// A DELETE or UPDATE numbers the rows its WHERE passes as a query does.
TEST_F(TRowNumCountingTest, ChangesNumberTheRowsTheyPass)
{
    Execute("update emp set comm = -1 where rownum <= 2 or deptno = 10");
    EXPECT_EQ(Rows("select ename from emp where comm = -1").join(' '), "HARGREAVE OKAFOR MARSH ESPOSITO FAIRLIE");
    Execute("delete from emp where rownum <= 3");
    EXPECT_EQ(Rows("select ename from emp where rownum <= 2").join(' '), "MARSH PEREIRA");
}

// Where no count of the rows can stand for ROWNUM the statement is refused, never run otherwise:
// a subquery that may run once per outer row, a value to set, a sort of grouped rows, an
// aggregate's argument. Outside any statement ROWNUM is not allowed at all.
TEST_F(TRowNumCountingTest, RowNumWithoutACountIsRefused)
{
    const struct
    {
        const char* Sql;
        int Code;
    } cases[] = {
        {"select ename from emp e where exists (select 1 from emp m where m.mgr = e.empno and (rownum <= 1 or m.sal > 3000))", 3001},
        {"update emp set comm = rownum", 3001},
        // Through a view the rows would be numbered before the view's own condition drops any.
        {"delete from low_paid where rownum <= 2", 3001},
        {"select deptno from emp group by deptno order by rownum", 3001},
        {"select max(rownum) from emp", 3001},
        {"create table t (a number default rownum)", 976},
        {"create table t (a number check (a > rownum))", 976},
    };
    Execute("create view low_paid as select ename, sal from emp where sal < 3000");
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.Sql).Code, c.Code) << c.Sql;
}

TEST_F(TRowNumCountingTest, EachRunCountsAfresh)
{
    Binds.insert("N", qint64(2));
    const QString sql = "select ename from emp where rownum <= :n or sal > 3500";
    EXPECT_EQ(Rows(sql).join(' '), "HARGREAVE OKAFOR LINDQVIST");
    EXPECT_EQ(Rows(sql).join(' '), "HARGREAVE OKAFOR LINDQVIST");
    Binds.insert("N", qint64(0));
    EXPECT_EQ(Rows(sql).join(' '), "HARGREAVE OKAFOR LINDQVIST");
    Binds.insert("N", qint64(1));
    EXPECT_EQ(Rows("select ename from emp where rownum <= :n order by ename").join(' '), "HARGREAVE");
}

TEST_F(TRowNumCountingTest, StarOverCountedJoinShowsTheTablesColumnsOnly)
{
    auto cursor = Execute("select * from emp e, dept d where e.deptno = d.deptno and (rownum < 2 or d.loc = 'NORWICH')");
    ASSERT_EQ(cursor->ColumnCount(), 11);
    EXPECT_EQ(cursor->Column(0).Name, "EMPNO");
    EXPECT_EQ(cursor->Column(10).Name, "LOC");
    EXPECT_EQ(Rows("select e.*, d.loc from emp e, dept d where e.deptno = d.deptno and (rownum < 2 or d.loc = 'NORWICH')").size(), 1);
}
