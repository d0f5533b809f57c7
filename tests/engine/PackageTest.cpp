// Packages: a header and body with public and private members, package variables and
// constants kept per session and set up by the body's initialisation; calls from PL/SQL and
// SQL; the dictionary's rows; and Oracle's errors for unknown members and missing or broken
// bodies.
#include "EngineFixture.h"

namespace {

const char* const Header =
    "create or replace package payroll is\n"
    "  c_rate constant number := 0.2;\n"
    "  g_runs number := 0;\n"
    "  procedure raise_pay (p_name varchar2, p_amount number default 100);\n"
    "  function net (p_pay number) return number;\n"
    "  function runs return number;\n"
    "end payroll;";

const char* const Body =
    "create or replace package body payroll as\n"
    "  g_log varchar2(200);\n"
    "  function tax (p_pay number) return number is\n"
    "  begin\n"
    "    return round(p_pay * c_rate, 2);\n"
    "  end;\n"
    "  procedure note (p_text varchar2) is\n"
    "  begin\n"
    "    g_log := g_log || p_text || ';';\n"
    "  end note;\n"
    "  procedure raise_pay (p_name varchar2, p_amount number default 100) is\n"
    "  begin\n"
    "    update staff set pay = pay + p_amount where name = p_name;\n"
    "    if sql%rowcount = 0 then\n"
    "      raise_application_error(-20001, 'no such employee ' || p_name);\n"
    "    end if;\n"
    "    g_runs := g_runs + 1;\n"
    "    note(p_name);\n"
    "    dbms_output.put_line('log ' || g_log);\n"
    "  end raise_pay;\n"
    "  function net (p_pay number) return number is\n"
    "  begin\n"
    "    return p_pay - tax(p_pay);\n"
    "  end;\n"
    "  function runs return number is begin return g_runs; end;\n"
    "begin\n"
    "  g_log := 'start;';\n"
    "  dbms_output.put_line('payroll ready');\n"
    "end payroll;";

class TPackageTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
        Execute("create table staff (name varchar2(10), pay number(7,2))");
        Execute("insert into staff values ('ann', 1000)");
        Execute("insert into staff values ('bob', 2000)");
        Execute(Header);
        Execute(Body);
    }
};

} // namespace

TEST_F(TPackageTest, MembersRunWithSessionStateFromPlsqlAndSql)
{
    Execute("begin payroll.raise_pay('ann'); payroll.raise_pay(p_amount => 5, p_name => 'bob'); end;");
    // The initialisation runs once, before the first member, and the variables persist.
    EXPECT_EQ(Output(), QStringList({"payroll ready", "log start;ann;", "log start;ann;bob;"}));
    EXPECT_EQ(Rows("select name, pay, payroll.net(pay) from staff order by name"), QStringList({"ann|1100|880", "bob|2005|1604"}));
    Execute("begin dbms_output.put_line(payroll.runs || ' ' || payroll.g_runs || ' ' || payroll.c_rate);"
            " payroll.g_runs := 10; dbms_output.put_line(payroll.runs() + payroll.net(100)); end;");
    EXPECT_EQ(Output(), QStringList({"2 2 .2", "90"}));
    // Another session has state of its own.
    TEngineDatabase other(Folder.filePath("test.db"), "scott", 200);
    TEngineBinds binds;
    auto cursor = other.Execute("select payroll.runs() from dual", binds);
    ASSERT_FALSE(cursor->Eof());
    EXPECT_EQ(Text(cursor->Value(0)), "0");
    // Replacing the body starts the state again.
    Execute(Body);
    EXPECT_EQ(Value("select payroll.runs() from dual"), "0");
}

TEST_F(TPackageTest, PrivateMembersConstantsAndUnknownNamesFail)
{
    const struct
    {
        const char* Sql;
        int Code;
        const char* Text;
    } cases[] = {
        {"begin payroll.tax(1); end;", 6550, "PLS-00302: component 'TAX' must be declared"},
        {"begin payroll.nothing; end;", 6550, "PLS-00302: component 'NOTHING' must be declared"},
        {"begin nopkg.run; end;", 6550, "PLS-00201: identifier 'NOPKG.RUN' must be declared"},
        {"begin payroll.g_log := 'x'; end;", 6550, "PLS-00302: component 'G_LOG' must be declared"},
        {"begin payroll.c_rate := 1; end;", 6550, "PLS-00363"},
        {"select payroll.tax(1) from dual", 904, "ORA-00904: \"PAYROLL.TAX\": invalid identifier"},
        {"begin payroll.raise_pay('zed'); end;", 20001, "ORA-20001: no such employee zed"},
    };
    for (const auto& c : cases) {
        const TEngineError error = ErrorOf(c.Sql);
        EXPECT_EQ(error.Code, c.Code) << c.Sql << "\n" << error.Message.toStdString();
        EXPECT_TRUE(error.Message.contains(QLatin1String(c.Text))) << c.Sql << "\n" << error.Message.toStdString();
    }
    // The error inside the member carries the package body's line.
    EXPECT_TRUE(ErrorOf("begin payroll.raise_pay('zed'); end;").Message.contains("ORA-06512: at \"SCOTT.PAYROLL\", line 15"));
}

TEST_F(TPackageTest, DictionaryAndDroppedOrBrokenBodies)
{
    EXPECT_EQ(Rows("select object_name, object_type, status from user_objects where object_name = 'PAYROLL' order by 2"),
              QStringList({"PAYROLL|PACKAGE|VALID", "PAYROLL|PACKAGE BODY|VALID"}));
    EXPECT_EQ(Rows("select type, line, text from user_source where name = 'PAYROLL' and line = 1 order by type"),
              QStringList({"PACKAGE|1|package payroll is\n", "PACKAGE BODY|1|package body payroll as\n"}));
    EXPECT_EQ(Rows("select object_name, procedure_name, object_type from user_procedures where object_name = 'PAYROLL'"
                   " order by procedure_name nulls first"),
              QStringList({"PAYROLL|<null>|PACKAGE", "PAYROLL|NET|PACKAGE", "PAYROLL|RAISE_PAY|PACKAGE", "PAYROLL|RUNS|PACKAGE"}));
    EXPECT_EQ(Rows("select package_name, object_name, subprogram_id, argument_name, position, data_type, in_out, defaulted"
                   " from user_arguments where package_name = 'PAYROLL' order by subprogram_id, position"),
              QStringList({"PAYROLL|RAISE_PAY|1|P_NAME|1|VARCHAR2|IN|N", "PAYROLL|RAISE_PAY|1|P_AMOUNT|2|NUMBER|IN|Y",
                           "PAYROLL|NET|2|<null>|0|NUMBER|OUT|N", "PAYROLL|NET|2|P_PAY|1|NUMBER|IN|N",
                           "PAYROLL|RUNS|3|<null>|0|NUMBER|OUT|N"}));
    EXPECT_EQ(ErrorOf("create table payroll (x number)").Code, 955);
    EXPECT_EQ(ErrorOf("create procedure payroll is begin null; end;").Code, 955);

    // A body that does not compile is stored INVALID with its errors, and calls fail.
    const TEngineError broken = ErrorOf("create or replace package body payroll is\n"
                                        "  procedure raise_pay (p_name varchar2, p_amount number default 100) is\n"
                                        "  begin missing_proc; end;\n"
                                        "  function net (p_pay number) return number is begin return 1; end;\n"
                                        "  function runs return number is begin return 1; end;\n"
                                        "end;");
    EXPECT_EQ(broken.Code, 24344);
    EXPECT_EQ(Rows("select type, line, text from user_errors where name = 'PAYROLL'"),
              QStringList({"PACKAGE BODY|3|PLS-00201: identifier 'MISSING_PROC' must be declared"}));
    EXPECT_EQ(Value("select status from user_objects where object_type = 'PACKAGE BODY'"), "INVALID");
    EXPECT_EQ(ErrorOf("begin payroll.raise_pay('ann'); end;").Message.section('\n', 0, 1),
              "ORA-04063: package body \"SCOTT.PAYROLL\" has errors\n"
              "ORA-06508: PL/SQL: could not find program unit being called: \"SCOTT.PAYROLL\"");
    // A header subprogram without body.
    EXPECT_TRUE(ErrorOf("create or replace package body payroll is\n"
                        "  function net (p_pay number) return number is begin return 1; end;\n"
                        "  function runs return number is begin return 1; end;\n"
                        "end;").Message.contains("PLS-00323: subprogram or cursor 'RAISE_PAY'"));

    Execute("drop package body payroll");
    EXPECT_EQ(ErrorOf("select payroll.net(1) from dual").Message.section('\n', 0, 0),
              "ORA-04067: not executed, package body \"SCOTT.PAYROLL\" does not exist");
    EXPECT_EQ(Rows("select object_type from user_objects where object_name = 'PAYROLL'"), QStringList({"PACKAGE"}));
    EXPECT_EQ(ErrorOf("drop package body payroll").Code, 4043);
    Execute("drop package payroll");
    EXPECT_EQ(Value("select count(*) from user_objects where object_name = 'PAYROLL'"), "0");
    EXPECT_EQ(ErrorOf("drop package payroll").Code, 4043);

    // Two members of the same parameter types and a header cursor without its query are refused.
    for (const char* refused : {"create package twice as procedure p (x number); procedure p (y number); end;",
                                "create package cursors as cursor c return dual%rowtype; end;"})
        EXPECT_TRUE(ErrorOf(refused).Message.contains("PLS-00103")) << refused;

    // A header of constants alone needs no body.
    Execute("create package limits as max_pay constant number := 5000; end;");
    Execute("begin dbms_output.put_line(limits.max_pay); end;");
    EXPECT_EQ(Output(), QStringList({"5000"}));
}

TEST_F(TPackageTest, HeaderCursorsAndTypesServeOutsideThePackage)
{
    Execute("create table part (id number, name varchar2(10))");
    Execute("insert into part values (1, 'bolt')");
    Execute("insert into part values (2, 'nut')");
    Execute("insert into part values (3, 'gear')");
    Execute("create or replace package store as\n"
            "  type r_part is record (id number, name varchar2(10) := 'none');\n"
            "  type t_parts is table of r_part index by pls_integer;\n"
            "  cursor parts (p_min number default 1) is select id, name from part where id >= p_min order by id;\n"
            "  function first_name return varchar2;\n"
            "end store;");
    Execute("create or replace package body store as\n"
            "  function first_name return varchar2 is\n"
            "    r part%rowtype;\n"
            "  begin\n"
            "    open parts;\n"
            "    fetch parts into r;\n"
            "    close parts;\n"
            "    return r.name;\n"
            "  end;\n"
            "end store;");
    // The cursor stays open between blocks, as the package's state does.
    Execute("declare r store.r_part; begin open store.parts(2); fetch store.parts into r.id, r.name;"
            " dbms_output.put_line(r.id || ' ' || r.name || ' ' || store.parts%rowcount); end;");
    Execute("declare\n"
            "  list store.t_parts;\n"
            "  empty store.r_part;\n"
            "begin\n"
            "  dbms_output.put_line(case when store.parts%isopen then 'still open' end);\n"
            "  fetch store.parts into list(1).id, list(1).name;\n"
            "  close store.parts;\n"
            "  for p in store.parts loop list(p.id + 10).name := p.name; end loop;\n"
            "  dbms_output.put_line(list(1).name || ' ' || list.count || ' ' || list(13).name || ' ' || empty.name || ' ' || store.first_name);\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"2 nut 1", "still open", "gear 4 gear none bolt"}));
    EXPECT_EQ(ErrorOf("begin close store.parts; end;").Message, "ORA-01001: invalid cursor\nORA-06512: at line 1");
    EXPECT_TRUE(ErrorOf("begin open store.nothing; end;").Message.endsWith("PLS-00302: component 'NOTHING' must be declared"));
}

TEST_F(TPackageTest, OverloadedMembersAreChosenByTheirArguments)
{
    Execute("create or replace package fmt as\n"
            "  function show (n number) return varchar2;\n"
            "  function show (s varchar2) return varchar2;\n"
            "  function show (n number, places pls_integer) return varchar2;\n"
            "  procedure say (n number);\n"
            "  procedure say (s varchar2, times pls_integer default 2);\n"
            "end fmt;");
    Execute("create or replace package body fmt as\n"
            "  function show (n number) return varchar2 is begin return 'n:' || n; end;\n"
            "  function show (s varchar2) return varchar2 is begin return 's:' || s; end;\n"
            "  function show (n number, places pls_integer) return varchar2 is begin return 'r:' || round(n, places); end;\n"
            "  procedure say (n number) is begin dbms_output.put_line(show(n)); end;\n"
            "  procedure say (s varchar2, times pls_integer default 2) is\n"
            "  begin\n"
            "    for i in 1..times loop dbms_output.put_line(show(s)); end loop;\n"
            "  end;\n"
            "end fmt;");
    Execute("begin fmt.say(7); fmt.say('x', 1); fmt.say('y'); dbms_output.put_line(fmt.show(2.345, 1) || ' ' || fmt.show('a')); end;");
    EXPECT_EQ(Output(), QStringList({"n:7", "s:x", "s:y", "s:y", "r:2.3 s:a"}));
    EXPECT_EQ(Rows("select fmt.show(1), fmt.show('b'), fmt.show(1.25, 1) from dual"), QStringList({"n:1|s:b|r:1.3"}));
    EXPECT_TRUE(ErrorOf("begin fmt.say(1, 2, 3); end;").Message.endsWith("PLS-00306: wrong number or types of arguments in call to 'SAY'"));
    // A header overload the body does not define leaves the body uncompiled.
    EXPECT_TRUE(ErrorOf("create or replace package body fmt as\n"
                        "  function show (n number) return varchar2 is begin return 'n'; end;\n"
                        "  function show (s varchar2) return varchar2 is begin return 's'; end;\n"
                        "  procedure say (n number) is begin null; end;\n"
                        "  procedure say (s varchar2, times pls_integer default 2) is begin null; end;\n"
                        "end fmt;").Message.contains("PLS-00323: subprogram or cursor 'SHOW'"));
}
