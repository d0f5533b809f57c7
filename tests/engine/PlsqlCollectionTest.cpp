// Declared TYPEs in PL/SQL: records, associative arrays, nested tables and VARRAYs with their
// methods and Oracle's errors; BULK COLLECT and FORALL; a package header's types used outside.
#include "EngineFixture.h"

namespace {

class TPlsqlCollectionTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
    }
};

} // namespace

TEST_F(TPlsqlCollectionTest, NestedTablesKeepSlotsOfDeletedElements)
{
    Execute("declare\n"
            "  type t_names is table of varchar2(5);\n"
            "  names t_names := t_names('ann', 'bob', 'cy');\n"
            "  empty t_names := t_names();\n"
            "  i pls_integer;\n"
            "begin\n"
            "  dbms_output.put_line(names.count || ' ' || names(2) || ' ' || names.first || '..' || names.last || ' ' || empty.count);\n"
            "  names.extend(2, 1);\n"
            "  names(5) := 'eve';\n"
            "  names.delete(2);\n"
            "  dbms_output.put_line(names.count || ' ' || names.last || ' ' || names.next(1) || ' ' || names.prior(3) || ' ' || names(4));\n"
            "  if not names.exists(2) and names.exists(3) then dbms_output.put_line('hole at 2'); end if;\n"
            "  names(2) := 'new';\n"
            "  names.delete(4, 5);\n"
            "  names.trim;\n"
            "  i := names.first;\n"
            "  while i is not null loop dbms_output.put(names(i) || ';'); i := names.next(i); end loop;\n"
            "  dbms_output.put_line(names.count || ' ' || nvl(to_char(names.limit), 'no limit'));\n"
            "  names.delete;\n"
            "  dbms_output.put_line(names.count || ' ' || nvl(to_char(names.first), 'none'));\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"3 bob 1..3 0", "4 5 3 1 ann", "hole at 2", "ann;new;cy;3 no limit", "0 none"}));
}

TEST_F(TPlsqlCollectionTest, AssociativeArraysOrderTheirKeys)
{
    Execute("declare\n"
            "  type t_ages is table of number index by varchar2(10);\n"
            "  type t_squares is table of number index by binary_integer;\n"
            "  ages t_ages;\n"
            "  squares t_squares;\n"
            "  k varchar2(10);\n"
            "begin\n"
            "  ages('zed') := 30; ages('amy') := 41; ages('kim') := 25; ages('amy') := 42;\n"
            "  k := ages.first;\n"
            "  while k is not null loop dbms_output.put(k || '=' || ages(k) || ' '); k := ages.next(k); end loop;\n"
            "  dbms_output.new_line;\n"
            "  for i in -2..2 loop squares(i * 10) := i * i; end loop;\n"
            "  squares.delete(-20, 0);\n"
            "  dbms_output.put_line(squares.count || ' ' || squares.first || ' ' || squares.last || ' ' || squares(20)"
            " || ' ' || ages.prior('kim') || ' ' || nvl(ages.next('zed'), '-'));\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"amy=42 kim=25 zed=30 ", "2 10 20 4 amy -"}));
}

TEST_F(TPlsqlCollectionTest, RecordsTakeDefaultsFieldsAndRows)
{
    Execute("create table pet (name varchar2(10), legs number)");
    Execute("insert into pet values ('rex', 4)");
    Execute("declare\n"
            "  type r_pet is record (name pet.name%type := 'nobody', legs number, kind varchar2(3) default 'dog');\n"
            "  type t_pets is table of r_pet index by pls_integer;\n"
            "  p r_pet;\n"
            "  q r_pet;\n"
            "  pets t_pets;\n"
            "begin\n"
            "  dbms_output.put_line(p.name || ' ' || nvl(to_char(p.legs), 'null') || ' ' || p.kind);\n"
            "  select name, legs, 'cat' into p from pet;\n"
            "  pets(1) := p;\n"
            "  pets(2).name := 'tweety';\n"
            "  pets(2).legs := pets(1).legs - 2;\n"
            "  q := pets(2);\n"
            "  dbms_output.put_line(pets(1).name || ' ' || pets(1).kind || ' ' || q.name || ' ' || q.legs || ' ' || pets.count);\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"nobody null dog", "rex cat tweety 2 2"}));
}

TEST_F(TPlsqlCollectionTest, OracleErrorsOfCollections)
{
    const struct
    {
        const char* Declarations;
        const char* Statement;
        const char* Message;
    } cases[] = {
        {"type t is table of number; v t;", "dbms_output.put_line(v.count);", "ORA-06531: Reference to uninitialized collection"},
        {"type t is table of number; v t;", "v.extend;", "ORA-06531: Reference to uninitialized collection"},
        {"type t is table of number; v t := t(1, 2);", "v(3) := 1;", "ORA-06533: Subscript beyond count"},
        {"type t is table of number; v t := t(1, 2);", "v(0) := 1;", "ORA-06532: Subscript outside of limit"},
        {"type t is table of number; v t := t(1, 2);", "v.trim(3);", "ORA-06533: Subscript beyond count"},
        {"type t is varray(2) of number; v t := t(1, 2);", "v.extend;", "ORA-06532: Subscript outside of limit"},
        {"type t is varray(2) of number; v t := t(1);", "dbms_output.put_line(v(3));", "ORA-06532: Subscript outside of limit"},
        {"type t is varray(2) of number; v t;", "v := t(1, 2, 3);", "ORA-06532: Subscript outside of limit"},
        {"type t is table of number index by pls_integer; v t;", "v(1) := 1; dbms_output.put_line(v(2));", "ORA-01403: no data found"},
        {"type t is table of number; v t := t(1, 2);", "v.delete(1); dbms_output.put_line(v(1));", "ORA-01403: no data found"},
        {"type t is table of number index by varchar2(3); v t;", "v('long') := 1;",
         "ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
        {"type t is table of number index by pls_integer; v t;", "v(null) := 1;",
         "ORA-06502: PL/SQL: numeric or value error: NULL index table key value"},
        {"type t is table of varchar2(2); v t := t('ab');", "v(1) := 'abc';",
         "ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
    };
    for (const auto& c : cases) {
        const TEngineError error = ErrorOf(QString("declare %1 begin %2 end;").arg(c.Declarations, c.Statement));
        EXPECT_EQ(error.Message, QString(c.Message) + "\nORA-06512: at line 1") << c.Statement;
    }
    // The predefined exceptions name them, and a varray checks its constructor and elements.
    Execute("declare\n"
            "  type t is varray(3) of number;\n"
            "  v t;\n"
            "begin\n"
            "  begin v.extend; exception when collection_is_null then dbms_output.put_line('null'); end;\n"
            "  v := t(1);\n"
            "  begin v(2) := 0; exception when subscript_beyond_count then dbms_output.put_line('beyond'); end;\n"
            "  begin v(4) := 0; exception when subscript_outside_limit then dbms_output.put_line('outside'); end;\n"
            "  if v is not null then dbms_output.put_line(v.count || ' of ' || v.limit); end if;\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"null", "beyond", "outside", "1 of 3"}));
    // An element or method a condition skips is not read, as AND and CASE skip it in Oracle.
    Execute("declare\n"
            "  type t_map is table of number index by pls_integer;\n"
            "  type t_list is table of number;\n"
            "  m t_map;\n"
            "  l t_list;\n"
            "begin\n"
            "  m(1) := 5;\n"
            "  for i in 1..2 loop\n"
            "    if m.exists(i) and m(i) > 0 then dbms_output.put_line('positive ' || i); end if;\n"
            "    dbms_output.put_line(case when m.exists(i) then m(i) else -1 end);\n"
            "  end loop;\n"
            "  if l is null or l.count = 0 then dbms_output.put_line('no list'); end if;\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"positive 1", "5", "-1", "no list"}));
}

TEST_F(TPlsqlCollectionTest, MisusedTypesFailBeforeAnythingRuns)
{
    Execute("create table t (id number)");
    const struct
    {
        const char* Block;
        const char* Message;
    } cases[] = {
        {"declare v t_missing; begin insert into t values (1); end;", "PLS-00201: identifier 'T_MISSING' must be declared"},
        {"declare type t_r is record (a number); begin insert into t values (1); declare v t_other; begin null; end; end;",
         "PLS-00201: identifier 'T_OTHER' must be declared"},
        {"declare type t_l is table of t_none; begin insert into t values (1); end;", "PLS-00201: identifier 'T_NONE' must be declared"},
        {"declare type t_l is table of number index by date; begin null; end;", "PLS-00103: Encountered the symbol \"date\""},
        {"declare type t_l is varray of number; begin null; end;", "PLS-00103: Encountered the symbol \"of\" when expecting one of the following:\n\n   ("},
        {"declare type t_l is table of number; v t_l; begin insert into t values (1); v.resize; end;",
         "PLS-00302: component 'RESIZE' must be declared"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ErrorOf(c.Block).Message.endsWith(c.Message)) << c.Block << "\n" << ErrorOf(c.Block).Message.toStdString();
    EXPECT_EQ(Value("select count(*) from t"), "0");
    const struct
    {
        const char* Statement;
        const char* Message;
    } runtime[] = {
        {"a.delete(1);", "PLS-00306: wrong number or types of arguments in call to 'DELETE'"},
        {"m.extend;", "PLS-00306: wrong number or types of arguments in call to 'EXTEND'"},
        {"a := m;", "PLS-00382: expression is of wrong type"},
        {"n := a(1);", "ORA-06533: Subscript beyond count\nORA-06512: at line 1"},
        {"a := 5;", "PLS-00382: expression is of wrong type"},
        {"n(1) := 5;", "PLS-00222: no function with name 'N' exists in this scope"},
    };
    for (const auto& c : runtime) {
        const QString block = QString("declare type t_a is varray(3) of number; type t_m is table of number index by pls_integer;"
                                      " a t_a := t_a(); m t_m; n number; begin %1 end;").arg(c.Statement);
        EXPECT_TRUE(ErrorOf(block).Message.endsWith(c.Message)) << c.Statement << "\n" << ErrorOf(block).Message.toStdString();
    }
}

TEST_F(TPlsqlCollectionTest, BulkCollectFillsCollectionsFromQueriesAndCursors)
{
    Execute("create table item (id number, name varchar2(10))");
    for (int i = 1; i <= 7; ++i)
        Execute(QString("insert into item values (%1, 'item%1')").arg(i));
    Execute("declare\n"
            "  type t_items is table of item%rowtype;\n"
            "  type t_ids is table of item.id%type index by pls_integer;\n"
            "  type t_names is varray(10) of varchar2(10);\n"
            "  items t_items;\n"
            "  ids t_ids;\n"
            "  names t_names;\n"
            "  cursor c is select id, name from item order by id;\n"
            "begin\n"
            "  select * bulk collect into items from item where id > 4 order by id;\n"
            "  dbms_output.put_line(sql%rowcount || ' ' || items.count || ' ' || items(1).name || ' ' || items(items.last).id);\n"
            "  select id, name bulk collect into ids, names from item where id < 0;\n"
            "  dbms_output.put_line(ids.count || ' ' || names.count);\n"
            "  open c;\n"
            "  loop\n"
            "    fetch c bulk collect into ids, names limit 3;\n"
            "    dbms_output.put_line(ids.count || ':' || ids(1) || '-' || names(names.last) || ' ' || c%rowcount);\n"
            "    exit when c%notfound;\n"
            "  end loop;\n"
            "  close c;\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"3 3 item5 7", "0 0", "3:1-item3 3", "3:4-item6 6", "1:7-item7 7"}));
    EXPECT_TRUE(ErrorOf("declare n number; begin select id bulk collect into n from item; end;")
                    .Message.endsWith("PLS-00497: cannot mix between single row and multi-row (BULK) in INTO list"));
    EXPECT_EQ(ErrorOf("declare type t is varray(2) of number; v t; begin select id bulk collect into v from item; end;").Message,
              "ORA-06532: Subscript outside of limit\nORA-06512: at line 1");
}

TEST_F(TPlsqlCollectionTest, ForallRunsOneStatementForEachIndex)
{
    Execute("create table stock (id number, qty number)");
    Execute("declare\n"
            "  type t_n is table of number;\n"
            "  type t_pick is table of pls_integer index by pls_integer;\n"
            "  ids t_n := t_n(1, 2, 3, 4);\n"
            "  pick t_pick;\n"
            "begin\n"
            "  forall i in 1..ids.count insert into stock values (ids(i), ids(i) * 10);\n"
            "  dbms_output.put_line(sql%rowcount);\n"
            "  ids.delete(2);\n"
            "  forall i in indices of ids update stock set qty = qty + 1 where id <= ids(i);\n"
            "  dbms_output.put_line(sql%rowcount || ' ' || sql%bulk_rowcount(1) || ' ' || sql%bulk_rowcount(4));\n"
            "  forall i in indices of ids between 3 and 9 delete from stock where id = ids(i);\n"
            "  dbms_output.put_line(sql%rowcount);\n"
            "  pick(10) := 2; pick(20) := 1;\n"
            "  forall i in values of pick update stock set qty = -i where id = i;\n"
            "  dbms_output.put_line(sql%rowcount || ' ' || sql%bulk_rowcount(2));\n"
            "  forall i in 5..4 delete from stock;\n"
            "  dbms_output.put_line(sql%rowcount);\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"4", "8 1 4", "2", "2 1", "0"}));
    EXPECT_EQ(Rows("select id, qty from stock order by id"), QStringList({"1|-1", "2|-2"}));
    // A collection named as a column is still the collection where it takes a subscript.
    Execute("declare type t is table of number; qty t := t(7); begin forall i in 1..1 update stock set qty = qty(i) where id = 1; end;");
    EXPECT_EQ(Value("select qty from stock where id = 1"), "7");
    // An iteration that fails leaves the rows of the ones before it.
    const TEngineError error = ErrorOf("declare type t is table of varchar2(5); v t := t('1', 'x', '3');\n"
                                       "begin forall i in 1..3 insert into stock values (v(i), 0); end;");
    EXPECT_EQ(error.Code, 1722);
    EXPECT_EQ(Value("select count(*) from stock where qty = 0"), "1");
}
