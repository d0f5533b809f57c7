// Stored procedures: creation, the catalog and dictionary, calls with IN, OUT and IN OUT
// parameters, and the errors of unknown and invalid procedures.
#include "EngineFixture.h"

namespace {

class TPlsqlProcedureTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
        Execute("create table audit_log (who varchar2(30), amount number)");
        Execute("create or replace procedure record_pay (p_who in varchar2, p_amount in out number,\n"
                "  p_doubled out number, p_note varchar2 default 'none') is\n"
                "  v_factor constant number := 2;\n"
                "begin\n"
                "  insert into audit_log values (p_who, p_amount);\n"
                "  p_doubled := p_amount * v_factor;\n"
                "  p_amount := p_amount + 1;\n"
                "  dbms_output.put_line(p_who || ' ' || p_note);\n"
                "  if p_amount > 100 then return; end if;\n"
                "  dbms_output.put_line('small');\n"
                "end record_pay;");
    }
};

} // namespace

TEST_F(TPlsqlProcedureTest, ParametersFlowInAndOut)
{
    Execute("declare a number := 5; d number; begin\n"
            "  record_pay('ann', a, d);\n"
            "  dbms_output.put_line(a || ' ' || d);\n"
            "  a := 200;\n"
            "  scott.record_pay(p_amount => a, p_doubled => :doubled, p_who => 'bob', p_note => 'named');\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"ann none", "small", "6 10", "bob named"}));
    EXPECT_EQ(Text(Binds.value("DOUBLED")).toStdString(), "400");
    EXPECT_EQ(Rows("select who, amount from audit_log order by who"), QStringList({"ann|5", "bob|200"}));
}

TEST_F(TPlsqlProcedureTest, ExecWrappingCallsTheProcedure)
{
    Binds.insert("A", qint64(1));
    Binds.insert("D", TEngineValue());
    Execute("BEGIN  /* TarnwickExec-EXEC record_pay('cy', :a, :d); */ record_pay('cy', :a, :d); END;\r\n");
    EXPECT_EQ(Text(Binds.value("A")).toStdString(), "2");
    EXPECT_EQ(Text(Binds.value("D")).toStdString(), "2");
    EXPECT_EQ(Output(), QStringList({"cy none", "small"}));
}

TEST_F(TPlsqlProcedureTest, CatalogAndDictionaryListTheProcedure)
{
    EXPECT_EQ(Rows("select object_name, object_type, status from user_objects where object_type = 'PROCEDURE'"),
              QStringList({"RECORD_PAY|PROCEDURE|VALID"}));
    TEngineError error = ErrorOf("create procedure record_pay is begin null; end;");
    EXPECT_EQ(error.Code, 955);
    error = ErrorOf("create procedure audit_log is begin null; end;");
    EXPECT_EQ(error.Code, 955);

    // A new connection reads the stored text.
    TEngineDatabase other(Folder.filePath("test.db"), "scott", 200);
    TEngineBinds binds;
    other.Execute("declare a number := 1; begin record_pay('dee', a, :x); end;", binds);
    other.Commit();
    EXPECT_EQ(Value("select count(*) from audit_log").toStdString(), "1");

    Execute("drop procedure record_pay");
    EXPECT_EQ(Value("select count(*) from all_objects where object_type = 'PROCEDURE'"), "0");
    error = ErrorOf("drop procedure record_pay");
    EXPECT_EQ(error.Message, "ORA-04043: object RECORD_PAY does not exist");
}

TEST_F(TPlsqlProcedureTest, CallErrorsAreOracles)
{
    TEngineError error = ErrorOf("BEGIN  /* TarnwickExec-EXEC missing_proc(1); */ missing_proc(1); END;");
    EXPECT_EQ(error.Message, "ORA-06550: line 1, column 49:\nPLS-00201: identifier 'MISSING_PROC' must be declared");
    EXPECT_EQ(error.Line, 1);
    EXPECT_EQ(error.Column, 49);
    error = ErrorOf("begin record_pay('x'); end;");
    EXPECT_EQ(error.Message, "ORA-06550: line 1, column 7:\nPLS-00306: wrong number or types of arguments in call to 'RECORD_PAY'");
    error = ErrorOf("declare d number; begin record_pay('x', 5, d); end;");
    EXPECT_EQ(error.Message, "ORA-06550: line 1, column 41:\nPLS-00363: expression '5' cannot be used as an assignment target");

    // A body that does not compile is stored, invalid.
    error = ErrorOf("create or replace procedure broken is begin\n  if 1 = 1 then null;\nend;");
    EXPECT_EQ(error.Code, 24344);
    EXPECT_EQ(Value("select status from user_objects where object_name = 'BROKEN'"), "INVALID");
    error = ErrorOf("begin broken; end;");
    EXPECT_EQ(error.Message, "ORA-06550: line 1, column 7:\nPLS-00905: object SCOTT.BROKEN is invalid");

    // An error inside a procedure reaches the caller at the call.
    Execute("create procedure fail_now is begin raise_application_error(-20005, 'from inside'); end;");
    error = ErrorOf("begin\n  null;\n  fail_now;\nend;");
    EXPECT_EQ(error.Message, "ORA-20005: from inside\nORA-06512: at \"SCOTT.FAIL_NOW\", line 1\nORA-06512: at line 3");
    EXPECT_EQ(error.Line, 3);
    EXPECT_EQ(error.Column, 3);
}
