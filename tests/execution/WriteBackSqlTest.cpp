#include "execution/WriteBackSql.h"

#include <gtest/gtest.h>

#include "oracle/OracleTypes.h"

#include <QDateTime>

namespace {

TEST(WriteBackSqlTest, LiteralsFollowTheColumnKind)
{
    const QString numberTail = "','9999999999999999999999999999999999999D9999999999999999999999999', "
                               "'NLS_NUMERIC_CHARACTERS = '',''''')";
    struct TCase { TOracleValue Value; TColumnType Type; QString Expected; };
    for (const TCase& c : {
             TCase{TOracleValue(), TColumnType::Double, "NULL"},
             TCase{TOracleValue(), TColumnType::String, "NULL"},
             TCase{TOracleValue(QDateTime(QDate(2004, 5, 3), QTime(14, 5, 9))), TColumnType::Date,
                   "to_date('03.05.2004 14:05:09','DD.MM.YYYY HH24:MI:SS')"},
             TCase{TOracleValue(1250.5), TColumnType::Double, "to_number('1250,5" + numberTail},
             TCase{TOracleValue(qint64(1250)), TColumnType::Double, "1250"},
             // More digits than 15: every digit the value holds is written.
             TCase{TOracleValue(qint64(-1234567890123456789)), TColumnType::Double, "-1234567890123456789"},
             TCase{TOracleValue(0.1 + 0.2), TColumnType::Double, "to_number('0,30000000000000004" + numberTail},
             // Every digit, and never an exponent, which the format model would refuse.
             TCase{TOracleValue(12345678901234567890.0), TColumnType::Double, "to_number('12345678901234567000" + numberTail},
             TCase{TOracleValue::FromNumberText("1234567890123456789012345678901234567"), TColumnType::Double,
                   "to_number('1234567890123456789012345678901234567" + numberTail},
             TCase{TOracleValue::FromNumberText("-0.12345678901234567890"), TColumnType::Double,
                   "to_number('-0,1234567890123456789" + numberTail},
             TCase{TOracleValue(0.000001), TColumnType::Double, "to_number('0,000001" + numberTail},
             // Beyond the model's 37 integer or 25 fraction digits: a plain number that reads back the same.
             TCase{TOracleValue(1.5e-30), TColumnType::Double, "1.5E-30"},
             TCase{TOracleValue::FromNumberText("12345678901234567890123456789012345678"), TColumnType::Double,
                   "12345678901234567890123456789012345678"},
             TCase{TOracleValue(QString("O'Brien")), TColumnType::String, "'O''Brien'"},
             TCase{TOracleValue(QString("x'); drop table t; --")), TColumnType::String, "'x''); drop table t; --'"},
         })
        EXPECT_EQ(WriteBackLiteral(c.Value, c.Type).toStdString(), c.Expected.toStdString());
}

TEST(WriteBackSqlTest, OnlyPlainUpperCaseNamesStayUnquoted)
{
    struct TCase { QString Name; QString Expected; };
    for (const TCase& c : {
             TCase{"SAL", "SAL"},
             TCase{"EMP_NO#2", "EMP_NO#2"},
             TCase{"Sal", "\"Sal\""},
             TCase{"Note Text", "\"Note Text\""},
             TCase{"LEVEL", "\"LEVEL\""},
             TCase{"A\"B", "\"A\"\"B\""},
             TCase{"1ST", "\"1ST\""},
         })
        EXPECT_EQ(WriteBackColumnName(c.Name).toStdString(), c.Expected.toStdString());
}

TEST(WriteBackSqlTest, ConditionsCompareTheValueAsReadExactly)
{
    const QString numberTail = "','9999999999999999999999999999999999999D9999999999999999999999999', "
                               "'NLS_NUMERIC_CHARACTERS = '',''''')";
    struct TCase { TOracleValue Value; int FieldType; QString Expected; };
    for (const TCase& c : {
             TCase{TOracleValue(), otString, "C IS NULL"},
             TCase{TOracleValue(QString()), otString, "C IS NULL"},
             TCase{TOracleValue(QString("O'Brien")), otString, "C='O''Brien'"},
             TCase{TOracleValue(qint64(7369)), otInteger, "C=7369"},
             TCase{TOracleValue::FromNumberText("12345678901234567890"), otFloat, "C=to_number('12345678901234567890" + numberTail},
             TCase{TOracleValue(QDate(2004, 5, 3), QTime(14, 5, 9)), otDate,
                   "C=to_date('03.05.2004 14:05:09','DD.MM.YYYY HH24:MI:SS')"},
             TCase{TOracleValue(QDate(2004, 5, 3), QTime(14, 5, 9, 120)), otTimestamp,
                   "C>=to_timestamp('03.05.2004 14:05:09.120','DD.MM.YYYY HH24:MI:SS.FF3') AND "
                   "C<to_timestamp('03.05.2004 14:05:09.121','DD.MM.YYYY HH24:MI:SS.FF3')"},
             TCase{TOracleValue(QByteArray("\x01\xAB", 2)), otRaw, "C=hextoraw('01AB')"},
             TCase{TOracleValue(QString("long text")), otClob, ""},
             TCase{TOracleValue(QString("long text")), otLong, ""},
             TCase{TOracleValue(QByteArray("\x01", 1)), otBlob, ""},
         })
        EXPECT_EQ(WriteBackCondition("C", c.Value, c.FieldType).toStdString(), c.Expected.toStdString());
}

}
