// NUMBER values a 64-bit integer or a double cannot hold are stored exactly, come back digit for
// digit, and compare, sort, group, join and key exactly against ordinary numbers, while columns
// whose declared digits rule such values out keep SQLite's own comparison and their indexes.
#include "EngineFixture.h"

#include "engine/EngineCursor.h"
#include "engine/functions/DecimalNumber.h"
#include "engine/plan/ExplainPlan.h"


namespace {

class TStoredNumberTest : public TEngineFixture
{
protected:
    // Ids in order, joined by ",".
    QString Ids(const QString& sql) { return Rows(sql).join(","); }
    // The first field of each row, joined by ",".
    QString FirstFields(const QString& sql)
    {
        QStringList ids;
        for (const QString& row : Rows(sql))
            ids << row.section(u'|', 0, 0);
        return ids.join(",");
    }
    // The first field of sql as the cursor hands it out, a number's stored bytes read back.
    QString ExactValue(const QString& sql)
    {
        auto cursor = Execute(sql);
        if (cursor->Eof())
            return "<no rows>";
        EXPECT_EQ(cursor->Column(0).Type, 4) << sql.toStdString();
        const TEngineValue value = cursor->Value(0);
        if (const auto* bytes = std::get_if<QByteArray>(&value))
            if (const auto exact = StoredDecimal(bytes->constData(), int(bytes->size())))
                return "exact " + QString::fromStdString(exact->ToText());
        return Text(value);
    }
    // Values of every kind the column meets: stored blobs on both sides of 64 bits and of zero,
    // integers, a double, and numbers one unit apart that share their nearest double.
    void CreateMixedTable()
    {
        Execute("create table m (id number(3), n number)");
        const char* values[] = {
            "-12345678901234567890", "-5", "0", "1.5", ".1234567890123456789", "9223372036854775807",
            "9223372036854775808", "12345678901234567890", "12345678901234567891", "100000000000000000000",
            "12345678901234567890123456789012345678", "-.1234567890123456789"};
        for (int i = 0; i < int(std::size(values)); ++i)
            Execute(QString("insert into m values (%1, %2)").arg(i + 1).arg(values[i]));
    }
};

TEST_F(TStoredNumberTest, LongNumbersAreStoredAndReadDigitForDigit)
{
    Execute("create table t (id number(3), n number, p number(38), f number(30,20))");
    Execute("insert into t values (1, 12345678901234567890, 12345678901234567890123456789012345678, 1.12345678901234567891)");
    Execute("insert into t values (2, -99999999999999999999999999999999999999, null, null)");
    Binds.insert("V", QString("98765432109876543210"));
    Execute("insert into t (id, n) values (3, :v)");
    Execute("insert into t (id, n) select 4, n + 1 from t where id = 1");
    Execute("update t set p = n * 10 where id = 1");
    ExpectValues({
        {"select to_char(n) from t where id = 1", "12345678901234567890"},
        {"select to_char(p) from t where id = 1", "123456789012345678900"},
        {"select to_char(f) from t where id = 1", "1.12345678901234567891"},
        {"select to_char(n) from t where id = 2", "-99999999999999999999999999999999999999"},
        {"select to_char(n) from t where id = 3", "98765432109876543210"},
        {"select to_char(n) from t where id = 4", "12345678901234567891"},
        {"select n || '' from t where id = 4", "12345678901234567891"},
        {"select to_char(n, '99999999999999999999999') from t where id = 1", "    12345678901234567890"},
        {"select to_char(n - 12345678901234567889) from t where id = 1", "1"},
        {"select to_char(sum(n)) from t where id in (1, 4)", "24691357802469135781"},
        {"select to_char(greatest(n, 12345678901234567889)) from t where id = 1", "12345678901234567890"},
        {"select decode(n, 12345678901234567891, 'yes', 'no') from t where id = 1", "no"},
    });
    EXPECT_EQ(ExactValue("select n from t where id = 1"), "exact 12345678901234567890");
    EXPECT_EQ(ExactValue("select n + 1 from t where id = 1"), "exact 12345678901234567891");
    EXPECT_EQ(ExactValue("select f from t where id = 1"), "exact 1.12345678901234567891");
    EXPECT_EQ(ExactValue("select n from t where id = 2"), "exact -99999999999999999999999999999999999999");
    EXPECT_EQ(ExactValue("select max(n) from t"), "exact 98765432109876543210");
    EXPECT_EQ(ExactValue("select n from t where id = 3 union all select 1 from dual"), "exact 98765432109876543210");
    // Stored into text, a number is its digits.
    Execute("create table s (v varchar2(50))");
    Execute("insert into s select n from t where id = 1");
    EXPECT_EQ(Value("select v from s"), "12345678901234567890");
    // The precision still holds.
    EXPECT_EQ(ErrorOf("insert into t (id, p) values (5, 123456789012345678901234567890123456789)").Code, 1438);
}

TEST_F(TStoredNumberTest, ComparisonsAndOrderingAgainstOrdinaryNumbersAreExact)
{
    CreateMixedTable();
    const std::vector<std::pair<QString, QString>> cases = {
        {"select id from m where n = 12345678901234567890", "8"},
        {"select id from m where n = '12345678901234567891'", "9"},
        {"select id from m where n + 1 = 12345678901234567891", "8"},
        {"select id from m where n <> 12345678901234567890 and n > 9223372036854775807 order by id", "7,9,10,11"},
        {"select id from m where n > 12345678901234567890 order by id", "9,10,11"},
        {"select id from m where n < 0 order by id", "1,2,12"},
        {"select id from m where n <= -5 order by id", "1,2"},
        {"select id from m where n between 1 and 12345678901234567890 order by id", "4,6,7,8"},
        {"select id from m where n not between -5 and 100000000000000000000 order by id", "1,11"},
        {"select id from m where n in (12345678901234567891, -5, .1234567890123456789) order by id", "2,5,9"},
        {"select id from m where n in (select n from m where id in (8, 12)) order by id", "8,12"},
        {"select id from m order by n", "1,2,12,3,5,4,6,7,8,9,10,11"},
        {"select id from m order by n desc", "11,10,9,8,7,6,4,5,3,12,2,1"},
        {"select to_char(min(n)) || ' ' || to_char(max(n)) from m", "-12345678901234567890 12345678901234567890123456789012345678"},
        {"select to_char(max(n)) from m where n < 12345678901234567891", "12345678901234567890"},
        {"select count(distinct n) from m", "12"},
        {"select count(*) from m a join m b on a.n = b.n", "12"},
        {"select count(*) from (select n from m union select n from m)", "12"},
        // A query form the token rewrites still translate (JSON_VALUE), with the same rules.
        {"select id from m where json_value('{\"a\":1}', '$.a') = '1' order by n desc, id", "11,10,9,8,7,6,4,5,3,12,2,1"},
        {"select to_char(min(n)) from m where json_value('{\"a\":1}', '$.a') = '1' and n > -5", "-.1234567890123456789"},
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(Ids(sql), expected) << sql.toStdString();
    // The same rule holds in UPDATE and DELETE conditions.
    Execute("update m set id = id + 100 where n < 0 or n between 12345678901234567891 and 100000000000000000000");
    Execute("delete from m where n >= 12345678901234567890123456789012345678 or n in (-5, 12345678901234567890)");
    EXPECT_EQ(Ids("select id from m order by id"), "3,4,5,6,7,101,109,110,112");
}

// Set operations, windows and ANY/ALL order and compare long numbers by value, not by SQLite's
// storage classes (which put every stored blob after every number). The table's order by value is
// 1,2,12,3,5,4,6,7,8,9,10,11; each answer below is read off that order.
TEST_F(TStoredNumberTest, SetOperationsWindowsAndQuantifiedComparisonsOrderExactly)
{
    CreateMixedTable();
    const std::vector<std::pair<QString, QString>> cases = {
        {"select id, n from m where id <= 6 union select id, n from m where id > 6 order by 2", "1,2,12,3,5,4,6,7,8,9,10,11"},
        {"select id, n from m union all select 0, n from m where id = 3 order by n desc, id", "11,10,9,8,7,6,4,5,0,3,12,2,1"},
        {"select id, n from m intersect select id, n from m where n > -5 order by n", "12,3,5,4,6,7,8,9,10,11"},
        {"select id, n from m minus select id, n from m where id in (3, 4) order by n", "1,2,12,5,6,7,8,9,10,11"},
        {"select * from m where id <= 6 union select * from m where id > 6 order by 2", "1,2,12,3,5,4,6,7,8,9,10,11"},
        {"select m.* from m where id <= 6 union all select x.* from m x where id > 6 order by n desc", "11,10,9,8,7,6,4,5,3,12,2,1"},
        {"select count(*) from (select id, n from m union all select 0, n from m where id = 12 order by n fetch first 3 rows with ties)", "4"},
        {"select id from (select id, row_number() over (order by n) r from m) order by r", "1,2,12,3,5,4,6,7,8,9,10,11"},
        {"select id from (select id, rank() over (order by n desc) r from m) where r <= 3 order by id", "9,10,11"},
        {"select id from (select id, dense_rank() over (partition by sign(n) order by n) r from m) where r = 1 order by id", "1,3,5"},
        {"select to_char(p) from (select id, lag(n) over (order by n) p from m) where id = 8", "9223372036854775808"},
        {"select to_char(p) from (select id, lead(n) over (order by n) p from m) where id = 2", "-.1234567890123456789"},
        {"select to_char(x) from (select id, min(n) over (order by id rows between 2 preceding and current row) x from m) where id = 3",
         "-12345678901234567890"},
        {"select to_char(x) from (select id, max(n) over (order by id rows between 1 preceding and current row) x from m) where id = 12",
         "12345678901234567890123456789012345678"},
        {"select to_char(max(n) over ()) from m where id in (1, 2, 3)", "0,0,0"},
        {"select listagg(sign(n), ' ') within group (order by id) from m", "-1 -1 0 1 1 1 1 1 1 1 1 -1"},
        {"select to_char(abs(n)) || ' ' || to_char(round(n, -19)) || ' ' || to_char(trunc(n / 10)) || ' ' || to_char(mod(n, 10)) from m where id = 1",
         "12345678901234567890 -10000000000000000000 -1234567890123456789 0"},
        {"select to_char(x) from (select id, max(n) over (order by n) x from m) where id = 8", "12345678901234567890"},
        {"select listagg(id, ' ') within group (order by n) from m", "1 2 12 3 5 4 6 7 8 9 10 11"},
        {"select max(id) keep (dense_rank first order by n) from m", "1"},
        {"select to_char(max(n) keep (dense_rank last order by id)) from m", "-.1234567890123456789"},
        {"select first_value(id) over (order by n desc) from m where id < 3", "2,2"},
        {"select id from m where n > all (select n from m where id in (6, 8)) order by id", "9,10,11"},
        {"select id from m where n >= any (select n from m where id in (9, 11)) order by id", "9,10,11"},
        {"select id from m where n = any (select n from m where id in (8, 12)) order by id", "8,12"},
        {"select id from m where n < some (-5, 0) order by id", "1,2,12"},
        {"select id from m where n < all (12345678901234567890, 100) order by id", "1,2,3,4,5,12"},
        {"select id from m where n <> all (select n from m where id > 2) order by id", "1,2"},
        {"select to_char(cast('-12345678901234567890123456789012345678' as number)) from dual", "-12345678901234567890123456789012345678"},
        {"select to_char(cast(n as number)) from m where id = 11", "12345678901234567890123456789012345678"},
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(FirstFields(sql).toStdString(), expected.toStdString()) << sql.toStdString();
    Binds.insert("V", QString("-12345678901234567890123456789012345678"));
    EXPECT_EQ(ExactValue("select cast(:v as number) \"N\" from dual"), "exact -12345678901234567890123456789012345678");
    // A long number meeting a DATE is a NUMBER in the message, RAW data BINARY.
    Execute("create table d (d date)");
    EXPECT_EQ(ErrorOf("insert into d select n from m where id = 8").Message.toStdString(),
              "ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
    EXPECT_EQ(ErrorOf("insert into d values (hextoraw('0A'))").Message.toStdString(), "ORA-00932: inconsistent datatypes: expected DATE got BINARY");
    // A set operation sorts by a column it can name; an unnamed long-number column is refused.
    EXPECT_EQ(FirstFields("select id, n + 0 v from m where id < 3 union select id, n from m where id > 10 order by v"), "1,2,12,11");
    const TEngineError unnamed = ErrorOf("select id, n + 0 from m union select id, n from m order by 2");
    EXPECT_TRUE(unnamed.Message.contains("Tarnwick-020")) << unnamed.Message.toStdString();
    EXPECT_EQ(ErrorOf("select id, n from m union select id, n from m order by n + 1").Code, 1785);
    // A RANGE offset needs the keys as numbers, which a long number is not to SQLite.
    const TEngineError range = ErrorOf("select count(*) over (order by n range between 1 preceding and current row) from m");
    EXPECT_TRUE(range.Message.contains("Tarnwick-020")) << range.Message.toStdString();
    EXPECT_EQ(Value("select c from (select id, count(*) over (order by id range between 1 preceding and current row) c from m) where id = 5"), "2");
}

TEST_F(TStoredNumberTest, KeysTellLongNumbersApartAndNarrowKeysKeepTheirIndex)
{
    Execute("create table u (n number primary key)");
    Execute("insert into u values (12345678901234567890)");
    Execute("insert into u values (12345678901234567891)");
    Execute("insert into u values (12345678901234567890.5)");
    EXPECT_EQ(ErrorOf("insert into u values (12345678901234567890)").Code, 1);
    EXPECT_EQ(Value("select count(*) from u"), "3");

    Execute("create table k (id number(10) primary key, v number)");
    Execute("insert into k values (5, 12345678901234567890)");
    EXPECT_EQ(Value("select to_char(v) from k where id = 5"), "12345678901234567890");
    const QString lookup = "select v from k where id = 5";
    QStringList steps;
    for (const TPlanRow& row : MapQueryPlan(*Database, *Database->Translate(lookup), lookup))
        steps << row.Operation + " " + row.Options;
    EXPECT_TRUE(steps.contains("INDEX UNIQUE SCAN")) << steps.join(";").toStdString();
    EXPECT_FALSE(steps.contains("TABLE ACCESS FULL")) << steps.join(";").toStdString();
}

// KEEP's SUM, AVG, VARIANCE and STDDEV read long numbers as the numbers they are and add them in
// decimal, as the plain aggregates do. Group 1 ranks first: two long numbers and a fraction.
TEST_F(TStoredNumberTest, KeepAggregatesComputeLongNumbersExactly)
{
    Execute("create table kept (grp number, n number, t varchar2(10))");
    Execute("insert into kept values (1, 12345678901234567890, '1')");
    Execute("insert into kept values (1, 12345678901234567891.5, '2')");
    Execute("insert into kept values (1, .1, 'x')");
    Execute("insert into kept values (2, 5, null)");
    ExpectValues({
        {"select to_char(sum(n) keep (dense_rank first order by grp)) from kept", "24691357802469135781.6"},
        {"select to_char(sum(n)) from kept where grp = 1", "24691357802469135781.6"},
        {"select to_char(avg(n) keep (dense_rank first order by grp)) from kept", "8230452600823045260.53333333333333333333"},
        {"select to_char(sum(n) keep (dense_rank last order by grp)) from kept", "5"},
        {"select to_char(sum(distinct n) keep (dense_rank first order by grp desc)) from kept", "5"},
        {"select to_char(variance(n) keep (dense_rank first order by grp)) from kept where n > 1", "1.125"},
        {"select to_char(round(stddev(n) keep (dense_rank first order by grp), 6)) from kept where n > 1", "1.06066"},
        {"select to_char(sum(n) keep (dense_rank first order by grp) over (partition by grp)) from kept where grp = 1 and n > 1",
         "24691357802469135781.5"},
    });
    EXPECT_EQ(ErrorOf("select sum(t) keep (dense_rank first order by grp) from kept").Code, 1722);
}

} // namespace
