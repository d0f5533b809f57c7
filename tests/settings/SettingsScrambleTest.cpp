#include "settings/SettingsScramble.h"

#include <gtest/gtest.h>

namespace {
// A line of the given length cycling through every byte value from `first` on.
QByteArray LineOf(int length, int first)
{
    QByteArray line;
    for (int i = 0; i < length; ++i)
        line.append(char((first + i) % 256));
    return line;
}
}

TEST(SettingsScramble, CryptedLineStartsWithMarkerAndUnscramblesBack)
{
    const QByteArray line = "MaxFetchRecords=500";
    const QByteArray scrambled = CryptString(line);
    EXPECT_TRUE(scrambled.startsWith("Crypted"));
    EXPECT_EQ(scrambled.size(), line.size() + 7);
    EXPECT_NE(scrambled.mid(7), line);
    EXPECT_EQ(UnCryptString(scrambled), line);
}

TEST(SettingsScramble, ShortLinesUnscrambleToEmpty)
{
    EXPECT_EQ(UnCryptString("Crypted"), QByteArray());
    EXPECT_EQ(UnCryptString("Crypt"), QByteArray());
    EXPECT_EQ(CryptString(QByteArray()), QByteArray("Crypted"));
}

// Scrambled bytes may be CR, LF or NUL; a whole file of such lines must read back intact.
TEST(SettingsScramble, EveryByteValueAndLineLengthSurvivesTheFile)
{
    QList<QByteArray> plain;
    for (int length = 0; length <= 64; ++length)
        for (int first = 0; first < 256; first += 37)
            plain.append(LineOf(length, first));
    for (int first = 0; first < 256; ++first)
        plain.append(LineOf(256, first));

    QList<QByteArray> scrambled;
    for (const QByteArray& line : plain)
        scrambled.append(CryptString(line));
    const QList<QByteArray> read = SplitSettingsLines(JoinSettingsLines(scrambled));

    ASSERT_EQ(read.size(), plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i)
        ASSERT_EQ(UnCryptString(read[i]), plain[i]) << "line " << i << " of length " << plain[i].size();
}

TEST(SettingsScramble, PlainLinesSplitAtLineFeeds)
{
    EXPECT_EQ(SplitSettingsLines("[Options]\r\nA=1\nB=2"), (QList<QByteArray>{"[Options]", "A=1", "B=2"}));
    EXPECT_EQ(SplitSettingsLines("\r\n\r\n"), (QList<QByteArray>{"", ""}));
    EXPECT_EQ(JoinSettingsLines({"a", ""}), QByteArray("a\r\n\r\n"));
}
