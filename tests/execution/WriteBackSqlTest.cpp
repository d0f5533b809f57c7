#include "execution/WriteBackSql.h"

#include <gtest/gtest.h>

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
             TCase{TOracleValue(qint64(1250)), TColumnType::Double, "to_number('1250" + numberTail},
             // More digits than 15: every digit the value holds is written.
             TCase{TOracleValue(qint64(12345678901234567)), TColumnType::Double, "to_number('12345678901234567" + numberTail},
             TCase{TOracleValue(0.1 + 0.2), TColumnType::Double, "to_number('0,30000000000000004" + numberTail},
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

}
