// Answers that must be Oracle's: result types from the statement, decimal NUMBER arithmetic,
// declared sizes, and text meeting dates through the session's date format.
#include "EngineFixture.h"

#include "engine/DemoSchema.h"

namespace {

class TOracleAnswersTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        CreateDemoSchema(*Database);
    }

    int ErrorCode(const QString& sql)
    {
        try {
            Execute(sql);
        } catch (const TEngineError& error) {
            return error.Code;
        }
        return 0;
    }

    QList<int> TypeCodes(const QString& sql)
    {
        auto cursor = Execute(sql);
        QList<int> codes;
        for (int i = 0; i < cursor->ColumnCount(); ++i)
            codes << cursor->Column(i).Type;
        return codes;
    }
};

} // namespace

TEST_F(TOracleAnswersTest, ResultTypesComeFromTheStatementNotTheFirstRow)
{
    Execute("create table rates (id number(4), pct number(2,2))");
    Execute("insert into rates values (1, null)");
    Execute("insert into rates values (2, 0.4)");
    Execute("insert into rates values (3, 0.15)");
    const struct
    {
        const char* Sql;
        QStringList Rows;
    } cases[] = {
        {"select nvl(pct, 0) from rates order by id", {"0", "0.4", "0.15"}},
        {"select case when id = 1 then 0 else 0.5 end from rates order by id", {"0", "0.5", "0.5"}},
        {"select decode(id, 1, 0, 2.5) from rates order by id", {"0", "2.5", "2.5"}},
        {"select coalesce(pct, id) from rates order by id", {"1", "0.4", "0.15"}},
        {"select id / 2 from rates order by id", {"0.5", "1", "1.5"}},
        {"select x from (select nvl(pct, 0) x, id from rates) order by id", {"0", "0.4", "0.15"}},
        {"select 1 from dual union all select 2.5 from dual", {"1", "2.5"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rows(c.Sql), c.Rows) << c.Sql;
    // Types hold for results without rows too, and text that looks like a date stays text.
    EXPECT_EQ(TypeCodes("select nvl(pct, 0), count(*), to_char(sysdate, 'YYYY-MM-DD HH24:MI:SS'), max(hiredate),"
                        " hiredate + 1, sal * 1.1, ename || 'x', sysdate from emp, rates where 1 = 0 group by pct, hiredate, sal, ename"),
              QList<int>({4, 3, 5, 12, 12, 4, 5, 12}));
    auto cursor = Execute("select to_char(hiredate, 'YYYY-MM-DD HH24:MI:SS') t from emp where empno = 7101");
    EXPECT_EQ(cursor->Value(0).index(), 4u); // text
    auto typed = Execute("select nvl(sal, 0) s from emp where empno = 7258");
    EXPECT_EQ(typed->Column(0).Type, 4);
    EXPECT_EQ(Text(typed->Value(0)), "3275.5");
}

TEST_F(TOracleAnswersTest, NumbersAreDecimal)
{
    Execute("create table lines (id number, amount number(10,2))");
    for (int i = 1; i <= 10; ++i)
        Execute(QStringLiteral("insert into lines values (%1, 0.1)").arg(i));
    Execute("insert into lines values (11, 19.99)");
    Execute("insert into lines values (12, 0.01)");
    ExpectValues({
        {"select case when 0.1 + 0.2 = 0.3 then 'equal' else 'differs' end from dual", "equal"},
        {"select case when 1 - 0.9 = 0.1 then 'equal' else 'differs' end from dual", "equal"},
        {"select case when 1.1 * 3 = 3.3 then 'equal' else 'differs' end from dual", "equal"},
        {"select case when sum(amount) = 21 then 'equal' else 'differs' end from lines", "equal"},
        {"select case when sum(amount) = 1 then 'equal' else 'differs' end from lines where id <= 10", "equal"},
        {"select case when avg(amount) = 0.1 then 'equal' else 'differs' end from lines where id <= 10", "equal"},
        {"select max(running) from (select sum(amount) over (order by id) running from lines where id <= 10)", "1"},
        {"select case when max(running) = 1 then 'equal' else 'differs' end from (select sum(amount) over (order by id) running from lines where id <= 10)", "equal"},
        {"select 2 + 3 * 4 - 1 from dual", "13"},
        {"select 7 / 2 from dual", "3.5"},
        {"select -(0.1 + 0.2) * 10 from dual", "-3"},
        {"select sum(id) from lines", "78"},
        {"select round(1.005, 2) from dual", "1.01"},
        {"select trunc(1.279, 2) from dual", "1.27"},
        {"select '1.5' + 1 from dual", "2.5"},
    });
    EXPECT_EQ(Execute("select 2 + 3 from dual")->Value(0).index(), 2u); // integers stay integers
    EXPECT_EQ(ErrorCode("select 'abc' + 1 from dual"), 1722);
    EXPECT_EQ(ErrorCode("select 1 / 0 from dual"), 1476);
}

// Integer arithmetic whose result leaves 64 bits goes on in decimal, where SQLite's own would
// go over to floating point and lose the last digits on the way back.
TEST_F(TOracleAnswersTest, IntegersPastSixtyFourBitsGoOnInDecimal)
{
    Execute("create table wide (n number(19), m integer)");
    Execute("insert into wide values (9000000000000000000, 4611686018427387904)");
    ExpectValues({
        {"select 9223372036854775807 + 1 - 9223372036854775807 from dual", "1"},
        {"select 4611686018427387904 * 4 / 4 from dual", "4611686018427387904"},
        {"select n + n - n from wide", "9000000000000000000"},
        {"select m * 4 / m from wide", "4"},
        {"select big + 1 - big from (select 9223372036854775807 big from dual)", "1"},
    });
    EXPECT_EQ(Execute("select 2 + 3 from dual")->Value(0).index(), 2u); // small integers stay integers
}

TEST_F(TOracleAnswersTest, DeclaredSizesAreEnforced)
{
    Execute("create table sized (v varchar2(5), n number(8,2), p number(2,2), c char(4), i number(3), d date)");
    const TEngineError tooLong = ErrorOf("insert into sized (v) values ('abcdef')");
    EXPECT_EQ(tooLong.Code, 12899);
    EXPECT_NE(tooLong.Message.indexOf("\"SCOTT\".\"SIZED\".\"V\" (actual: 6, maximum: 5)"), -1) << tooLong.what();
    const struct
    {
        const char* Sql;
        int Code;
    } refused[] = {
        {"insert into sized (p) values (1.5)", 1438},
        {"insert into sized (p) values (0.999)", 1438},
        {"insert into sized (i) values (1000)", 1438},
        {"insert into sized (n) values ('abc')", 1722},
        {"insert into sized values ('a', 1, 0.1, 'x', 1234, null)", 1438},
        {"insert into sized (v) select ename from emp where empno = 7101", 12899},
        {"insert into sized (d) values (42)", 932},
    };
    for (const auto& c : refused)
        EXPECT_EQ(ErrorCode(c.Sql), c.Code) << c.Sql;
    Execute("insert into sized (v, n, p, c, i) values ('abcde', 1234.567, 0.125, 'ab', 12.5)");
    EXPECT_EQ(Rows("select v, n, p, c || '|', i from sized"), QStringList({"abcde|1234.57|0.13|ab  ||13"}));
    Execute("delete from sized");
    Execute("insert into sized (n, v) values (1.005, 'a'), (2.345, 'b'), (-0.5, '')");
    EXPECT_EQ(Value("select count(*) from sized where v is null and n = -0.5"), "1");
    Execute("delete from sized where v is null");
    Execute("insert into sized (n, v) select sal / 3, substr(ename, 1, 5) from emp where empno = 7101");
    EXPECT_EQ(Rows("select n, v from sized order by n"), QStringList({"1.01|a", "2.35|b", "2066.67|HARGR"}));
    Execute("update sized set n = n * 1.001 where v = 'a'");
    EXPECT_EQ(Value("select n from sized where v = 'a'"), "1.01");
    EXPECT_EQ(ErrorCode("update sized set v = 'toolong' where v = 'a'"), 12899);
    EXPECT_EQ(ErrorCode("update sized set n = 1000000 where v = 'a'"), 1438);
}

TEST_F(TOracleAnswersTest, TextMeetsDatesThroughTheSessionDateFormat)
{
    ExpectValues({
        {"select count(*) from emp where hiredate > '01-JAN-2017'", "6"},
        {"select count(*) from emp where '01-JAN-2017' < hiredate", "6"},
        {"select count(*) from emp where hiredate between '01-JAN-15' and '31-DEC-16'", "3"},
        {"select count(*) from emp where hiredate in ('05-JUN-13', '12-MAR-11')", "2"},
        {"select hiredate || 'x' from emp where empno = 7258", "05-JUN-13x"},
        {"select 'hired ' || hiredate from emp where empno = 7258", "hired 05-JUN-13"},
        {"select to_char(hiredate) from emp where empno = 7258", "05-JUN-13"},
        {"select to_char(to_date('17-JUN-13')) from dual", "17-JUN-13"},
    });
    Execute("insert into emp (empno, ename, hiredate) values (9001, 'NEW', '17-JUN-13')");
    EXPECT_EQ(Value("select to_char(hiredate, 'YYYY-MM-DD') from emp where empno = 9001"), "2013-06-17");
    EXPECT_NE(ErrorCode("insert into emp (empno, hiredate) values (9002, 'not a date')"), 0);
    Execute("alter session set nls_date_format = 'YYYY-MM-DD'");
    ExpectValues({
        {"select to_char(hiredate) from emp where empno = 7258", "2013-06-05"},
        {"select count(*) from emp where hiredate >= '2020-01-01'", "3"},
        {"select hiredate || '' from emp where empno = 9001", "2013-06-17"},
    });
    Execute("update emp set hiredate = '2024-02-29' where empno = 9001");
    EXPECT_EQ(Value("select to_char(hiredate, 'DD.MM.YYYY') from emp where empno = 9001"), "29.02.2024");
    EXPECT_EQ(Value("select count(*) from emp where hiredate = date '2024-02-29'"), "1");
}

TEST_F(TOracleAnswersTest, CastsAndFormatModels)
{
    Execute("create table stamps (id number, ts timestamp)");
    Execute("insert into stamps values (1, to_timestamp('2024-01-02 03:04:05.250', 'YYYY-MM-DD HH24:MI:SS.FF'))");
    Execute("insert into stamps values (2, to_timestamp('2024-01-02 03:04:05.750', 'YYYY-MM-DD HH24:MI:SS.FF'))");
    Execute("insert into stamps values (3, to_timestamp('2024-01-03 00:00:00', 'YYYY-MM-DD HH24:MI:SS'))");
    ExpectValues({
        {"select count(distinct cast(ts as date)) from stamps", "2"},
        {"select cast(ts as date) from stamps where id = 1", "2024-01-02 03:04:05"},
        {"select to_char(cast(ts as date), 'YYYY-MM-DD HH24:MI:SS') from stamps where id = 2", "2024-01-02 03:04:05"},
        {"select cast('17-JUN-13' as date) from dual", "2013-06-17 00:00:00"},
        {"select cast(1234.567 as number(6,2)) from dual", "1234.57"},
        {"select cast(' 42 ' as number) + 1 from dual", "43"},
        {"select cast(12.5 as varchar2(10)) || '|' from dual", "12.5|"},
        {"select cast(hiredate as varchar2(20)) from emp where empno = 7258", "05-JUN-13"},
        {"select to_char(to_date('2024-01-08', 'YYYY-MM-DD'), 'WW') from dual", "02"},
        {"select to_char(to_date('2024-01-07', 'YYYY-MM-DD'), 'WW IW') from dual", "01 01"},
        {"select to_char(to_date('2000-01-01', 'YYYY-MM-DD'), 'J') from dual", "2451545"},
        {"select to_char(to_date('2451545', 'J'), 'YYYY-MM-DD') from dual", "2000-01-01"},
        {"select to_char(to_date('2024-03-05 13:00', 'YYYY-MM-DD HH24:MI'), 'RM CC Q SSSSS') from dual", "III  21 1 46800"},
        {"select ename nulls from emp where empno = 7101", "HARGREAVE"},
        {"select count(*) rows from emp", "14"},
    });
    EXPECT_EQ(Execute("select ename as nulls from emp")->Column(0).Name, "NULLS");
    EXPECT_EQ(Execute("select cast(ts as date) d from stamps")->Column(0).Type, 12);
    const struct
    {
        const char* Sql;
        int Code;
    } refused[] = {
        {"select to_char(sysdate, 'YYYY-MM-DD BLAH') from dual", 1821},
        {"select to_date('2024', 'YYYY EE') from dual", 1821},
        {"select to_date('05', 'WW') from dual", 1820},
        {"select cast('abcdef' as varchar2(3)) from dual", 25137},
        {"select cast(123.4 as number(2)) from dual", 1438},
        {"alter session set nls_date_format = 'DD-MON-YYYY Q5'", 1821},
        {"alter session set nls_language = 'GERMAN'", 3001},
        {"select to_char(-5, '999MI') from dual", 1481},
        {"select to_char(5, 'S999S') from dual", 1481},
        {"select to_number('1,5', '9X9') from dual", 1481},
    };
    for (const auto& c : refused)
        EXPECT_EQ(ErrorCode(c.Sql), c.Code) << c.Sql;
}

TEST_F(TOracleAnswersTest, LevelInConnectByIsTheLevelOfTheRowJoined)
{
    EXPECT_EQ(Rows("select ename from emp start with mgr is null connect by prior empno = mgr and level <= 2 order by ename"),
              QStringList({"HARGREAVE", "LINDQVIST", "MARSH", "OKAFOR"}));
    EXPECT_EQ(Value("select max(level) from emp start with mgr is null connect by prior empno = mgr and level < 3"), "2");
}
