// The first words and the first character of a command are read from as little of its text as
// they need: around every place the reading cuts the text, they are those of the whole text.
#include "oracle/ScriptLexer.h"

#include <gtest/gtest.h>

namespace {

// Texts whose comments, q-quotes and words straddle the cuts at 128 and 512 characters as the
// filler before them grows.
QStringList TextsAroundTheCuts()
{
    const QStringList tails = {"-- note\n@other.sql", "/* a\n*/ @run", "q'[x]' @y", "'@' z", "@x", "--@\n/**/ w",
                               "/*", "-", "select a, b from t", "ab\tcd\r\nef"};
    const QString fillers[] = {" ", "/* c */", "-- c\n", "word "};
    QStringList texts;
    for (const QString& filler : fillers)
        for (const QString& tail : tails)
            for (int length : {118, 122, 124, 125, 126, 127, 128, 129, 240, 250, 254, 255, 256, 500, 505, 508, 509, 510, 511, 512, 1020, 1024}) {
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

}
