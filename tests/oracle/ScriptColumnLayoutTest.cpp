// Column layout of script output: widths by type, names and the column width; alignment.
#include "oracle/ScriptColumnLayout.h"
#include "oracle/OracleTypes.h"

#include <QLocale>

#include <gtest/gtest.h>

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
    const int dateWidth = int(QLocale().dateFormat(QLocale::ShortFormat).size());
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
        {"UnknownTypeTakesName", {"TS", otTimestamp, 0, 0, 0}, 50, 2},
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
    EXPECT_EQ(layout.RowLine({TOracleValue(123.456), TOracleValue("abcdefghijklmn")}).toStdString(),
              "123.456 abcdefghijk");
    const TScriptRowLayout narrow(columns, 5);
    EXPECT_EQ(narrow.HeaderLine().toStdString(), "PRICE DESCR");
    EXPECT_EQ(narrow.RulerLine().toStdString(), "----- -----");
}

TEST(ScriptColumnLayoutTest, ValuesReadAsTheScriptShowsThem)
{
    EXPECT_EQ(ScriptValueText(TOracleValue()).toStdString(), "");
    EXPECT_EQ(ScriptValueText(TOracleValue(qint64(7369))).toStdString(), "7369");
    EXPECT_EQ(ScriptValueText(TOracleValue(0.1 + 0.2)).toStdString(), "0.3");
    EXPECT_EQ(ScriptValueText(TOracleValue(2.0)).toStdString(), "2");
    const QDate day(2024, 3, 5);
    const QString date = QLocale().toString(day, QLocale::ShortFormat);
    EXPECT_EQ(ScriptValueText(TOracleValue(QDateTime(day, QTime(0, 0)))), date);
    EXPECT_EQ(ScriptValueText(TOracleValue(QDateTime(day, QTime(13, 4, 5)))), date + " 13:04:05");
}

}
