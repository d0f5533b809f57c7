// Expression forms over the demo schema: calls written in a shape Oracle refuses name Oracle's
// error at the token that shows the fault, and the literals, conditions and window frames Oracle
// reads give Oracle's answers.
#include "DemoQueryFixture.h"

namespace {

class TExpressionFormsTest : public TDemoQueryFixture
{
};

TEST_F(TExpressionFormsTest, RefusedFormsNameOraclesErrorWhereTheFaultIs)
{
    const struct
    {
        const char* Sql;
        int Code;
        int Column;
    } cases[] = {
        {"select listagg(ename, ',', 'x') within group (order by ename) from emp", 909, 8},
        {"select listagg(ename, ',' on overflow) within group (order by ename) from emp", 905, 38},
        {"select listagg(ename returning clob) within group (order by ename) from emp", 907, 22},
        {"select ratio_to_report(distinct sal) over () from emp", 30482, 24},
        {"select ratio_to_report(sal, comm) over () from emp", 909, 8},
        {"select extract(timezone_hour from systimestamp) from dual", 3001, 16},
        {"select interval '1' fortnight from dual", 30089, 21},
        {"select percentile_cont(0.5, 0.2) within group (order by sal) from emp", 909, 8},
        {"select sum(sal) within group (order by sal) from emp", 933, 17},
        {"select trim(leading 'x') from dual", 905, 24},
        {"select trim('x' from) from dual", 936, 21},
        {"select trim(ename) over () from emp", 923, 20},
        {"select first_value(sal, 1) ignore nulls over (order by sal) from emp", 909, 8},
        {"select sum(sal) ignore nulls over () from emp", 933, 17},
        {"select count(*) over (order by sal rows 'a' preceding) from emp", 1722, 41},
        {"select to_number('x' default 0 on conversion error) from dual", 3001, 22},
        {"select cast('5' as number default 0 on conversion error) from dual", 3001, 27},
        {"select upper(ename extra) from emp", 907, 20},
        {"select hr.pay.raise(1) from dual", 904, 8},
        {"select 1 from dual where 1 is maybe", 908, 31},
        // The demo schema holds no collection type for TABLE() to read.
        {"select * from table(num_list(1))", 22905, 15},
    };
    for (const auto& c : cases) {
        const TEngineError error = ErrorOf(c.Sql);
        EXPECT_EQ(error.Code, c.Code) << c.Sql << ": " << error.what();
        EXPECT_EQ(error.Column, c.Column) << c.Sql;
    }
    EXPECT_EQ(ErrorOf("select hr.pay.raise(1) from dual").Message, QStringLiteral("ORA-00904: \"HR\".\"PAY\".\"RAISE\": invalid identifier"));
}

// Oracle reads a datetime literal's fields of one digit as well, and names the field out of range.
TEST_F(TExpressionFormsTest, DatetimeLiteralsReadAsOracleReadsThem)
{
    ExpectRows({
        {"select to_char(date '2020-1-5', 'YYYY-MM-DD') from dual", {"2020-01-05"}},
        {"select to_char(timestamp '2020-02-29 7:05:09', 'YYYY-MM-DD HH24:MI:SS') from dual", {"2020-02-29 07:05:09"}},
    });
    ExpectErrors({
        {"select date '2020-13-01' from dual", 1843},
        {"select date '2021-02-29' from dual", 1847},
        {"select timestamp '2020-01-01 24:00:00' from dual", 1850},
        {"select timestamp '2020-01-01 10:60:00' from dual", 1851},
        {"select date '01/02/2020' from dual", 1861},
        {"select timestamp '2020-01-01 10:00:00 +02:00' from dual", 3001},
    });
}

// A number closed by d or f is a BINARY_DOUBLE or BINARY_FLOAT literal: a double in arithmetic
// (7d / 2 is no integer division), stored and assigned as one.
TEST_F(TExpressionFormsTest, BinaryLiteralsAreDoubles)
{
    ExpectRows({
        {"select 1.5d, 2D + 1, 1e3f, -.5F, 1.f from dual", {"1.5|3|1000|-0.5|1"}},
        {"select 7d / 2, 2d * 3 / 4 from dual", {"3.5|1.5"}},
        {"select count(*) from emp where sal > 2.5e3d", {"8"}},
        {"select 1 d, 2f from dual", {"1|2"}},
        {"select count(*) from (select 1 from emp where rownum <= 2d)", {"2"}},
        {"select count(*) from (select 1 from emp where rownum between 1f and 3d)", {"3"}},
        {"select max(s) from (select sum(sal) over (order by empno rows 1d preceding) s from emp)", {"10050"}},
    });

    const std::unique_ptr<TEngineCursor> cursor = Execute("select 2d, 2f, 2 from dual");
    EXPECT_EQ(cursor->Column(0).Type, cursor->Column(1).Type);
    EXPECT_NE(cursor->Column(0).Type, cursor->Column(2).Type) << "a binary literal is no integer";

    Execute("create table reals (r number)");
    Execute("insert into reals values (1.25d)");
    Execute("insert into reals values (-2F), (3d / 2)");
    EXPECT_EQ(Rows("select r from reals order by r").join(' '), "-2 1.25 1.5");

    Database->EnableServerOutput(2000);
    Execute("begin declare x binary_double := 1.5d; y binary_float := 2f * x; begin dbms_output.put_line(x || ' ' || y); end; end;");
    EXPECT_EQ(Output().join('|'), "1.5 3");
}

// A NUMBER is never NaN nor infinite, and Null is neither unknown nor known to be; IS TRUE and
// IS FALSE take Null for neither.
TEST_F(TExpressionFormsTest, IsConditionsTestValues)
{
    ExpectRows({
        {"select count(*) from emp where sal is nan", {"0"}},
        {"select count(*) from emp where sal is not nan", {"14"}},
        {"select count(*) from emp where comm is not infinite", {"3"}},
        {"select count(*) from emp where not (comm is infinite)", {"3"}},
        {"select count(*) from emp where (comm > 0) is true", {"2"}},
        {"select count(*) from emp where (comm > 0) is not false", {"13"}},
    });
}

// RANGE offsets of DAY to SECOND intervals, with precisions, count the days between dates.
TEST_F(TExpressionFormsTest, RangeFramesTakeDayToSecondIntervals)
{
    Execute("create table events (at date)");
    for (const char* at : {"2020-01-01 00:00:00", "2020-01-02 06:00:00", "2020-01-02 18:00:00", "2020-01-04 00:00:00"})
        Execute(QStringLiteral("insert into events values (to_date('%1', 'YYYY-MM-DD HH24:MI:SS'))").arg(QLatin1String(at)));
    EXPECT_EQ(Rows("select count(*) over (order by at range between interval '1 12' day to hour preceding and current row)"
                   " from events order by at"),
              QStringList({"1", "2", "2", "2"}));
    EXPECT_EQ(Rows("select count(*) over (order by at range interval '1' day(3) preceding) from events order by at"),
              QStringList({"1", "1", "2", "1"}));
    EXPECT_EQ(ErrorOf("select count(*) over (order by at range interval '1 x' day to hour preceding) from events").Code, 1867);
}

// PERCENTILE_CONT interpolates between the values around row 1 + p * (n - 1), exactly;
// PERCENTILE_DISC is the first value whose share of the rows reaches p; Nulls are left out.
TEST_F(TExpressionFormsTest, PercentilesOfAnOrderedGroup)
{
    Execute("create table pay (dept number, amount number)");
    for (const char* row : {"1, 10", "1, 20", "1, 30", "1, 40", "2, 5", "2, null", "2, 15"})
        Execute(QStringLiteral("insert into pay values (%1)").arg(QLatin1String(row)));
    ExpectRows({
        {"select dept, percentile_cont(0.5) within group (order by amount) from pay group by dept order by dept", {"1|25", "2|10"}},
        {"select percentile_cont(0.1) within group (order by amount) from pay where dept = 1", {"13"}},
        {"select percentile_cont(0.5) within group (order by amount desc) from pay where dept = 1", {"25"}},
        {"select dept, percentile_disc(0.5) within group (order by amount) from pay group by dept order by dept", {"1|20", "2|5"}},
        {"select percentile_disc(0.3) within group (order by amount desc) from pay where dept = 1", {"30"}},
        {"select amount, percentile_cont(0.5) within group (order by amount) over (partition by dept) from pay where dept = 1"
         " order by amount",
         {"10|25", "20|25", "30|25", "40|25"}},
        {"select percentile_disc(0.5) within group (order by amount) from pay where dept = 3", {"<null>"}},
    });
    EXPECT_EQ(ErrorOf("select percentile_cont(1.5) within group (order by amount) from pay").Code, 30493);
}

} // namespace
