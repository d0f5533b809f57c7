// A select list without FROM: Oracle's ORA-00923 for a user's statement, while PL/SQL's own
// queries of an expression's value ("SELECT expr") run through the same tree and generator.
#include "EngineFixture.h"

#include "engine/DemoSchema.h"

namespace {

class TExpressionQueryTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        CreateDemoSchema(*Database);
        Database->EnableServerOutput(100000);
    }

    std::unique_ptr<TEngineCursor> Expression(const QString& sql) { return Database->ExecuteExpression(sql, Binds); }
};

} // namespace

// The error points just past the select list, or at the word standing where FROM should.
TEST_F(TExpressionQueryTest, UserSelectWithoutFromFailsWithOra00923)
{
    struct TCase
    {
        const char* Sql;
        int Column;
    };
    const TCase cases[] = {
        {"select 1", 9},
        {"select sysdate;", 15},
        {"select 1 + 2, 'x'", 18},
        {"select *", 9},
        {"select 1 where 1 = 1", 10},
        {"select 1 union select 2 from dual", 10},
        {"select 1 from dual union select 2", 34},
        {"select (select 1) from dual", 17},
        {"select ename from emp where sal > (select max(sal))", 51},
        {"with q as (select 1 x) select x from q", 22},
    };
    for (const TCase& c : cases) {
        const TEngineError error = ErrorOf(c.Sql);
        EXPECT_EQ(error.Message.toStdString(), "ORA-00923: FROM keyword not found where expected") << c.Sql;
        EXPECT_EQ(error.Column, c.Column) << c.Sql;
    }
}

// SQL a block runs is a user's statement too; its expressions are the engine's own queries.
TEST_F(TExpressionQueryTest, PlsqlStatementsWithoutFromFailAndItsExpressionsRun)
{
    for (const char* block : {"declare n number; begin execute immediate 'select 1' into n; end;",
                              "begin for r in (select 1 x) loop null; end loop; end;"}) {
        const TEngineError error = ErrorOf(block);
        EXPECT_TRUE(error.Message.contains("ORA-00923: FROM keyword not found where expected")) << block << "\n"
                                                                                                << error.Message.toStdString();
    }
    // Worked by hand: 31 Jan 2024 + 7 days; 'ab' || 7 * 2; the CASE's branch; the logged-on
    // user; a package member named without brackets and with its SYS owner (no transaction is
    // open); 7 / 4.
    Execute("declare\n"
            "  d date := date '2024-01-31';\n"
            "  n number := 7;\n"
            "  s varchar2(20) := 'ab';\n"
            "begin\n"
            "  dbms_output.put_line(to_char(d + n, 'YYYY-MM-DD') || ' ' || s || n * 2);\n"
            "  dbms_output.put_line(case when n > 5 then 'big' else 'small' end || ' ' || user);\n"
            "  dbms_output.put_line(nvl(length(sys.dbms_transaction.local_transaction_id), 0));\n"
            "  dbms_output.put_line(to_char(n / 4));\n"
            "  if n between 1 and 10 and s like 'a%' then dbms_output.put_line('in'); end if;\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"2024-02-07 ab14", "big SCOTT", "0", "1.75", "in"}));
}

// The same text is a value to PL/SQL and a refused statement to a user, whichever came first:
// the two kinds of translation are kept apart.
TEST_F(TExpressionQueryTest, ExpressionAndStatementOfTheSameTextStayApart)
{
    EXPECT_EQ(Text(Expression("SELECT 6 * 7")->Value(0)), "42");
    EXPECT_EQ(ErrorOf("SELECT 6 * 7").Code, 923);
    EXPECT_EQ(ErrorOf("SELECT 'x' || 'y'").Code, 923);
    EXPECT_EQ(Text(Expression("SELECT 'x' || 'y'")->Value(0)), "xy");
    // A statement with FROM is a query for both.
    EXPECT_EQ(Text(Expression("SELECT count(*) FROM emp")->Value(0)), "14");
    // The expression entry takes queries only.
    try {
        Expression("DELETE FROM emp");
        ADD_FAILURE() << "a DELETE ran as an expression";
    } catch (const TEngineError& error) {
        EXPECT_EQ(error.Code, 900);
    }
    EXPECT_EQ(Value("select count(*) from emp"), "14");
}
