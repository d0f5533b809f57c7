// INSERTs of literal VALUES rows, which the engine binds row by row to one prepared statement:
// the values stored, the statement's atomicity and its keys are those of the statement as SQL.
#include "EngineFixture.h"

namespace {

class TLiteralRowsTest : public TEngineFixture
{
};

} // namespace

TEST_F(TLiteralRowsTest, RowsStoreWhatTheLiteralsGiveInSql)
{
    Execute("create table bound (id number(4), n number, t varchar2(30), f number(30,3), c char(3))");
    Execute("create table parsed (id number(4), n number, t varchar2(30), f number(30,3), c char(3))");
    const char* const numbers[] = {"1.01", "-0.5", "123456789.123456", "1e5", "2.5E-3", ".5", "7.", "0.1", "-12345678901234",
                                   "99999999999999999999", "0.3", "+42", "-0", "1.10"};
    QStringList rows;
    int id = 0;
    for (const char* n : numbers) {
        ++id;
        rows << QStringLiteral("(%1, %2, 'it''s %1', %2, 'x')").arg(id).arg(QLatin1String(n));
        Execute(QStringLiteral("insert into parsed select %1, %2, 'it''s %1', %2, 'x' from dual").arg(id).arg(QLatin1String(n)));
    }
    rows << QStringLiteral("(%1, null, '', null, '')").arg(++id);
    Execute(QStringLiteral("insert into parsed select %1, null, '', null, '' from dual").arg(id));
    const auto cursor = Execute("insert into bound (id, n, t, f, c) values " + rows.join(", "));
    EXPECT_EQ(cursor->RowsProcessed(), id);
    const QString columns = "id, n, typeof(n), t, f, typeof(f), c || '|', typeof(c)";
    EXPECT_EQ(Rows("select " + columns + " from bound order by id"), Rows("select " + columns + " from parsed order by id"));
    EXPECT_EQ(Value("select count(*) from bound b join parsed p on p.id = b.id where p.n = b.n"), QString::number(id - 1));
}

TEST_F(TLiteralRowsTest, AFailingRowUndoesTheWholeStatementOnly)
{
    Execute("create table sized (id number(3) primary key, v varchar2(3))");
    Execute("insert into sized values (1, 'a')");
    const struct
    {
        const char* Sql;
        int Code;
    } failing[] = {
        {"insert into sized values (2, 'b'), (3, 'toolong'), (4, 'd')", 12899},
        {"insert into sized values (2, 'b'), (1, 'dup')", 1},
        {"insert into sized values (2, 'b'), (1000, 'c')", 1438},
        {"insert into sized values (2, 'b'), (null, 'c')", 1400},
        {"insert into sized values (2, 'b'), (3, 'c'", 933},
    };
    for (const auto& c : failing) {
        EXPECT_EQ(ErrorOf(c.Sql).Code, c.Code) << c.Sql;
        EXPECT_EQ(Rows("select id, v from sized order by id"), QStringList({"1|a"})) << c.Sql;
    }
    // Rows beyond the first chunks: a failing row undoes the chunks before it.
    QStringList many;
    for (int id = 2; id < 200; ++id)
        many << QStringLiteral("(%1, '%2')").arg(id).arg(id == 180 ? QStringLiteral("long") : QStringLiteral("ok"));
    EXPECT_EQ(ErrorOf("insert into sized values " + many.join(u',')).Code, 12899);
    EXPECT_EQ(Value("select count(*) from sized"), "1");
    many[180 - 2] = QStringLiteral("(180, 'ok')");
    EXPECT_EQ(Execute("insert into sized values " + many.join(u','))->RowsProcessed(), 198);
    Execute("delete from sized where id > 1");
    // The same text up to the rows with another number of values per row.
    EXPECT_EQ(ErrorOf("insert into sized values (2)").Code, 913);
    EXPECT_EQ(ErrorOf("insert into sized values (2, 'b', 'c')").Code, 913);
    const auto cursor = Execute("insert into sized values (2, 'b'), (3, 'c')");
    EXPECT_EQ(cursor->RowsProcessed(), 2);
    EXPECT_EQ(Value("select rowid from sized where id = 3"), cursor->RowId());
    Execute("rollback");
    EXPECT_EQ(Value("select count(*) from sized"), "0");
}

TEST_F(TLiteralRowsTest, KeysAreCheckedRowByRowAsForAQuery)
{
    Execute("create table staff (id number(3) primary key, boss number(3) references staff (id))");
    Execute("insert into staff values (1, null), (2, 1)");
    EXPECT_EQ(ErrorOf("insert into staff values (3, 1), (4, 5)").Code, 2291);
    EXPECT_EQ(ErrorOf("insert into staff select 3, 1 from dual union all select 4, 5 from dual").Code, 2291);
    EXPECT_EQ(Rows("select id, boss from staff order by id"), QStringList({"1|<null>", "2|1"}));
}
