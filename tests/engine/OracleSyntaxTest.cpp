// Query syntax and functions people use in Oracle, on the demo schema: the row limiting clause,
// regular expressions, character codes, RAW values, EXTRACT, NEXT_DAY and JSON; what stays
// unsupported is refused with an Oracle error instead of running with another meaning.
#include "EngineFixture.h"

#include "engine/DemoSchema.h"

namespace {

class TOracleSyntaxTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        CreateDemoSchema(*Database);
    }

    int ErrorCode(const QString& sql)
    {
        try {
            Execute(sql);
        } catch (const TEngineError& error) {
            return error.Code;
        }
        return 0;
    }
};

} // namespace

TEST_F(TOracleSyntaxTest, RowLimitingClause)
{
    const struct
    {
        const char* Sql;
        QStringList Rows;
    } cases[] = {
        {"select ename from emp order by sal desc fetch first 3 rows only", {"HARGREAVE", "OKAFOR", "LINDQVIST"}},
        {"select ename from emp order by sal desc offset 1 row fetch next 2 rows only", {"OKAFOR", "LINDQVIST"}},
        {"select ename from emp order by sal offset 12 rows", {"OKAFOR", "HARGREAVE"}},
        {"select ename from emp order by sal desc fetch first row only", {"HARGREAVE"}},
        // 10 percent of 14 rows is 1.4 rows: Oracle rounds up to 2.
        {"select ename from emp order by sal desc fetch first 10 percent rows only", {"HARGREAVE", "OKAFOR"}},
        {"select d.dname, (select count(*) from (select 1 from emp e where e.deptno = d.deptno fetch first 2 rows only)) n"
         " from dept d order by d.deptno",
         {"ACCOUNTS|2", "ENGINEERING|2", "SALES|2", "SUPPORT|0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rows(c.Sql), c.Rows) << c.Sql;
    EXPECT_EQ(Rows("select ename from emp order by sal fetch first 2 rows with ties"), QStringList({"GUPTA", "FAIRLIE"}));
}

TEST_F(TOracleSyntaxTest, TextAndPatternFunctions)
{
    ExpectValues({
        {"select chr(65) || chr(10) || 'x' from dual", "A\nx"},
        {"select ascii('A') from dual", "65"},
        {"select chr(50052) from dual", "\xc3\x84"},
        {"select ascii('\xc3\x84') from dual", "50052"},
        {"select translate('SQL*Plus', '*+', '-') from dual", "SQL-Plus"},
        {"select translate('2024-01-02', '0123456789-', '##########') from dual", "########"},
        {"select count(*) from emp where regexp_like(ename, '^[A-D]')", "3"},
        {"select count(*) from emp where regexp_like(ename, '^g', 'i')", "1"},
        {"select regexp_substr('one two three', '[^ ]+', 1, 2) from dual", "two"},
        {"select regexp_substr('key=value', '(\\w+)=(\\w+)', 1, 1, 'c', 2) from dual", "value"},
        {"select regexp_instr('one two three', 't', 1, 2) from dual", "9"},
        {"select regexp_instr('one two three', 'two', 1, 1, 1) from dual", "8"},
        {"select regexp_replace('2024-01-02', '(\\d+)-(\\d+)-(\\d+)', '\\3.\\2.\\1') from dual", "02.01.2024"},
        {"select regexp_replace('a  b   c', ' +', ' ') from dual", "a b c"},
        {"select regexp_replace('aaa', 'a', 'b', 1, 2) from dual", "aba"},
        {"select regexp_count('banana', 'an') from dual", "2"},
        {"select nvl(regexp_substr('abc', 'x'), 'none') from dual", "none"},
    });
}

TEST_F(TOracleSyntaxTest, RawRandomAndDateFunctions)
{
    ExpectValues({
        {"select rawtohex(hextoraw('0aff')) from dual", "0AFF"},
        {"select rawtohex(utl_raw.cast_to_raw('AB')) from dual", "4142"},
        {"select length(rawtohex(sys_guid())) from dual", "32"},
        {"select count(distinct sys_guid()) from emp", "14"},
        {"select case when dbms_random.value between 0 and 1 then 'ok' end from dual", "ok"},
        {"select case when dbms_random.value(5, 6) >= 5 then 'ok' end from dual", "ok"},
        {"select length(dbms_random.string('X', 12)) from dual", "12"},
        {"select next_day(to_date('2024-05-15', 'YYYY-MM-DD'), 'MONDAY') from dual", "2024-05-20 00:00:00"},
        {"select next_day(to_date('2024-05-20', 'YYYY-MM-DD'), 'mon') from dual", "2024-05-27 00:00:00"},
        {"select extract(year from hiredate) || '/' || extract(month from hiredate) from emp where empno = 7258", "2013/6"},
        {"select extract(second from to_timestamp('2024-01-01 10:11:12.5', 'YYYY-MM-DD HH24:MI:SS.FF')) from dual", "12.5"},
        {"select extract(hour from systimestamp) - extract(hour from systimestamp) from dual", "0"},
        {"select to_char(to_timestamp('2024-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS'), 'HH24:MI') from dual", "03:04"},
    });
    EXPECT_EQ(ErrorCode("select extract(hour from hiredate) from emp"), 30076);
    EXPECT_EQ(ErrorCode("select hextoraw('xyz') from dual"), 1465);
    EXPECT_EQ(ErrorCode("select next_day(sysdate, 'FUNDAY') from dual"), 1846);
}

TEST_F(TOracleSyntaxTest, JsonConditionsAndValues)
{
    Execute("create table docs (id number, body varchar2(200))");
    Execute("insert into docs values (1, '{\"name\":\"Ada\",\"tags\":[\"x\",\"y\"],\"age\":36,\"ok\":true}')");
    Execute("insert into docs values (2, 'not json')");
    Execute("insert into docs values (3, null)");
    ExpectValues({
        {"select count(*) from docs where body is json", "1"},
        {"select count(*) from docs where body is not json", "1"},
        {"select json_value(body, '$.name') from docs where id = 1", "Ada"},
        {"select json_value(body, '$.tags[1]') from docs where id = 1", "y"},
        {"select json_value(body, '$.age' returning number) + 1 from docs where id = 1", "37"},
        {"select json_value(body, '$.ok') from docs where id = 1", "true"},
        {"select nvl(json_value(body, '$.tags'), 'null') from docs where id = 1", "null"},
        {"select nvl(json_value(body, '$.name'), 'null') from docs where id = 2", "null"},
        {"select count(*) from docs where json_exists(body, '$.tags[0]')", "1"},
        {"select count(*) from docs where json_exists(body, '$.missing')", "0"},
        {"select count(*) from docs where json_exists(body, '$.name' false on error)", "1"},
        // A Null is neither JSON nor not JSON: the third row takes ELSE.
        {"select count(*) from docs where not body is json and id > 1", "1"},
        {"select listagg(case when body is not json then 'n' else 'y' end) within group (order by id) from docs", "yny"},
    });
    EXPECT_EQ(ErrorCode("select json_value(body, '$.name' error on error) from docs where id = 2"), 40441);
    for (const char* call : {"json_value(body, body)", "json_query(body, '$' || 'x')", "json_exists(body, null)"})
        EXPECT_EQ(ErrorOf(QStringLiteral("select %1 from docs").arg(QLatin1StringView(call))).Message, "ORA-40454: path expression not a literal")
            << call;
    EXPECT_EQ(ErrorOf("select count(*) from docs where json_exists(body, '$.a' true on error)").Message,
              "Tarnwick-020: TRUE in JSON_EXISTS is not supported by the embedded engine");
}

// JSON_VALUE's RETURNING type converts the value (or answers ON ERROR when it cannot), and ON
// EMPTY answers for a path that finds nothing.
TEST_F(TOracleSyntaxTest, JsonValueReturnsItsTypeAndAnswersOnEmptyAndOnError)
{
    const QString document = QStringLiteral("'{\"n\":\"12.25\",\"s\":\"toolong\",\"d\":\"2024-02-29\",\"x\":\"abc\",\"m\":[1,2]}'");
    const struct
    {
        const char* Call;
        const char* Expected;
    } cases[] = {
        {"'$.n' returning number(4,1)) + 1", "13.3"},
        {"'$.s' returning varchar2(3))", "<null>"},
        {"'$.s' returning varchar2(3) truncate)", "too"},
        {"'$.d' returning date)", "2024-02-29 00:00:00"},
        {"'$.x' returning number default -1 on error)", "-1"},
        {"'$.nothing' default 'none' on empty)", "none"},
        {"'$.m[last]' returning number)", "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(QStringLiteral("select json_value(%1, %2 from dual").arg(document, QLatin1StringView(c.Call))), QLatin1StringView(c.Expected))
            << c.Call;
    const struct
    {
        const char* Call;
        int Code;
    } errors[] = {
        {"'$.s' returning varchar2(3) error on error)", 40478},
        {"'$.x' returning number error on error)", 1722},
        {"'$.nothing' error on empty)", 40462},
        {"'$.m[*]' error on error)", 40470},
        {"'$.m' error on error)", 40456},
    };
    for (const auto& e : errors)
        EXPECT_EQ(ErrorCode(QStringLiteral("select json_value(%1, %2 from dual").arg(document, QLatin1StringView(e.Call))), e.Code) << e.Call;
}

TEST_F(TOracleSyntaxTest, JsonQueryGivesObjectsAndArraysOrWrapsScalars)
{
    Execute("create table docs (id number, body varchar2(200))");
    Execute("insert into docs values (1, '{\"name\":\"Ada\",\"tags\":[\"x\",\"y\"],\"home\":{\"city\":\"York\"}}')");
    ExpectValues({
        {"select json_query(body, '$.tags') from docs", "[\"x\",\"y\"]"},
        {"select json_query(body, '$.home') from docs", "{\"city\":\"York\"}"},
        // A scalar needs a wrapper; without one it is Null (NULL ON ERROR).
        {"select nvl(json_query(body, '$.name'), 'null') from docs", "null"},
        {"select json_query(body, '$.name' with wrapper) from docs", "[\"Ada\"]"},
        {"select json_query(body, '$.tags' with conditional wrapper) from docs", "[\"x\",\"y\"]"},
        {"select json_query(body, '$.tags' with unconditional array wrapper) from docs", "[[\"x\",\"y\"]]"},
        {"select nvl(json_query(body, '$.missing'), 'null') from docs", "null"},
        {"select json_query(body, '$.home' returning varchar2(100)) from docs", "{\"city\":\"York\"}"},
    });
    EXPECT_EQ(ErrorCode("select json_query(body, '$.name' error on error) from docs"), 40480);
    EXPECT_EQ(ErrorCode("select json_query(body, '$.missing' error on error) from docs"), 40462);
    EXPECT_EQ(ErrorOf("select json_query(body, '$.home' pretty) from docs").Message,
              "Tarnwick-020: PRETTY in JSON_QUERY is not supported by the embedded engine");
}

TEST_F(TOracleSyntaxTest, JsonObjectBuildsObjectsFromKeysAndValues)
{
    ExpectValues({
        // Text becomes a string, a number stays one, a Null is null, a nested object stays an object.
        {"select json_object('name' value ename, key 'sal' value sal, 'comm' value comm,"
         " 'dept' value json_object('no' : deptno)) from emp where ename = 'DUMONT'",
         "{\"name\":\"DUMONT\",\"sal\":1320,\"comm\":null,\"dept\":{\"no\":30}}"},
        {"select json_object('sal' value sal, 'comm' value comm) from emp where ename = 'QUINLAN'", "{\"sal\":1725.25,\"comm\":0}"},
        {"select json_value(json_object('k' value 'v' null on null), '$.k') from dual", "v"},
    });
    // ABSENT ON NULL leaves the Null members out: DUMONT has no commission.
    EXPECT_EQ(Value("select json_object('a' value comm, 'n' value ename absent on null) from emp where ename = 'DUMONT'"),
              "{\"n\":\"DUMONT\"}");
}

// JSON_ARRAY leaves Nulls out by default (ABSENT ON NULL); numbers keep their digits and the zero
// before the point, text is quoted and escaped, a nested object or array stays JSON.
TEST_F(TOracleSyntaxTest, JsonArrayLeavesNullsOutAndNestsJson)
{
    ExpectValues({
        {"select json_array(1, null, 'a') from dual", "[1,\"a\"]"},
        {"select json_array(null) from dual", "[]"},
        {"select json_array(sal, comm, ename) from emp where ename = 'QUINLAN'", "[1725.25,0,\"QUINLAN\"]"},
        {"select json_array(0.5, -0.25, 'say \"hi\"') from dual", "[0.5,-0.25,\"say \\\"hi\\\"\"]"},
        {"select json_array(json_object('no' : 1), json_array(2, null)) from dual", "[{\"no\":1},[2]]"},
    });
}
