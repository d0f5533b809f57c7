// The Run For Update rewrite with its validation, and the explain-plan script.
#include "workspace/RunRewrites.h"

#include <gtest/gtest.h>

namespace {

std::string S(const QString& s) { return s.toStdString(); }

TEST(RunRewritesTest, ForUpdateAddsTheRowidAndFindsTheTable)
{
    const struct { const char* In; const char* Out; const char* Table; bool Valid; } cases[] = {
        {"select * from emp", "select a.*, a.ROWID from emp a ", " emp", true},
        {"select * from emp where deptno = 10", "select a.*, a.ROWID from emp  a where deptno = 10", " emp ", true},
        {"select ename from emp order by 1", "select ename, ROWID from emp order by 1", " emp ", true},
        {"SELECT ename, sal FROM emp GROUP BY ename, sal", "SELECT ename, sal, ROWID FROM emp GROUP BY ename, sal",
         " emp ", true},
        {"select *\r\nfrom emp\r\nwhere sal > 1", "select a.*, a.ROWID\r\nfrom emp a \r\nwhere sal > 1", " emp", true},
        {"select ename from emp -- all", "select ename, ROWID from emp -- all", " emp ", true},
        // clause words are words: inside a name or a quoted text they are no clause
        {"select * from orders", "select a.*, a.ROWID from orders a ", " orders", true},
        {"select * from fromage where note = 'order by x'", "select a.*, a.ROWID from fromage  a where note = 'order by x'",
         " fromage ", true},
        {"select ename, sal*2 from emp", "select ename, sal*2, ROWID from emp", " emp", true},
        // the user's alias is kept and qualifies the ROWID
        {"select * from emp e where e.deptno = 10", "select e.*, e.ROWID from emp e where e.deptno = 10", " emp ", true},
        {"select e.* from emp e", "select e.*, e.ROWID from emp e", " emp ", true},
        {"select e.ename from emp e order by 1", "select e.ename, ROWID from emp e order by 1", " emp ", true},
        // not a plain query of one table
        {"select * from emp, dept", "select a.*, a.ROWID from emp, dept a ", " emp, dept", false},
        {"select * from emp e join dept d on d.deptno = e.deptno",
         "select a.*, a.ROWID from emp e join dept d on d.deptno = e.deptno a ", " emp e join dept d on d.deptno = e.deptno",
         false},
        {"insert into bonus select * from emp", "insert into bonus select a.*, a.ROWID from emp a ", " emp", false},
        {"select sysdate", "select sysdate", "", false},
        {"select 2*3", "select 2*3", "", false},
    };
    for (const auto& c : cases) {
        const TForUpdateStatement r = RewriteForUpdate(c.In);
        EXPECT_EQ(S(r.Text), c.Out) << c.In;
        EXPECT_EQ(S(r.UpdateTable), c.Table) << c.In;
        EXPECT_EQ(r.Valid, c.Valid) << c.In;
    }
}

TEST(RunRewritesTest, ExplainScriptWrapsTheStatementAndSelectsThePlanTree)
{
    const QStringList lines = ExplainPlanScript("select * from emp");
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(S(lines[0]), "truncate table plan_table;");
    EXPECT_EQ(S(lines[2]), "  SET STATEMENT_ID = 'TarnwickPlan' FOR ");
    EXPECT_EQ(S(lines[3]), "select * from emp");
    EXPECT_EQ(S(lines[8]), "       decode(optimizer, NULL, '', ' ['||optimizer||']')  \"Query Plan\",");
    EXPECT_EQ(S(lines[16]), "/");
}

}
