// MERGE and INSERT ALL / INSERT FIRST read into the statement tree: Oracle's errors at parse and
// resolution with their text and position, and the forms only a reader of the grammar gets right.
#include "EngineFixture.h"

#include "engine/DemoSchema.h"

namespace {

struct TErrorCase
{
    const char* Sql;
    const char* Message; // Oracle's text, code included
    int Column;          // where the error points, 1-based
};

class TCompoundDmlTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        CreateDemoSchema(*Database);
        Execute("create table t_a (ename varchar2(10))");
        Execute("create table t_b (ename varchar2(10))");
        Execute("create table bonus2 (empno number(4), amount number(7,2))");
        Execute("insert into bonus2 values (7101, 100), (7214, 200)");
    }

    qint64 Processed(const QString& sql) { return Execute(sql)->RowsProcessed(); }
};

} // namespace

TEST_F(TCompoundDmlTest, OracleErrorsAtParseAndResolution)
{
    const TErrorCase cases[] = {
        {"merge into bonus b using emp e on (ename = e.ename) when matched then update set sal = 1",
         "ORA-00918: column ambiguously defined", 36},
        {"merge into bonus b using emp e on (b.bogus = e.ename) when matched then update set sal = 1",
         "ORA-00904: \"B\".\"BOGUS\": invalid identifier", 36},
        {"merge into bonus_x b using emp e on (b.ename = e.ename) when matched then update set sal = 1",
         "ORA-00942: table or view does not exist", 12},
        {"merge into bonus b using emp_x e on (b.ename = e.ename) when matched then update set sal = 1",
         "ORA-00942: table or view does not exist", 26},
        {"merge into bonus b using emp e on (b.ename = e.ename) when matched then update set bogus = 1",
         "ORA-00904: \"BOGUS\": invalid identifier", 84},
        {"merge into bonus b using emp e on (b.ename = e.ename) when matched then update set x.sal = 1",
         "ORA-00904: \"X\".\"SAL\": invalid identifier", 84},
        {"merge into bonus b using emp e on (b.ename = e.ename) when matched then update set b.bogus = 1",
         "ORA-00904: \"B\".\"BOGUS\": invalid identifier", 84},
        {"merge into bonus b using emp e on (b.ename = e.ename) when not matched then insert (b.bogus) values (e.ename)",
         "ORA-00904: \"B\".\"BOGUS\": invalid identifier", 85},
        {"merge into bonus b using emp e on (b.ename = e.ename) when matched then update set b.ename = e.job",
         "ORA-38104: Columns referenced in the ON Clause cannot be updated: \"B\".\"ENAME\"", 84},
        {"merge into bonus b using emp e on (b.ename = e.ename) when matched then update set sal = sum(e.sal)",
         "ORA-00934: group function is not allowed here", 90},
        {"merge into bonus b using emp e on (b.ename = e.ename) when not matched then insert (ename, ename) values (e.ename, e.job)",
         "ORA-00957: duplicate column name", 92},
        {"merge into bonus b using emp e on (b.ename = e.ename) when not matched then insert (ename) values (e.ename, e.job)",
         "ORA-00913: too many values", 92},
        {"merge into bonus b using emp e on (b.ename = e.ename) when not matched then insert values (e.ename, b.job, e.sal, e.comm)",
         "ORA-38101: Invalid column in the INSERT VALUES Clause: \"B\".\"JOB\"", 101},
        {"merge into bonus b using emp e on (b.ename = e.ename) when not matched then insert (ename) values (e.ename) where b.sal > 0",
         "ORA-38102: Invalid column in the INSERT WHERE Clause: \"B\".\"SAL\"", 115},
        {"merge into bonus b using (select * from bonus) s on (b.ename = s.ename) when matched then update set sal = 1",
         "ORA-03001: unimplemented feature: MERGE whose source reads its target", 26},
        {"merge bonus b using emp e on (b.ename = e.ename) when matched then update set sal = 1",
         "ORA-00925: missing INTO keyword", 7},
        {"merge into bonus b using emp e on (b.ename = e.ename)",
         "ORA-00905: missing keyword", 54},
        {"merge into bonus b using emp e on (b.ename = e.ename) when matched update set sal = 1",
         "ORA-00905: missing keyword", 68},
        {"merge into bonus b using emp e on (b.ename = e.ename) when matched then update set sal 1",
         "ORA-00927: missing equal sign", 88},
        {"merge into bonus b using emp e on (b.ename = e.ename) when not matched then insert (ename) select e.ename",
         "ORA-00926: missing VALUES keyword", 92},
        {"merge into bonus b using emp e on (b.ename = e.ename) when matched then update set sal = 1 where",
         "ORA-00936: missing expression", 97},
        {"merge into bonus b using emp e on (b.ename = e.ename) when matched then update set sal = 1 commit",
         "ORA-00933: SQL command not properly ended", 92},
        {"insert all into t_a values (ename)",
         "ORA-00928: missing SELECT keyword", 35},
        {"insert all when sal > 1 into t_a values (ename) select ename, sal from emp",
         "ORA-00905: missing keyword", 25},
        {"insert all when sal > 1 then t_a values (ename) select ename, sal from emp",
         "ORA-00925: missing INTO keyword", 30},
        {"insert all into t_a values ename select ename from emp",
         "ORA-00906: missing left parenthesis", 28},
        {"insert all into t_a values (ename, sal) select ename, sal from emp",
         "ORA-00913: too many values", 17},
        {"insert all into bonus select ename, job from emp",
         "ORA-00947: not enough values", 17},
        {"insert all into t_a (bogus) values (ename) select ename from emp",
         "ORA-00904: \"BOGUS\": invalid identifier", 22},
        {"insert all into t_a x (y.ename) values ('a') select 1 from dual",
         "ORA-00904: \"Y\".\"ENAME\": invalid identifier", 24},
        {"insert all into t_x values (ename) select ename from emp",
         "ORA-00942: table or view does not exist", 17},
        {"insert all into t_a values (ename) select ename from emp_x",
         "ORA-00942: table or view does not exist", 54},
        {"insert first when sal > 1 then into t_a values (max(ename)) select ename, sal from emp",
         "ORA-00934: group function is not allowed here", 49},
        {"insert all into t_a values (ename) select ename from emp where empno = s.nextval",
         "ORA-02287: sequence number not allowed here", 72},
    };
    for (const TErrorCase& c : cases) {
        const TEngineError error = ErrorOf(c.Sql);
        EXPECT_EQ(error.Message.toStdString(), c.Message) << c.Sql;
        EXPECT_EQ(error.Column, c.Column) << c.Sql;
    }
    EXPECT_EQ(Value("select count(*) from t_a"), "0");
}

// CASE holds WHEN and THEN of its own, which end no clause of the statement around it; an
// unaliased target is qualified by its name.
TEST_F(TCompoundDmlTest, MergeReadsCaseExpressionsInItsClauses)
{
    EXPECT_EQ(Processed("merge into bonus2 using emp on (bonus2.empno = emp.empno)"
                        " when matched then update set bonus2.amount = case when emp.sal > 5000 then 1 else 2 end"
                        " when not matched then insert (empno, amount) values (emp.empno, case when emp.job = 'CLERK' then 3 else 4 end)"
                        " where emp.deptno = 10"),
              5);
    EXPECT_EQ(Rows("select empno, amount from bonus2 order by empno"),
              QStringList({"7101|1", "7214|2", "7258|4", "7460|4", "7473|3"}));
}

TEST_F(TCompoundDmlTest, InsertFirstReadsCaseConditionsAndABracketedQuery)
{
    EXPECT_EQ(Processed("insert first when case when sal > 3000 then 1 else 0 end = 1 then into t_a values (ename)"
                        " else into t_b (ename) values (lower(ename)) (select ename, sal from emp where deptno = 20)"),
              5);
    EXPECT_EQ(Rows("select ename from t_a order by 1"), QStringList({"OKAFOR", "PEREIRA"}));
    EXPECT_EQ(Rows("select ename from t_b order by 1"), QStringList({"brennan", "gupta", "nakamura"}));
}

// A block's variables stand in the statement's clauses, and SQL%ROWCOUNT counts its rows.
TEST_F(TCompoundDmlTest, BlockVariablesReachEveryStep)
{
    Database->EnableServerOutput(20000);
    Execute("begin\n"
            "  declare\n"
            "    v_dept number := 20;\n"
            "    v_bonus number := 5;\n"
            "  begin\n"
            "    merge into bonus2 b using (select empno from emp where deptno = v_dept) s on (b.empno = s.empno)\n"
            "      when matched then update set b.amount = b.amount + v_bonus\n"
            "      when not matched then insert (empno, amount) values (s.empno, v_bonus);\n"
            "    dbms_output.put_line(sql%rowcount);\n"
            "    insert first when sal > v_bonus * 600 then into t_a values (ename) else into t_b values (ename)\n"
            "      select ename, sal from emp where deptno = v_dept;\n"
            "    dbms_output.put_line(sql%rowcount);\n"
            "  end;\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"5", "5"}));
    EXPECT_EQ(Rows("select empno, amount from bonus2 order by empno"),
              QStringList({"7101|100", "7214|205", "7302|5", "7315|5", "7344|5", "7488|5"}));
    EXPECT_EQ(Rows("select ename from t_a order by 1"), QStringList({"OKAFOR", "PEREIRA"}));
}
