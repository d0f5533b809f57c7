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
