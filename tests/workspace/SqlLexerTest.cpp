#include "workspace/Editor.h"
#include "workspace/SqlLexer.h"
#include "workspace/SqlLexerScan.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using TToken = std::pair<QString, TSqlStyle>;
using S = TSqlStyle;

// The non-blank runs of a line with their texts; the blank runs are checked to be Space.
std::vector<TToken> Tokens(const QString& line, int startState = SqlInCode, int* endState = nullptr)
{
    const QByteArray bytes = line.toUtf8();
    const TSqlLineScan scan = ScanSqlLine(bytes, startState);
    std::vector<TToken> tokens;
    int covered = 0;
    for (const TSqlRun& run : scan.Runs) {
        EXPECT_EQ(run.Start, covered) << line.toStdString();
        covered += run.Length;
        QString text = QString::fromUtf8(bytes.mid(run.Start, run.Length));
        if (text.endsWith('\n'))
            text.chop(1);
        if (run.Style == S::Space)
            EXPECT_TRUE(text.trimmed().isEmpty()) << line.toStdString();
        else
            tokens.emplace_back(text, run.Style);
    }
    EXPECT_EQ(covered, bytes.size()) << line.toStdString();
    if (endState)
        *endState = scan.EndState;
    return tokens;
}

struct TLineCase
{
    const char* Line;
    std::vector<TToken> Expected;
};

} // namespace

TEST(SqlLexerScan, ColoursEachCategoryOfALine)
{
    const TLineCase cases[] = {
        {"select ename, sal from emp -- pay",
         {{"select", S::Key}, {"ename", S::Identifier}, {",", S::Symbol}, {"sal", S::Identifier},
          {"from", S::Key}, {"emp", S::Identifier}, {"-- pay", S::Comment}}},
        {"CAST(x AS varchar2(30)) /* c */ 1.5e3",
         {{"CAST", S::Function}, {"(", S::Symbol}, {"x", S::Identifier}, {"AS", S::Key},
          {"varchar2", S::DataType}, {"(", S::Symbol}, {"30", S::Number}, {"))", S::Symbol},
          {"/* c */", S::Comment}, {"1.5e3", S::Number}}},
        {"where name = 'O''Brien' and id = :id and d = &&day",
         {{"where", S::Key}, {"name", S::Identifier}, {"=", S::Symbol}, {"'O''Brien'", S::String},
          {"and", S::Key}, {"id", S::Identifier}, {"=", S::Symbol}, {":id", S::Variable}, {"and", S::Key},
          {"d", S::Identifier}, {"=", S::Symbol}, {"&&day", S::Variable}}},
        {"begin v := 1; exception when no_data_found then null; end;",
         {{"begin", S::PLSQL}, {"v", S::Identifier}, {":=", S::Symbol}, {"1", S::Number}, {";", S::Symbol},
          {"exception", S::PLSQL}, {"when", S::Key}, {"no_data_found", S::Exception}, {"then", S::Key},
          {"null", S::Key}, {";", S::Symbol}, {"end", S::Key}, {";", S::Symbol}}},
        {"exec dbms_output.put_line(q'[it's]' || N'x')",
         {{"exec", S::SQLPlus}, {"dbms_output", S::DefaultPackage}, {".", S::Symbol},
          {"put_line", S::Identifier}, {"(", S::Symbol}, {"q'[it's]'", S::String}, {"||", S::Symbol},
          {"N'x'", S::String}, {")", S::Symbol}}},
        {"spool result.txt", {{"spool", S::SQLPlus}, {"result", S::Identifier}, {".", S::Symbol}, {"txt", S::Identifier}}},
        {"  rem what follows is a remark", {{"rem what follows is a remark", S::Comment}}},
        {"prompt Don't -- stop &&v.\n",
         {{"prompt", S::SQLPlus}, {"Don't", S::Identifier}, {"--", S::Identifier}, {"stop", S::Identifier},
          {"&&v", S::Variable}, {".", S::Identifier}}},
        {"select rem from t", {{"select", S::Key}, {"rem", S::SQLPlus}, {"from", S::Key}, {"t", S::Identifier}}},
        {"x & y \"Mixed Name\" sys$id#", 
         {{"x", S::Identifier}, {"&", S::Symbol}, {"y", S::Identifier}, {"\"Mixed Name\"", S::Identifier},
          {"sys$id#", S::Identifier}}},
        {"prénom date", {{"prénom", S::Identifier}, {"date", S::DataType}}},
    };
    for (const TLineCase& c : cases)
        EXPECT_EQ(Tokens(c.Line), c.Expected) << c.Line;
}

TEST(SqlLexerScan, CommentsStringsAndQuotesCarryOverLines)
{
    int state = SqlInCode;
    EXPECT_EQ(Tokens("a /* open\n", state, &state), (std::vector<TToken>{{"a", S::Identifier}, {"/* open", S::Comment}}));
    EXPECT_EQ(Tokens("still 'no string'\n", state, &state), (std::vector<TToken>{{"still 'no string'", S::Comment}}));
    EXPECT_EQ(Tokens("*/ 'two\n", state, &state), (std::vector<TToken>{{"*/", S::Comment}, {"'two", S::String}}));
    EXPECT_EQ(Tokens("lines' q'{a\n", state, &state), (std::vector<TToken>{{"lines'", S::String}, {"q'{a", S::String}}));
    EXPECT_EQ(Tokens("b}' c\n", state, &state), (std::vector<TToken>{{"b}'", S::String}, {"c", S::Identifier}}));
    EXPECT_EQ(state, SqlInCode);
    EXPECT_TRUE(ScanSqlLine("", SqlInComment).Runs.isEmpty());
    EXPECT_EQ(ScanSqlLine("", SqlInComment).EndState, SqlInComment);
}

// Every cut of the tricky pieces, from every state a line can start in, is covered by runs
// without gaps and ends in a state the next line can start from.
TEST(SqlLexerScan, AnyTextIsCoveredFromAnyState)
{
    const QStringList pieces = {"'", "q'", "q'[", "nq'!", "N'", "&", "&&", ":", ":=", "/*", "*/", "--", ".", "1e",
                                "1e+", "1..2", "\"", "rem", "prompt", "é", " ", "\r\n"};
    const int states[] = {SqlInCode, SqlInComment, SqlInString, SqlInQuotedName, SqlInQuote | (']' << 8)};
    for (const int state : states)
        for (const QString& first : pieces)
            for (const QString& second : pieces) {
                int end = -1;
                Tokens(first + second, state, &end);
                EXPECT_TRUE(end == SqlInCode || end == SqlInComment || end == SqlInString || end == SqlInQuotedName
                            || (end & 0xff) == SqlInQuote)
                    << (first + second).toStdString();
            }
}

// The editor colours through the lexer: the style of a character is what the table says.
TEST(SqlLexer, EditorShowsTheCategoryColours)
{
    TEditor editor;
    editor.LoadText("select to_char(:d) -- c\ndefine 'x' &v");
    editor.SendScintilla(QsciScintilla::SCI_COLOURISE, 0, -1);
    const auto styleAt = [&](int line, int index) {
        return TSqlStyle(editor.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, editor.positionFromLineIndex(line, index)));
    };
    const std::pair<std::pair<int, int>, TSqlStyle> expected[] = {
        {{0, 0}, S::Key},     {{0, 7}, S::Function}, {{0, 15}, S::Variable}, {{0, 20}, S::Comment},
        {{1, 0}, S::SQLPlus}, {{1, 7}, S::String},   {{1, 11}, S::Variable},
    };
    for (const auto& [at, style] : expected)
        EXPECT_EQ(styleAt(at.first, at.second), style) << at.first << ":" << at.second;

    // Opening a comment above recolours the lines below it.
    editor.insertAt("/* ", 0, 0);
    editor.SendScintilla(QsciScintilla::SCI_COLOURISE, 0, -1);
    EXPECT_EQ(styleAt(1, 0), S::Comment);

    const TSqlLexer& lexer = *editor.Highlighter();
    EXPECT_TRUE(lexer.font(int(S::Key)).bold());
    EXPECT_TRUE(lexer.font(int(S::Comment)).italic());
    EXPECT_FALSE(lexer.font(int(S::Identifier)).bold());
    EXPECT_EQ(lexer.color(int(S::Comment)), QColor(0, 128, 0));
    EXPECT_EQ(lexer.color(int(S::DataType)), QColor(128, 0, 128));
    EXPECT_EQ(lexer.color(int(S::Function)), QColor(128, 0, 128));
    EXPECT_EQ(lexer.color(int(S::Key)), QColor(0, 0, 255));
    EXPECT_EQ(lexer.color(int(S::SQLPlus)), QColor(0, 0, 255));
    EXPECT_EQ(lexer.color(int(S::String)), QColor(0, 128, 128));
    EXPECT_EQ(lexer.color(int(S::Variable)), QColor(255, 0, 0));
    EXPECT_EQ(lexer.color(int(S::Symbol)), QColor(255, 0, 0));
    EXPECT_EQ(lexer.color(int(S::Exception)), QColor(0, 0, 0));
}
