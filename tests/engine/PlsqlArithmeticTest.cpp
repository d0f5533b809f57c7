// Integer arithmetic and conditions of PL/SQL expressions, which the runner works out itself
// when it can, against answers worked out by hand; the cases at the edges (nulls, fractions,
// overflow, text) must come out as SQL gives them.
#include "EngineFixture.h"

namespace {

class TPlsqlArithmeticTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
    }
};

} // namespace

TEST_F(TPlsqlArithmeticTest, ExpressionsGiveTheirValues)
{
    const struct
    {
        const char* Expression; // over i = 7, n = null
        const char* Value;
    } cases[] = {
        {"2 + 3 * 4", "14"},
        {"-(2 - 5) * 3", "9"},
        {"i * i - 2 * i + 1", "36"},
        {"- - i", "7"},
        {"i / 2", "3.5"},
        {"n + 1", "null"},
        {"1.5 * 2", "3"},
        {"'4' + i", "11"},
        {"mod(i, 4) + 1", "4"},
    };
    for (const auto& c : cases) {
        Execute(QString("declare i pls_integer := 7; n number; v number;"
                        " begin v := %1; dbms_output.put_line(nvl(to_char(v), 'null')); end;")
                    .arg(c.Expression));
        EXPECT_EQ(Output(), QStringList({c.Value})) << c.Expression;
    }
    // Past the 64-bit integers the sum is SQL's, not a wrapped one.
    Execute("begin dbms_output.put_line(9223372036854775807 + 1); end;");
    EXPECT_EQ(Output(), QStringList({"9223372036854775808"}));
}

TEST_F(TPlsqlArithmeticTest, ConditionsDecideBranchesAndLoops)
{
    const struct
    {
        const char* Condition; // over i = 7, n = null
        bool Holds;
    } cases[] = {
        {"i > 6", true},
        {"i * 2 >= 15", false},
        {"i <> 7 or i = 7", true},
        {"i != 7", false},
        {"not (i > 2 and i < 5) and i = 7", true},
        {"(i + 1) * 2 = 16", true},
        {"((i > 1))", true},
        {"n > 0", false},
        {"not (n > 0)", false}, // unknown stays unknown
        {"n is null and i between 1 and 9", true},
    };
    for (const auto& c : cases) {
        Execute(QString("declare i pls_integer := 7; n number; begin if %1 then dbms_output.put_line('yes');"
                        " else dbms_output.put_line('no'); end if; end;")
                    .arg(c.Condition));
        EXPECT_EQ(Output(), QStringList({c.Holds ? "yes" : "no"})) << c.Condition;
    }
    // A WHILE loop over a counter: 1 + 2 + ... + 100 = 5050, and 100 turns.
    Execute("declare i pls_integer := 0; s number := 0; begin while i < 100 loop i := i + 1; s := s + i; end loop;"
            " dbms_output.put_line(i || ' ' || s); end;");
    EXPECT_EQ(Output(), QStringList({"100 5050"}));
}

// A NUMBER variable keeps every digit of a 64-bit integer (a double keeps 15 to 17), whether
// the value comes from the runner's own arithmetic, from SQL, or from text; an integer
// overflow of the runner's arithmetic moves to SQL's exact decimal. 2^53 = 9007199254740992.
TEST_F(TPlsqlArithmeticTest, NumberVariablesKeepEveryDigit)
{
    const struct
    {
        const char* Statement; // assigns v; i = 3037000500
        const char* Value;
    } cases[] = {
        {"v := 9000000000000000 + 1", "9000000000000001"},
        {"v := 9007199254740993", "9007199254740993"},
        {"v := 9223372036854775807 - 1", "9223372036854775806"},
        {"v := -9223372036854775807 - 1", "-9223372036854775808"},
        {"select 9007199254740993 into v from dual", "9007199254740993"},
        {"v := '9007199254740993'", "9007199254740993"},
        {"v := 4611686018427387904 * 2 - 1", "9223372036854775807"},
        {"v := i * i - 9223372037000249001", "999"},
        {"v := -(i * i) + 9223372037000250001", "1"},
        {"v := 9007199254740993; v := v + 2", "9007199254740995"},
        {"v := 100000000000000000000 + 1", "100000000000000000001"},
        {"v := 12345678901234567890123456789012345678; v := v + 1", "12345678901234567890123456789012345679"},
        {"v := i * i * i", "28011385488055777750125000000"},
        {"v := 1 / 3", ".3333333333333333333333333333333333333333"},
        {"select 12345678901234567890 + 1 into v from dual", "12345678901234567891"},
        {"v := 12345678901234567890; if v = 12345678901234567891 then v := 1; elsif v < 12345678901234567891 then v := 2; end if", "2"},
        {"v := -12345678901234567890; v := abs(v) - 12345678901234567889", "1"},
    };
    for (const auto& c : cases) {
        Execute(QString("declare i number := 3037000500; v number; begin %1; dbms_output.put_line(v); end;").arg(c.Statement));
        EXPECT_EQ(Output(), QStringList({c.Value})) << c.Statement;
    }
}

// PLS_INTEGER and BINARY_INTEGER hold -2147483648 .. 2147483647: arithmetic or an assignment
// past that raises ORA-01426 as Oracle does; INTEGER is NUMBER(38) and has no such bound.
TEST_F(TPlsqlArithmeticTest, ThirtyTwoBitIntegersOverflow)
{
    const struct
    {
        const char* Block;
        const char* Outcome; // the line printed, or the error
    } cases[] = {
        {"declare p pls_integer := 2147483647; begin dbms_output.put_line(p); end;", "2147483647"},
        {"declare p pls_integer := -2147483648; begin dbms_output.put_line(p); end;", "-2147483648"},
        {"declare p pls_integer := 2147483647; begin p := p + 1; end;", "ORA-01426: numeric overflow"},
        {"declare p pls_integer := -2147483648; begin p := p - 1; end;", "ORA-01426: numeric overflow"},
        {"declare p binary_integer; begin p := 3000000000; end;", "ORA-01426: numeric overflow"},
        {"declare p pls_integer := 2147483648; begin null; end;", "ORA-01426: numeric overflow"},
        {"declare p pls_integer; begin p := 65536 * 65536; end;", "ORA-01426: numeric overflow"},
        {"declare p pls_integer; begin p := 1e30; end;", "ORA-01426: numeric overflow"},
        {"declare p integer := 2147483647; begin p := p + 1; dbms_output.put_line(p); end;", "2147483648"},
    };
    for (const auto& c : cases) {
        const QString outcome = QString::fromUtf8(c.Outcome);
        if (outcome.startsWith("ORA-")) {
            const TEngineError error = ErrorOf(QString::fromUtf8(c.Block));
            EXPECT_TRUE(error.Message.contains(outcome)) << c.Block << "\n" << error.Message.toStdString();
        } else {
            Execute(QString::fromUtf8(c.Block));
            EXPECT_EQ(Output(), QStringList({outcome})) << c.Block;
        }
    }
}
