// Choosing what a run executes: the statement under the caret with its DEFINE preamble, a
// selection, a whole script, and the DESCRIBE and EXEC cases, on the script component's split.
#include "oracle/OracleScript.h"
#include "workspace/StatementLocation.h"

#include <gtest/gtest.h>

namespace {

std::string S(const QString& s) { return s.toStdString(); }

const char* const TwoQueries = "select 1 from dual;\n"
                               "\n"
                               "select *\n"
                               "  from emp\n"
                               " where deptno = 10;\n";

TEST(StatementLocationTest, CaretChoosesTheStatementAtOrAboveIt)
{
    const struct { const char* Text; int Caret; const char* Statement; int Line; } cases[] = {
        // any line of a multi-line statement
        {TwoQueries, 3, "select *\r\nfrom emp\r\nwhere deptno = 10", 2},
        {TwoQueries, 5, "select *\r\nfrom emp\r\nwhere deptno = 10", 2},
        {TwoQueries, 1, "select 1 from dual", 0},
        // the empty line between two statements belongs to the one above
        {TwoQueries, 2, "select 1 from dual", 0},
        // below the last statement
        {TwoQueries, 9, "select *\r\nfrom emp\r\nwhere deptno = 10", 2},
        // above the first statement
        {"\n\nselect 2 from dual;\n", 1, "select 2 from dual", 2},
        // a DEFINE on the caret line hands the choice to the query below and goes in front of it
        {"define d = 10\nselect * from emp where deptno = &d;\n", 1,
         "define d = 10\r\nselect * from emp where deptno = &d", 1},
        // two DEFINEs above are sent in order; one below the caret is not
        {"define a = 1\ndefine b = 2\nselect 1 from dual;\nselect &a + &b from dual;\ndefine c = 3\n", 4,
         "define a = 1\r\ndefine b = 2\r\nselect &a + &b from dual", 3},
        // a plain script command just above an empty caret line hands on as well
        {"prompt hello\n\nselect 3 from dual;\n", 2, "select 3 from dual", 2},
        // an abbreviated DEF is transparent but not collected
        {"def x = 1\nselect 4 from dual;\n", 1, "select 4 from dual", 1},
        // indentation is not sent, nor the leading blanks of a string's continuation lines
        {"\tselect 'a\n    b' from dual;\n", 1, "select 'a\r\nb' from dual", 0},
    };
    for (const auto& c : cases) {
        TOracleScript script;
        const TRunText run = PrepareRunText(script, {c.Text, QString(), c.Caret, false, false});
        // Lines join with CR LF, a line break inside a string literal stays as it was typed.
        const QString statement = QString(c.Statement).replace("\r\n", "\n");
        EXPECT_EQ(S(QString(run.StatementText).replace("\r\n", "\n")), S(statement)) << c.Text << " @" << c.Caret;
        EXPECT_EQ(run.StatementLine, c.Line) << c.Text << " @" << c.Caret;
        EXPECT_EQ(S(script.Lines().join("\n")), S(statement)) << c.Text << " @" << c.Caret;
        EXPECT_EQ(run.SelectionCaretLine, -1);
        EXPECT_FALSE(run.DescribeRun);
    }
}

TEST(StatementLocationTest, ExplainPlanGetsTheStatementWithoutItsDefines)
{
    TOracleScript script;
    const TRunText run = PrepareRunText(script, {"define d = 10\nselect * from emp where deptno = &d;", QString(), 2,
                                                 false, true});
    EXPECT_EQ(S(run.StatementText), "select * from emp where deptno = &d");
    EXPECT_EQ(S(run.DefinePreamble), "define d = 10\r\n");
}

TEST(StatementLocationTest, SelectionRunsAsItIsUnlessItHoldsDescribeOrExec)
{
    TOracleScript script;
    TRunText run = PrepareRunText(script, {TwoQueries, "  select 1 from dual;\n  select 2 from dual;", 4, false, false});
    EXPECT_EQ(S(script.Lines().join("|")), "select 1 from dual;|select 2 from dual;");
    EXPECT_EQ(S(run.StatementText), "select 1 from dual;\r\nselect 2 from dual;");
    EXPECT_EQ(run.StatementLine, 1);
    EXPECT_EQ(run.SelectionCaretLine, 4);
    EXPECT_EQ(script.CommandCount(), 2);

    // The chosen command of a selection holding a DESC is the first; another statement runs alone.
    run = PrepareRunText(script, {TwoQueries, "select 5 from dual;\ndesc emp", 3, false, false});
    EXPECT_EQ(S(script.Lines().join("|")), "select 5 from dual");
    EXPECT_EQ(run.SelectionCaretLine, 3);
    EXPECT_FALSE(run.DescribeRun);

    // A selection that is a DESC keeps the whole selection with the command rewritten.
    run = PrepareRunText(script, {TwoQueries, "desc emp\nselect 6 from dual;", 3, false, false});
    EXPECT_TRUE(run.DescribeRun);
    EXPECT_EQ(script.CommandCount(), 2);
    EXPECT_EQ(S(script.CommandText(0).mid(10, 12)), "TarnwickDesc");
    EXPECT_EQ(S(script.CommandText(1)), "select 6 from dual");
}

TEST(StatementLocationTest, DescribeAndExecUnderTheCaretAreRewritten)
{
    TOracleScript script;
    TRunText run = PrepareRunText(script, {"define t = emp\ndesc &t\n", QString(), 2, false, false});
    EXPECT_TRUE(run.DescribeRun);
    EXPECT_TRUE(run.DescribeHasVariables);
    EXPECT_EQ(S(run.StatementText.mid(10, 12)), "TarnwickDesc");
    EXPECT_TRUE(script.Lines().join("\r\n").startsWith("define t = emp\r\nselect /* TarnwickDesc"));

    run = PrepareRunText(script, {"exec dbms_output.put_line('x')", QString(), 1, false, false});
    EXPECT_FALSE(run.DescribeRun);
    EXPECT_EQ(S(run.StatementText.mid(10, 12)), "TarnwickExec");
    EXPECT_EQ(script.CommandCount(), 1);

    run = PrepareRunText(script, {"desc a..b", QString(), 1, false, false});
    EXPECT_TRUE(run.DescribeUsageError);
}

TEST(StatementLocationTest, ScriptRunTakesTheWholeTextWhateverTheCaretOrSelection)
{
    TOracleScript script;
    const TRunText run = PrepareRunText(script, {"select 1 from dual;\n  desc emp\nexec p", "select 1", 1, true, false});
    EXPECT_EQ(run.StatementLine, -1);
    EXPECT_EQ(run.SelectionCaretLine, -1);
    EXPECT_TRUE(run.StatementText.isEmpty());
    ASSERT_EQ(script.CommandCount(), 3);
    EXPECT_EQ(S(script.CommandText(0)), "select 1 from dual");
    EXPECT_EQ(S(script.CommandText(1).mid(10, 12)), "TarnwickDesc");
    EXPECT_EQ(S(script.CommandText(2).mid(10, 12)), "TarnwickExec");
}

TEST(StatementLocationTest, EmptyTextHasNoCommandsAndNothingToRun)
{
    TOracleScript script;
    const TRunText run = PrepareRunText(script, {"\n  \n", QString(), 2, false, false});
    EXPECT_FALSE(run.HasCommands);
    EXPECT_EQ(run.StatementLine, 0);
    EXPECT_EQ(S(script.Lines().join("").trimmed()), "");
}

}
