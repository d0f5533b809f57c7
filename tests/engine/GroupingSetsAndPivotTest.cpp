// ROLLUP, CUBE, GROUPING SETS and the grouping functions, PIVOT and UNPIVOT over the demo schema:
// the grouping sets Oracle forms for nested, composite and concatenated elements, the columns and
// headings of pivots, and the errors Oracle gives for these forms. Answers worked out by hand from
// the demo rows (department sums: 10 is 13355.5 over 4 rows, 20 is 13930 over 5, 30 is 10395.25
// over 5; 37680.75 in all).
#include "DemoQueryFixture.h"

namespace {

class TGroupingSetsAndPivotTest : public TDemoQueryFixture
{
protected:
    QStringList Headings(const QString& sql)
    {
        QStringList names;
        auto cursor = Execute(sql);
        for (int k = 0; k < cursor->ColumnCount(); ++k)
            names << cursor->Column(k).Name;
        return names;
    }
};

} // namespace

TEST_F(TGroupingSetsAndPivotTest, NestedCompositeAndConcatenatedGroupingsFormOraclesSets)
{
    ExpectRows({
        // A composite column rolls up as one: (deptno, job) and ().
        {"select deptno, job, count(*) from emp where deptno = 10 group by rollup((deptno, job)) order by deptno, job",
         {"10|ANALYST|1", "10|CLERK|1", "10|DIRECTOR|1", "10|MANAGER|1", "<null>|<null>|4"}},
        // A plain item joins every set of the ROLLUP: (deptno, job), (deptno).
        {"select deptno, job, count(*) from emp where deptno in (10, 30) and job in ('CLERK', 'MANAGER')"
         " group by deptno, rollup(job) order by deptno, job",
         {"10|CLERK|1", "10|MANAGER|1", "10|<null>|2", "30|CLERK|1", "30|MANAGER|1", "30|<null>|2"}},
        // Concatenated ROLLUPs give the product: (deptno, job), (deptno), (job), ().
        {"select deptno, job, count(*) from emp where deptno = 10 and job in ('CLERK', 'ANALYST')"
         " group by rollup(deptno), rollup(job) order by deptno, job",
         {"10|ANALYST|1", "10|CLERK|1", "10|<null>|2", "<null>|ANALYST|1", "<null>|CLERK|1", "<null>|<null>|2"}},
        // GROUPING SETS holding a ROLLUP: (deptno), (), (job).
        {"select deptno, job, count(*) from emp where job = 'CLERK' group by grouping sets (rollup(deptno), (job))"
         " order by deptno, job",
         {"10|<null>|1", "20|<null>|1", "30|<null>|1", "<null>|CLERK|3", "<null>|<null>|3"}},
        {"select count(*), sum(sal) from emp group by ()", {"14|37680.75"}},
        // Expressions group too; an ORDER BY position orders the union.
        {"select substr(job, 1, 1) j, count(*) from emp group by rollup(substr(job, 1, 1)) order by 1",
         {"A|2", "C|3", "D|1", "E|2", "M|3", "S|3", "<null>|14"}},
        // HAVING and ORDER BY read the grouping functions and aggregates the select list lacks.
        {"select deptno, sum(sal) from emp group by rollup(deptno) having grouping(deptno) = 1", {"<null>|37680.75"}},
        {"select deptno, count(*) from emp group by cube(deptno) order by grouping(deptno) desc, sum(sal)",
         {"<null>|14", "30|5", "10|4", "20|5"}},
        {"select distinct grouping(deptno) from emp group by rollup(deptno) order by 1", {"0", "1"}},
        // A plain GROUP BY with GROUPING reads 0.
        {"select deptno, grouping(deptno) from emp where deptno = 20 group by deptno", {"20|0"}},
        {"select max(total) from (select deptno, sum(sal) total from emp group by rollup(deptno))", {"37680.75"}},
        {"select d.dname, (select count(*) from dept) n, sum(e.sal) from emp e join dept d on d.deptno = e.deptno"
         " where d.deptno = 30 group by rollup(d.dname) order by 1",
         {"SALES|4|10395.25", "<null>|4|10395.25"}},
    });
    EXPECT_EQ(Headings("select deptno, sum(sal), grouping(deptno) g from emp group by rollup(deptno)"),
              QStringList({"DEPTNO", "SUM(SAL)", "G"}));
    auto cursor = Execute("select hiredate, count(*) from emp where deptno = 10 group by rollup(hiredate)");
    EXPECT_EQ(cursor->Column(0).Type, Execute("select hiredate from emp")->Column(0).Type) << "a DATE stays a DATE";
    Execute("create table dept_totals (deptno number, total number)");
    Execute("insert into dept_totals select deptno, sum(sal) from emp group by rollup(deptno)");
    EXPECT_EQ(Rows("select count(*), sum(total) from dept_totals where deptno is null"), QStringList({"1|37680.75"}));
    Execute("create table job_counts as select job, count(*) n from emp where deptno = 10 group by cube(job)");
    EXPECT_EQ(Rows("select count(*), max(n) from job_counts"), QStringList({"5|4"}));
}

// The grand total, "()" alone or as one of several sets, is one group: one row however many rows
// there are, and no row over none (unlike an aggregate without GROUP BY, which always gives one).
TEST_F(TGroupingSetsAndPivotTest, TheGrandTotalIsOneGroupOverTheRowsThereAre)
{
    ExpectRows({
        {"select 1 from emp group by ()", {"1"}},
        {"select 'all' from emp group by () having count(*) > 10", {"all"}},
        {"select grouping(job), job from emp where deptno = 10 group by grouping sets ((), job) order by 1, 2",
         {"0|ANALYST", "0|CLERK", "0|DIRECTOR", "0|MANAGER", "1|<null>"}},
        {"select count(*) from emp where deptno = 40", {"0"}},
        {"select count(*) from emp where deptno = 40 group by ()", {}},
        {"select 1 from emp where deptno = 40 group by ()", {}},
        {"select deptno, count(*) from emp where deptno = 40 group by rollup(deptno)", {}},
    });
}

// Grouping expressions are columns, not names: a qualified and a bare name of one column are one,
// the same-named columns of two tables two.
TEST_F(TGroupingSetsAndPivotTest, GroupingExpressionsAreTheColumnsTheirNamesStandFor)
{
    ExpectRows({
        {"select e.deptno, d.deptno, count(*) from emp e, dept d where e.deptno = d.deptno and e.deptno = 10"
         " group by rollup(e.deptno, d.deptno) order by 1, 2",
         {"10|10|4", "10|<null>|4", "<null>|<null>|4"}},
        {"select grouping(e.deptno), grouping(d.deptno), count(*) from emp e join dept d on e.deptno = d.deptno"
         " where e.deptno = 10 group by cube(e.deptno, d.deptno) order by 1, 2",
         {"0|0|4", "0|1|4", "1|0|4", "1|1|4"}},
        {"select deptno, count(*) from emp e where deptno in (10, 20) group by rollup(e.deptno) order by e.deptno desc",
         {"<null>|9", "20|5", "10|4"}},
    });
}

TEST_F(TGroupingSetsAndPivotTest, GroupingFormsOracleRefuses)
{
    ExpectErrors({
        {"select deptno, job, count(*) from emp group by rollup(deptno)", 979},
        {"select deptno, grouping(job) from emp group by rollup(deptno)", 979},
        {"select grouping(deptno) from emp", 30481},
        {"select deptno, grouping(deptno, job) from emp group by cube(deptno, job)", 909},
        {"select deptno from emp where grouping(deptno) = 0 group by rollup(deptno)", 934},
        {"select deptno, sum(grouping(deptno)) from emp group by rollup(deptno)", 934},
        {"select deptno, count(*) from emp group by rollup(deptno, rollup(job))", 907},
        // Analytic functions would see one grouping set at a time: refused, not answered wrong.
        {"select deptno, rank() over (order by sum(sal)) from emp group by rollup(deptno)", 3001},
    });
}

TEST_F(TGroupingSetsAndPivotTest, PivotColumnsAndHeadings)
{
    ExpectRows({
        // FOR over two columns: each value a pair; no column is left to group by, so one row.
        {"select * from (select deptno, job, sal from emp)"
         " pivot (sum(sal) for (deptno, job) in ((10, 'CLERK') as c10, (20, 'CLERK') c20, (30, 'MANAGER')))",
         {"1280|1250|3600"}},
        {"select * from (select deptno, sal from emp) pivot (sum(sal) as s, count(*) as n for deptno in (10, 20 as d20))",
         {"13355.5|4|13930|5"}},
        // The table's other columns group the rows.
        {"select * from dept pivot (count(*) for loc in ('LEEDS' as leeds, 'YORK' as york)) order by deptno",
         {"10|ACCOUNTS|1|0", "20|ENGINEERING|0|0", "30|SALES|0|1", "40|SUPPORT|0|0"}},
        // WHERE and ORDER BY over the pivot's own columns.
        {"select job, d10 from (select job, deptno, sal from emp) pivot (max(sal) for deptno in (10 as d10, 20 as d20))"
         " where d10 is not null order by d10 desc",
         {"DIRECTOR|6200", "MANAGER|3275.5", "ANALYST|2600", "CLERK|1280"}},
        {"select sum(d10) from (select * from (select deptno, sal from emp) pivot (sum(sal) for deptno in (10 d10)))", {"13355.5"}},
        {"with s as (select job, deptno from emp) select * from s pivot (count(*) for deptno in (30 as d30)) where d30 > 0"
         " order by job",
         {"CLERK|1", "MANAGER|1", "SALESREP|3"}},
        {"select * from (select deptno, ename from emp where deptno = 10)"
         " pivot (listagg(ename, ',') within group (order by ename) for deptno in (10 as names))",
         {"ESPOSITO,FAIRLIE,HARGREAVE,MARSH"}},
    });
    Execute("create table dept_heads as select * from (select deptno from emp) pivot (count(*) for deptno in (10 as d10, 30 as d30))");
    EXPECT_EQ(Rows("select * from dept_heads"), QStringList({"4|5"}));
    EXPECT_EQ(Headings("select * from (select deptno, job, sal from emp)"
                       " pivot (sum(sal) as sal for (deptno, job) in ((30, 'MANAGER'), (10, 'CLERK') as c10))"),
              QStringList({"30_'MANAGER'_SAL", "C10_SAL"}));
    EXPECT_EQ(Headings("select * from (select deptno, sal from emp) pivot (sum(sal) as s, count(*) as n for deptno in (10, 20 as d20))"),
              QStringList({"10_S", "10_N", "D20_S", "D20_N"}));
}

TEST_F(TGroupingSetsAndPivotTest, UnpivotOfSeveralColumns)
{
    Execute("create table sales4 (yr number, q1_units number, q1_value number, q2_units number, q2_value number)");
    Execute("insert into sales4 values (2024, 1, 10, null, null)");
    Execute("insert into sales4 values (2025, 3, 30, 4, 40)");
    ExpectRows({
        {"select * from sales4 unpivot ((units, amount) for quarter in ((q1_units, q1_value) as 'Q1', (q2_units, q2_value) as 'Q2'))"
         " order by yr, quarter",
         {"2024|Q1|1|10", "2025|Q1|3|30", "2025|Q2|4|40"}},
        {"select * from sales4 unpivot include nulls ((units, amount) for quarter in ((q1_units, q1_value) as 'Q1',"
         " (q2_units, q2_value) as 'Q2')) order by yr, quarter",
         {"2024|Q1|1|10", "2024|Q2|<null>|<null>", "2025|Q1|3|30", "2025|Q2|4|40"}},
        // Two name columns, labelled in pairs; the columns not unpivoted are kept.
        {"select yr, quarter, kind, units, q1_value from sales4 unpivot (units for (quarter, kind) in"
         " (q1_units as ('Q1', 'U'), q2_units as ('Q2', 'U'))) order by yr, quarter",
         {"2024|Q1|U|1|10", "2025|Q1|U|3|30", "2025|Q2|U|4|30"}},
        // Without a label, the value names its columns.
        {"select quarter, units from sales4 unpivot ((units, amount) for quarter in ((q1_units, q1_value))) where yr = 2025",
         {"Q1_UNITS_Q1_VALUE|3"}},
        {"select sum(units) from (select * from sales4 unpivot (units for quarter in (q1_units, q2_units))) where quarter = 'Q2_UNITS'",
         {"4"}},
    });
}

TEST_F(TGroupingSetsAndPivotTest, PivotFormsOracleRefuses)
{
    Execute("create table sales4 (yr number, q1_units number, q1_value number)");
    ExpectErrors({
        {"select bogus from (select deptno, sal from emp) pivot (sum(sal) for deptno in (10))", 904},
        {"select * from (select deptno, sal from emp) pivot (sum(sal) for nosuch in (10))", 904},
        {"select * from (select deptno, sal from emp) pivot xml (sum(sal) for deptno in (any))", 3001},
        {"select * from (select deptno, sal from emp) pivot (sal for deptno in (10))", 56902},
        {"select * from (select deptno, sal from emp) pivot (sum(sal), count(*) n for deptno in (10))", 918},
        {"select * from (select deptno, job, sal from emp) pivot (sum(sal) for (deptno, job) in ((10, 'CLERK', 1)))", 913},
        {"select * from sales4 unpivot ((units, amount) for quarter in (q1_units))", 947},
        {"select * from sales4 unpivot (units for quarter in (q3_units))", 904},
    });
}
