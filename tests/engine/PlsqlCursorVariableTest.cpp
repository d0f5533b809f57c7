// Cursor variables: SYS_REFCURSOR and REF CURSOR types opened for static and dynamic queries,
// fetched in PL/SQL, and handed to the client through functions, OUT parameters and binds.
#include "EngineFixture.h"

#include "engine/plsql/RefCursors.h"

namespace {

class TPlsqlCursorVariableTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
        Execute("create table emp (empno number(4), ename varchar2(10), deptno number(2))");
        Execute("insert into emp values (7369, 'SMITH', 20)");
        Execute("insert into emp values (7499, 'ALLEN', 30)");
        Execute("insert into emp values (7521, 'WARD', 30)");
        Execute("insert into emp values (7566, 'JONES', 20)");
        Execute("insert into emp values (7698, 'BLAKE', 30)");
    }

    // The rows a client reads from the cursor value holds, fields joined by "|".
    QStringList CursorRows(const TEngineValue& value)
    {
        QStringList rows;
        const std::unique_ptr<TEngineCursor> cursor = TakeRefCursor(*Database, value);
        for (; !cursor->Eof(); cursor->Next()) {
            QStringList fields;
            for (int i = 0; i < cursor->ColumnCount(); ++i)
                fields << Text(cursor->Value(i));
            rows << fields.join(u'|');
        }
        return rows;
    }
};

} // namespace

TEST_F(TPlsqlCursorVariableTest, FetchesIntoVariablesAndRecordsWithAttributes)
{
    Execute("declare\n"
            "  type emp_cur is ref cursor return emp%rowtype;\n"
            "  type any_cur is ref cursor;\n"
            "  c emp_cur;\n"
            "  w any_cur;\n"
            "  s sys_refcursor;\n"
            "  r emp%rowtype;\n"
            "  n varchar2(10);\n"
            "  d number := 30;\n"
            "begin\n"
            "  dbms_output.put_line(case when c%isopen then 'open' else 'closed' end);\n"
            "  open c for select * from emp where deptno = d order by empno;\n"
            "  dbms_output.put_line(case when c%isopen then 'open' else 'closed' end || ' ' || nvl(to_char(c%rowcount), 'x')\n"
            "                       || ' ' || case when c%found is null then 'unknown' end);\n"
            "  loop\n"
            "    fetch c into r;\n"
            "    exit when c%notfound;\n"
            "    dbms_output.put_line(c%rowcount || ' ' || r.ename);\n"
            "  end loop;\n"
            "  dbms_output.put_line('after ' || c%rowcount);\n"
            "  close c;\n"
            "  dbms_output.put_line(case when c%isopen then 'open' else 'closed' end);\n"
            "  open w for select ename from emp where empno = 7566;\n"
            "  s := w;\n"
            "  fetch s into n;\n"
            "  dbms_output.put_line(n || ' ' || w%rowcount);\n"
            "  close w;\n"
            "  dbms_output.put_line(case when s%isopen then 'open' else 'closed' end);\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"closed", "open 0 unknown", "1 ALLEN", "2 WARD", "3 BLAKE", "after 3", "closed", "JONES 1",
                                     "closed"}));
}

TEST_F(TPlsqlCursorVariableTest, DynamicTextWithUsingAndBulkCollectWithLimit)
{
    Execute("declare\n"
            "  c sys_refcursor;\n"
            "  type names is table of varchar2(10);\n"
            "  batch names;\n"
            "  sql_text varchar2(100) := 'select ename from emp where deptno = :d and empno > :e order by empno';\n"
            "begin\n"
            "  open c for sql_text using 30, 7000;\n"
            "  loop\n"
            "    fetch c bulk collect into batch limit 2;\n"
            "    dbms_output.put_line(batch.count || ':' || c%rowcount);\n"
            "    exit when c%notfound;\n"
            "  end loop;\n"
            "  close c;\n"
            "  open c for 'select count(*) from emp';\n"
            "  fetch c bulk collect into batch;\n"
            "  dbms_output.put_line(batch(1));\n"
            "  open c for 'select ename from emp where empno = :1' using 7369;\n" // reopened without CLOSE
            "  fetch c into sql_text;\n"
            "  dbms_output.put_line(sql_text);\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"2:2", "1:3", "5", "SMITH"}));
}

// Answers worked out from the five rows of the fixture.
TEST_F(TPlsqlCursorVariableTest, FunctionsOutParametersAndPackagesHandCursorsToTheClient)
{
    Execute("create or replace function emps_of(p_dept number) return sys_refcursor is\n"
            "  c sys_refcursor;\n"
            "begin\n"
            "  open c for select empno, ename from emp where deptno = p_dept order by empno;\n"
            "  return c;\n"
            "end;");
    Execute("create or replace package emp_api as\n"
            "  type emp_cur is ref cursor;\n"
            "  procedure by_name(p_like varchar2, p_rows out emp_cur);\n"
            "  function count_of(p_rows in emp_cur) return number;\n"
            "end;");
    Execute("create or replace package body emp_api as\n"
            "  procedure by_name(p_like varchar2, p_rows out emp_cur) is\n"
            "  begin\n"
            "    open p_rows for 'select ename from emp where ename like :p order by ename' using p_like;\n"
            "  end;\n"
            "  function count_of(p_rows in emp_cur) return number is\n"
            "    e number;\n"
            "    n varchar2(10);\n"
            "    total number := 0;\n"
            "  begin\n"
            "    loop fetch p_rows into e, n; exit when p_rows%notfound; total := total + 1; end loop;\n"
            "    close p_rows;\n"
            "    return total;\n"
            "  end;\n"
            "end;");

    Execute("begin :rc := emps_of(20); emp_api.by_name('%L%', :names); end;");
    EXPECT_EQ(CursorRows(Binds.value("RC")), QStringList({"7369|SMITH", "7566|JONES"}));
    EXPECT_EQ(CursorRows(Binds.value("NAMES")), QStringList({"ALLEN", "BLAKE"}));

    const std::unique_ptr<TEngineCursor> query = Execute("select emps_of(30) from dual");
    ASSERT_FALSE(query->Eof());
    EXPECT_EQ(CursorRows(query->Value(0)), QStringList({"7499|ALLEN", "7521|WARD", "7698|BLAKE"}));

    Execute("declare c emp_api.emp_cur; begin c := emps_of(30); dbms_output.put_line(emp_api.count_of(c)); end;");
    EXPECT_EQ(Output(), QStringList({"3"}));
    // Taken once, the cursor is gone from the session.
    Execute("begin :rc := emps_of(10); end;");
    const TEngineValue rc = Binds.value("RC");
    EXPECT_TRUE(CursorRows(rc).isEmpty());
    EXPECT_THROW(CursorRows(rc), TEngineError);
}

TEST_F(TPlsqlCursorVariableTest, RefusalsAndRuntimeErrors)
{
    const struct
    {
        const char* Block;
        const char* Message;
    } cases[] = {
        {"declare type t is ref cursor return emp%rowtype; c t; begin open c for select ename from emp; end;",
         "ORA-06504: PL/SQL: Return types of Result Set variables or query do not match"},
        {"declare c sys_refcursor; n number; begin fetch c into n; end;", "ORA-01001: invalid cursor"},
        {"declare c sys_refcursor; n number; begin open c for select 1 from dual; close c; fetch c into n; end;",
         "ORA-01001: invalid cursor"},
        {"declare c sys_refcursor; begin dbms_output.put_line(c%rowcount); end;", "ORA-01001: invalid cursor"},
        {"declare c sys_refcursor; begin open c for 'delete from emp'; end;", "ORA-00900: invalid SQL statement"},
        {"declare c sys_refcursor; n number := 1; begin c := n; end;", "PLS-00382: expression is of wrong type"},
        {"declare n number; m number; begin fetch n into m; end;", "PLS-00456: item 'N' is not a cursor"},
        {"declare c sys_refcursor; r emp%rowtype; begin for r in c loop null; end loop; end;",
         "PLS-00221: 'C' is not a procedure or is undefined"},
    };
    for (const auto& c : cases) {
        const TEngineError error = ErrorOf(QString::fromUtf8(c.Block));
        EXPECT_TRUE(error.Message.contains(QString::fromUtf8(c.Message))) << c.Block << "\n" << error.Message.toStdString();
    }
    EXPECT_EQ(Value("select count(*) from emp"), "5");

    Execute("create or replace procedure reopen(c in sys_refcursor) is begin open c for select 1 from dual; end;");
    EXPECT_TRUE(ErrorOf("declare c sys_refcursor; begin reopen(c); end;").Message.contains("PLS-00361: IN cursor 'C' cannot be OPEN'ed"));
    Execute("create or replace package holder as c sys_refcursor; end;");
    EXPECT_TRUE(ErrorOf("begin holder.c := null; end;").Message.contains("PLS-00994"));
    Execute("create or replace package recs as type r is record (a number); procedure p(x r); end;");
    Execute("create or replace package body recs as procedure p(x r) is begin null; end; end;");
    const QString refused = ErrorOf("begin recs.p(null); end;").Message;
    EXPECT_TRUE(refused.contains("PLS-00306: wrong number or types of arguments in call to 'P'")) << refused.toStdString();
}

// A cursor left open in a local variable holds no statement on its table after the block.
TEST_F(TPlsqlCursorVariableTest, CursorsNoBindHoldsCloseWithTheBlock)
{
    Execute("declare c sys_refcursor; begin open c for select * from emp; :kept := null; end;");
    Execute("drop table emp");
    EXPECT_EQ(Value("select count(*) from user_tables where table_name = 'EMP'"), "0");
}
