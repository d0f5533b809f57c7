// Splitting script text into commands: terminators, kinds, first lines, and the ";" and "/"
// that strings, quoted names and comments hide.
#include "oracle/ScriptSplitter.h"

#include <gtest/gtest.h>

namespace {

using K = TScriptCommandKind;

struct TExpected
{
    QString Text;
    K Kind;
    int FirstLine;
};

struct TSplitCase
{
    const char* Name;
    QStringList Lines;
    QList<TExpected> Commands;
};

class ScriptSplitterTest : public testing::TestWithParam<TSplitCase> {};

TEST_P(ScriptSplitterTest, SplitsIntoCommands)
{
    const TSplitCase& c = GetParam();
    const QList<TScriptCommandText> commands = SplitScript(c.Lines);
    ASSERT_EQ(commands.size(), c.Commands.size());
    for (qsizetype i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(commands[i].Text.toStdString(), c.Commands[i].Text.toStdString());
        EXPECT_EQ(commands[i].Kind, c.Commands[i].Kind);
        EXPECT_EQ(commands[i].FirstLine, c.Commands[i].FirstLine);
    }
}

const TSplitCase SplitCases[] = {
    {"StatementEndsAtSemicolonLine",
     {"select *", "from emp;  ", "", "select 1 from dual;"},
     {{"select *\r\nfrom emp", K::SQL, 0}, {"select 1 from dual", K::SQL, 3}}},
    {"ScriptCommandsEndWithTheirLine",
     {"define x = 1", "prompt hello;", "SPOOL out"},
     {{"define x = 1", K::Other, 0}, {"prompt hello;", K::Other, 1}, {"SPOOL out", K::Other, 2}}},
    {"BlockEndsAtSlashLineNotAtSemicolon",
     {"begin", "  null;", "end;", "/", "select 1 from dual;"},
     {{"begin\r\n  null;\r\nend;", K::PLSQL, 0}, {"select 1 from dual", K::SQL, 4}}},
    {"CreateOrReplaceProcedureIsBlock",
     {"CREATE OR REPLACE", "PROCEDURE p IS BEGIN NULL; END;", "/"},
     {{"CREATE OR REPLACE\r\nPROCEDURE p IS BEGIN NULL; END;", K::PLSQL, 0}}},
    {"CreateTypeWithoutBodyIsStatement",
     {"create type t as object (a number);", "create type body t as", "end;", "/"},
     {{"create type t as object (a number)", K::SQL, 0}, {"create type body t as\r\nend;", K::PLSQL, 1}}},
    {"SetRoleIsStatementSetOptionIsCommand",
     {"set role all;", "set echo on"},
     {{"set role all", K::SQL, 0}, {"set echo on", K::Other, 1}}},
    {"SemicolonInsideStringDoesNotEnd",
     {"insert into t values ('a;", "b;');"},
     {{"insert into t values ('a;\nb;')", K::SQL, 0}}},
    {"SemicolonInQuotedNameAndQQuoteDoesNotEnd",
     {"select 1 as \"x;", "\", q'[;", "]' from dual;"},
     {{"select 1 as \"x;\n\", q'[;\n]' from dual", K::SQL, 0}}},
    {"NationalQQuoteHoldsQuotesAndSemicolons",
     {"select nq'{it's; }' from dual;", "select Nq'!a';b!' x from dual;"},
     {{"select nq'{it's; }' from dual", K::SQL, 0}, {"select Nq'!a';b!' x from dual", K::SQL, 1}}},
    {"SemicolonBeforeTrailingCommentEnds",
     {"select 1 from dual; -- one", "select 2 from dual -- two;", ";"},
     {{"select 1 from dual -- one", K::SQL, 0}, {"select 2 from dual -- two;", K::SQL, 1}}},
    {"SlashInsideBlockCommentDoesNotEndBlock",
     {"begin /*", "/", "*/ null;", "end;", "/"},
     {{"begin /*\r\n/\r\n*/ null;\r\nend;", K::PLSQL, 0}}},
    {"CommentLinesLeadIntoTheFollowingCommand",
     {"-- all rows", "/* and more */", "select * from emp;", "", "-- alone", "", "-- last"},
     {{"-- all rows\r\n/* and more */\r\nselect * from emp", K::SQL, 0},
      {"-- alone", K::Other, 4},
      {"-- last", K::Other, 6}}},
    {"UnterminatedStatementRunsToTheEnd",
     {"select *", "from emp"},
     {{"select *\r\nfrom emp", K::SQL, 0}}},
    {"WithAndLowerCaseVerbsAreStatements",
     {"WiTh a as (select 1 x from dual)", "select x from a;", "exec p(1);"},
     {{"WiTh a as (select 1 x from dual)\r\nselect x from a", K::SQL, 0}, {"exec p(1);", K::Other, 2}}},
    {"LiteralKeepsItsBlanksAndLineEndsExactly",
     {"insert into t values ('a  ", "  b  \r", "  c');  ", "select 1 from dual;"},
     {{"insert into t values ('a  \n  b  \r\n  c')", K::SQL, 0}, {"select 1 from dual", K::SQL, 3}}},
    // As in SQL*Plus, a statement ends at a line ending in ";" only: the statements a line
    // joins go to the database as one text, which refuses it.
    {"StatementsOnOneLineStayOneText",
     {"insert into t values (1); insert into t values (2);", "select 'a;b' from dual; select 2", "from dual;"},
     {{"insert into t values (1); insert into t values (2)", K::SQL, 0},
      {"select 'a;b' from dual; select 2\r\nfrom dual", K::SQL, 1}}},
    // A quote the script never closes: the statement ends where SQL*Plus ends it, and the lines
    // after it are commands again.
    {"UnclosedQuoteEndsStatementAtLineEndingInSemicolon",
     {"select 'open from dual;", "select 2 from dual;", "begin null; end;", "/"},
     {{"select 'open from dual", K::SQL, 0}, {"select 2 from dual", K::SQL, 1}, {"begin null; end;", K::PLSQL, 2}}},
    {"UnclosedQuoteEndsBlockAtSlashLine",
     {"begin", "  x := 'open;", "end;", "/", "select 1 from dual;"},
     {{"begin\r\n  x := 'open;\nend;", K::PLSQL, 0}, {"select 1 from dual", K::SQL, 4}}},
    {"CommandAfterStatementOnItsLineBelongsToIt",
     {"commit; prompt done", "  exit;  "},
     {{"commit; prompt done\r\n  exit", K::SQL, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScriptSplitterTest, testing::ValuesIn(SplitCases),
                         [](const testing::TestParamInfo<TSplitCase>& info) { return info.param.Name; });

TEST(ScriptTextLinesTest, SplitsAtLineFeedsKeepingCarriageReturns)
{
    EXPECT_EQ(ScriptTextLines("\xEF\xBB\xBF" "a\r\nb\nc\n"), QStringList({"a\r", "b", "c"}));
    EXPECT_EQ(ScriptTextLines("a\n\nb"), QStringList({"a", "", "b"}));
    EXPECT_EQ(ScriptTextLines("a\n\n"), QStringList({"a", ""}));
    EXPECT_TRUE(ScriptTextLines(QByteArray()).isEmpty());
    // A character of several bytes, and a broken sequence, decode as in the whole text.
    EXPECT_EQ(ScriptTextLines("\xC3\xA9t\xC3\n\xE2\x82\xAC"), QString::fromUtf8("\xC3\xA9t\xC3\n\xE2\x82\xAC").split('\n'));
    EXPECT_TRUE(ScriptTextLines("\xEF\xBB\xBF").isEmpty());
    EXPECT_EQ(ScriptTextLines("\xEF\xBB\xBF\n"), QStringList({""}));
}

TEST(ScriptTextLinesTest, TextReadInPiecesGivesTheLinesOfTheWhole)
{
    const QByteArray texts[] = {"\xEF\xBB\xBF" "select 1\r\nfrom dual;\n\n/\n", "a\n\xC3\xA9\xE2\x82\xAC\nlast", "\xEF\xBB\xBF", "\n\n", "x"};
    for (const QByteArray& text : texts)
        for (qsizetype piece : {1, 2, 3, 5}) {
            TScriptLineReader reader;
            for (qsizetype at = 0; at < text.size(); at += piece)
                reader.Add(QByteArrayView(text).sliced(at, std::min(piece, text.size() - at)));
            EXPECT_EQ(reader.Finish(), ScriptTextLines(text)) << text.toStdString() << " in pieces of " << piece;
        }
}

}
