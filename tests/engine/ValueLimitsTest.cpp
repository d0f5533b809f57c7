// Oracle's bounds on values: VARCHAR2 results of 4000 bytes in SQL and 32767 in PL/SQL, CLOBs
// bounded by memory (ORA-04030, with the process alive), NUMBER's range and DATE's years.
#include "EngineFixture.h"

#include <QFile>

#include <sys/resource.h>

#include <cstdlib>

namespace {

struct TValueCase
{
    const char* Sql;
    const char* Answer; // the value, or the error message when Error
    bool Error;
};

} // namespace

class TValueLimitsTest : public TEngineFixture
{
protected:
    void Check(std::initializer_list<TValueCase> cases)
    {
        for (const TValueCase& c : cases) {
            if (c.Error)
                EXPECT_EQ(ErrorOf(c.Sql).Message.toStdString(), c.Answer) << c.Sql;
            else
                EXPECT_EQ(Value(c.Sql).toStdString(), c.Answer) << c.Sql;
        }
    }

    // Runs a block that sets :n and returns it.
    QString BlockResult(const QString& block)
    {
        Binds.insert("N", TEngineValue());
        Execute(block);
        return Text(Binds.value("N"));
    }
};

TEST_F(TValueLimitsTest, SqlCharacterResultsStopAtFourThousandBytes)
{
    const char* tooLong = "ORA-01489: result of string concatenation is too long";
    Check({
        {"select length(rpad('x', 1000000000, 'y')) from dual", "4000", false},
        {"select length(rpad('x', 1e12)) from dual", "4000", false},
        {"select length(lpad('x', 4001)) from dual", "4000", false},
        // Two-byte characters: 2000 of them fill 4000 bytes.
        {"select length(rpad('x', 5000, '\u00e9')) from dual", "2000", false},
        {"select rpad('abc', 2) from dual", "ab", false},
        {"select rpad('x', 0) from dual", "<null>", false},
        {"select rpad('x', -5) from dual", "<null>", false},
        {"select length(rpad('x', 2000) || rpad('y', 2000)) from dual", "4000", false},
        {"select length(rpad('x', 4000) || 'y') from dual", tooLong, true},
        {"select concat(rpad('a', 4000), 'b') from dual", tooLong, true},
        {"select length(replace(rpad('x', 3000, 'x'), 'x', 'y')) from dual", "3000", false},
        {"select replace(rpad('x', 3000, 'x'), 'x', 'yy') from dual", tooLong, true},
        {"select regexp_replace(rpad('x', 3000, 'x'), 'x', 'yy') from dual", tooLong, true},
    });
}

TEST_F(TValueLimitsTest, PlsqlCharacterResultsStopAtThirtyTwoKilobytesAndClobsGoOn)
{
    const std::string bufferTooSmall = "ORA-06502: PL/SQL: numeric or value error: character string buffer too small";
    EXPECT_EQ(BlockResult("declare v varchar2(32767); begin v := rpad('x', 20000) || rpad('y', 12767); :n := length(v); end;"), "32767");
    EXPECT_EQ(BlockResult("declare v varchar2(32767); begin v := rpad('x', 40000); :n := length(v); end;"), "32767");
    EXPECT_TRUE(ErrorOf("declare v varchar2(32767); begin v := rpad('x', 32767) || 'y'; end;").Message.toStdString().starts_with(bufferTooSmall));
    // A CLOB variable grows past any VARCHAR2.
    EXPECT_EQ(BlockResult("declare c clob := rpad('x', 30000, 'x'); begin c := c || c || c; :n := length(c); end;"), "90000");
    // In SQL, a CLOB value longer than a VARCHAR2 stays a CLOB when joined to more text.
    Execute("create table docs (body clob)");
    Binds.insert("BODY", QString(10000, u'z'));
    Execute("insert into docs values (:body)");
    EXPECT_EQ(Value("select length(body || 'x') from docs"), "10001");
}

// A CLOB is a CLOB by its type, not by its length: two short ones join past 4000 bytes. A
// VARCHAR2 column of the same name in another table stays bounded.
TEST_F(TValueLimitsTest, ShortClobsJoinPastFourThousandBytes)
{
    Execute("create table docs (body clob, note varchar2(4000))");
    Execute("insert into docs values (rpad('x', 3000, 'x'), rpad('y', 3000, 'y'))");
    Execute("create table notes (body varchar2(4000))");
    Execute("insert into notes values (rpad('z', 3000, 'z'))");
    const char* tooLong = "ORA-01489: result of string concatenation is too long";
    Check({
        {"select length(body || body) from docs", "6000", false},
        {"select length(d.body || '-' || d.body) from docs d", "6001", false},
        {"select length(concat(body, note)) from docs", "6000", false},
        {"select length(note || to_clob(note)) from docs", "6000", false},
        {"select length(nvl(body, 'a') || note) from docs", "6000", false},
        {"select length((body || 'a') || (note || 'b')) from docs", "6002", false},
        {"select length(note || note) from docs", tooLong, true},
        {"select concat(note, note) from docs", tooLong, true},
        {"select length(body || body) from notes", tooLong, true},
        {"select length(n.body || d.note) from notes n, docs d", tooLong, true},
    });
    Execute("update docs set body = body || body || body");
    EXPECT_EQ(Value("select length(body) from docs"), "9000");
}

// What REPLACE, LPAD, RPAD and REGEXP_REPLACE make from a CLOB is a CLOB, however short the CLOB
// they start from; made from a VARCHAR2 it stays bounded.
TEST_F(TValueLimitsTest, ShortClobsGrowPastFourThousandBytesThroughReplaceAndPads)
{
    Execute("create table docs (body clob, note varchar2(4000))");
    Execute("insert into docs values (rpad('x', 3000, 'x'), rpad('y', 3000, 'y'))");
    const char* tooLong = "ORA-01489: result of string concatenation is too long";
    Check({
        {"select length(replace(body, 'x', 'yy')) from docs", "6000", false},
        {"select length(rpad(body, 5000, 'a')) || '/' || length(lpad(body, 5000)) from docs", "5000/5000", false},
        {"select length(lpad(to_clob('a'), 5000)) from dual", "5000", false},
        {"select length(regexp_replace(body, 'x', 'yy')) from docs", "6000", false},
        {"select length(rpad(replace(body, 'x', 'y'), 5000)) from docs", "5000", false},
        {"select length(replace(body, 'x', 'yy') || note) from docs", "9000", false},
        {"select replace(note, 'y', 'zz') from docs", tooLong, true},
        {"select regexp_replace(note, 'y', 'zz') from docs", tooLong, true},
        {"select length(rpad(note, 5000)) from docs", "4000", false},
    });
}

TEST_F(TValueLimitsTest, NumbersBeyondNumbersRangeAndDatesBeyondYear9999AreRefused)
{
    const char* overflow = "ORA-01426: numeric overflow";
    const char* year = "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
    Check({
        {"select 1e126 from dual", overflow, true},
        {"select 1e125 * 100 from dual", overflow, true},
        {"select -1e125 * 10 from dual", overflow, true},
        {"select power(10, 200) from dual", overflow, true},
        {"select exp(300) from dual", overflow, true},
        {"select to_number('1e130') from dual", overflow, true},
        {"select power(2, 10) from dual", "1024", false},
        {"select power(-8, 0.5) from dual", "ORA-01428: argument '-8' is out of range", true},
        // 2^63, one past the largest 64-bit integer, exactly.
        {"select to_char(abs(-9223372036854775808)) from dual", "9223372036854775808", false},
        {"select to_char(9223372036854775807 + 1) from dual", "9223372036854775808", false},
        {"select to_char(add_months(date '9999-11-30', 1), 'YYYY-MM-DD') from dual", "9999-12-31", false},
        {"select add_months(date '9999-12-31', 1) from dual", year, true},
        {"select add_months(date '2000-01-31', 1e12) from dual", year, true},
        {"select to_date('9999-12-31', 'YYYY-MM-DD') + 1 from dual", year, true},
    });
}

// Under a memory limit, a CLOB doubled until memory runs out fails its statement with ORA-04030
// and the connection goes on; the limit is set in a child process of its own.
TEST_F(TValueLimitsTest, StatementThatCannotGetMemoryFailsAloneWithOra04030)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#else
    auto run = [this] {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly))
            std::_Exit(3);
        const QByteArray text = status.readAll();
        const qsizetype at = text.indexOf("VmSize:");
        const rlim_t used = rlim_t(text.mid(at + 7).trimmed().split(' ').first().toLongLong()) * 1024;
        const rlimit limit{used + (rlim_t(400) << 20), used + (rlim_t(400) << 20)};
        if (at < 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            std::_Exit(3);
        try {
            Execute("declare c clob := 'x'; begin loop c := c || c; end loop; end;");
            std::_Exit(4);
        } catch (const TEngineError& error) {
            if (error.Code != 4030)
                std::_Exit(5);
        }
        std::_Exit(Value("select 'alive' from dual") == "alive" ? 0 : 6);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
#endif
}
