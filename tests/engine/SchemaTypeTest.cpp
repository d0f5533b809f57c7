// Schema-level types: CREATE TYPE and DROP TYPE, their dictionary rows, and their use in PL/SQL.
// The expected rows were worked out by hand from Oracle's documentation of the views and types.
#include "EngineFixture.h"

namespace {

class TSchemaTypeTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
        Execute("create type num_list as table of number");
        Execute("create or replace type name_array as varray(3) of varchar2(20)");
        Execute("create type person as object (name varchar2(30), age number(3),\n"
                "  member function greeting return varchar2,\n"
                "  static function named(p_name varchar2) return person) not final");
        Execute("create type people as table of person");
    }
};

TEST_F(TSchemaTypeTest, DictionaryDescribesObjectAndCollectionTypes)
{
    EXPECT_EQ(Rows("select type_name, typecode, attributes, methods, final, instantiable from user_types order by type_name"),
              QStringList({"NAME_ARRAY|COLLECTION|0|0|YES|YES", "NUM_LIST|COLLECTION|0|0|YES|YES", "PEOPLE|COLLECTION|0|0|YES|YES",
                           "PERSON|OBJECT|2|2|NO|YES"}));
    EXPECT_EQ(Rows("select attr_name, attr_type_owner, attr_type_name, length, precision, scale, character_set_name, attr_no"
                   " from user_type_attrs where type_name = 'PERSON' order by attr_no"),
              QStringList({"NAME|<null>|VARCHAR2|30|<null>|<null>|CHAR_CS|1", "AGE|<null>|NUMBER|<null>|3|0|<null>|2"}));
    // A MEMBER method counts SELF among its parameters, a STATIC one does not.
    EXPECT_EQ(Rows("select method_name, method_no, method_type, parameters, results from user_type_methods order by method_no"),
              QStringList({"GREETING|1|PUBLIC|1|1", "NAMED|2|PUBLIC|1|1"}));
    EXPECT_EQ(Rows("select type_name, coll_type, upper_bound, elem_type_owner, elem_type_name, length from user_coll_types"
                   " order by type_name"),
              QStringList({"NAME_ARRAY|VARYING ARRAY|3|<null>|VARCHAR2|20", "NUM_LIST|TABLE|<null>|<null>|NUMBER|<null>",
                           "PEOPLE|TABLE|<null>|SCOTT|PERSON|<null>"}));
    EXPECT_EQ(Rows("select object_name, object_type, status from user_objects where object_type like 'TYPE%' order by 1"),
              QStringList({"NAME_ARRAY|TYPE|VALID", "NUM_LIST|TYPE|VALID", "PEOPLE|TYPE|VALID", "PERSON|TYPE|VALID"}));
    EXPECT_EQ(Rows("select type, line, text from user_source where name = 'NUM_LIST'"), QStringList({"TYPE|1|type num_list as table of number"}));

    // A subtype lists its supertype's attributes first, as inherited.
    Execute("create type student under person (school varchar2(40))");
    EXPECT_EQ(Rows("select attr_name, attr_no, inherited from user_type_attrs where type_name = 'STUDENT' order by attr_no"),
              QStringList({"NAME|1|YES", "AGE|2|YES", "SCHOOL|3|NO"}));
    EXPECT_EQ(Value("select supertype_name || ' ' || local_attributes from user_types where type_name = 'STUDENT'"), "PERSON 1");
}

TEST_F(TSchemaTypeTest, CreateAndDropRefusals)
{
    const struct
    {
        const char* Sql;
        const char* Message;
    } cases[] = {
        {"create type num_list as table of varchar2(10)", "ORA-00955: name is already used by an existing object"},
        {"drop type person", "ORA-02303: cannot drop or replace a type with type or table dependents"},
        {"create or replace type person as object (name varchar2(40))",
         "ORA-02303: cannot drop or replace a type with type or table dependents"},
        {"drop type no_such", "ORA-04043: object NO_SUCH does not exist"},
        {"create type kid under num_list (x number)", "PLS-00590: attempting to create a subtype UNDER a FINAL type"},
        {"create type pair as object (a person, b person)", "PLS-00999: implementation restriction (may be temporary)"},
        {"create type bad as table of no_such_type", "PLS-00201: identifier 'NO_SUCH_TYPE' must be declared"},
        {"create type broken as object (a number", "PLS-00103: Encountered the symbol"},
        {"create type body nothing_here as member function f return number is begin return 1; end; end;",
         "PLS-00201: identifier 'NOTHING_HERE' must be declared"},
    };
    for (const auto& c : cases) {
        const TEngineError error = ErrorOf(QString::fromUtf8(c.Sql));
        EXPECT_TRUE(error.Message.contains(QString::fromUtf8(c.Message))) << c.Sql << "\n" << error.Message.toStdString();
    }
    // A type that did not compile is kept INVALID with its errors, as a package is.
    EXPECT_EQ(Value("select status from user_objects where object_name = 'BAD'"), "INVALID");
    EXPECT_EQ(Value("select count(*) from user_errors where name = 'BAD' and type = 'TYPE'"), "1");

    // A table column of the type holds it too; FORCE drops it anyway.
    Execute("create table staff (id number, who person)");
    Execute("drop type people");
    Execute("drop type pair");
    EXPECT_TRUE(ErrorOf("drop type person").Message.contains("ORA-02303"));
    Execute("drop type person force");
    EXPECT_EQ(Value("select count(*) from user_types where type_name in ('PERSON', 'PEOPLE')"), "0");
}

TEST_F(TSchemaTypeTest, PlsqlUsesSchemaCollectionsAndObjects)
{
    Execute("declare\n"
            "  v num_list := num_list(10, 20, 30);\n"
            "  a name_array := name_array('x');\n"
            "  p person := person('Ann', 41);\n"
            "  q person;\n"
            "  ps people := people();\n"
            "begin\n"
            "  v.extend; v(4) := v(1) + v(3);\n"
            "  v.delete(2);\n"
            "  dbms_output.put_line(v.count || ' ' || v(4) || ' ' || v.next(1) || ' ' || a.limit);\n"
            "  p.age := p.age + 1;\n"
            "  dbms_output.put_line(p.name || ' ' || p.age || ' [' || q.name || ']');\n"
            "  ps.extend(2); ps(1) := p; ps(2) := person('Bob', 7);\n"
            "  q := ps(2);\n"
            "  dbms_output.put_line(ps.count || ' ' || ps(1).name || ' ' || q.name || q.age);\n"
            "  q := null;\n"
            "  dbms_output.put_line('[' || q.name || ']');\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"3 40 3 3", "Ann 42 []", "2 Ann Bob7", "[]"}));

    const struct
    {
        const char* Block;
        const char* Message;
    } cases[] = {
        {"declare p person; begin p.name := 'x'; end;", "ORA-06530: Reference to uninitialized composite"},
        {"declare p person := person('a', 1); begin p := null; p.age := 2; end;", "ORA-06530: Reference to uninitialized composite"},
        {"declare p person := person('a'); begin null; end;", "PLS-00306: wrong number or types of arguments in call to 'PERSON'"},
        {"declare a name_array := name_array('a', 'b', 'c', 'd'); begin null; end;", "ORA-06532: Subscript outside of limit"},
        {"declare v num_list; begin v.extend; end;", "ORA-06531: Reference to uninitialized collection"},
        {"declare p person := person('a', 1); begin dbms_output.put_line(p.greeting()); end;",
         "ORA-04067: not executed, type body"},
        {"declare p person := person('a', 1); begin dbms_output.put_line(p.height); end;", "PLS-00302: component 'HEIGHT' must be declared"},
    };
    for (const auto& c : cases) {
        const TEngineError error = ErrorOf(QString::fromUtf8(c.Block));
        EXPECT_TRUE(error.Message.contains(QString::fromUtf8(c.Message))) << c.Block << "\n" << error.Message.toStdString();
    }
}

} // namespace

namespace {

// Collections in SQL: TABLE() over a constructor, a function's result, a PL/SQL variable and a
// MULTISET; the answers follow from the rows of emp by hand.
class TSchemaTypeSqlTest : public TSchemaTypeTest
{
protected:
    void SetUp() override
    {
        TSchemaTypeTest::SetUp();
        Execute("create table emp (empno number(4), ename varchar2(10), sal number(7,2), deptno number(2))");
        Execute("insert into emp values (7369, 'SMITH', 800, 20)");
        Execute("insert into emp values (7499, 'ALLEN', 1600, 30)");
        Execute("insert into emp values (7566, 'JONES', 2975, 20)");
        Execute("create or replace function evens(n number) return num_list is\n"
                "  r num_list := num_list();\n"
                "begin\n"
                "  for i in 1 .. n loop r.extend; r(i) := i * 2; end loop;\n"
                "  return r;\n"
                "end;");
        Execute("create or replace function sum_of(v num_list) return number is\n"
                "  s number := 0;\n"
                "begin\n"
                "  for i in 1 .. v.count loop s := s + v(i); end loop;\n"
                "  return s;\n"
                "end;");
    }
};

TEST_F(TSchemaTypeSqlTest, TableAndMultisetInQueries)
{
    EXPECT_EQ(Rows("select * from table(num_list(3, 1, 2))"), QStringList({"3", "1", "2"}));
    EXPECT_EQ(Rows("select column_value * 2 from table(num_list(3, 1, 2)) t where t.column_value > 1 order by 1"),
              QStringList({"4", "6"}));
    EXPECT_EQ(Rows("select p.name, p.age from table(people(person('x', 1), person('y', 2))) p order by p.age desc"),
              QStringList({"y|2", "x|1"}));
    EXPECT_EQ(Value("select sum(column_value) from table(evens(4))"), "20");
    EXPECT_EQ(Value("select sum_of(evens(3)) from dual"), "12");
    EXPECT_EQ(Value("select count(*) from table(cast(multiset(select empno from emp where deptno = 20) as num_list))"), "2");
    EXPECT_EQ(Rows("select name from table(cast(multiset(select ename, sal from emp) as people)) where age > 1000 order by 1"),
              QStringList({"ALLEN", "JONES"}));
    // An empty MULTISET is an empty collection, not a null one.
    EXPECT_EQ(Value("select sum_of(cast(multiset(select sal from emp where deptno = 99) as num_list)) from dual"), "0");

    const std::unique_ptr<TEngineCursor> cursor = Execute("select cast(multiset(select deptno from emp where sal < 2000) as num_list) from dual");
    EXPECT_EQ(cursor->Column(0).Name, "CAST(MULTISET(SELECTDEPTNOFROMEMPWHERESAL<2000)ASNUM_LIST)");

    const TEngineError error = ErrorOf("select * from table(name_array('a', 'b', 'c', 'd'))");
    EXPECT_TRUE(error.Message.contains("ORA-06532: Subscript outside of limit")) << error.Message.toStdString();
}

TEST_F(TSchemaTypeSqlTest, PlsqlHandsCollectionsAndObjectsToSql)
{
    Execute("declare\n"
            "  v num_list;\n"
            "  s number;\n"
            "  ps people;\n"
            "  p person;\n"
            "begin\n"
            "  select cast(multiset(select sal from emp order by sal) as num_list) into v from dual;\n"
            "  dbms_output.put_line(v.count || ' ' || v(3));\n"
            "  v := evens(5);\n"
            "  select sum(column_value) into s from table(v);\n"
            "  dbms_output.put_line(v.count || ' ' || s || ' ' || sum_of(v));\n"
            "  select cast(multiset(select ename, deptno from emp order by empno) as people) into ps from dual;\n"
            "  for r in (select name from table(ps) where age = 20) loop dbms_output.put_line(r.name); end loop;\n"
            "  select count(*) into s from dual where p is null;\n"
            "  p := ps(2);\n"
            "  dbms_output.put_line(s || ' ' || p.name);\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"3 2975", "5 30 30", "SMITH", "JONES", "1 ALLEN"}));

    // An OUT parameter of a schema type stays refused, by name, before the body runs.
    Execute("create or replace procedure fill(v out num_list) is begin v := num_list(1); end;");
    const TEngineError error = ErrorOf("declare v num_list; begin fill(v); end;");
    EXPECT_TRUE(error.Message.contains("PLS-00999: implementation restriction (may be temporary) NUM_LIST")) << error.Message.toStdString();
}

// Object and collection columns hold their JSON; an attribute is read through the table's alias.
TEST_F(TSchemaTypeSqlTest, ObjectAndCollectionColumns)
{
    Execute("create table staff (id number, who person, scores num_list)");
    Execute("insert into staff values (1, person('Ann', 41), num_list(7, 9))");
    Execute("insert into staff values (2, person('Bob', 35), num_list())");
    Execute("insert into staff values (3, null, null)");
    EXPECT_EQ(Rows("select s.id, s.who.name, s.who.age from staff s order by s.who.age"),
              QStringList({"2|Bob|35", "1|Ann|41", "3|<null>|<null>"})); // Nulls sort last
    EXPECT_EQ(Value("select sum_of(scores) from staff where id = 1"), "16");
    Execute("declare p person; begin select who into p from staff where id = 2; :age := p.age; end;");
    EXPECT_EQ(Text(Binds.value("AGE")), "35");

    // A selected attribute is named by itself, as a cursor's record field.
    Execute("begin for r in (select s.who.name from staff s where s.id = 2) loop dbms_output.put_line(r.name); end loop; end;");
    EXPECT_EQ(Output(), QStringList({"Bob"}));

    // The attribute read in a condition and in a change, and a MULTISET correlated with its row.
    Execute("update staff s set id = id * 10 where s.who.age > 40");
    EXPECT_EQ(Rows("select s.who.name, sum_of(cast(multiset(select sal from emp where sal > s.id * 100) as num_list))"
                   " from staff s where s.who.name is not null order by 1"),
              QStringList({"Ann|4575", "Bob|5375"}));

    EXPECT_EQ(Value("select dbms_metadata.get_ddl('TYPE', 'PERSON') from dual"),
              "\n  CREATE OR REPLACE TYPE \"SCOTT\".\"PERSON\" as object (name varchar2(30), age number(3),\n"
              "  member function greeting return varchar2,\n"
              "  static function named(p_name varchar2) return person) not final");
}

// What Oracle refuses of these forms, and what the engine refuses by name.
TEST_F(TSchemaTypeSqlTest, TypeFormsRefused)
{
    Execute("create table staff (id number, who person)");
    const struct
    {
        const char* Query;
        const char* Message;
    } cases[] = {
        {"select cast(multiset(select sal from emp) as person) from dual",
         "ORA-22907: invalid CAST to a type that is not a nested table or VARRAY"},
        {"select cast(multiset(select sal from emp) as number) from dual",
         "ORA-22907: invalid CAST to a type that is not a nested table or VARRAY"},
        // An object's attribute is read through the table's alias alone.
        {"select staff.who.name from staff", "ORA-00904: \"STAFF\".\"WHO\".\"NAME\": invalid identifier"},
        {"select s.who.height from staff s", "ORA-00904: \"S\".\"WHO\".\"HEIGHT\": invalid identifier"},
        {"select s.who.name.first from staff s", "Tarnwick-020: an attribute of an attribute"},
        {"select s.who.greeting() from staff s", "Tarnwick-020: a method call (PERSON.GREETING) in SQL is not supported"},
    };
    for (const auto& c : cases) {
        const TEngineError error = ErrorOf(QString::fromUtf8(c.Query));
        EXPECT_TRUE(error.Message.contains(QString::fromUtf8(c.Message))) << c.Query << "\n" << error.Message.toStdString();
    }
}

} // namespace
