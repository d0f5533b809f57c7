// The first words and the first character of a command are read from as little of its text as
// they need: around every place the reading cuts the text, they are those of the whole text. A
// script line's scan, which skips string text and comments in one search, reads each line as the
// character lexer does.
#include "oracle/ScriptLexer.h"

#include <gtest/gtest.h>

namespace {

// Texts whose comments, q-quotes and words straddle the cuts (32, 96, 128, 384, 512, 1024 characters) as the
// filler before them grows.
QStringList TextsAroundTheCuts()
{
    const QStringList tails = {"-- note\n@other.sql", "/* a\n*/ @run", "q'[x]' @y", "'@' z", "@x", "--@\n/**/ w",
                               "/*", "-", "select a, b from t", "ab\tcd\r\nef"};
    const QString fillers[] = {" ", "/* c */", "-- c\n", "word "};
    QStringList texts;
    for (const QString& filler : fillers)
        for (const QString& tail : tails)
            for (int length : {26, 30, 31, 32, 33, 40, 64, 94, 95, 96, 97, 118, 122, 124, 125, 126, 127, 128, 129, 240, 250, 254, 255, 256, 380, 383, 384, 385, 500, 505, 508, 509, 510, 511, 512, 1020, 1024}) {
                QString text;
                while (text.size() < length)
                    text += filler;
                texts << text.left(length) + tail << text.left(length) + tail + " more words after it";
            }
    return texts;
}

TEST(ScriptLexerTest, LeadingWordsAreThoseOfTheWholeText)
{
    for (const QString& text : TextsAroundTheCuts())
        for (int count : {1, 3, 32}) {
            EXPECT_EQ(LeadingScriptWords(text, count), SplitScriptWords(RemoveScriptComments(text)).mid(0, count))
                << text.toStdString() << " " << count;
        }
}

TEST(ScriptLexerTest, FirstCodeCharacterIsThatOfTheTextWithoutComments)
{
    for (const QString& text : TextsAroundTheCuts()) {
        const QString clean = RemoveScriptComments(text).trimmed();
        EXPECT_EQ(FirstScriptCodeChar(text), clean.isEmpty() ? QChar() : clean[0]) << text.toStdString();
    }
    EXPECT_EQ(FirstScriptCodeChar(" -- only a comment"), QChar());
    EXPECT_EQ(FirstScriptCodeChar(QString()), QChar());
}

// The scan of a line as the character lexer gives it, one character at a time.
TScriptLineScan ScanByCharacters(const QString& line, TScriptLexState& state)
{
    TScriptLineScan scan;
    VisitScriptChars(line, state, [&](qsizetype i, TScriptCharKind kind) {
        if (kind == TScriptCharKind::Comment) {
            scan.HasComment = true;
            return;
        }
        if (line[i].isSpace())
            return;
        scan.LastCodeIndex = int(i);
        if (kind != TScriptCharKind::Code)
            return;
        if (scan.Semicolon < 0) {
            if (line[i] == ';')
                scan.Semicolon = int(i);
        } else {
            scan.CodeAfterSemicolon = true;
        }
    });
    if (state.Mode == TScriptLexState::InLineComment)
        state.Mode = TScriptLexState::Code;
    return scan;
}

TEST(ScriptLexerTest, LineScanReadsEachLineAsTheCharacterLexer)
{
    const QStringList lines = {
        "", "   ", "select 1 from dual;", "select 1 from dual;  ", "a; b", "a;  -- c", "a; /* c */ b", "a; 'x'",
        "insert into t values (1, 'it''s', \"Q\"\"x\");", "'open string  ", "\"open name ", "x := 'a;b'; y",
        "q'[a;]' ;", "q'{x}'", "q'<a>b>'", "q'!a!'; z", "Q'(a) ) )' ", "aq'[x]'", "nq'[a;]' ;", "anq'[x]'", "q'", "q'[", "q'[ unclosed  ",
        "-- whole line", "a -- b ; c", "a --", "/* a */ ; b", "/* open", "/*/ still */ x;", "a */ b", "*/;",
        "-", "/", "x -\r", "-- c\r", "a;\r", "'\r", "\t;\t", "a/*;*/;b", "\u00e9t\u00e9;", "\u00a0;\u00a0",
    };
    TScriptLexState starts[6];
    starts[1].Mode = TScriptLexState::InString;
    starts[2].Mode = TScriptLexState::InQuotedName;
    starts[3].Mode = TScriptLexState::InQString;
    starts[3].QStringCloser = ']';
    starts[4].Mode = TScriptLexState::InLineComment;
    starts[5].Mode = TScriptLexState::InBlockComment;
    for (const QString& line : lines)
        for (const TScriptLexState& start : starts) {
            TScriptLexState fast = start;
            TScriptLexState slow = start;
            const TScriptLineScan got = ScanScriptLine(line, fast);
            const TScriptLineScan want = ScanByCharacters(line, slow);
            const std::string where = line.toStdString() + " from mode " + std::to_string(int(start.Mode));
            EXPECT_EQ(got.LastCodeIndex, want.LastCodeIndex) << where;
            EXPECT_EQ(got.HasComment, want.HasComment) << where;
            EXPECT_EQ(got.Semicolon, want.Semicolon) << where;
            EXPECT_EQ(got.CodeAfterSemicolon, want.CodeAfterSemicolon) << where;
            EXPECT_EQ(fast.Mode, slow.Mode) << where;
            EXPECT_EQ(fast.QStringCloser, slow.QStringCloser) << where;
        }
}

}
