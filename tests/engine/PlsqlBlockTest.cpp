// Anonymous PL/SQL blocks run by the engine's interpreter.
#include "EngineFixture.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class TPlsqlBlockTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
    }
};

} // namespace

TEST_F(TPlsqlBlockTest, ControlStructuresAndVariables)
{
    Execute("declare\n"
            "  total number := 0;\n"
            "  name varchar2(20) default 'loop';\n"
            "  i_max constant integer := 4;\n"
            "  n pls_integer := 0;\n"
            "begin\n"
            "  for i in 1..i_max loop total := total + i; end loop;\n"
            "  for i in reverse 1..3 loop dbms_output.put(i); end loop;\n"
            "  dbms_output.new_line;\n"
            "  while n < 10 loop n := n + 3; end loop;\n"
            "  loop n := n - 1; exit when n <= 5; end loop;\n"
            "  if total > 100 then name := 'big';\n"
            "  elsif total = 10 then name := 'ten';\n"
            "  else name := 'other'; end if;\n"
            "  dbms_output.put_line(name || ' ' || total || ' ' || n || ' ' || 7/2);\n"
            "  begin null; end;\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"321", "ten 10 5 3.5"}));
}

TEST_F(TPlsqlBlockTest, CaseStatementsWithAndWithoutSelector)
{
    Execute("declare\n"
            "  procedure_result varchar2(20);\n"
            "begin\n"
            "  for i in 1..4 loop\n"
            "    case i\n"
            "      when 1 then dbms_output.put_line('one');\n"
            "      when 1 + 1 then dbms_output.put_line('two'); dbms_output.put_line('still two');\n"
            "      else dbms_output.put_line('more ' || case when i > 3 then 'big' else 'small' end);\n"
            "    end case;\n"
            "  end loop;\n"
            "  case when 1 = 0 then null; when 'a' = 'a' then dbms_output.put_line('searched'); end case;\n"
            "  case '5' when 5 then dbms_output.put_line('five'); end case;\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"one", "two", "still two", "more small", "more big", "searched", "five"}));
    const TEngineError error = ErrorOf("declare n number; begin\n  case n when 1 then null; end case;\nend;");
    EXPECT_EQ(error.Message.toStdString(), "ORA-06592: CASE not found while executing CASE statement\nORA-06512: at line 2");
    EXPECT_EQ(error.Line, 2);
    EXPECT_EQ(ErrorOf("begin case when 1 = 1 then null; end; end;").Code, 6550);
}

TEST_F(TPlsqlBlockTest, RowtypeRecordsTakeRowsAndFields)
{
    Execute("create table dept (deptno number(2), dname varchar2(14), loc varchar2(13))");
    Execute("insert into dept values (10, 'ACCOUNTING', 'NEW YORK')");
    Execute("declare\n"
            "  d dept%rowtype;\n"
            "  e scott.dept%rowtype;\n"
            "  n dept.deptno%type;\n"
            "begin\n"
            "  dbms_output.put_line('[' || d.dname || ']');\n"
            "  select * into d from dept where deptno = 10;\n"
            "  select deptno + 1, lower(dname), loc into e from dept;\n"
            "  e.loc := 'BOSTON';\n"
            "  n := d.deptno;\n"
            "  dbms_output.put_line(d.deptno || ' ' || d.dname || ' ' || e.deptno || ' ' || e.dname || ' ' || e.loc || ' ' || n);\n"
            "  insert into dept values (e.deptno, e.dname, e.loc);\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"[]", "10 ACCOUNTING 11 accounting BOSTON 10"}));
    EXPECT_EQ(Value("select loc from dept where deptno = 11"), "BOSTON");
    const struct
    {
        const char* Block;
        const char* Message;
    } cases[] = {
        {"declare d dept%rowtype; begin select deptno into d from dept where deptno = 10; end;", "PLS-00497: too few values"},
        {"declare d dept%rowtype; begin d.nothing := 1; end;", "PLS-00302: component 'NOTHING' must be declared"},
        {"declare d nosuch%rowtype; begin null; end;", "PLS-00201: identifier 'NOSUCH' must be declared"},
        {"begin for r in (select * from dept) loop r.loc := 'X'; end loop; end;",
         "PLS-00363: expression 'R.LOC' cannot be used as an assignment target"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ErrorOf(c.Block).Message.endsWith(c.Message)) << c.Block << "\n" << ErrorOf(c.Block).Message.toStdString();
}

TEST_F(TPlsqlBlockTest, ExecuteImmediateWithIntoAndUsing)
{
    Execute("create table t (id number, name varchar2(10))");
    Execute("declare\n"
            "  n number; s varchar2(10); doubled number;\n"
            "  r t%rowtype;\n"
            "begin\n"
            "  execute immediate 'insert into t values (:id, :name)' using 1, 'one';\n"
            "  execute immediate 'insert into t values (:1, :2)' using in 1 + 1, upper('two');\n"
            "  execute immediate 'select count(*), max(name) from t where id >= :low' into n, s using 1;\n"
            "  execute immediate 'select * from t where id = :x' into r using 2;\n"
            "  execute immediate 'begin :b := :a * 2; end;' using out doubled, 21;\n"
            "  dbms_output.put_line(n || ' ' || s || ' ' || r.name || ' ' || doubled);\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"2 one TWO 42"}));
    EXPECT_TRUE(ErrorOf("begin execute immediate 'delete from t where id = :1' using 1, 2; end;")
                    .Message.endsWith("ORA-01006: bind variable does not exist\nORA-06512: at line 1"));
    EXPECT_TRUE(ErrorOf("declare n number; begin execute immediate 'select id from t where id > 5' into n; end;")
                    .Message.startsWith("ORA-01403: no data found"));
    EXPECT_EQ(Value("select count(*) from t"), "2");
}

TEST_F(TPlsqlBlockTest, ExplicitCursorsWithParametersAndAttributes)
{
    Execute("create table emp (empno number, ename varchar2(10), deptno number)");
    for (const char* row : {"1, 'KING', 10", "2, 'CLARK', 10", "3, 'SMITH', 20"})
        Execute(QString("insert into emp values (%1)").arg(row));
    Execute("declare\n"
            "  cursor by_dept (p_deptno number, p_min number default 0) is\n"
            "    select empno, ename from emp where deptno = p_deptno and empno > p_min order by empno;\n"
            "  cursor everyone is select * from emp order by empno;\n"
            "  r by_dept%rowtype;\n"
            "  e everyone%rowtype;\n"
            "  v_no emp.empno%type; v_name varchar2(10);\n"
            "begin\n"
            "  dbms_output.put_line(case when by_dept%isopen then 'open' else 'closed' end);\n"
            "  open by_dept(10);\n"
            "  loop\n"
            "    fetch by_dept into r;\n"
            "    exit when by_dept%notfound;\n"
            "    dbms_output.put_line(by_dept%rowcount || ' ' || r.ename);\n"
            "  end loop;\n"
            "  close by_dept;\n"
            "  open by_dept(p_deptno => 10, p_min => 1);\n"
            "  fetch by_dept into v_no, v_name;\n"
            "  dbms_output.put_line(v_no || ' ' || v_name || ' ' || case when by_dept%found then 'found' end);\n"
            "  close by_dept;\n"
            "  for x in by_dept(20) loop dbms_output.put_line('for ' || x.ename); end loop;\n"
            "  open everyone; fetch everyone into e; close everyone;\n"
            "  dbms_output.put_line(e.deptno || ' ' || e.ename);\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"closed", "1 KING", "2 CLARK", "2 CLARK found", "for SMITH", "10 KING"}));
    const struct
    {
        const char* Block;
        const char* Message;
    } cases[] = {
        {"declare cursor c is select 1 from dual; n number; begin fetch c into n; end;", "ORA-01001: invalid cursor\nORA-06512: at line 1"},
        {"declare cursor c is select 1 from dual; begin open c; open c; end;", "ORA-06511: PL/SQL: cursor already open\nORA-06512: at line 1"},
        {"declare cursor c is select 1 from dual; begin close c; end;", "ORA-01001: invalid cursor\nORA-06512: at line 1"},
        {"declare cursor c is select 1 from dual; begin if c%rowcount > 0 then null; end if; end;",
         "ORA-01001: invalid cursor\nORA-06512: at line 1"},
        {"declare cursor c (p number) is select p from dual; begin open c; end;",
         "PLS-00306: wrong number or types of arguments in call to 'C'"},
        {"begin open nothing; end;", "PLS-00201: identifier 'NOTHING' must be declared"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ErrorOf(c.Block).Message.endsWith(c.Message)) << c.Block << "\n" << ErrorOf(c.Block).Message.toStdString();
}

TEST_F(TPlsqlBlockTest, SqlStatementsUseVariablesAsBinds)
{
    Execute("create table t (id number, name varchar2(20))");
    Execute("declare\n"
            "  v_name varchar2(20) := 'it''s';\n"
            "  v_count number;\n"
            "begin\n"
            "  for i in 1..3 loop insert into t values (i, v_name || i); end loop;\n"
            "  update t set name = upper(name) where id >= 2;\n"
            "  dbms_output.put_line(sql%rowcount || ' updated');\n"
            "  select count(*) into v_count from t where name = upper(name);\n"
            "  :result := v_count;\n"
            "  for r in (select id, name from t order by id desc) loop\n"
            "    dbms_output.put_line(r.id || '=' || r.name);\n"
            "  end loop;\n"
            "  commit;\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"2 updated", "3=IT'S3", "2=IT'S2", "1=it's1"}));
    EXPECT_EQ(Text(Binds.value("RESULT")).toStdString(), "2");
    EXPECT_FALSE(Database->InTransaction());
    // In SQL, a column of the statement's tables hides a variable of the same name.
    Execute("declare id number := 2; n number; begin select count(*) into n from t where id = id; :result := n; end;");
    EXPECT_EQ(Text(Binds.value("RESULT")).toStdString(), "3");
}

TEST_F(TPlsqlBlockTest, SelectIntoRaisesNoDataFoundAndTooManyRows)
{
    Execute("create table t (id number)");
    Execute("insert into t values (1)");
    Execute("insert into t values (1)");
    const struct
    {
        const char* Condition;
        const char* Expected;
    } cases[] = {
        {"id = 2", "none:100:ORA-01403: no data found"},
        {"id = 1", "many:-1422:ORA-01422: exact fetch returns more than requested number of rows"},
        {"rownum = 1", "got 1"},
    };
    for (const auto& c : cases) {
        Execute(QString("declare v number; begin\n"
                        "  select id into v from t where %1;\n"
                        "  dbms_output.put_line('got ' || v);\n"
                        "exception\n"
                        "  when no_data_found then dbms_output.put_line('none:' || sqlcode || ':' || sqlerrm);\n"
                        "  when too_many_rows then dbms_output.put_line('many:' || sqlcode || ':' || sqlerrm);\n"
                        "end;")
                    .arg(c.Condition));
        EXPECT_EQ(Output(), QStringList({c.Expected})) << c.Condition;
    }
    const TEngineError error = ErrorOf("declare v number;\nbegin\n  select id into v from t where id = 3;\nend;");
    EXPECT_EQ(error.Message, "ORA-01403: no data found\nORA-06512: at line 3");
    EXPECT_EQ(error.Line, 3);
    EXPECT_EQ(error.Column, 3);
}

TEST_F(TPlsqlBlockTest, ExceptionsAreRaisedHandledAndPropagated)
{
    Execute("declare\n"
            "  e_custom exception;\n"
            "  e_bound exception;\n"
            "  pragma exception_init(e_bound, -20042);\n"
            "begin\n"
            "  begin raise e_custom; exception when e_custom then dbms_output.put_line('custom ' || sqlcode || ' ' || sqlerrm); end;\n"
            "  begin raise_application_error(-20042, 'bound'); exception when e_bound then dbms_output.put_line(sqlerrm); end;\n"
            "  begin raise zero_divide; exception when zero_divide then dbms_output.put_line('zero'); end;\n"
            "  begin\n"
            "    begin raise no_data_found; exception when too_many_rows then null; end;\n"
            "  exception when others then dbms_output.put_line('outer ' || sqlcode);\n"
            "  end;\n"
            "  begin\n"
            "    begin raise value_error; exception when others then dbms_output.put_line('inner'); raise; end;\n"
            "  exception when value_error then dbms_output.put_line('reraised');\n"
            "  end;\n"
            "  dbms_output.put_line(sqlcode || ' ' || sqlerrm);\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"custom 1 User-Defined Exception", "ORA-20042: bound", "zero", "outer 100", "inner",
                                     "reraised", "0 ORA-0000: normal, successful completion"}));

    TEngineError error = ErrorOf("begin\n  raise_application_error(-20001, 'Salary too low');\nend;");
    EXPECT_EQ(error.Code, 20001);
    EXPECT_EQ(error.Message, "ORA-20001: Salary too low\nORA-06512: at line 2");
    EXPECT_EQ(error.Line, 2);
    error = ErrorOf("begin raise_application_error(-1, 'x'); end;");
    EXPECT_EQ(error.Code, 21000);
    error = ErrorOf("declare e exception; begin raise e; end;");
    EXPECT_EQ(error.Message, "ORA-06510: PL/SQL: unhandled user-defined exception\nORA-06512: at line 1");
}

TEST_F(TPlsqlBlockTest, FailingStatementIsPlacedWithinTheBlock)
{
    Execute("create table t (id number primary key)");
    TEngineError error = ErrorOf("begin\n  insert into t values (1);\n    insert into t values (1);\nend;");
    EXPECT_EQ(error.Code, 1);
    EXPECT_EQ(error.Line, 3);
    EXPECT_EQ(error.Column, 5);
    error = ErrorOf("declare\n  v number;\nbegin\n  v := 'abc';\nend;");
    EXPECT_EQ(error.Message, "ORA-06502: PL/SQL: numeric or value error: character to number conversion error\nORA-06512: at line 4");
    EXPECT_EQ(error.Line, 4);
    error = ErrorOf("declare\n  v varchar2(3);\nbegin\n  v := 'abcd';\nend;");
    EXPECT_EQ(error.Message, "ORA-06502: PL/SQL: numeric or value error: character string buffer too small\nORA-06512: at line 4");
    error = ErrorOf("begin\n  select nosuch into :x from dual;\nend;");
    EXPECT_EQ(error.Code, 904);
    EXPECT_EQ(error.Line, 2);
    EXPECT_EQ(error.Column, 10);
}

TEST_F(TPlsqlBlockTest, UnsupportedConstructsFailBeforeAnythingRuns)
{
    Execute("create table t (id number)");
    const struct
    {
        const char* Block;
        const char* Message;
        int Line;
        int Column;
    } cases[] = {
        {"begin\n  insert into t values (1);\n  goto done;\nend;", "PLS-00201: identifier 'DONE' must be declared", 3, 8},
        {"declare\n  subtype money is number;\nbegin null; end;", "PLS-00103: Encountered the symbol \"subtype\"", 2, 3},
        {"begin\n  insert into t values (1);\n  forall i in 1..2 save exceptions delete from t;\nend;", "PLS-00103: Encountered the symbol \"save\"", 3, 20},
        {"declare\n  type t_list is table of number not null;\nbegin null; end;", "PLS-00103: Encountered the symbol \"not\"", 2, 34},
        {"declare\n  type t_list is table of number;\n  l t_list;\nbegin\n  execute immediate 'select 1 from dual' bulk collect into l;\nend;",
         "PLS-00103: Encountered the symbol \"bulk\"", 5, 42},
        {"begin\n  insert into t values (1)\nend;", "PLS-00103: Encountered the symbol \"end-of-file\" when expecting one of the following:\n\n   end", 3, 5},
        {"begin\n  select 1 from dual;\nend;", "PLS-00428: an INTO clause is expected in this SELECT statement", 2, 3},
        {"declare v nosuchtype; begin null; end;", "PLS-00201: identifier 'NOSUCHTYPE' must be declared", 1, 11},
        {"begin\n  insert into t values (1);\n  no_such_proc(1);\nend;", "PLS-00201: identifier 'NO_SUCH_PROC' must be declared", 3, 3},
        {"declare a number;\nbegin\n  insert into t values (1);\n  if 1 = 1 then b := a; end if;\nend;",
         "PLS-00201: identifier 'B' must be declared", 4, 17},
        {"begin\n  insert into t values (1);\n  select 1 into nothing from dual;\nend;", "PLS-00201: identifier 'NOTHING' must be declared", 3, 17},
        {"begin\n  for i in 1..2 loop null; end loop;\n  i := 3;\nend;", "PLS-00201: identifier 'I' must be declared", 3, 3},
        {"begin\n  insert into t values (1);\n  insert into t values (sqlcode);\nend;",
         "PLS-00231: function 'SQLCODE' may not be used in SQL", 3, 25},
        {"declare\n  cursor c is select sqlerrm from dual;\nbegin\n  insert into t values (1);\nend;",
         "PLS-00231: function 'SQLERRM' may not be used in SQL", 2, 22},
    };
    for (const auto& c : cases) {
        const TEngineError error = ErrorOf(c.Block);
        EXPECT_EQ(error.Code, 6550) << c.Block;
        EXPECT_EQ(error.Message, QString("ORA-06550: line %1, column %2:\n%3").arg(c.Line).arg(c.Column).arg(c.Message)) << c.Block;
        EXPECT_EQ(error.Line, c.Line) << c.Block;
        EXPECT_EQ(error.Column, c.Column) << c.Block;
    }
    EXPECT_EQ(Value("select count(*) from t"), "0");
}

TEST_F(TPlsqlBlockTest, ServerOutputPackage)
{
    Execute("declare line varchar2(100); status integer; begin\n"
            "  dbms_output.put('a'); dbms_output.put('b'); dbms_output.new_line;\n"
            "  dbms_output.put_line(null);\n"
            "  dbms_output.get_line(line, status);\n"
            "  :first := line; :status := status;\n"
            "end;");
    EXPECT_EQ(Text(Binds.value("FIRST")), "ab");
    EXPECT_EQ(Text(Binds.value("STATUS")), "0");
    EXPECT_EQ(Output(), QStringList({""}));

    Execute("begin dbms_output.disable; dbms_output.put_line('lost'); dbms_output.enable(30); end;");
    EXPECT_TRUE(Output().isEmpty());
    const TEngineError error = ErrorOf("begin for i in 1..10 loop dbms_output.put_line('0123456789'); end loop; end;");
    EXPECT_EQ(error.Message, "ORA-20000: ORU-10027: buffer overflow, limit of 30 bytes\nORA-06512: at line 1");
}

TEST_F(TPlsqlBlockTest, BreakEndsSleepsAndLoopsAtOnce)
{
    QElapsedTimer timer;
    timer.start();
    Execute("begin dbms_lock.sleep(0.05); dbms_session.sleep(0.02); end;");
    EXPECT_GE(timer.elapsed(), 60);

    for (const char* block : {"begin dbms_lock.sleep(30); end;", "begin dbms_session.sleep(30); end;",
                              "declare n number := 0; begin loop n := n + 1; end loop; end;"}) {
        std::atomic<bool> done{false};
        // The break is repeated until the block ends: a break before the block starts is
        // forgotten when it starts, as Oracle forgets a break between calls.
        std::thread breaker([&] {
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                Database->Interrupt();
            }
        });
        timer.restart();
        const TEngineError error = ErrorOf(block);
        done = true;
        breaker.join();
        EXPECT_EQ(error.Code, 1013) << block;
        EXPECT_LT(timer.elapsed(), 5000) << block;
    }
}

TEST_F(TPlsqlBlockTest, CursorForLoopKeepsItsCursorOpenWhileItRuns)
{
    Execute("create table word (w varchar2(5))");
    Execute("insert into word values ('a')");
    Execute("insert into word values ('b')");
    Execute("declare\n"
            "  cursor c is select w from word order by w;\n"
            "begin\n"
            "  for r in c loop\n"
            "    dbms_output.put_line(r.w || c%rowcount || case when c%isopen then ' open' end);\n"
            "  end loop;\n"
            "  dbms_output.put_line(case when c%isopen then 'open' else 'closed' end);\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"a1 open", "b2 open", "closed"}));
    EXPECT_EQ(ErrorOf("declare cursor c is select w from word; begin open c; for r in c loop null; end loop; end;").Code, 6511);
    EXPECT_EQ(ErrorOf("declare cursor c is select w from word; begin for r in c loop close c; end loop; end;").Code, 1001);
}
