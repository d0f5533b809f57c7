// The stack an unhandled error of an anonymous block ends with ("ORA-06512: at line N", after
// the lines of the stored units it came through), what FORMAT_ERROR_BACKTRACE gives for it
// inside a handler, and the errors that carry no such line.
#include "EngineFixture.h"

namespace {

class TPlsqlErrorStackTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
        Execute("create procedure inner_fail is\nbegin\n  raise_application_error(-20001, 'inner');\nend;");
        Execute("create procedure outer_call is\nbegin\n  null;\n  inner_fail;\nend;");
    }
};

} // namespace

TEST_F(TPlsqlErrorStackTest, AnUnhandledErrorEndsWithTheBlocksLine)
{
    const struct
    {
        const char* Block;
        const char* Message;
    } cases[] = {
        {"declare\n  n number;\nbegin\n  n := 1 / 0;\nend;", "ORA-01476: divisor is equal to zero\nORA-06512: at line 4"},
        {"declare\n  e exception;\nbegin\n  null;\n  raise e;\nend;",
         "ORA-06510: PL/SQL: unhandled user-defined exception\nORA-06512: at line 5"},
        {"begin\n  null;\n  outer_call;\nend;",
         "ORA-20001: inner\nORA-06512: at \"SCOTT.INNER_FAIL\", line 3\nORA-06512: at \"SCOTT.OUTER_CALL\", line 4\nORA-06512: at line 3"},
        // A handler that raises again: the line of its RAISE.
        {"begin\n  outer_call;\nexception\n  when others then\n    raise;\nend;",
         "ORA-20001: inner\nORA-06512: at \"SCOTT.INNER_FAIL\", line 3\nORA-06512: at \"SCOTT.OUTER_CALL\", line 4\nORA-06512: at line 5"},
        // From a declaration.
        {"declare\n  n number := 'x';\nbegin\n  null;\nend;",
         "ORA-06502: PL/SQL: numeric or value error: character to number conversion error\nORA-06512: at line 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.Block).Message.toStdString(), c.Message) << c.Block;
}

TEST_F(TPlsqlErrorStackTest, TheBacktraceOfAHandlerNamesTheSameLines)
{
    Execute("begin\n  outer_call;\nexception\n  when others then\n    dbms_output.put_line(dbms_utility.format_error_backtrace);\nend;");
    EXPECT_EQ(Output().join(u'\n').toStdString(),
              "ORA-06512: at \"SCOTT.INNER_FAIL\", line 3\nORA-06512: at \"SCOTT.OUTER_CALL\", line 4\nORA-06512: at line 2\n");
    // SQLERRM keeps the error alone.
    Execute("begin outer_call; exception when others then dbms_output.put_line(sqlerrm); end;");
    EXPECT_EQ(Output(), QStringList({"ORA-20001: inner"}));
}

TEST_F(TPlsqlErrorStackTest, ErrorsOfCompilingAndOfDynamicBlocksGainNoLineOfTheirOwn)
{
    // A block that does not compile has run no line.
    EXPECT_EQ(ErrorOf("begin\n  nosuch_procedure;\nend;").Message,
              "ORA-06550: line 2, column 3:\nPLS-00201: identifier 'NOSUCH_PROCEDURE' must be declared");
    // A dynamic block's error reaches the handler of the block running it as the error alone.
    Execute("begin execute immediate 'begin raise_application_error(-20002, ''deep''); end;';"
            " exception when others then dbms_output.put_line(sqlerrm); end;");
    EXPECT_EQ(Output(), QStringList({"ORA-20002: deep"}));
}
