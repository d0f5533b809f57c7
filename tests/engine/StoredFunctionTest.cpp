// Stored functions: created, replaced and dropped; called from SQL, views and PL/SQL with
// defaults; listed by the dictionary as FUNCTION with their arguments; their errors carry the
// function's line.
#include "EngineFixture.h"

namespace {

class TStoredFunctionTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
        Execute("create table staff (name varchar2(10), pay number(7,2), hired date)");
        Execute("insert into staff values ('ann', 1000, date '2020-03-01')");
        Execute("insert into staff values ('bob', 2500.5, date '2019-07-15')");
        Execute("create or replace function yearly (p_pay in number, p_months number default 12)\n"
                "  return number deterministic is\n"
                "  v_total number;\n"
                "begin\n"
                "  if p_pay is null then return null; end if;\n"
                "  v_total := p_pay * p_months;\n"
                "  return v_total;\n"
                "end yearly;");
    }
};

} // namespace

TEST_F(TStoredFunctionTest, CalledFromSqlViewsAndPlsql)
{
    EXPECT_EQ(Rows("select name, yearly(pay), scott.yearly(pay, 1) from staff order by name"),
              QStringList({"ann|12000|1000", "bob|30006|2500.5"}));
    EXPECT_EQ(Value("select count(*) from staff where yearly(pay) > 20000"), "1");
    Execute("create view staff_cost as select name, yearly(pay) as cost from staff");
    EXPECT_EQ(Value("select cost from staff_cost where name = 'ann'"), "12000");
    Execute("create function label (p_name varchar2) return varchar2 as\n"
            "begin return upper(p_name) || ':' || yearly(10, 2); end;");
    Execute("declare v varchar2(20); begin\n"
            "  v := label('x');\n"
            "  dbms_output.put_line(v || ' ' || yearly(3));\n"
            "  for r in (select label(name) l from staff order by name) loop dbms_output.put_line(r.l); end loop;\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"X:20 36", "ANN:20", "BOB:20"}));
    // PL/SQL names a function without arguments without brackets.
    Execute("create function answer return number is begin return 42; end;");
    Execute("declare v number := answer; begin\n"
            "  if answer > 40 then dbms_output.put_line(v + answer()); end if;\n"
            "  update staff set pay = answer where name = 'ann';\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"84"}));
    EXPECT_EQ(Value("select pay from staff where name = 'ann'"), "42");
    EXPECT_EQ(Value("select yearly(null) from dual"), "<null>");
}

// Arguments by name take their parameter wherever they stand; the parameters left out take
// their defaults.
TEST_F(TStoredFunctionTest, CalledFromSqlWithArgumentsByName)
{
    Execute("create package pay_calc is function total(p_base number, p_bonus number default 1) return number; end;");
    Execute("create package body pay_calc is\n"
            "  function total(p_base number, p_bonus number default 1) return number is begin return p_base * 10 + p_bonus; end;\n"
            "end;");
    ExpectValues({
        {"select listagg(yearly(p_months => 2, p_pay => pay), ' ') within group (order by name) from staff", "2000 5001"},
        {"select yearly(pay, p_months => 3) from staff where name = 'bob'", "7501.5"},
        {"select yearly(p_pay => 10) from dual", "120"},
        {"select count(*) from staff where yearly(p_pay => pay, p_months => 1) > 2000", "1"},
        {"select pay_calc.total(p_bonus => 5, p_base => 2) + pay_calc.total(3) from dual", "56"},
        {"select scott.pay_calc.total(p_base => 1) from dual", "11"},
    });
    for (const char* call : {"yearly(p_other => 1)", "yearly(p_pay => 1, p_pay => 2)", "yearly(p_months => 1)", "pay_calc.total(p_bonus => 1)"})
        EXPECT_EQ(ErrorOf(QStringLiteral("select %1 from dual").arg(QLatin1StringView(call))).Code, 6553) << call;
}

TEST_F(TStoredFunctionTest, ReplacedDroppedAndListedAsFunctions)
{
    EXPECT_EQ(Rows("select object_name, object_type, status from user_objects where object_name = 'YEARLY'"),
              QStringList({"YEARLY|FUNCTION|VALID"}));
    EXPECT_EQ(Rows("select object_type from user_procedures where object_name = 'YEARLY'"), QStringList({"FUNCTION"}));
    EXPECT_EQ(Value("select text from user_source where name = 'YEARLY' and type = 'FUNCTION' and line = 1"),
              "function yearly (p_pay in number, p_months number default 12)\n");
    Execute("create procedure adjust (p_name in out varchar2, p_total out number, p_row staff%rowtype) is begin null; end;");
    EXPECT_EQ(Rows("select object_name, argument_name, position, sequence, data_type, in_out, defaulted from user_arguments"
                   " order by object_name, position"),
              QStringList({"ADJUST|P_NAME|1|1|VARCHAR2|IN/OUT|N", "ADJUST|P_TOTAL|2|2|NUMBER|OUT|N",
                           "ADJUST|P_ROW|3|3|PL/SQL RECORD|IN|N", "YEARLY|<null>|0|1|NUMBER|OUT|N",
                           "YEARLY|P_PAY|1|2|NUMBER|IN|N", "YEARLY|P_MONTHS|2|3|NUMBER|IN|Y"}));
    EXPECT_EQ(Value("select count(*) from all_arguments where owner = 'SCOTT'"), "6");
    EXPECT_EQ(Value("select yearly(1) from dual"), "12");
    Execute("create or replace function yearly (p_pay number) return number is begin return p_pay * 13; end;");
    EXPECT_EQ(Value("select yearly(1) from dual"), "13");
    EXPECT_EQ(ErrorOf("create function yearly return number is begin return 1; end;").Code, 955);
    EXPECT_EQ(ErrorOf("create or replace procedure yearly is begin null; end;").Code, 955);
    EXPECT_EQ(ErrorOf("drop procedure yearly").Code, 4043);
    Execute("drop function yearly");
    EXPECT_EQ(ErrorOf("select yearly(1) from dual").Message.toStdString(), "ORA-00904: \"YEARLY\": invalid identifier");
    EXPECT_EQ(Value("select count(*) from user_objects where object_name = 'YEARLY'"), "0");
}

TEST_F(TStoredFunctionTest, ErrorsOfFunctionsAndTheirCalls)
{
    const struct
    {
        const char* Sql;
        const char* Message;
    } cases[] = {
        {"create function nothing_back (x number) return number is begin if x > 0 then return 1; end if; end;", nullptr},
        {"select nothing_back(0) from dual",
         "ORA-06503: PL/SQL: Function returned without value\nORA-06512: at \"SCOTT.NOTHING_BACK\", line 1"},
        {"create function fails (x number) return number is\nbegin\n  raise_application_error(-20001, 'no ' || x);\nend;", nullptr},
        {"select fails(7) from dual", "ORA-20001: no 7\nORA-06512: at \"SCOTT.FAILS\", line 3"},
        {"select yearly(1, 2, 3) from dual", "ORA-06553: PLS-306: wrong number or types of arguments in call to 'YEARLY'"},
        {"create function deep (n number) return number is begin return deep(n + 1); end;", nullptr},
        {"begin yearly(1); end;", "ORA-06550: line 1, column 7:\nPLS-00221: 'YEARLY' is not a procedure or is undefined"},
        {"create function broken return number is begin return; end;",
         "ORA-24344: success with compilation error\nORA-06550: line 1, column 47:\n"
         "PLS-00503: RETURN <value> statement required for this return from function"},
        {"select broken() from dual", "ORA-06575: Package or function BROKEN is in an invalid state"},
    };
    for (const auto& c : cases) {
        if (!c.Message) {
            EXPECT_NO_THROW(Execute(c.Sql)) << c.Sql;
            continue;
        }
        EXPECT_EQ(ErrorOf(c.Sql).Message.toStdString(), c.Message) << c.Sql;
    }
    // Endless recursion meets the stack's bound (engine/StackGuard).
    EXPECT_TRUE(ErrorOf("select deep(1) from dual").Message.startsWith("ORA-06500: PL/SQL: storage error"));
    EXPECT_EQ(Rows("select name, type, text from user_errors"),
              QStringList({"BROKEN|FUNCTION|PLS-00503: RETURN <value> statement required for this return from function"}));
    // A name the unit assigns without declaring it is a compilation error, as in Oracle.
    EXPECT_EQ(ErrorOf("create procedure bad as begin x := 1; end;").Message.toStdString(),
              "ORA-24344: success with compilation error\nORA-06550: line 1, column 31:\nPLS-00201: identifier 'X' must be declared");
    EXPECT_EQ(Value("select status from user_objects where object_name = 'BAD'"), "INVALID");
}

// Each stored unit an error passes through adds its ORA-06512 line, innermost first; SQLERRM
// keeps only the error itself.
TEST_F(TStoredFunctionTest, ErrorsCarryTheLinesOfTheUnitsTheyPassed)
{
    Execute("create procedure thrower (p number) is\nbegin\n  if p > 0 then\n    raise_application_error(-20002, 'boom');\n"
            "  end if;\nend;");
    Execute("create procedure middle is\nbegin\n  thrower(1);\nend;");
    Execute("create function via_function return number is\nbegin\n  middle;\n  return 1;\nend;");
    EXPECT_EQ(ErrorOf("begin\n  middle;\nend;").Message.toStdString(),
              "ORA-20002: boom\nORA-06512: at \"SCOTT.THROWER\", line 4\nORA-06512: at \"SCOTT.MIDDLE\", line 3\nORA-06512: at line 2");
    EXPECT_EQ(ErrorOf("select via_function() from dual").Message.toStdString(),
              "ORA-20002: boom\nORA-06512: at \"SCOTT.THROWER\", line 4\nORA-06512: at \"SCOTT.MIDDLE\", line 3"
              "\nORA-06512: at \"SCOTT.VIA_FUNCTION\", line 3");
    Execute("create trigger staff_check before insert on staff for each row\nbegin\n  middle;\nend;");
    EXPECT_EQ(ErrorOf("insert into staff (name) values ('cy')").Message.toStdString(),
              "ORA-20002: boom\nORA-06512: at \"SCOTT.THROWER\", line 4\nORA-06512: at \"SCOTT.MIDDLE\", line 3"
              "\nORA-06512: at \"SCOTT.STAFF_CHECK\", line 2\nORA-04088: error during execution of trigger 'SCOTT.STAFF_CHECK'");
    Execute("begin middle; exception when others then dbms_output.put_line(sqlerrm); end;");
    EXPECT_EQ(Output(), QStringList({"ORA-20002: boom"}));
}

TEST_F(TStoredFunctionTest, FunctionsCalledFromQueriesMayNotChangeData)
{
    Execute("create table calls (n number)");
    Execute("create function logged (p number) return number is\n"
            "begin\n"
            "  insert into calls values (p);\n"
            "  return p;\n"
            "end;");
    Execute("create function committing (p number) return number is begin commit; return p; end;");
    const TEngineError error = ErrorOf("select logged(1) from dual");
    EXPECT_EQ(error.Code, 14551);
    EXPECT_EQ(error.Message.section('\n', 0, 1), "ORA-14551: cannot perform a DML operation inside a query\n"
                                                  "ORA-06512: at \"SCOTT.LOGGED\", line 3");
    EXPECT_EQ(ErrorOf("select name from staff where logged(pay) > 0").Code, 14551);
    EXPECT_EQ(ErrorOf("declare v number; begin select logged(2) into v from dual; end;").Code, 14551);
    EXPECT_EQ(ErrorOf("select committing(1) from dual").Message.section('\n', 0, 0),
              "ORA-14552: cannot perform a DDL, commit or rollback inside a query or DML");
    // Outside a query the same function changes data: in an expression of a block, and in DML.
    Execute("declare v number; begin v := logged(3); for r in (select name from staff) loop v := logged(4); end loop; end;");
    Execute("update staff set pay = logged(pay) where name = 'ann'");
    EXPECT_EQ(Rows("select n from calls order by n"), QStringList({"3", "4", "4", "1000"}));
}
