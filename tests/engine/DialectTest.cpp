// Oracle's dialect as the engine runs it: operators, ordering, names and functions.
#include "EngineFixture.h"

class TDialectTest : public TEngineFixture
{
};

TEST_F(TDialectTest, OperatorsFollowOracle)
{
    ExpectValues({
        {"select 7/2 from dual", "3.5"},
        {"select 14/2 from dual", "7"},
        {"select 'A' || NULL || 'B' from dual", "AB"},
        {"select 'n=' || 3 || ',' || 0.5 from dual", "n=3,.5"},
        {"select nvl(NULL || NULL, 'empty') from dual", "empty"},
        {"select count(*) from dual where '' is null", "1"},
        {"select 10 - 2 - 3 from dual", "5"},
        {"select count(*) from dual where 'Abc' like 'a%'", "0"},
        {"select count(*) from dual where 'Abc' like 'A_c'", "1"},
    });
}

TEST_F(TDialectTest, DateArithmeticMovesByDays)
{
    Execute("create table t (d date, n number)");
    Execute("insert into t values (to_date('2024-02-28 12:00:00', 'YYYY-MM-DD HH24:MI:SS'), 1)");
    ExpectValues({
        {"select d + 1 from t", "2024-02-29 12:00:00"},
        {"select d - 28 from t", "2024-01-31 12:00:00"},
        {"select 2 + d from t", "2024-03-01 12:00:00"},
        {"select d + 1/24 from t", "2024-02-28 13:00:00"},
        {"select to_date('2024-03-01', 'YYYY-MM-DD') - d from t", "1.5"},
        {"select trunc(d) - 1 from t", "2024-02-27 00:00:00"},
        {"select n + 1 from t", "2"},
        {"select count(*) from t where d > sysdate - 100000", "1"},
    });
}

TEST_F(TDialectTest, NullsSortLastAscendingAndFirstDescending)
{
    Execute("create table t (n number)");
    for (const char* value : {"2", "NULL", "1"})
        Execute(QString("insert into t values (%1)").arg(value));
    EXPECT_EQ(Rows("select n from t order by n"), QStringList({"1", "2", "<null>"}));
    EXPECT_EQ(Rows("select n from t order by n desc"), QStringList({"<null>", "2", "1"}));
    EXPECT_EQ(Rows("select n from t order by n nulls first"), QStringList({"<null>", "1", "2"}));
    EXPECT_EQ(Rows("select * from (select n from t order by n) where rownum <= 2"), QStringList({"1", "2"}));
    auto numbered = Execute("select rownum, n from t where n is not null");
    EXPECT_EQ(numbered->Column(0).Name, "ROWNUM");
    EXPECT_EQ(Text(numbered->Value(0)), "1");
}

TEST_F(TDialectTest, ResultNamesAreUpperCaseUnlessQuoted)
{
    Execute("create table t (lower_col number, \"Mixed\" number)");
    auto cursor = Execute("select lower_col, lower_col as alias, lower_col \"Kept Case\", 1 + 1, rowid from t");
    QStringList names;
    for (int i = 0; i < cursor->ColumnCount(); ++i)
        names << cursor->Column(i).Name;
    EXPECT_EQ(names, QStringList({"LOWER_COL", "ALIAS", "Kept Case", "1+1", "ROWID"}));

    Execute("create table keyed (id integer primary key, name varchar2(10))");
    Execute("insert into keyed values (42, 'x')");
    cursor = Execute("select k.*, k.rowid from keyed k");
    EXPECT_EQ(cursor->Column(2).Name, "ROWID");
    EXPECT_EQ(Text(cursor->Value(2)), "1"); // the row's own address, not its key
}

TEST_F(TDialectTest, TypeCodesFollowOracleExternalTypes)
{
    Execute("create table t (i number(9), big number(10), s number(7,2), f float, n number, v varchar2(20), c char(3),"
            " l long, d date, r raw(16), lr long raw, cl clob, b blob, ts timestamp)");
    Execute("insert into t (i) values (1)");
    auto cursor = Execute("select t.*, 1, 1.5, 'x', sysdate, null from t");
    QList<int> codes;
    for (int i = 0; i < cursor->ColumnCount(); ++i)
        codes << cursor->Column(i).Type;
    EXPECT_EQ(codes, QList<int>({3, 4, 4, 4, 4, 5, 5, 8, 12, 23, 24, 112, 113, 187, 3, 4, 5, 12, 5}));
    EXPECT_EQ(cursor->Column(2).Precision, 7);
    EXPECT_EQ(cursor->Column(2).Scale, 2);
    EXPECT_EQ(cursor->Column(5).Size, 20);
    EXPECT_EQ(cursor->Value(0).index(), 2u); // integer
    EXPECT_EQ(cursor->Value(15).index(), 1u); // float
    EXPECT_EQ(cursor->Value(17).index(), 3u); // date-time
}

TEST_F(TDialectTest, TextFunctionsFollowOraclePositionRules)
{
    ExpectValues({
        {"select substr('ABCDEF', 0, 2) from dual", "AB"},
        {"select substr('ABCDEF', -3) from dual", "DEF"},
        {"select substr('ABCDEF', -3, 2) from dual", "DE"},
        {"select nvl(substr('ABC', 5), 'null') from dual", "null"},
        {"select nvl(substr('ABC', 1, 0), 'null') from dual", "null"},
        {"select instr('CORPORATE FLOOR', 'OR', 3, 2) from dual", "14"},
        {"select instr('CORPORATE FLOOR', 'OR', -3, 2) from dual", "2"},
        {"select instr('ABC', 'X') from dual", "0"},
        {"select nvl(length(''), -1) from dual", "-1"},
        {"select lpad('7', 3, '0') || rpad('ab', 5, '*.') from dual", "007ab*.*"},
        {"select lpad('abcdef', 3) from dual", "abc"},
        {"select ltrim('xxaxx', 'x') || '|' || rtrim('xxaxx', 'x') || '|' || trim('  a  ') from dual", "axx|xxa|a"},
        {"select trim(leading '0' from '007') from dual", "7"},
        {"select initcap('hello wORLD-x') from dual", "Hello World-X"},
        {"select upper('abc') || lower('DEF') from dual", "ABCdef"},
        {"select replace('banana', 'an') || '|' || replace('banana', 'a', 'o') from dual", "ba|bonono"},
        {"select concat('a', null) from dual", "a"},
    });
}

// Characters are code points, as in Oracle's AL32UTF8: an emoji (two UTF-16 units, four bytes)
// counts once.
TEST_F(TDialectTest, CharacterFunctionsCountCharactersNotUtf16Units)
{
    ExpectValues({
        {"select length('a😀b') from dual", "3"},
        {"select lengthb('😀') from dual", "4"},
        {"select substr('a😀b', 2, 1) || '|' || substr('a😀b', 3) from dual", "😀|b"},
        {"select substr('😀😀x', -1) || '|' || substr('😀😀x', -2, 1) from dual",
         "x|😀"},
        {"select instr('a😀b😀c', 'c') from dual", "5"},
        {"select instr('a😀b😀c', '😀', 1, 2) from dual", "4"},
        {"select instr('a😀b😀c', '😀', -1) from dual", "4"},
        {"select instr('a😀b😀c', 'b', -2) from dual", "3"},
        {"select instr('a😀b', 'b', 4) from dual", "0"},
        {"select lpad('😀', 3, '*') || '|' || rpad('ab', 4, '😀') from dual",
         "**😀|ab😀😀"},
        {"select lpad('x', 4, '😀y') || '|' || rpad('😀😀😀', 2) from dual",
         "😀y😀x|😀😀"},
        // Four bytes each: 1000 of them fill the 4000 bytes of a VARCHAR2.
        {"select length(rpad('😀', 5000, '😀')) from dual", "1000"},
    });
}

TEST_F(TDialectTest, NullFunctionsAndDecode)
{
    ExpectValues({
        {"select nvl(null, 'x') from dual", "x"},
        {"select nvl2(null, 'a', 'b') || nvl2(1, 'a', 'b') from dual", "ba"},
        {"select decode(null, 1, 'one', null, 'null', 'other') from dual", "null"},
        {"select decode(2, 1, 'one', 2, 'two') from dual", "two"},
        {"select nvl(decode(3, 1, 'one'), 'none') from dual", "none"},
        {"select coalesce(null, '', 'c') from dual", "c"},
        {"select nvl(nullif(1, 1), 0) from dual", "0"},
        {"select greatest(3, 10, 2) || least('b', 'a', 'c') from dual", "10a"},
        {"select nvl(greatest(1, null), 0) from dual", "0"},
    });
}

TEST_F(TDialectTest, NumberFunctionsAndConversions)
{
    ExpectValues({
        {"select mod(11, 4) || ',' || mod(-11, 4) || ',' || mod(5, 0) from dual", "3,-3,5"},
        // REMAINDER takes the nearest quotient, the even one at a tie.
        {"select remainder(11, 4) || ',' || remainder(-11, 4) || ',' || remainder(10, 4) || ',' || remainder(14, 4)"
         " || ',' || remainder(7.5, 2) from dual",
         "-1,1,2,-2,-.5"},
        {"select round(2.5) || ',' || round(-2.5) || ',' || round(1.235, 2) || ',' || round(1234, -2) from dual", "3,-3,1.24,1200"},
        {"select trunc(2.79) || ',' || trunc(-2.79) || ',' || trunc(1.279, 2) from dual", "2,-2,1.27"},
        {"select abs(-4.5) from dual", "4.5"},
        {"select to_number('1250,5', '9999D99', 'NLS_NUMERIC_CHARACTERS = '',.''') from dual", "1250.5"},
        {"select to_number(' 42 ') + 1 from dual", "43"},
        {"select to_char(1234.5, '9,999.99') from dual", " 1,234.50"},
        {"select to_char(-7, 'FM000') from dual", "-007"},
        {"select to_char(12345, '999') from dual", "####"},
        {"select to_char(123456, '9,999') from dual", "######"},
        {"select to_char(343543.98, '$999.99') from dual", "########"},
        {"select to_char(0.5, '0.9') from dual", " 0.5"},
        {"select to_char(42) from dual", "42"},
    });
}

TEST_F(TDialectTest, DateFunctionsAndFormats)
{
    ExpectValues({
        {"select to_char(to_date('03.05.2004 14:05:09', 'DD.MM.YYYY HH24:MI:SS'), 'YYYY-MM-DD HH24:MI:SS') from dual", "2004-05-03 14:05:09"},
        {"select to_char(to_date('17-DEC-80', 'DD-MON-RR'), 'fmDay, Month DD YYYY') from dual", "Wednesday, December 17 1980"},
        {"select to_char(to_date('2004-05-03 14:05', 'YYYY-MM-DD HH24:MI'), 'DD/MM/YY HH12:MI AM') from dual", "03/05/04 02:05 PM"},
        {"select add_months(to_date('2024-01-31', 'YYYY-MM-DD'), 1) from dual", "2024-02-29 00:00:00"},
        {"select add_months(to_date('2024-02-29', 'YYYY-MM-DD'), 12) from dual", "2025-02-28 00:00:00"},
        {"select months_between(to_date('2024-03-31', 'YYYY-MM-DD'), to_date('2024-02-29', 'YYYY-MM-DD')) from dual", "1"},
        {"select months_between(to_date('2024-03-16', 'YYYY-MM-DD'), to_date('2024-03-01', 'YYYY-MM-DD')) from dual", "0.483870967741935"},
        {"select last_day(to_date('2023-02-10', 'YYYY-MM-DD')) from dual", "2023-02-28 00:00:00"},
        {"select trunc(to_date('2024-05-17 18:30', 'YYYY-MM-DD HH24:MI'), 'MM') from dual", "2024-05-01 00:00:00"},
        {"select round(to_date('2024-05-17 18:30', 'YYYY-MM-DD HH24:MI')) from dual", "2024-05-18 00:00:00"},
        {"select trunc(to_date('2024-08-17', 'YYYY-MM-DD'), 'YYYY') from dual", "2024-01-01 00:00:00"},
        // Quarters round up from the 16th of their second month; IW weeks start on Monday, WW
        // weeks on January 1's weekday, W weeks on the month's first weekday.
        {"select trunc(to_date('2024-08-17', 'YYYY-MM-DD'), 'Q') from dual", "2024-07-01 00:00:00"},
        {"select round(to_date('2024-08-16', 'YYYY-MM-DD'), 'Q') from dual", "2024-10-01 00:00:00"},
        {"select round(to_date('2024-08-15', 'YYYY-MM-DD'), 'Q') from dual", "2024-07-01 00:00:00"},
        {"select trunc(to_date('2024-08-17 10:00', 'YYYY-MM-DD HH24:MI'), 'IW') from dual", "2024-08-12 00:00:00"},
        {"select round(to_date('2024-08-15 11:59', 'YYYY-MM-DD HH24:MI'), 'IW') from dual", "2024-08-12 00:00:00"},
        {"select round(to_date('2024-08-15 12:00', 'YYYY-MM-DD HH24:MI'), 'IW') from dual", "2024-08-19 00:00:00"},
        {"select trunc(to_date('2024-08-17', 'YYYY-MM-DD'), 'WW') from dual", "2024-08-12 00:00:00"},
        {"select trunc(to_date('2024-08-17', 'YYYY-MM-DD'), 'W') from dual", "2024-08-15 00:00:00"},
        {"select count(*) from dual where sysdate > to_date('2020-01-01', 'YYYY-MM-DD')", "1"},
        {"select user from dual", "SCOTT"},
    });
}

TEST_F(TDialectTest, DateFormatSuffixesWriteOrdinalsAndWords)
{
    ExpectValues({
        {"select to_char(date '2008-04-03', 'fmDDTH \"of\" Month, YYYY') from dual", "3RD of April, 2008"},
        {"select to_char(date '2008-04-03', 'DDTH') from dual", "03RD"},
        {"select to_char(date '2008-04-01', 'fmDDth') || to_char(date '2008-04-02', ' DDth') || to_char(date '2008-04-11', ' DDth')"
         " || to_char(date '2008-04-12', ' DDth') || to_char(date '2008-04-13', ' DDth') || to_char(date '2008-04-21', ' DDth')"
         " || to_char(date '2008-04-22', ' DDth') from dual",
         "1st 02nd 11th 12th 13th 21st 22nd"},
        {"select to_char(date '2008-04-23', 'Ddspth') from dual", "Twenty-Third"},
        {"select to_char(date '2008-04-14', 'DDSP') from dual", "FOURTEEN"},
        {"select to_char(date '2008-04-11', 'ddthsp') from dual", "eleventh"},
        {"select to_char(date '2008-04-30', 'DDSPTH') from dual", "THIRTIETH"},
        {"select to_char(date '2008-12-05', 'MMSPTH') || ' ' || to_char(date '2008-12-05', 'DDSPTH') from dual", "TWELFTH FIFTH"},
        {"select to_char(date '2008-04-03', 'YYYYSP') from dual", "TWO THOUSAND EIGHT"},
        {"select to_char(date '1999-04-03', 'Yyyysp') from dual", "One Thousand Nine Hundred Ninety-Nine"},
        // April 9th of a leap year is its hundredth day.
        {"select to_char(date '2008-04-09', 'DDDSPTH') || ' ' || to_char(date '2008-04-09', 'fmDDDTH') from dual", "ONE HUNDREDTH 100TH"},
        {"select to_char(timestamp '2008-04-09 20:00:00', 'HH24SP') from dual", "TWENTY"},
    });
    EXPECT_EQ(ErrorOf("select to_date('3RD', 'DDTH') from dual").Code, 1821);
}

TEST_F(TDialectTest, StoredFormsAndBytesOfValues)
{
    Execute("create table emp (ename varchar2(10), sal number(7,2), hiredate date)");
    Execute("insert into emp values ('MARSH', 3275.5, date '2013-06-05')");
    ExpectValues({
        // NUMBER: exponent byte, then base-100 digits plus one; negatives count down from 101 and close with 102.
        {"select dump(0) || ' ' || dump(123) || ' ' || dump(0.5) || ' ' || dump(-1) from dual",
         "Typ=2 Len=1: 128 Typ=2 Len=3: 194,2,24 Typ=2 Len=2: 192,51 Typ=2 Len=3: 62,100,102"},
        {"select dump(sal) from emp where ename = 'MARSH'", "Typ=2 Len=4: 194,33,76,51"},
        // DATE 2013-06-05 00:00:00: century and year plus 100, month, day, time parts plus one.
        {"select dump(hiredate) || ' ' || vsize(hiredate) from emp where ename = 'MARSH'", "Typ=12 Len=7: 120,113,6,5,1,1,1 7"},
        {"select dump(timestamp '2008-04-09 20:00:00.5') from dual", "Typ=180 Len=11: 120,108,4,9,21,1,1,29,205,101,0"},
        // A string literal is a CHAR, a column a VARCHAR2.
        {"select dump('abc') || ' ' || dump(ename) from emp", "Typ=96 Len=3: 97,98,99 Typ=1 Len=5: 77,65,82,83,72"},
        {"select dump('abc', 16) || ' ' || dump('abc', 1017) || ' ' || dump('abcdef', 10, 2, 3) from dual",
         "Typ=96 Len=3: 61,62,63 Typ=96 Len=3 CharacterSet=AL32UTF8: a,b,c Typ=96 Len=6: 98,99,100"},
        {"select dump(null) || ' ' || vsize('straße') || ' ' || vsize(1000000) from dual", "NULL 7 2"},
        {"select lengthb('straße') || ' ' || length('straße') from dual", "7 6"},
        // SUBSTRB and INSTRB count bytes; a character cut in two leaves blanks.
        {"select '[' || substrb('straße', 5, 2) || '][' || substrb('straße', 6, 2) || '][' || substrb('straße', -3) || ']' from dual",
         "[ß][ e][ße]"},
        {"select instrb('straße', 'e') || ' ' || instrb('aßaßa', 'a', -1, 2) || ' ' || instrb('straße', 'x') from dual", "7 4 0"},
        {"select upper('straße') || ' ' || lower('STRAßE') || ' ' || nls_upper('straße', 'NLS_SORT=XGERMAN') || ' ' || nls_upper('straße') from dual",
         "STRAßE straße STRASSE STRAßE"},
    });
    EXPECT_EQ(ErrorOf("select nls_upper('a', 'XGERMAN') from dual").Code, 12702);
    EXPECT_EQ(ErrorOf("select instrb('abc', 'b', 1, 0) from dual").Code, 1428);
}

TEST_F(TDialectTest, ConversionErrorsAreOracleErrors)
{
    struct TErrorCase
    {
        const char* Sql;
        int Code;
    };
    const TErrorCase cases[] = {
        {"select to_number('abc') from dual", 1722},
        {"select remainder(1, 0) from dual", 1476},
        {"select to_date('31.02.2024', 'DD.MM.YYYY') from dual", 1847},
        {"select to_date('2024-13-01', 'YYYY-MM-DD') from dual", 1843},
        {"select to_date('2024-01-01 extra', 'YYYY-MM-DD') from dual", 1830},
    };
    for (const TErrorCase& c : cases) {
        try {
            Execute(c.Sql);
            ADD_FAILURE() << c.Sql << " succeeded";
        } catch (const TEngineError& error) {
            EXPECT_EQ(error.Code, c.Code) << c.Sql << ": " << error.what();
        }
    }
}
