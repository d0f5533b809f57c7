// The declared length of character result columns, worked out from the statement as Oracle
// does: script output sizes its columns by it, the grid and DESCRIBE show it.
#include "EngineFixture.h"

namespace {

struct TLengthCase
{
    const char* Expression;
    int Length;
};

} // namespace

class TResultLengthTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Execute("create table t (v varchar2(12), c char(3), n number(7,2), d date, ts timestamp)");
    }

    // The length of each expression's column, selected from t.
    void ExpectLengths(std::initializer_list<TLengthCase> cases)
    {
        for (const TLengthCase& c : cases) {
            try {
                auto cursor = Execute(QStringLiteral("select %1 from t").arg(c.Expression));
                EXPECT_EQ(cursor->Column(0).Type, 5) << c.Expression;
                EXPECT_EQ(cursor->Column(0).Size, c.Length) << c.Expression;
            } catch (const TEngineError& error) {
                ADD_FAILURE() << c.Expression << ": " << error.what();
            }
        }
    }
};

TEST_F(TResultLengthTest, ToCharIsAsLongAsItsModelCanWrite)
{
    ExpectLengths({
        {"to_char(d, 'YYYY-MM-DD')", 10},
        {"to_char(d, 'DD-MON-YYYY')", 11},
        {"to_char(d, 'Day')", 9},
        {"to_char(d, 'fmMonth DD, YYYY')", 18},
        {"to_char(d, 'DY HH24:MI:SS AM')", 15},
        {"to_char(d, '\"Q\"Q \"week\" WW')", 10},
        {"to_char(ts, 'HH24:MI:SS.FF3')", 12},
        {"to_char(sysdate, 'J')", 7},
        {"to_char(d)", 9},
        {"to_char(n, '999,990.00')", 11},
        {"to_char(n, 'FM$9990D00')", 9},
        {"to_char(n)", 40},
        {"to_char(v)", 12},
    });
}

TEST_F(TResultLengthTest, CharacterFunctionsFollowTheirArguments)
{
    ExpectLengths({
        {"'abc'", 3},
        {"substr(v, 2, 5)", 5},
        {"substr(v, 2, 50)", 12},
        {"substr(v, 2)", 12},
        {"substr(v, 2, n)", 12},
        {"upper(v)", 12},
        {"lower(c)", 3},
        {"initcap(v)", 12},
        {"trim(v)", 12},
        {"trim(leading '0' from v)", 12},
        {"ltrim(v, 'x')", 12},
        {"rtrim(c)", 3},
        {"lpad(v, 20)", 20},
        {"rpad(n, 6, '*')", 6},
        {"v || c", 15},
        {"v || '-' || to_char(d, 'YYYY')", 17},
        {"nvl(v, 'none')", 12},
        {"coalesce(c, 'a longer text')", 13},
        {"decode(n, 1, 'one', 2, 'twenty two', c)", 10},
        {"case when n > 0 then v else 'x' end", 12},
        {"cast(n as varchar2(7))", 7},
    });
}

TEST_F(TResultLengthTest, LengthsOracleDoesNotTieToTheArgumentsStayOpen)
{
    // The longest value is not known from the statement: the column takes the largest text.
    ExpectLengths({
        {"to_char(ts)", 4000},
        {"to_char(d, v)", 4000},
        {"to_char(ts, 'HH24:MI:SS.FF')", 4000},
        {"lpad(v, n)", 4000},
        {"replace(v, 'a', 'bc')", 4000},
        {"v || n", 4000},
    });
}

TEST_F(TResultLengthTest, ToCharOfADateFollowsTheSessionDateFormat)
{
    const QString query = QStringLiteral("select to_char(d) from t");
    EXPECT_EQ(Execute(query)->Column(0).Size, 9);
    Execute("alter session set nls_date_format = 'YYYY-MM-DD HH24:MI:SS'");
    EXPECT_EQ(Execute(query)->Column(0).Size, 19);
    Execute("alter session set nls_date_format = 'DD-MON-RR'");
    EXPECT_EQ(Execute(query)->Column(0).Size, 9);
}
