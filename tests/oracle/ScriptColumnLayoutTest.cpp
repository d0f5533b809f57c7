// Column layout of script output: widths by type, names and the column width; alignment.
#include "oracle/ScriptColumnLayout.h"
#include "oracle/OracleTypes.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace {

struct TWidthCase
{
    const char* Name;
    TScriptColumn Column;
    int ColWidth;
    int Width;
};

TEST(ScriptColumnLayoutTest, WidthFollowsTypeNameAndColumnWidth)
{
    const int dateWidth = ShortDateWidth();
    const TWidthCase cases[] = {
        {"NumberWithScale", {"PRICE", otFloat, 5, 2, 0}, 50, 7},
        {"IntegerNoScale", {"N", otInteger, 4, 0, 0}, 50, 5},
        {"NumberWithoutPrecision", {"N", otFloat, 0, 0, 0}, 50, 10},
        {"StringWidenedToName", {"DESCRIPTION", otString, 0, 0, 3}, 50, 11},
        {"StringCutToColumnWidth", {"DESCRIPTION", otString, 0, 0, 3}, 5, 5},
        {"NoColumnWidthNoCap", {"S", otString, 0, 0, 200}, 0, 200},
        {"ClobTakesColumnWidth", {"C", otClob, 0, 0, 0}, 30, 30},
        {"BlobIsEleven", {"B", otBlob, 0, 0, 0}, 50, 11},
        {"DateKeepsFormatWidthOverLongName", {"A_VERY_LONG_DATE_NAME", otDate, 0, 0, 0}, 50, dateWidth},
        {"TimestampTakesDateAndTime", {"TS", otTimestamp, 0, 0, 0}, 50, dateWidth + 9},
        {"UnknownTypeTakesName", {"IV", 183, 0, 0, 0}, 50, 2},
    };
    for (const TWidthCase& c : cases)
        EXPECT_EQ(ScriptColumnWidth(c.Column, c.ColWidth), c.Width) << c.Name;
}

TEST(ScriptColumnLayoutTest, NumbersAlignRightTextLeftAndRowsJoinWithOneBlank)
{
    const QList<TScriptColumn> columns {{"PRICE", otFloat, 5, 2, 0}, {"DESCRIPTION", otString, 0, 0, 3}};
    const TScriptRowLayout layout(columns, 50);
    EXPECT_EQ(layout.HeaderLine().toStdString(), "  PRICE DESCRIPTION");
    EXPECT_EQ(layout.RulerLine().toStdString(), "------- -----------");
    EXPECT_EQ(layout.RowLine({TOracleValue(12.5), TOracleValue("ab")}).toStdString(), "   12.5 ab         ");
    EXPECT_EQ(layout.RowLine({TOracleValue(), TOracleValue("x\r\ny")}).toStdString(), "        x y        ");
    // A text longer than its column goes on below it, and a line of blanks ends the row.
    EXPECT_EQ(layout.RowLine({TOracleValue(123.456), TOracleValue("abcdefghijklmn")}).toStdString(),
              "123.456 abcdefghijk\n        lmn        \n                   ");
    const TScriptRowLayout narrow(columns, 5);
    EXPECT_EQ(narrow.HeaderLine().toStdString(), "PRICE DESCR");
    EXPECT_EQ(narrow.RulerLine().toStdString(), "----- -----");
}

TEST(ScriptColumnLayoutTest, NumbersTooWideAreRoundedOrShownInExponentFormNeverCut)
{
    const QLocale c = QLocale::c();
    const struct {
        double Value;
        int Width;
        const char* Shown;
    } cases[] = {
        {12345678901.0, 10, "1.2346E+10"},
        {1234567890.0, 10, "1234567890"},
        {4611686018427387904.0, 10, "4.6117E+18"},
        {3.14159265358979, 10, "3.14159265"},
        {-12345678901.0, 10, "-1.235E+10"},
        {123456.789, 7, "123457"},
        {0.000012345, 6, "1E-05"},
        {12345678901.0, 4, "####"},
        {-12345678901234567890.0, 5, "#####"},
        {42, 5, "42"},
        // Between -1 and 1 the zero is left out, its place going to one more digit.
        {1.0 / 3, 10, ".333333333"},
        {-2.0 / 3, 10, "-.66666667"},
        {-0.25, 10, "-.25"},
        {0.99999999999, 10, "1"},
    };
    for (const auto& x : cases) {
        const QString text = ScriptValueText(TOracleValue(x.Value), c);
        EXPECT_EQ(FitNumberText(text, x.Value, x.Width, c).toStdString(), x.Shown) << x.Value;
    }
    const QList<TScriptColumn> columns {{"N", otFloat, 0, 0, 0}};
    const TScriptRowLayout layout(columns, 50);
    EXPECT_EQ(layout.RowLine({TOracleValue(qint64(12345678901))}).toStdString(), "1.2346E+10");
    EXPECT_EQ(layout.RowLine({TOracleValue(37.0 / 7)}).toStdString(), "5.28571429");
    EXPECT_EQ(layout.RowLine({TOracleValue(-99999.999999)}).toStdString(), "   -100000");
    EXPECT_EQ(layout.RowLine({TOracleValue(0.25)}).toStdString(), "       .25");
    // Exponent form fills the column, as SQL*Plus writes it.
    EXPECT_EQ(layout.RowLine({TOracleValue(1e-10)}).toStdString(), "1.0000E-10");
    EXPECT_EQ(layout.RowLine({TOracleValue(-1e-12)}).toStdString(), "-1.000E-12");
    EXPECT_EQ(layout.RowLine({TOracleValue(1.5e20)}).toStdString(), "1.5000E+20");
}

TEST(ScriptColumnLayoutTest, NumberFormatsLayOutDigitsGroupsAndDecimals)
{
    const QLocale c = QLocale::c();
    const struct {
        double Value;
        const char* Format;
        const char* Shown;
    } cases[] = {
        {1234.5, "99,999.99", "1,234.50"},
        {-7, "999", "-7"},
        {0.5, "9.99", ".50"},
        {5, "0999", "0005"},
        {123456, "9,999", "######"},
    };
    for (const auto& x : cases)
        EXPECT_EQ(FormatNumberText(x.Value, x.Format, int(strlen(x.Format)) + 1, c).toStdString(), x.Shown) << x.Format;
}

TEST(ScriptColumnLayoutTest, DateWidthIsTheWidestDateTheFormatWrites)
{
    // "d MMM yyyy" is ten characters, but "17 Jun 2013" is eleven.
    EXPECT_EQ(ShortDateWidth(QLocale::c()), 11);
    const QString widest = QLocale::c().toString(QDate(2013, 6, 17), QLocale::ShortFormat);
    EXPECT_LE(widest.size(), ShortDateWidth(QLocale::c()));
}

TEST(ScriptColumnLayoutTest, HeadingsFormatsAndHeadingOffFromTheSettings)
{
    TScriptSettings settings;
    settings.Columns.insert("NAME", {"Who", "A3", QString()});
    settings.Columns.insert("SAL", {QString(), "9,999.99", QString()});
    const QList<TScriptColumn> columns {{"name", otString, 0, 0, 10}, {"SAL", otFloat, 7, 2, 0}};
    const TScriptRowLayout layout(columns, 50, settings);
    EXPECT_EQ(layout.HeaderLine().toStdString(), "Who       SAL");
    EXPECT_EQ(layout.RowLine({TOracleValue("abcdef"), TOracleValue(1234.5)}).toStdString(),
              "abc  1,234.50\ndef          \n             ");
    EXPECT_TRUE(layout.ShowsHeader());
    settings.PageSize = 0;
    EXPECT_FALSE(TScriptRowLayout(columns, 50, settings).ShowsHeader());
}

// Whole numbers, texts and dates are written into the line directly; each row shows what its
// values' texts, fitted to the columns, would show.
TEST(ScriptColumnLayoutTest, RowLinesPutEachKindOfValueInItsPlace)
{
    const QList<TScriptColumn> columns {{"N", otInteger, 4, 0, 0}, {"BIG", otInteger, 19, 0, 0},
                                        {"T", otString, 0, 0, 4}, {"D", otDate, 0, 0, 0}, {"TS", otTimestamp, 0, 0, 0}};
    const TScriptRowLayout layout(columns, 50);
    const QDate day(2024, 3, 5);
    const int dateWidth = ShortDateWidth();
    const QString date = QLocale().toString(day, QLocale::ShortFormat);
    auto dateColumn = [&](const QString& text) { return text.left(dateWidth).leftJustified(dateWidth); };
    auto stampColumn = [&](const QString& text) { return text.leftJustified(dateWidth + 9); };
    const struct {
        const char* Name;
        QList<TOracleValue> Row;
        QString Line;
    } cases[] = {
        {"NegativeAndSmallestIntegers",
         {TOracleValue(qint64(-42)), TOracleValue(std::numeric_limits<qint64>::min()), TOracleValue("ab"),
          TOracleValue(QDateTime(day, QTime(0, 0))), TOracleValue(QDateTime(day, QTime(13, 4, 5)))},
         "  -42 -9223372036854775808 ab   " + dateColumn(date) + ' ' + stampColumn(date + " 13:04:05")},
        {"WholeFloatsTextFillingItsColumnDateTimeCutToTheDateColumn",
         {TOracleValue(7.0), TOracleValue(-0.0), TOracleValue("abcd"), TOracleValue(QDateTime(day, QTime(9, 0, 1))),
          TOracleValue(QDateTime(day, QTime(0, 0)))},
         "    7                    0 abcd " + dateColumn(date + " 09:00:01") + ' ' + stampColumn(date)},
        {"TooWideForTheColumnNullsAndLatin1",
         {TOracleValue(qint64(123456)), TOracleValue(), TOracleValue(QString::fromUtf8("\u00e9t\u00e9")), TOracleValue(),
          TOracleValue()},
         "1E+05                      " + QString::fromUtf8("\u00e9t\u00e9") + "  " + dateColumn(QString()) + ' '
             + stampColumn(QString())},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout.RowLine(c.Row).toStdString(), c.Line.toStdString()) << c.Name;
}

TEST(ScriptColumnLayoutTest, ValuesReadAsTheScriptShowsThem)
{
    EXPECT_EQ(ScriptValueText(TOracleValue()).toStdString(), "");
    EXPECT_EQ(ScriptValueText(TOracleValue(qint64(7369))).toStdString(), "7369");
    EXPECT_EQ(ScriptValueText(TOracleValue(0.1 + 0.2)).toStdString(), ".3");
    EXPECT_EQ(ScriptValueText(TOracleValue(2.0)).toStdString(), "2");
    const QDate day(2024, 3, 5);
    const QString date = QLocale().toString(day, QLocale::ShortFormat);
    EXPECT_EQ(ScriptValueText(TOracleValue(QDateTime(day, QTime(0, 0)))), date);
    EXPECT_EQ(ScriptValueText(TOracleValue(QDateTime(day, QTime(13, 4, 5)))), date + " 13:04:05");
}


TEST(ScriptColumnLayoutTest, TextLongerThanItsColumnFoldsAsTheColumnSays)
{
    const struct {
        const char* Name;
        QString Text;
        int Width;
        TColumnFold Fold;
        QStringList Lines;
    } cases[] = {
        {"OneCharacterOverGoesOnTheNextLine", QString(41, '3'), 40, TColumnFold::Wrapped, {QString(40, '3'), "3"}},
        {"WrappedCutsEveryWidth", "abc def ghi", 5, TColumnFold::Wrapped, {"abc d", "ef gh", "i"}},
        {"WordWrappedBreaksBetweenWords", "abc def ghi", 5, TColumnFold::WordWrapped, {"abc", "def", "ghi"}},
        {"WordWrappedCutsAWordLongerThanTheColumn", "the quick   brownfox", 6, TColumnFold::WordWrapped,
         {"the", "quick", "brownf", "ox"}},
        {"TruncatedKeepsTheFirstLine", "abcdef\nxyz", 3, TColumnFold::Truncated, {"abc"}},
        {"LineFeedStartsALineOfTheColumn", "ab\ncdefg", 4, TColumnFold::Wrapped, {"ab", "cdef", "g"}},
        {"WideCharactersTakeTwoCells", QString::fromUtf8("日本語テキスト"), 5, TColumnFold::Wrapped,
         {QString::fromUtf8("日本"), QString::fromUtf8("語テ"), QString::fromUtf8("キス"), QString::fromUtf8("ト")}},
        {"CombiningMarksStayWithTheirLetter", QString::fromUtf8("e\u0301te\u0301"), 2, TColumnFold::Wrapped,
         {QString::fromUtf8("e\u0301t"), QString::fromUtf8("e\u0301")}},
        {"EmojiIsNeverSplit", QString::fromUtf8("😀😀"), 3, TColumnFold::Wrapped,
         {QString::fromUtf8("😀"), QString::fromUtf8("😀")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldColumnText(c.Text, c.Width, c.Fold).join('|').toStdString(), c.Lines.join('|').toStdString())
            << c.Name;
}

// Columns line up by the cells their texts take: an 'ä' takes one, an East Asian character two,
// and a text that goes on below keeps the other columns' places blank.
TEST(ScriptColumnLayoutTest, MultibyteAndWideTextLinesUpAndWrapsWithinItsColumn)
{
    const QList<TScriptColumn> columns {{QString::fromUtf8("名前"), otString, 0, 0, 6}, {"N", otInteger, 2, 0, 0}};
    const TScriptRowLayout layout(columns, 50);
    const struct {
        const char* Name;
        QList<TOracleValue> Row;
        QString Lines;
    } cases[] = {
        {"Header", {}, QString::fromUtf8("名前     N")},
        {"Umlauts", {TOracleValue(QString::fromUtf8("Käse")), TOracleValue(qint64(1))}, QString::fromUtf8("Käse     1")},
        {"WideFillsItsCells", {TOracleValue(QString::fromUtf8("日本語")), TOracleValue(qint64(2))},
         QString::fromUtf8("日本語   2")},
        {"WideWraps",
         {TOracleValue(QString::fromUtf8("日本語テキスト")), TOracleValue(qint64(3))},
         QString::fromUtf8("日本語   3\nテキス    \nト        \n          ")},
    };
    for (const auto& c : cases) {
        const QString lines = c.Row.isEmpty() ? layout.HeaderLine() : layout.RowLine(c.Row);
        EXPECT_EQ(lines.toStdString(), c.Lines.toStdString()) << c.Name;
    }
    // A column of one cell still shows a wide character, one to a line.
    const TScriptRowLayout narrow({{"W", otString, 0, 0, 1}}, 50);
    EXPECT_EQ(narrow.RowLine({TOracleValue(QString::fromUtf8("日本"))}).toStdString(), "日\n本\n ");
}

TEST(ScriptColumnLayoutTest, WrapOffColumnFoldAndRecordSeparatorFromTheSettings)
{
    const QList<TScriptColumn> columns {{"T", otString, 0, 0, 4}, {"U", otString, 0, 0, 4}};
    const QList<TOracleValue> row {TOracleValue("abcdefg"), TOracleValue("ab cd")};
    TScriptSettings settings;
    settings.WrapOn = false;
    EXPECT_EQ(TScriptRowLayout(columns, 50, settings).RowLine(row).toStdString(), "abcd ab c");
    settings.Columns.insert("U", {QString(), QString(), QString(), TColumnFold::WordWrapped});
    EXPECT_EQ(TScriptRowLayout(columns, 50, settings).RowLine(row).toStdString(), "abcd ab  \n     cd  \n         ");
    settings.RecordSeparator = TRecordSeparator::Off;
    EXPECT_EQ(TScriptRowLayout(columns, 50, settings).RowLine(row).toStdString(), "abcd ab  \n     cd  ");
    settings.RecordSeparator = TRecordSeparator::Each;
    EXPECT_EQ(TScriptRowLayout(columns, 50, settings).RowLine({TOracleValue("a"), TOracleValue()}).toStdString(),
              "a        \n         ");
}
}
