// CONTINUE, EXIT and CONTINUE with loop labels, GOTO, and SQLERRM of a code: answers worked out
// by hand from the loops' bounds.
#include "EngineFixture.h"

namespace {

class TPlsqlBranchTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
    }
};

} // namespace

TEST_F(TPlsqlBranchTest, ContinueExitAndGotoFollowTheirLabels)
{
    const struct
    {
        const char* Block;
        const char* Output;
    } cases[] = {
        // Odd numbers skipped: 2 4 6.
        {"begin for i in 1..6 loop continue when mod(i, 2) = 1; dbms_output.put(i || ' '); end loop; dbms_output.new_line; end;",
         "2 4 6 "},
        // A plain CONTINUE in a WHILE loop: 1 2 4 5 (3 skipped).
        {"declare i number := 0; begin while i < 5 loop i := i + 1; if i = 3 then continue; end if; dbms_output.put(i); end loop;"
         " dbms_output.new_line; end;",
         "1245"},
        // EXIT outer from the inner loop ends both at i=2, j=2: 11 12 13 21.
        {"begin <<outer>> for i in 1..3 loop for j in 1..3 loop exit outer when i = 2 and j = 2; dbms_output.put(i || j || ' ');"
         " end loop; end loop outer; dbms_output.new_line; end;",
         "11 12 13 21 "},
        // CONTINUE outer goes on with the next i after j=2: 11 12 21 22 31 32.
        {"begin <<outer>> loop exit; end loop; <<rows>> for i in 1..3 loop <<cols>> for j in 1..3 loop"
         " continue rows when j = 3; dbms_output.put(i || j || ' '); end loop cols; end loop rows; dbms_output.new_line; end;",
         "11 12 21 22 31 32 "},
        // GOTO forward skips a statement, GOTO backward loops until n = 3: a 1 2 3 end.
        {"declare n number := 0; begin dbms_output.put('a '); goto counting; dbms_output.put('never '); <<counting>> n := n + 1;"
         " dbms_output.put(n || ' '); if n < 3 then goto counting; end if; <<done>> dbms_output.put_line('end'); end;",
         "a 1 2 3 end"},
        // GOTO out of a loop and a nested block to a label of the enclosing list.
        {"begin for i in 1..10 loop begin if i = 4 then goto finished; end if; dbms_output.put(i); end; end loop;"
         " <<finished>> dbms_output.put_line('!'); end;",
         "123!"},
    };
    for (const auto& c : cases) {
        Output();
        Execute(QString::fromUtf8(c.Block));
        EXPECT_EQ(Output(), QStringList({QString::fromUtf8(c.Output)})) << c.Block;
    }
}

TEST_F(TPlsqlBranchTest, BranchesWithNowhereToGoAreRefusedBeforeAnythingRuns)
{
    Execute("create table trace (n number)");
    const struct
    {
        const char* Block;
        const char* Message;
    } cases[] = {
        {"begin insert into trace values (1); goto nowhere; end;", "PLS-00201: identifier 'NOWHERE' must be declared"},
        {"begin insert into trace values (1); goto inside; loop <<inside>> null; exit; end loop; end;",
         "PLS-00375: illegal GOTO statement; this GOTO cannot branch to label 'INSIDE'"},
        {"begin insert into trace values (1); <<l>> null; for i in 1..2 loop exit l; end loop; end;",
         "PLS-00373: EXIT label 'L' must label a LOOP statement"},
        {"begin insert into trace values (1); continue; end;", "PLS-00376: illegal EXIT/CONTINUE statement; it must appear inside a loop"},
    };
    for (const auto& c : cases) {
        const TEngineError error = ErrorOf(QString::fromUtf8(c.Block));
        EXPECT_TRUE(error.Message.contains(QString::fromUtf8(c.Message))) << c.Block << "\n" << error.Message.toStdString();
    }
    EXPECT_EQ(Value("select count(*) from trace"), "0");
}

TEST_F(TPlsqlBranchTest, SqlerrmOfACodeAndSqlcodeAsArguments)
{
    Execute("create table errlog (code number, text varchar2(200))");
    Execute("create or replace procedure log_error(p_code number, p_text varchar2) is begin insert into errlog values (p_code, p_text); end;");
    Execute("declare n number; t varchar2(200); begin\n"
            "  dbms_output.put_line(sqlerrm(0));\n"
            "  dbms_output.put_line(sqlerrm(-1403));\n"
            "  dbms_output.put_line(sqlerrm(100));\n"
            "  dbms_output.put_line(sqlerrm(-20001));\n"
            "  dbms_output.put_line(sqlerrm(-6502));\n"
            "  dbms_output.put_line(sqlerrm(1));\n"
            "  dbms_output.put_line(sqlerrm(-99999));\n"
            "  select 1 into n from dual where 1 = 0;\n"
            "exception when no_data_found then\n"
            "  log_error(sqlcode, sqlerrm(sqlcode));\n"
            "  n := sqlcode;\n"
            "  t := sqlerrm;\n"
            "  insert into errlog values (n, t);\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"ORA-0000: normal, successful completion", "ORA-01403: no data found", "ORA-01403: no data found",
                                     "ORA-20001: ", "ORA-06502: PL/SQL: numeric or value error", "User-Defined Exception",
                                     "ORA-99999: Message 99999 not found;  product=RDBMS; facility=ORA"}));
    EXPECT_EQ(Rows("select code, text from errlog"), QStringList({"100|ORA-01403: no data found", "100|ORA-01403: no data found"}));
}

TEST_F(TPlsqlBranchTest, FormatErrorStackAndBacktraceOfTheHandledError)
{
    Execute("create or replace procedure fail_deep is\nbegin\n  raise_application_error(-20007, 'deep');\nend;");
    Execute("declare\n"
            "  n number;\n"
            "begin\n"
            "  begin\n"
            "    select 1 into n from dual where 1 = 0;\n"
            "  exception when others then\n"
            "    dbms_output.put_line(rtrim(dbms_utility.format_error_stack, chr(10)));\n"
            "    dbms_output.put_line(rtrim(dbms_utility.format_error_backtrace(), chr(10)));\n"
            "  end;\n"
            "  fail_deep;\n"
            "exception when others then\n"
            "  dbms_output.put_line(replace(dbms_utility.format_error_backtrace, chr(10), '|'));\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"ORA-01403: no data found", "ORA-06512: at line 5",
                                     "ORA-06512: at \"SCOTT.FAIL_DEEP\", line 3|ORA-06512: at line 10|"}));
}
