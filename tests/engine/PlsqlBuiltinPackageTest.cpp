// Built-in packages inside blocks: DBMS_OUTPUT.GET_LINES into the package's CHARARR and into
// DBMSOUTPUT_LINESARRAY (the lines the block wrote before, as many as numlines asks, numlines set
// to the lines read), and DBMS_RANDOM and UTL_RAW in PL/SQL expressions.
#include "EngineFixture.h"

namespace {

class TPlsqlBuiltinPackageTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
    }
};

} // namespace

TEST_F(TPlsqlBuiltinPackageTest, GetLinesReadsWhatWasWrittenAndCountsIt)
{
    const struct
    {
        const char* Declaration;
        int Asked;
        const char* Read; // numlines after the call, then the lines read, joined by "/"
    } cases[] = {
        {"lines dbms_output.chararr;", 2, "2:one/two"},
        {"lines dbms_output.chararr;", 10, "3:one/two/three"},
        {"lines sys.dbmsoutput_linesarray;", 10, "3:one/two/three"},
        {"lines dbmsoutput_linesarray;", 0, "0:"},
    };
    for (const auto& c : cases) {
        Execute(QString("declare %1 n integer := %2; joined varchar2(100); begin\n"
                        "  dbms_output.put_line('one'); dbms_output.put_line('two'); dbms_output.put_line('three');\n"
                        "  dbms_output.get_lines(lines, n);\n"
                        "  for i in 1 .. n loop joined := joined || case when i > 1 then '/' end || lines(i); end loop;\n"
                        "  :read := n || ':' || joined;\n"
                        "end;")
                    .arg(c.Declaration)
                    .arg(c.Asked));
        EXPECT_EQ(Text(Binds.value("READ")), c.Read) << c.Declaration << " " << c.Asked;
        Output(); // what GET_LINES left
    }
    // The lines it read are gone from the buffer; the rest stays for the client.
    Execute("declare lines dbms_output.chararr; n integer := 1; begin dbms_output.put_line('a'); dbms_output.put_line('b');"
            " dbms_output.get_lines(lines, n); end;");
    EXPECT_EQ(Output(), QStringList({"b"}));
}

TEST_F(TPlsqlBuiltinPackageTest, GetLinesWantsACollectionAndAVariable)
{
    const struct
    {
        const char* Block;
        const char* Message;
    } cases[] = {
        {"declare s varchar2(10); n integer := 1; begin dbms_output.get_lines(s, n); end;",
         "PLS-00222: no function with name 'S' exists in this scope"},
        {"declare lines dbms_output.chararr; begin dbms_output.get_lines(lines, 5); end;",
         "PLS-00363: expression '5' cannot be used as an assignment target"},
        {"declare lines dbms_output.nosuch; begin null; end;", "PLS-00201: identifier 'DBMS_OUTPUT.NOSUCH' must be declared"},
    };
    for (const auto& c : cases) {
        const TEngineError error = ErrorOf(c.Block);
        EXPECT_TRUE(error.Message.contains(c.Message)) << c.Block << "\n" << error.Message.toStdString();
    }
}

TEST_F(TPlsqlBuiltinPackageTest, RandomValuesAndRawCastsInExpressions)
{
    // Twenty draws: each value in [5, 6), each string 8 upper-case letters.
    Execute("declare n number; s varchar2(8); bad pls_integer := 0; r raw(10); begin\n"
            "  for i in 1 .. 20 loop\n"
            "    n := dbms_random.value(5, 6);\n"
            "    s := dbms_random.string('U', 8);\n"
            "    if n < 5 or n >= 6 or length(s) <> 8 or s <> upper(s) or translate(s, '#ABCDEFGHIJKLMNOPQRSTUVWXYZ', '#') is not null then\n"
            "      bad := bad + 1;\n"
            "    end if;\n"
            "  end loop;\n"
            "  r := utl_raw.cast_to_raw('Hi!');\n"
            "  dbms_output.put_line(bad || ' ' || rawtohex(r));\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"0 486921"}));
}
