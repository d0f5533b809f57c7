// NLS_NUMERIC_CHARACTERS of a session: what ALTER SESSION accepts, and the conversions between
// numbers and text that follow it.
#include "EngineFixture.h"

class TNumericCharactersTest : public TEngineFixture
{
};

TEST_F(TNumericCharactersTest, CommaDecimalGovernsConversionsUntilTheDefaultComesBack)
{
    Execute("create table amounts (a number(8,2))");
    Execute("alter session set nls_numeric_characters = ',.'");
    const struct
    {
        const char* Sql;
        const char* Expected;
    } cases[] = {
        {"select to_char(1234.5, '9G999D99') from dual", " 1.234,50"},
        {"select to_char(1234.5, '9,999.99') from dual", " 1,234.50"}, // "," and "." stay themselves
        {"select to_char(1.5) from dual", "1,5"},
        {"select 2.25 || ' m' from dual", "2,25 m"},
        {"select to_number('1,5') * 2 from dual", "3"},
        {"select to_number('1.234,5', '9G999D9') from dual", "1234.5"},
        {"select '2,5' + 1 from dual", "3.5"},
        {"select value from nls_session_parameters where parameter = 'NLS_NUMERIC_CHARACTERS'", ",."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(c.Sql), c.Expected) << c.Sql;
    Execute("insert into amounts values ('12,75')");
    EXPECT_EQ(Value("select a from amounts"), "12.75");
    // The point is no longer a decimal character in text.
    EXPECT_EQ(ErrorOf("select to_number('1.5') from dual").Code, 1722);
    EXPECT_EQ(ErrorOf("select '1.5' * 2 from dual").Code, 1722);

    Execute("alter session set nls_numeric_characters = '.,'");
    EXPECT_EQ(Value("select to_char(1234.5, '9G999D99') from dual"), " 1,234.50");
    EXPECT_EQ(Value("select to_char(1.5) || '|' || to_number('1.5') from dual"), "1.5|1.5");
    EXPECT_EQ(ErrorOf("select to_number('1,5') from dual").Code, 1722);
}

TEST_F(TNumericCharactersTest, AlterSessionRefusesWhatOracleRefuses)
{
    for (const char* value : {"',,'", "','", "',.;'", "'1.'", "',+'", "'<.'", "'.>'", "''"})
        EXPECT_EQ(ErrorOf(QStringLiteral("alter session set nls_numeric_characters = %1").arg(value)).Code, 12705) << value;
    // A refused value leaves the session as it was; any two other characters are taken.
    EXPECT_EQ(Value("select to_char(0.5, 'FM0D0') from dual"), "0.5");
    Execute("alter session set nls_numeric_characters = ' _'");
    EXPECT_EQ(Value("select to_char(1234567.5, 'FM9G999G999D9') from dual"), "1_234_567 5");
}
