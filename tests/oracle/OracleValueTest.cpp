// Tagged values and their conversions between kinds.
#include "oracle/OracleValue.h"

#include <gtest/gtest.h>

TEST(OracleValueTest, KindsConvertAsOracleDoes)
{
    const QDateTime hired(QDate(2004, 5, 3), QTime(14, 5, 9));
    EXPECT_TRUE(TOracleValue().IsNull());
    EXPECT_EQ(TOracleValue().ToString(), "");
    EXPECT_EQ(TOracleValue(1250.5).Kind(), TOracleValue::Float);
    EXPECT_EQ(TOracleValue(1250.5).ToString(), "1250.5");
    EXPECT_EQ(TOracleValue(7.0).ToString(), "7");
    EXPECT_EQ(TOracleValue(1250.5).ToInt64(), 1251);
    EXPECT_EQ(TOracleValue(qint64(42)).Kind(), TOracleValue::Integer);
    EXPECT_EQ(TOracleValue(qint64(42)).ToDouble(), 42.0);
    EXPECT_EQ(TOracleValue(" 12.5 ").ToDouble(), 12.5);
    EXPECT_EQ(TOracleValue(hired).Kind(), TOracleValue::DateTime);
    EXPECT_EQ(TOracleValue(hired).ToDateTime(), hired);
    EXPECT_EQ(TOracleValue(hired).ToString(), "2004-05-03 14:05:09");
    EXPECT_EQ(TOracleValue(QByteArray("\x01\xAB", 2)).ToString(), "01AB");
    EXPECT_EQ(TOracleValue("x"), TOracleValue(QString("x")));
    EXPECT_FALSE(TOracleValue(qint64(1)) == TOracleValue(1.0));
}

TEST(OracleValueTest, NumberTextKeepsEveryDigitADoubleWouldLose)
{
    struct TCase { const char* Text; TOracleValue::TKind Kind; const char* Back; };
    const TCase cases[] = {
        {"7369", TOracleValue::Integer, "7369"},
        {"-9223372036854775808", TOracleValue::Integer, "-9223372036854775808"},
        {"0012.500", TOracleValue::Float, "12.5"},
        {"-0.1", TOracleValue::Float, "-0.1"},
        {"12345678901234567890", TOracleValue::Decimal, "12345678901234567890"},
        {"12345678901234567890123456789012345678", TOracleValue::Decimal, "12345678901234567890123456789012345678"},
        {"-0.12345678901234567890", TOracleValue::Decimal, "-0.1234567890123456789"},
        {"1234567890123456.5", TOracleValue::Decimal, "1234567890123456.5"},
        {"0", TOracleValue::Integer, "0"},
        {"abc", TOracleValue::Null, ""},
        {"1e5", TOracleValue::Null, ""},
        {"", TOracleValue::Null, ""},
    };
    for (const TCase& c : cases) {
        const TOracleValue value = TOracleValue::FromNumberText(c.Text);
        EXPECT_EQ(value.Kind(), c.Kind) << c.Text;
        EXPECT_EQ(value.ToString().toStdString(), c.Back) << c.Text;
    }
    EXPECT_EQ(TOracleValue::FromNumberText("12345678901234567890").ToDouble(), 12345678901234567890.0);
}
