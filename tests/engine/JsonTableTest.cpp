// JSON_TABLE over documents of our own: rows from the row path, the columns' kinds and types,
// NESTED PATH joined outer and siblings one after another, references to its columns from
// every clause, and Oracle's answers ON EMPTY and ON ERROR. Answers worked out by hand from
// the documents below.
#include "EngineFixture.h"

namespace {

class TJsonTableTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Execute("create table orders (id number, doc varchar2(4000) check (doc is json))");
        // Order 1: two lines, the first with two tags and a note, the second with neither;
        // order 2: no lines; order 3: one line.
        Execute("insert into orders values (1, '{\"customer\":\"Ada\",\"placed\":\"2024-03-01\",\"lines\":["
                "{\"sku\":\"A1\",\"qty\":2,\"price\":1.255,\"tags\":[\"red\",\"big\"],\"notes\":[\"gift\"]},"
                "{\"sku\":\"B2\",\"qty\":1,\"price\":10}]}')");
        Execute("insert into orders values (2, '{\"customer\":\"Bo\",\"lines\":[]}')");
        Execute("insert into orders values (3, '{\"customer\":\"Cy\",\"lines\":[{\"sku\":\"C3\",\"qty\":5,\"price\":2}]}')");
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

    void ExpectRows(const char* sql, const QStringList& rows) { EXPECT_EQ(Rows(QString::fromUtf8(sql)), rows) << sql; }
};

} // namespace

TEST_F(TJsonTableTest, RowsComeFromTheRowPathOfEachDocument)
{
    // Each order's lines, lateral to the order; an order without lines gives no row.
    ExpectRows("select o.id, l.n, l.sku, l.qty from orders o, json_table(o.doc, '$.lines[*]'"
               " columns (n for ordinality, sku varchar2(5) path '$.sku', qty number path '$.qty')) l order by o.id, l.n",
               {"1|1|A1|2", "1|2|B2|1", "3|1|C3|5"});
    // The row path may be left out ($), a column's path too (the member of its name), and a
    // path may be written bare.
    ExpectRows("select customer from orders, json_table(doc columns (customer varchar2(10))) order by 1", {"Ada", "Bo", "Cy"});
    ExpectRows("select j.sku from orders, json_table(doc, '$' columns (nested lines[*] columns (sku varchar2(5) path sku))) j"
               " where id = 3",
               {"C3"});
    // A literal document, array steps with indexes, ranges and last.
    ExpectRows("select v from json_table('[10,20,30,40]', '$[0, 2 to last]' columns (v number path '$'))", {"10", "30", "40"});
    ExpectRows("select v from json_table('{\"a\":{\"x\":1,\"y\":2}}', '$.a.*' columns (v number path '$'))", {"1", "2"});
    // A row path that matches nothing, a Null document, malformed JSON: no rows (NULL ON ERROR).
    EXPECT_EQ(Rows("select * from json_table('{\"a\":1}', '$.b[*]' columns (v path '$'))"), QStringList());
    EXPECT_EQ(Rows("select * from json_table(null, '$' columns (v path '$'))"), QStringList());
    EXPECT_EQ(Rows("select * from json_table('{oops', '$' columns (v path '$'))"), QStringList());
}

TEST_F(TJsonTableTest, NestedPathsJoinOuterAndSiblingsFollowOneAnother)
{
    // Order 1, line A1 has tags red and big and note gift: the tags' rows come first with the
    // note Null, then the note's row with the tag Null; line B2 has neither and stays once.
    ExpectRows("select j.* from orders o, json_table(o.doc, '$.lines[*]' columns (n for ordinality, sku varchar2(5) path '$.sku',"
               " nested path '$.tags[*]' columns (tag varchar2(5) path '$'), nested path '$.notes[*]' columns (note varchar2(5) path '$'))) j"
               " where o.id = 1",
               {"1|A1|red|<null>", "1|A1|big|<null>", "1|A1|<null>|gift", "2|B2|<null>|<null>"});
    // Two levels down, each with its own ordinal restarting under every parent.
    ExpectRows("select customer, ln, sku, tn, tag from orders, json_table(doc, '$' columns (customer varchar2(5) path '$.customer',"
               " nested path '$.lines[*]' columns (ln for ordinality, sku varchar2(5) path '$.sku',"
               " nested path '$.tags[*]' columns (tn for ordinality, tag varchar2(5) path '$')))) where id in (1, 2)"
               " order by customer, ln, tn",
               {"Ada|1|A1|1|red", "Ada|1|A1|2|big", "Ada|2|B2|<null>|<null>", "Bo|<null>|<null>|<null>|<null>"});
}

TEST_F(TJsonTableTest, ColumnsAreReferencedFromEveryClause)
{
    // Unqualified and qualified names in WHERE, GROUP BY, HAVING, ORDER BY and a correlated
    // subquery; order 1 holds 2 * 1.255 + 1 * 10, order 3 holds 5 * 2.
    ExpectRows("select o.id, sum(qty * price) total from orders o, json_table(o.doc, '$.lines[*]'"
               " columns (qty number path '$.qty', price number path '$.price')) l where l.qty > 0"
               " group by o.id having count(*) >= 1 order by total desc",
               {"1|12.51", "3|10"});
    ExpectRows("select sku from orders o, json_table(o.doc, '$.lines[*]' columns (sku varchar2(5) path '$.sku', qty number path '$.qty')) l"
               " where qty = (select max(x.q) from orders p, json_table(p.doc, '$.lines[*]' columns (q number path '$.qty')) x"
               " where x.q < l.qty + 4)",
               {"C3"});
    // A select item of a column alone is headed by the column's name; "*" lists the columns in
    // order, nested ones where they are written.
    auto cursor = Execute("select l.sku, j.* from orders, json_table(doc, '$.lines[*]' columns (sku varchar2(5) path '$.sku')) l,"
                          " json_table(doc, '$' columns (who varchar2(5) path '$.customer', \"When\" date path '$.placed')) j where id = 1");
    ASSERT_EQ(cursor->ColumnCount(), 3);
    EXPECT_EQ(cursor->Column(0).Name, "SKU");
    EXPECT_EQ(cursor->Column(1).Name, "WHO");
    EXPECT_EQ(cursor->Column(2).Name, "When");
    // The same name in a table and in JSON_TABLE is ambiguous unqualified.
    EXPECT_EQ(ErrorCode("select id from orders, json_table(doc, '$' columns (id number path '$.id'))"), 918);
    // A view keeps JSON_TABLE in its query.
    Execute("create view order_lines as select o.id, l.* from orders o, json_table(o.doc, '$.lines[*]'"
            " columns (sku varchar2(5) path '$.sku', qty number path '$.qty')) l");
    ExpectRows("select sku, qty from order_lines where id = 1 order by sku", {"A1|2", "B2|1"});
}

TEST_F(TJsonTableTest, ValuesFollowTheirTypesAndTheAnswersOnEmptyAndOnError)
{
    const char* document = "'{\"s\":\"toolong\",\"n\":\"12.345\",\"x\":\"abc\",\"d\":\"2024-03-01T10:20:30\",\"a\":[1,2],\"o\":{\"k\":true},\"m\":[3,4]}'";
    const struct
    {
        const char* Column;
        const char* Expected;
    } cases[] = {
        {"v number(5,2) path '$.n'", "12.35"},
        {"v varchar2(3) path '$.s'", "<null>"},             // too long: NULL ON ERROR
        {"v varchar2(3) truncate path '$.s'", "too"},
        {"v number path '$.x'", "<null>"},                  // no number
        {"v number path '$.x' default -1 on error", "-1"},
        {"v varchar2(9) path '$.nothing' default 'none' on empty", "none"},
        {"v varchar2(9) path '$.a'", "<null>"},             // an array is no scalar
        {"v varchar2(20) format json path '$.a'", "[1,2]"},
        {"v varchar2(20) format json with wrapper path '$.s'", "[\"toolong\"]"},
        {"v varchar2(20) format json path '$.s' empty array on error", "[]"},
        {"v varchar2(20) path '$.o.k'", "true"},
        {"v varchar2(5) exists path '$.o.k'", "true"},
        {"v number exists path '$.o.z'", "0"},
        {"v varchar2(20) path '$.m[last]'", "4"},
        {"v date path '$.d'", "2024-03-01 10:20:30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(QStringLiteral("select v from json_table(%1, '$' columns (%2))").arg(QLatin1StringView(document), QLatin1StringView(c.Column))),
                  QString::fromUtf8(c.Expected))
            << c.Column;
    const struct
    {
        const char* Column;
        int Code;
    } errors[] = {
        {"v varchar2(3) path '$.s' error on error", 40478},
        {"v number path '$.x' error on error", 1722},
        {"v number(3,2) path '$.n' error on error", 1438},
        {"v varchar2(9) path '$.a' error on error", 40456},
        {"v varchar2(9) path '$.m[*]' error on error", 40470},
        {"v varchar2(9) path '$.nothing' error on empty", 40462},
        {"v varchar2(9) path '$.[' ", 40442},
        {"v varchar2(9) path '$.s', v number path '$.n'", 957},
    };
    for (const auto& e : errors)
        EXPECT_EQ(ErrorCode(QStringLiteral("select * from json_table(%1, '$' columns (%2))").arg(QLatin1StringView(document), QLatin1StringView(e.Column))),
                  e.Code)
            << e.Column;
    // The table's ERROR ON ERROR holds for the document and is its columns' default.
    EXPECT_EQ(ErrorCode("select * from json_table('{oops', '$' error on error columns (v path '$'))"), 40441);
    EXPECT_EQ(ErrorCode("select * from json_table('{\"s\":\"long\"}', '$' error on error columns (v varchar2(2) path '$.s'))"), 40478);
}
