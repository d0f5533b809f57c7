// Declarations that constrain their values: NOT NULL variables and record fields with their
// required defaults, and %TYPE of a record's field.
#include "EngineFixture.h"

namespace {

class TPlsqlDeclarationTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
    }
};

} // namespace

TEST_F(TPlsqlDeclarationTest, NotNullFieldsAndVariablesKeepAValue)
{
    Execute("declare\n"
            "  type account is record (id number not null := 1, name varchar2(10) := 'x', limit_ number not null default 100);\n"
            "  a account;\n"
            "  n pls_integer not null := 5;\n"
            "  copy a.name%type := 'abcdefghij';\n"
            "begin\n"
            "  a.id := a.id + n;\n"
            "  a.name := null;\n"
            "  dbms_output.put_line(a.id || ' ' || nvl(a.name, '-') || ' ' || a.limit_ || ' ' || copy);\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"6 - 100 abcdefghij"}));

    const struct
    {
        const char* Block;
        const char* Message;
    } cases[] = {
        {"declare type r is record (id number not null := 1); v r; begin v.id := null; end;", "ORA-06502: PL/SQL: numeric or value error"},
        {"declare n number not null := 1; begin n := null; end;", "ORA-06502: PL/SQL: numeric or value error"},
        {"declare n number not null; begin null; end;", "PLS-00218: a variable declared NOT NULL must have an initialization assignment"},
        {"declare type r is record (id number not null); begin null; end;",
         "PLS-00218: a variable declared NOT NULL must have an initialization assignment"},
    };
    for (const auto& c : cases) {
        const TEngineError error = ErrorOf(QString::fromUtf8(c.Block));
        EXPECT_TRUE(error.Message.contains(QString::fromUtf8(c.Message))) << c.Block << "\n" << error.Message.toStdString();
    }
}

// A unit that wants a transaction of its own is refused by name before any of it runs: as a
// block, and as a stored procedure, which is stored invalid and then refuses its calls.
TEST_F(TPlsqlDeclarationTest, AutonomousTransactionsAreRefusedBeforeAnythingRuns)
{
    Execute("create table log_rows (n number)");
    const TEngineError block = ErrorOf("declare pragma autonomous_transaction; begin insert into log_rows values (1); commit; end;");
    EXPECT_TRUE(block.Message.contains("PLS-00999: implementation restriction (may be temporary) PRAGMA AUTONOMOUS_TRANSACTION"))
        << block.Message.toStdString();
    EXPECT_EQ(ErrorOf("create procedure log_it is pragma autonomous_transaction; begin insert into log_rows values (2); commit; end;").Code,
              24344);
    EXPECT_TRUE(ErrorOf("begin log_it; end;").Message.contains("PLS-00905: object SCOTT.LOG_IT is invalid"));
    EXPECT_EQ(Value("select count(*) from log_rows"), "0");
}
