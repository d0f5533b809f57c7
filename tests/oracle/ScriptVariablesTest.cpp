// Substitution of "&" variables: name characters, the consumed ".", "\&", comments.
#include "oracle/ScriptVariables.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptVariablesTest, SubstitutesByTheRulesOfNamesCommentsAndEscapes)
{
    TSubstitutionVariables variables;
    variables.SetValue("dept", "10");
    variables.SetValue("T#1$", "emp");
    variables.SetValue("\u00e9t\u00e9", "x");
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"where deptno = &dept", "where deptno = 10"},
        {"where deptno = &DEPT;", "where deptno = 10;"},
        {"from &T#1$.table", "from emptable"},
        {"select '&dept' from &t#1$", "select '10' from emp"},
        {"&dept.&dept", "1010"},
        {"a\\&dept", "a&dept"},
        {"-- &dept\r\n&dept", "-- &dept\r\n10"},
        {"/* &dept */ &dept", "/* &dept */ 10"},
        {"&unknown.x", "&unknown.x"},
        {"a & b && c", "a & b && c"},
        {"&\u00e9t\u00e9", "x"},
        {"&dept,&dept", "10,10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(variables.Substitute(QString::fromUtf8(c.In)).toStdString(), c.Out) << c.In;
}

TEST(ScriptVariablesTest, UndefinedNamesAreAskedForAndDoubledPrefixKeepsTheValue)
{
    TSubstitutionVariables variables;
    variables.SetValue("dept", "10");
    QStringList asked;
    const auto ask = [&](const QString& name, bool define) {
        asked << name + (define ? " kept" : "");
        return "<" + name + ">";
    };
    EXPECT_EQ(variables.Substitute("&dept &who &&keep. &keep", '&', ask), "10 <who> <keep> <keep>");
    EXPECT_EQ(asked, QStringList({"who", "keep kept"}));
    EXPECT_EQ(variables.Value("keep"), "<keep>");
    EXPECT_FALSE(variables.Contains("who"));
    // Another prefix leaves "&" alone.
    EXPECT_EQ(variables.Substitute("'AT&T' ^dept \\^dept", '^', ask), "'AT&T' 10 ^dept");
}

TEST(ScriptVariablesTest, SetGetRemoveKeepOrderAndIgnoreCase)
{
    TSubstitutionVariables variables;
    variables.SetValue("b", "1");
    variables.SetValue("a", "2");
    variables.SetValue("B", "3");
    EXPECT_EQ(variables.Value("b"), "3");
    ASSERT_EQ(variables.Entries().size(), 2);
    EXPECT_EQ(variables.Entries()[0].first, "b");
    variables.Remove("A");
    EXPECT_FALSE(variables.Contains("a"));
    EXPECT_EQ(variables.Value("a"), QString());
}

}
