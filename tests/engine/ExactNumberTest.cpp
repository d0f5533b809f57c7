// NUMBER keeps Oracle's 38 to 40 significant digits through arithmetic, rounding, aggregates
// and conversions to and from text. The answers follow Oracle's rule of 20 base-100 digits:
// 40 decimal digits when the first pair is full (1/3), 39 when it holds one digit (10/3).
#include "EngineFixture.h"

namespace {

class TExactNumberTest : public TEngineFixture
{
};

std::string Repeat(char c, int count)
{
    return std::string(size_t(count), c);
}

TEST_F(TExactNumberTest, ArithmeticKeepsFortyDigits)
{
    const std::string third = "." + Repeat('3', 40);
    const std::string twoThirds = "." + Repeat('6', 39) + "7";
    const std::string tenThirds = "3." + Repeat('3', 38);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"select to_char(1/3) from dual", third},
        {"select to_char(-1/3) from dual", "-" + third},
        {"select to_char(2/3) from dual", twoThirds},
        {"select to_char(10/3) from dual", tenThirds},
        {"select to_char(1/3*3) from dual", "." + Repeat('9', 40)},
        {"select to_char(1/3 + 2/3) from dual", "1"},
        {"select to_char(power(3, -1)) from dual", third},
        {"select to_char(99999999999999999999 + 1) from dual", "100000000000000000000"},
        {"select to_char(99999999999999999999 * 99999999999999999999) from dual", "9999999999999999999800000000000000000001"},
        {"select to_char(12345678901234567890123456789012345678) from dual", "12345678901234567890123456789012345678"},
        {"select to_char(12345678901234567890123456789012345678 + 1) from dual", "12345678901234567890123456789012345679"},
        {"select to_char(-12345678901234567890123456789012345678 - 2) from dual", "-12345678901234567890123456789012345680"},
        {"select to_char(12345678901234567890123456789012345678 / 2) from dual", "6172839450617283945061728394506172839"},
        {"select to_char(mod(12345678901234567890123, 10)) from dual", "3"},
        {"select to_char(mod(-12345678901234567890123, 7)) from dual", "-3"},
        {"select to_char(power(2, 100)) from dual", "1267650600228229401496703205376"},
        {"select to_char(power(1.5, 3)) from dual", "3.375"},
        {"select to_char(abs(-1/3)) from dual", third},
        {"select to_char(round(2/3, 5)) from dual", ".66667"},
        {"select to_char(trunc(2/3, 30)) from dual", "." + Repeat('6', 30)},
        {"select to_char(round(12345678901234567890123.5)) from dual", "12345678901234567890124"},
        {"select to_char(trunc(12345678901234567890123, -20)) from dual", "12300000000000000000000"},
        {"select to_char(9223372036854775807 + 1) from dual", "9223372036854775808"},
        {"select to_char(1e20) from dual", "100000000000000000000"},
        {"select to_char(0.00001) from dual", ".00001"},
        {"select to_char(0.1 + 0.2) from dual", ".3"},
        {"select to_char(to_number('123456789012345678901234567890.5') * 2) from dual", "246913578024691357802469135781"},
        {"select to_char('99999999999999999999' + 1) from dual", "100000000000000000000"},
        {"select 'n=' || (99999999999999999999 + 1) from dual", "n=100000000000000000000"},
    };
    for (const auto& [sql, expected] : cases) {
        try {
            EXPECT_EQ(Value(QString::fromStdString(sql)).toStdString(), expected) << sql;
        } catch (const TEngineError& error) {
            ADD_FAILURE() << sql << ": " << error.what();
        }
    }
}

// Integer arithmetic that passes 64 bits moves to decimal without a detour through a double:
// 3037000500^2 = 9223372037000250000 has 15 significant digits, yet its nearest double is
// 9223372037000249344. Worked out by hand: 2^63 = 9223372036854775808.
TEST_F(TExactNumberTest, ArithmeticPastSixtyFourBitsStaysExact)
{
    ExpectValues({
        {"select to_char(3037000500 * 3037000500) from dual", "9223372037000250000"},
        {"select to_char(3037000500 * 3037000500 - 1) from dual", "9223372037000249999"},
        {"select to_char(-(3037000500 * 3037000500) + 1) from dual", "-9223372037000249999"},
        {"select to_char(-3037000500 * 3037000500 - 1) from dual", "-9223372037000250001"},
        {"select (3037000500 * 3037000500 - 1) - 9223372037000249000 from dual", "999"},
        {"select -(3037000500 * 3037000500 - 1) + 9223372037000249000 from dual", "-999"},
        {"select (9223372036854775807 + 2) - 9223372036854775000 from dual", "809"},
        {"select (-9223372036854775807 - 5) + 9223372036854775000 from dual", "-812"},
        {"select to_char(-(-9223372036854775807 - 1)) from dual", "9223372036854775808"},
        {"select to_char(-(-9223372036854775807 - 2)) from dual", "9223372036854775809"},
        {"select to_char(9223372036854775807 * 2 - 9223372036854775807) from dual", "9223372036854775807"},
        {"select sum(n) - 9223372036854775000 from (select 9223372036854775807 n from dual union all select 3 from dual)", "810"},
        {"select to_char(sum(n)) from (select -9223372036854775807 n from dual union all select -3 from dual)",
         "-9223372036854775810"},
        {"select to_char(-sum(n)) from (select 9223372036854775807 n from dual union all select 3 from dual)",
         "-9223372036854775810"},
    });
}

TEST_F(TExactNumberTest, AggregatesAddExactly)
{
    ExpectValues({
        {"select to_char(sum(n)) from (select 1/3 n from dual union all select 2/3 from dual)", "1"},
        {"select to_char(avg(n)) from (select 1 n from dual union all select 1 from dual union all select 2 from dual)",
         "1.33333333333333333333333333333333333333"},
        {"select to_char(sum(n)) from (select 9223372036854775807 n from dual union all select 9223372036854775807 from dual)",
         "18446744073709551614"},
    });
}

TEST_F(TExactNumberTest, FormatModelsShowEveryDigit)
{
    ExpectValues({
        {"select to_char(123.45, 'FM999.009') from dual", "123.45"},
        {"select to_char(123.4, 'FM999.99') from dual", "123.4"},
        {"select to_char(0.1, 'FM990.00') from dual", "0.10"},
        {"select to_char(5, 'FM9.909') from dual", "5.00"},
        {"select to_char(12345678901234567890, '99999999999999999999') from dual", " 12345678901234567890"},
        {"select to_char(1/3, 'FM0.00000000000000000000000000000') from dual", "0.33333333333333333333333333333"},
        {"select to_char(-2/3, '0.999') from dual", "-0.667"},
    });
}

TEST_F(TExactNumberTest, SignCurrencyScaleScientificRomanAndTextMinimumElements)
{
    ExpectValues({
        {"select to_char(-123, 'S999') from dual", "-123"},
        {"select to_char(123, 'S999') from dual", "+123"},
        {"select to_char(5, 'S999') from dual", "  +5"},
        {"select to_char(123, '999S') from dual", "123+"},
        {"select to_char(-123, '999S') from dual", "123-"},
        {"select '[' || to_char(0, 'B999') || ']' from dual", "[    ]"},
        {"select to_char(12, 'B999') from dual", "  12"},
        {"select to_char(1234.5, 'FML9999.00') from dual", "$1234.50"},
        {"select to_char(1234.5, 'FMC9999.00') from dual", "USD1234.50"},
        {"select to_char(1234.5, 'FMU9999.99') from dual", "$1234.5"},
        {"select to_char(-1234.5, 'L9999.00') from dual", "-$1234.50"},
        {"select to_char(123.456, '999V99') from dual", " 12346"},
        {"select to_char(1234567, 'FM9.9EEEE') from dual", "1.2E+06"},
        {"select to_char(-0.000123, 'FM9.99EEEE') from dual", "-1.23E-04"},
        {"select to_char(9.96, 'FM9.9EEEE') from dual", "1.0E+01"},
        {"select to_char(1999, 'FMRN') from dual", "MCMXCIX"},
        {"select to_char(4, 'FMrn') from dual", "iv"},
        {"select '[' || to_char(2024, 'RN') || ']' from dual", "[         MMXXIV]"},
        {"select to_char(1/4, 'TM') from dual", ".25"},
        {"select to_char(1234, 'TME') from dual", "1.234E+03"},
        {"select to_char(1/3, 'TM9') from dual", ".3333333333333333333333333333333333333333"},
        {"select to_char(to_number('-AusDollars100', 'L9G999D99', ' NLS_NUMERIC_CHARACTERS = '',.'' NLS_CURRENCY = ''AusDollars'' ')) from dual",
         "-100"},
        {"select to_char(to_number('$1,234.50', 'L9,999.99')) from dual", "1234.5"},
        {"select to_char(to_number('123-', '999S')) from dual", "-123"},
        {"select to_char(to_number('12345678901234567890123', '99999999999999999999999')) from dual", "12345678901234567890123"},
    });
}

} // namespace

// X writes the whole value in hexadecimal: a leading blank unless FM or a leading 0, lower-case
// digits for x, '#' for a value too wide or negative; TO_NUMBER reads hexadecimal text back.
TEST_F(TExactNumberTest, HexadecimalModels)
{
    ExpectValues({
        {"select '[' || to_char(255, 'XX') || ']' from dual", "[ FF]"},
        {"select '[' || to_char(255, 'xxxx') || ']' from dual", "[   ff]"},
        {"select '[' || to_char(255, 'FMXXXX') || ']' from dual", "[FF]"},
        {"select '[' || to_char(255, '0XXX') || ']' from dual", "[00FF]"},
        {"select '[' || to_char(10.5, 'X') || ']' from dual", "[ B]"},
        {"select '[' || to_char(4096, 'XX') || ']' from dual", "[###]"},
        {"select '[' || to_char(-1, 'XX') || ']' from dual", "[###]"},
        {"select to_char(18446744073709551615, 'FMXXXXXXXXXXXXXXXX') from dual", "FFFFFFFFFFFFFFFF"},
        {"select to_number('ff', 'XX') from dual", "255"},
        {"select to_number('7FFFFFFF', 'FMXXXXXXXX') from dual", "2147483647"},
    });
}
