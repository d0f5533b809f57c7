// The tokenizer: strings, quoted names, comments and binds are never mistaken for each other.
#include "engine/sql/SqlToken.h"

#include <gtest/gtest.h>

namespace {

QString Describe(const TSqlTokens& tokens)
{
    static const char* const kinds[] = {"W", "Q", "S", "N", "B", "O"};
    QStringList parts;
    for (const TSqlToken& t : tokens)
        parts << QString(kinds[int(t.Kind)]) + ":" + t.Text;
    return parts.join(' ');
}

} // namespace

TEST(SqlTokenTest, SplitsTheDialectIntoTokens)
{
    struct TCase
    {
        const char* Sql;
        const char* Tokens;
    };
    const TCase cases[] = {
        {"select a.b, 'it''s' from t", "W:select W:a O:. W:b O:, S:'it''s' W:from W:t"},
        {"x -- comment 'not a string'\n+ 1", "W:x O:+ N:1"},
        {"a /* block -- ; */ b", "W:a W:b"},
        {"\"Query Plan\" \"a\"\"b\"", "Q:\"Query Plan\" Q:\"a\"\"b\""},
        {":id := :2", "B::id O::= B::2"},
        {"a||b<>c<=d!=e", "W:a O:|| W:b O:<> W:c O:<= W:d O:!= W:e"},
        {"1.5 .5 1e3 2E-2 7/2", "N:1.5 N:.5 N:1e3 N:2E-2 N:7 O:/ N:2"},
        // A d or f closing a number makes a binary literal; more letters make a word of their own.
        {"1.5d 2D 1e3f .5F 1.f", "N:1.5d N:2D N:1e3f N:.5F N:1.f"},
        {"1day 2fx a1d :1d", "N:1 W:day N:2 W:fx W:a1d B::1d"},
        {"1.5d+1", "N:1.5d O:+ N:1"},
        {"scott..emp", "W:scott O:.. W:emp"},
        {"sys$x emp#1 n'text'", "W:sys$x W:emp#1 S:'text'"},
        {"'open", "S:'open"},
        {"'--' /* unclosed", "S:'--'"},
        // Alternative quoting reads to the closing delimiter and keeps the ordinary quoted form.
        {"q'[it's]' Q'{a}b}' q'<x>' q'(y)' q'!z!'", "S:'it''s' S:'a}b' S:'x' S:'y' S:'z'"},
        {"nq'#''#' NQ'[]'||x", "S:'''''' S:'' O:|| W:x"},
        {"q'[never's closed", "S:'never''s closed"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Describe(TokenizeSql(c.Sql)).toStdString(), c.Tokens);
}

TEST(SqlTokenTest, TokensKnowTheirOffsetAndName)
{
    const TSqlTokens tokens = TokenizeSql("select \"Mixed\"\n  from emp");
    ASSERT_EQ(tokens.size(), 4);
    EXPECT_EQ(tokens[1].Offset, 7);
    EXPECT_EQ(tokens[1].Name(), "Mixed");
    EXPECT_EQ(tokens[3].Offset, 22);
    EXPECT_EQ(tokens[3].Name(), "EMP");
    EXPECT_EQ(StringTokenValue(MakeString("O'Brien")), "O'Brien");
}
