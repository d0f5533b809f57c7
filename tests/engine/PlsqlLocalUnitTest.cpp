// Procedures and functions declared in a block: the enclosing block's variables, forward
// declarations and recursion, overloads chosen by argument count and type, and Oracle's errors.
#include "EngineFixture.h"

namespace {

class TPlsqlLocalUnitTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
    }
};

} // namespace

TEST_F(TPlsqlLocalUnitTest, LocalUnitsSeeTheirBlockAndCallEachOther)
{
    Execute("create table audit_row (n number)");
    Execute("declare\n"
            "  total number := 0;\n"
            "  function fact (n pls_integer) return number;\n"
            "  procedure add (amount number, times pls_integer default 1) is\n"
            "  begin\n"
            "    for i in 1..times loop total := total + amount; end loop;\n"
            "    insert into audit_row values (amount);\n"
            "  end add;\n"
            "  procedure split (whole number, half out number, rest in out number) is\n"
            "  begin\n"
            "    half := trunc(whole / 2);\n"
            "    rest := rest + whole - 2 * half;\n"
            "  end;\n"
            "  function fact (n pls_integer) return number is\n"
            "  begin\n"
            "    if n <= 1 then return 1; end if;\n"
            "    return n * fact(n - 1);\n"
            "  end fact;\n"
            "  h number;\n"
            "  r number := 10;\n"
            "begin\n"
            "  add(5);\n"
            "  add(times => 3, amount => 2);\n"
            "  split(7, h, r);\n"
            "  dbms_output.put_line(total || ' ' || h || ' ' || r || ' ' || fact(5) || ' ' || case when total > 100 then fact(0) else -1 end);\n"
            "  declare\n"
            "    total number := 100;\n"
            "    function twice (n number) return number is begin return 2 * n; end;\n"
            "  begin\n"
            "    add(1);\n"
            "    dbms_output.put_line(total || ' ' || twice(total));\n"
            "  end;\n"
            "  dbms_output.put_line(total);\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"11 3 11 120 -1", "100 200", "12"}));
    EXPECT_EQ(Value("select count(*) from audit_row"), "3");
}

TEST_F(TPlsqlLocalUnitTest, OverloadsAreChosenByArgumentCountAndType)
{
    Execute("declare\n"
            "  procedure show (n number) is begin dbms_output.put_line('number ' || n); end;\n"
            "  procedure show (s varchar2) is begin dbms_output.put_line('text ' || s); end;\n"
            "  procedure show (a number, b number) is begin dbms_output.put_line('pair ' || (a + b)); end;\n"
            "  function label (n number) return varchar2 is begin return 'n' || n; end;\n"
            "  function label (d date) return varchar2 is begin return 'd' || to_char(d, 'YYYY'); end;\n"
            "  v varchar2(5) := 'abc';\n"
            "begin\n"
            "  show(1); show(v); show(1, 2); show('x');\n"
            "  dbms_output.put_line(label(4) || label(date '2024-05-01'));\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"number 1", "text abc", "pair 3", "text x", "n4d2024"}));
    const struct
    {
        const char* Block;
        const char* Message;
    } cases[] = {
        {"declare procedure p (n number) is begin null; end; procedure p (n integer, m number default 0) is begin null; end;"
         " begin p(1); end;",
         "PLS-00307: too many declarations of 'P' match this call"},
        {"declare procedure p (n number) is begin null; end; begin p(1, 2); end;",
         "PLS-00306: wrong number or types of arguments in call to 'P'"},
        {"declare function f return number is begin return 1; end; begin f; end;", "PLS-00221: 'F' is not a procedure or is undefined"},
        {"declare procedure p (n number) is begin null; end; procedure p (m number) is begin null; end; begin null; end;",
         "PLS-00103: Encountered the symbol \"p\""},
        {"declare procedure p; begin p; end;", "PLS-00328: A subprogram body must be defined for the forward declaration of P."},
        {"declare procedure p is begin no_such; end; begin null; end;", "PLS-00201: identifier 'NO_SUCH' must be declared"},
        {"declare n number; function f return number is begin return 1; end; begin select f into n from dual; end;",
         "PLS-00231: function 'F' may not be used in SQL"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ErrorOf(c.Block).Message.endsWith(c.Message)) << c.Block << "\n" << ErrorOf(c.Block).Message.toStdString();
}

TEST_F(TPlsqlLocalUnitTest, ErrorsInLocalUnitsReachTheCaller)
{
    Execute("declare\n"
            "  bad exception;\n"
            "  procedure fail is begin raise bad; end;\n"
            "  function ratio (n number) return number is begin return 1 / n; end;\n"
            "begin\n"
            "  begin fail; exception when bad then dbms_output.put_line('caught bad'); end;\n"
            "  begin dbms_output.put_line(ratio(0)); exception when zero_divide then dbms_output.put_line('caught zero'); end;\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"caught bad", "caught zero"}));
    const TEngineError error = ErrorOf("declare\n  procedure p is\n  begin\n    raise no_data_found;\n  end;\nbegin\n  p;\nend;");
    EXPECT_EQ(error.Code, 1403);
    EXPECT_EQ(error.Line, 4);
}
