#include "workspace/EditorIndent.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct TIndentCase
{
    QStringList Lines;
    int Line;
    int Column;
    int Expected;
};

TLineSource Source(const QStringList& lines)
{
    return [lines](int line) { return lines.at(line); };
}

} // namespace

TEST(EditorIndent, TabLinesUpWithTheNearestLongerLineAbove)
{
    const TIndentCase cases[] = {
        {{""}, 0, 0, 4},                                      // no line above: next tab stop
        {{"ab"}, 0, 2, 2},
        {{"select ename,   sal", ""}, 1, 0, 7},               // to the next word
        {{"select ename,   sal", "       "}, 1, 7, 9},
        {{"select ename,   sal", "                "}, 1, 16, 3}, // last word: to its end
        {{"select ename,   sal", "x", ""}, 2, 2, 5},          // "x" is too short, look further up
        {{"select x", "        "}, 1, 8, 4},                   // no line reaches the caret
        {{"a      b", " "}, 1, 1, 6},                         // from within blanks to the word after
    };
    for (const TIndentCase& c : cases)
        EXPECT_EQ(SmartTabBlanks(Source(c.Lines), c.Line, c.Column, 4), c.Expected) << c.Lines.join('|').toStdString();
}

TEST(EditorIndent, BackspaceAtTheIndentGoesBackToAnOuterBlock)
{
    const TIndentCase cases[] = {
        {{"begin", "    if a then", "        x;", "        "}, 3, 8, 4},
        {{"begin", "    if a then", "", "        y"}, 3, 8, 4}, // the blank line is passed over
        {{"begin", "    x;", "    y"}, 2, 4, 0},
        {{"    x", "    y"}, 1, 4, 0},                            // nothing indented less: column 0
        {{"    x", "        y"}, 1, 4, -1},                       // caret inside the indent
        {{"    x", "    y"}, 1, 5, -1},                          // caret after the indent
        {{"x"}, 0, 0, -1},
    };
    for (const TIndentCase& c : cases)
        EXPECT_EQ(SmartBackspaceColumn(Source(c.Lines), c.Line, c.Column), c.Expected)
            << c.Lines.join('|').toStdString();
}
