// Hierarchical queries over the demo schema, each answer worked out by hand from Oracle's
// documented semantics. EMP's tree: HARGREAVE (7101) manages OKAFOR (7214: PEREIRA, NAKAMURA,
// BRENNAN, GUPTA), LINDQVIST (7233: ABARA, VOLKOVA, QUINLAN, DUMONT) and MARSH (7258: ESPOSITO,
// FAIRLIE); siblings come in the table's order unless ORDER SIBLINGS BY says otherwise.
#include "DemoQueryFixture.h"

namespace {

class THierarchicalQueryTest : public TDemoQueryFixture
{
};

} // namespace

TEST_F(THierarchicalQueryTest, ConditionsOperatorsAndOrderFollowTheTree)
{
    ExpectRows({
        // PRIOR on either side, with a second condition: MARSH is HARGREAVE's one report in 10.
        {"select ename from emp start with ename = 'HARGREAVE' connect by mgr = prior empno and prior deptno = deptno",
         {"HARGREAVE", "MARSH", "ESPOSITO", "FAIRLIE"}},
        // PRIOR in the select list reads the parent row; WHERE filters after the walk.
        {"select ename, prior ename from emp where level = 3 and mgr = 7258 start with mgr is null connect by prior empno = mgr",
         {"ESPOSITO|MARSH", "FAIRLIE|MARSH"}},
        {"select sys_connect_by_path(ename, '/') from emp where connect_by_isleaf = 1 and mgr = 7233 start with mgr is null"
         " connect by prior empno = mgr order siblings by ename desc",
         {"/HARGREAVE/LINDQVIST/VOLKOVA", "/HARGREAVE/LINDQVIST/QUINLAN", "/HARGREAVE/LINDQVIST/DUMONT",
          "/HARGREAVE/LINDQVIST/ABARA"}},
        // Three roots, each counting itself and its reports.
        {"select connect_by_root ename, count(*) from emp start with mgr = 7101 connect by prior empno = mgr"
         " group by connect_by_root ename order by 1",
         {"LINDQVIST|5", "MARSH|3", "OKAFOR|5"}},
        // LEVEL in CONNECT BY is the level of the row joined.
        {"select level, count(*) from emp start with mgr is null connect by prior empno = mgr and level < 3 group by level order by 1",
         {"1|1", "2|3"}},
        // ROWNUM numbers the rows depth first, before ORDER BY sorts the four it kept.
        {"select ename from emp where rownum <= 4 start with mgr is null connect by prior empno = mgr",
         {"HARGREAVE", "OKAFOR", "PEREIRA", "NAKAMURA"}},
        {"select ename from emp where rownum <= 4 start with mgr is null connect by prior empno = mgr order by ename",
         {"HARGREAVE", "NAKAMURA", "OKAFOR", "PEREIRA"}},
        // The row generator, from DUAL and from a table: without PRIOR nothing is a loop, and
        // each of DEPT's four rows is a child of every row of the level before.
        {"select level * 10 from dual connect by level <= 3", {"10", "20", "30"}},
        {"select level, count(*) from dept connect by level <= 3 group by level order by 1", {"1|4", "2|16", "3|64"}},
    });
    auto cursor = Execute("select level, connect_by_isleaf, sys_connect_by_path(ename, '/') from emp start with mgr is null"
                          " connect by prior empno = mgr");
    EXPECT_EQ(cursor->Column(0).Name, "LEVEL");
    EXPECT_EQ(cursor->Column(1).Name, "CONNECT_BY_ISLEAF");
    EXPECT_EQ(cursor->Column(2).Name, "SYS_CONNECT_BY_PATH(ENAME,'/')");
}

TEST_F(THierarchicalQueryTest, HierarchiesStandWhereverAQueryMay)
{
    Execute("create table picks (n number)");
    ExpectRows({
        {"select max(lvl) from (select level lvl from emp start with mgr is null connect by prior empno = mgr)", {"3"}},
        {"select dname, (select count(*) from emp e start with e.empno = 7214 connect by prior e.empno = e.mgr) from dept"
         " where deptno = 20",
         {"ENGINEERING|5"}},
        {"select count(*) from emp where empno in (select empno from emp start with ename = 'MARSH' connect by prior empno = mgr)", {"3"}},
        {"select ename from emp where ename = 'GUPTA' union all select ename from emp start with ename = 'MARSH'"
         " connect by prior empno = mgr",
         {"GUPTA", "MARSH", "ESPOSITO", "FAIRLIE"}},
        // A WITH query is read as a view: its rows are numbered.
        {"with staff as (select empno, ename, mgr from emp where deptno = 10) select ename, level from staff start with mgr is null"
         " connect by prior empno = mgr",
         {"HARGREAVE|1", "MARSH|2", "ESPOSITO|3", "FAIRLIE|3"}},
    });
    EXPECT_EQ(Execute("insert into picks select level from dual connect by level <= 3")->RowsProcessed(), 3);
    EXPECT_EQ(Execute("delete from picks where n in (select level from dual connect by level <= 2)")->RowsProcessed(), 2);
    EXPECT_EQ(Rows("select n from picks"), QStringList({"3"}));
}

// Oracle finds a loop when a row's values of the PRIOR expressions repeat an ancestor's.
TEST_F(THierarchicalQueryTest, LoopsAreFoundByThePriorValues)
{
    Execute("create table links (a number, b number)");
    Execute("insert into links values (1, 2), (2, 3), (3, 1)");
    ExpectRows({
        // (1,2) follows (3,1) but reads b = 2 again: not expanded, and (3,1) is in a cycle.
        {"select a, connect_by_iscycle from links start with a = 1 connect by nocycle prior b = a", {"1|0", "2|0", "3|1"}},
        {"select count(*) from links start with a = 1 connect by prior b = a and level <= 2", {"2"}},
    });
    ExpectErrors({
        {"select a from links start with a = 1 connect by prior b = a", 1436},
        // HARGREAVE holds the separator.
        {"select sys_connect_by_path(ename, 'A') from emp start with mgr is null connect by prior empno = mgr", 30004},
    });
}

TEST_F(THierarchicalQueryTest, HierarchicalFormsOutsideAHierarchyAreRefused)
{
    ExpectErrors({
        {"select level from emp", 1788},
        {"select ename from emp where prior empno = 7101", 1788},
        {"select connect_by_isleaf from emp", 1788},
        {"select connect_by_root ename from emp", 1788},
        {"select sys_connect_by_path(ename, '/') from emp", 30002},
        {"select ename from emp order siblings by ename", 30929},
        {"select connect_by_iscycle from emp start with mgr is null connect by prior empno = mgr", 30930},
        {"select count(*) from (select level from emp start with mgr is null connect by prior empno = mgr) where level = 1", 1788},
    });
}
