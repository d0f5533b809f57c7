// The explain plan script the query tab sends, run on the demo database: its four commands and
// the plan rows the grid shows.
#include "EmbeddedFixture.h"

#include "oracle/OracleScript.h"

namespace {

const char* const PlanQuery = "select lpad(' ',2*(level-1))||operation||' '||options||' '||object_name||' '||\r\n"
                              "       decode(optimizer, NULL, '', ' ['||optimizer||']')  \"Query Plan\",\r\n"
                              "       cost \"Cost\",\r\n"
                              "       cardinality \"Rows\",\r\n"
                              "       bytes \"Bytes\"\r\n"
                              "from   plan_table\r\n"
                              "where                                statement_id = 'TarnwickPlan'\r\n"
                              "start   with     id = 0          and statement_id = 'TarnwickPlan'\r\n"
                              "connect by prior id = parent_id  and statement_id = 'TarnwickPlan'\r\n";

class TExplainPlanTest : public TEmbeddedFixture
{
protected:
    // The four commands of the script; the plan lines, with their cost, rows and bytes.
    QStringList Explain(const QString& statement)
    {
        Run(*Session, "truncate table plan_table");
        Run(*Session, "EXPLAIN PLAN\r\n  SET STATEMENT_ID = 'TarnwickPlan' FOR \r\n" + statement + "\r\n");
        Run(*Session, "COMMIT");
        TOracleQuery query(Session.get());
        query.SetSQL(PlanQuery);
        query.Execute();
        EXPECT_EQ(query.FieldCount(), 4);
        EXPECT_EQ(query.FieldName(0), "Query Plan");
        EXPECT_EQ(query.FieldName(1), "Cost");
        EXPECT_EQ(query.FieldName(2), "Rows");
        EXPECT_EQ(query.FieldName(3), "Bytes");
        QStringList lines;
        for (; !query.Eof(); query.Next()) {
            EXPECT_GE(query.Field(1).ToString().toLongLong(), 0);
            EXPECT_GT(query.Field(2).ToString().toLongLong(), 0);
            EXPECT_GT(query.Field(3).ToString().toLongLong(), 0);
            lines << query.Field(0).ToString();
        }
        return lines;
    }
};

} // namespace

TEST_F(TExplainPlanTest, PlanTreeIsIndentedTwoBlanksPerLevel)
{
    const struct
    {
        const char* Statement;
        QStringList Plan;
    } cases[] = {
        {"select * from emp", {"SELECT STATEMENT    [ALL_ROWS]", "  TABLE ACCESS FULL EMP "}},
        {"select ename from emp where empno = 7101",
         {"SELECT STATEMENT    [ALL_ROWS]", "  TABLE ACCESS BY INDEX ROWID EMP ", "    INDEX UNIQUE SCAN PK_EMP "}},
        {"select e.ename, d.dname from emp e, dept d where e.deptno = d.deptno",
         {"SELECT STATEMENT    [ALL_ROWS]", "  NESTED LOOPS   ", "    TABLE ACCESS FULL EMP ", "    TABLE ACCESS BY INDEX ROWID DEPT ",
          "      INDEX UNIQUE SCAN PK_DEPT "}},
        {"select ename, sal from emp where deptno = 10 order by sal desc",
         {"SELECT STATEMENT    [ALL_ROWS]", "  SORT ORDER BY  ", "    TABLE ACCESS FULL EMP "}},
        {"select deptno, count(*) from emp group by deptno",
         {"SELECT STATEMENT    [ALL_ROWS]", "  SORT GROUP BY  ", "    TABLE ACCESS FULL EMP "}},
        {"update emp set sal = sal * 1.1 where empno = 7214",
         {"UPDATE STATEMENT    [ALL_ROWS]", "  UPDATE  EMP ", "    TABLE ACCESS BY INDEX ROWID EMP ", "      INDEX UNIQUE SCAN PK_EMP "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Explain(c.Statement).join(u'\n').toStdString(), c.Plan.join(u'\n').toStdString()) << c.Statement;
}

TEST_F(TExplainPlanTest, EstimatesComeFromTheTables)
{
    Explain("select * from emp");
    EXPECT_EQ(Rows(*Session, "select id, parent_id, cardinality, object_owner from plan_table order by id").join(u';').toStdString(),
              "0||14|;1|0|14|SCOTT");
    EXPECT_EQ(Scalar(*Session, "select count(*) from plan_table where statement_id = 'TarnwickPlan' and timestamp is not null"), "2");
}

TEST_F(TExplainPlanTest, ErrorsOfThePlanTableAndTheStatement)
{
    Run(*Session, "create table my_plans as select * from plan_table where 1 = 0");
    Run(*Session, "explain plan into my_plans for select * from dept");
    EXPECT_EQ(Scalar(*Session, "select count(*) from my_plans where statement_id is null"), "2");

    TOracleQuery query(Session.get());
    query.SetSQL("explain plan set statement_id = 'x' for\nselect *\n  from no_such_table");
    EXPECT_EQ(ErrorCodeOf([&] { query.Execute(); }), 942);
    EXPECT_EQ(query.ErrorLine(), 3);
    EXPECT_EQ(query.ErrorPosition(), 8);
    Run(*Session, "drop table plan_table");
    EXPECT_EQ(ErrorCodeOf([&] { Run(*Session, "truncate table plan_table"); }), 942);
    EXPECT_EQ(ErrorCodeOf([&] { Run(*Session, "explain plan for select * from emp"); }), 942);
}

TEST_F(TExplainPlanTest, ExplainScriptRunsThroughTheScriptComponent)
{
    const QStringList lines = {
        "truncate table plan_table;",
        "EXPLAIN PLAN",
        "  SET STATEMENT_ID = 'TarnwickPlan' FOR ",
        "select d.dname, e.ename from dept d, emp e where e.deptno = d.deptno order by e.ename",
        "/",
        "COMMIT",
        "/",
        "select lpad(' ',2*(level-1))||operation||' '||options||' '||object_name||' '||",
        "       decode(optimizer, NULL, '', ' ['||optimizer||']')  \"Query Plan\",",
        "       cost \"Cost\",",
        "       cardinality \"Rows\",",
        "       bytes \"Bytes\"",
        "from   plan_table",
        "where                                statement_id = 'TarnwickPlan'",
        "start   with     id = 0          and statement_id = 'TarnwickPlan'",
        "connect by prior id = parent_id  and statement_id = 'TarnwickPlan'",
        "/",
    };
    TOracleScript script;
    script.SetSession(Session.get());
    script.ExitOnError = true;
    script.SetLines(lines);
    QStringList plan;
    script.OnData = [&](TOracleScript&, const QList<TOracleValue>& row) { plan << row[0].ToString(); };
    script.Execute();
    EXPECT_FALSE(script.StoppedOnError()) << script.ErrorText().toStdString();
    EXPECT_EQ(script.CommandCount(), 4);
    EXPECT_EQ(plan.join(u'\n').toStdString(), QStringList({"SELECT STATEMENT    [ALL_ROWS]", "  SORT ORDER BY  ", "    NESTED LOOPS   ",
                                                            "      TABLE ACCESS FULL EMP ", "      TABLE ACCESS BY INDEX ROWID DEPT ",
                                                            "        INDEX UNIQUE SCAN PK_DEPT "})
                                                   .join(u'\n')
                                                   .toStdString());
}
