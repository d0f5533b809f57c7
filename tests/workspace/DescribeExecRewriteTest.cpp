// DESCRIBE and EXEC rewriting: the generated texts, their markers, and the describe targets.
#include "workspace/DescribeExecRewrite.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& s) { return s.toStdString(); }

TEST(DescribeExecRewriteTest, StripLineCommentsJoinsLinesAndDropsDashComments)
{
    const struct { const char* In; const char* Out; } cases[] = {
        {"a -- c\r\nb", "a  b"},
        {"a\r\nb\r\nc", "a b c"},
        {"x -- only", "x "},
        {"select '--' from dual", "select '"},
        {"no comment", "no comment"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(StripLineComments(c.In)), c.Out) << c.In;
}

TEST(DescribeExecRewriteTest, VariableNameLengthStopsAtItsDelimiters)
{
    const struct { const char* In; int Length; } cases[] = {
        {"dept", 4}, {"dept = 1", 4}, {"a,b", 3}, {"tab;", 3}, {"x'y", 1}, {"s.t", 1},
        {"p%type", 1}, {"a&b", 1}, {"f(1)", 1}, {"g)", 1}, {"r\r\n", 1}, {"q\"", 1}, {"", 0},
        {"tab\tx", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VariableNameLength(c.In), c.Length) << c.In;
}

TEST(DescribeExecRewriteTest, DescribeOfPlainTableListsItsColumnsForAnyOwner)
{
    const TDescribeQuery q = BuildDescribeQueryText("DESC emp");
    const QString expected =
        "select /* TarnwickDesc-DESC emp */ column_name as \"Name\",\r\n"
        "decode (nullable, 'Y', 'NULL','NOT NULL') as \"Null?\",\r\n"
        "RTRIM(decode(data_type || '(' || data_precision ||\r\n"
        "decode(data_scale,0,'',null,'',',' || data_scale) || ')',\r\n"
        "'DATE()','DATE',\r\n"
        "'VARCHAR2()', data_type || decode(data_length, null, '', '(' || data_length || ')'),\r\n"
        "'RAW()', data_type || decode(data_length, null, '', '(' || data_length || ')'),\r\n"
        "data_type || decode(data_precision, null, '', '(' || data_precision || \r\n"
        "decode(data_scale,0,'',null,'',',' || data_scale) || ')'))) as \"Type\"\r\n"
        ", DATA_DEFAULT as \"Default?\"\r\n"
        "from all_tab_columns\r\n"
        " where table_name in (UPPER('emp'), (select distinct table_name \r\n"
        "from all_synonyms\r\n"
        " where synonym_name = UPPER('emp')))\r\n"
        " and owner = UPPER(nvl('',owner))\r\n"
        " order by column_id\r\n";
    EXPECT_EQ(S(q.Text), S(expected));
    EXPECT_EQ(S(q.Text.mid(10, 12)), "TarnwickDesc");
    EXPECT_FALSE(q.HasVariables);
    EXPECT_FALSE(q.UsageError);
}

struct TTargetCase
{
    const char* Command;
    const char* Marker;
    const char* Source; // line 11
    const char* Table; // line 12
    const char* Owner; // line 15
    bool HasVariables;
};

TEST(DescribeExecRewriteTest, DescribeTargetsBecomeOwnerTableAndLink)
{
    const TTargetCase cases[] = {
        {"DESCRIBE scott.emp@remote", "TarnwickDesc", "from all_tab_columns@remote",
         " where table_name in (UPPER('emp'), (select distinct table_name ",
         " and owner = UPPER(nvl('scott',owner))", false},
        {"desc emp@db.world;", "TarnwickDesc", "from all_tab_columns@db.world",
         " where table_name in (UPPER('emp'), (select distinct table_name ",
         " and owner = UPPER(nvl('',owner))", false},
        {"DESC scott..emp", "TarnwickErro", "from all_tab_columns",
         " where table_name in (UPPER('.emp'), (select distinct table_name ",
         " and owner = UPPER(nvl('scott.',owner))", false},
        {"DESC &tab", "TarnwickDesc", "from all_tab_columns",
         " where table_name in (UPPER('&tab'), (select distinct table_name ",
         " and owner = UPPER(nvl('',owner))", true},
        {"DESC &own.&tab@&lnk", "TarnwickDesc", "from all_tab_columns@&lnk",
         " where table_name in (UPPER('&tab'), (select distinct table_name ",
         " and owner = UPPER(nvl('&own',owner))", true},
        {"DESC  emp -- the staff\r\n", "TarnwickDesc", "from all_tab_columns",
         " where table_name in (UPPER('emp'), (select distinct table_name ",
         " and owner = UPPER(nvl('',owner))", false},
        {"DESC o'x", "TarnwickDesc", "from all_tab_columns",
         " where table_name in (UPPER('o''x'), (select distinct table_name ",
         " and owner = UPPER(nvl('',owner))", false},
        {"DESC emp@x where 1=1", "TarnwickErro", "from all_tab_columns",
         " where table_name in (UPPER('emp'), (select distinct table_name ",
         " and owner = UPPER(nvl('',owner))", false},
    };
    for (const TTargetCase& c : cases) {
        SCOPED_TRACE(c.Command);
        const TDescribeQuery q = BuildDescribeQueryText(c.Command);
        const QStringList lines = q.Text.split("\r\n");
        ASSERT_EQ(lines.size(), 17);
        EXPECT_EQ(S(q.Text.mid(10, 12)), c.Marker);
        EXPECT_EQ(q.UsageError, QString(c.Marker) == "TarnwickErro");
        EXPECT_EQ(S(lines[10]), c.Source);
        EXPECT_EQ(S(lines[11]), c.Table);
        EXPECT_EQ(S(lines[12]), QString(c.Source).replace("all_tab_columns", "all_synonyms").toStdString());
        EXPECT_EQ(S(lines[14]), c.Owner);
        EXPECT_EQ(q.HasVariables, c.HasVariables);
    }
}

TEST(DescribeExecRewriteTest, CommandsWithoutTargetStayCleaned)
{
    EXPECT_EQ(S(BuildDescribeQueryText("DESC -- nothing").Text), "DESC ");
    EXPECT_EQ(S(WrapExecCallText("EXEC")), "EXEC");
}

TEST(DescribeExecRewriteTest, ExecBecomesOneLineBlockWithMarker)
{
    const struct { const char* In; const char* Out; } cases[] = {
        {"EXEC my_proc(1);", "BEGIN  /* TarnwickExec-EXEC my_proc(1); */ my_proc(1); END;\r\n"},
        {"execute p('a;b')", "BEGIN  /* TarnwickExec-execute p('a;b') */ p('a;b'); END;\r\n"},
        {"exec p /* x */ -- y", "BEGIN  /* TarnwickExec-exec p /* x * /  */ p /* x */; END;\r\n"},
    };
    for (const auto& c : cases) {
        const QString block = WrapExecCallText(c.In);
        EXPECT_EQ(S(block), c.Out);
        EXPECT_EQ(S(block.mid(10, 12)), "TarnwickExec");
    }
}

}
