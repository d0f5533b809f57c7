// Dot notation on a JSON column ("alias.column.field[n]..."): a catalogue of products whose
// DOC column has an IS JSON check; answers worked out by hand from the three documents below.
#include "EngineFixture.h"

namespace {

class TJsonDotNotationTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Execute("create table products (id number primary key, doc varchar2(4000) check (doc is json), note varchar2(100))");
        Execute(R"(insert into products values (1, '{"name":"Lamp","Price":25.5,"tags":["home","light"],)"
                R"("items":[{"sku":"L-1","price":10},{"sku":"L-2","price":20}],"dims":{"h":40,"w":12},"stock":null,"new":true}', 'x'))");
        Execute(R"(insert into products values (2, '{"name":"Desk","items":{"sku":"D-1","price":150}}', 'y'))");
        Execute("insert into products values (3, null, 'z')");
    }
};

} // namespace

TEST_F(TJsonDotNotationTest, FieldsAndArrayStepsReadTheDocument)
{
    ExpectValues({
        // A scalar as JSON_VALUE gives it, an object or array as its JSON text.
        {"select p.doc.name from products p where id = 1", "Lamp"},
        {"select p.doc.dims from products p where id = 1", "{\"h\":40,\"w\":12}"},
        {"select p.doc.dims.w + 1 from products p where id = 1", "13"},
        {"select p.doc.tags from products p where id = 1", "[\"home\",\"light\"]"},
        {"select p.doc.new from products p where id = 1", "true"},
        // Field names match as written, as if quoted.
        {"select p.doc.Price from products p where id = 1", "25.5"},
        {"select nvl(p.doc.price, 'none') from products p where id = 1", "none"},
        {"select p.doc.\"name\" from products p where id = 1", "Lamp"},
        // Array steps, and a member step over an array reads each element: several values
        // come back in an array.
        {"select p.doc.items[1].sku from products p where id = 1", "L-2"},
        {"select p.doc.tags[0] from products p where id = 1", "home"},
        {"select p.doc.items.price from products p where id = 1", "[10,20]"},
        {"select p.doc.items[*].sku from products p where id = 1", "[\"L-1\",\"L-2\"]"},
        // Lax: an object is an array of one; a missing field, JSON null or a Null document is Null.
        {"select p.doc.items[0].price from products p where id = 2", "150"},
        {"select nvl(p.doc.colour, 'none') from products p where id = 1", "none"},
        {"select nvl(p.doc.stock, 'none') from products p where id = 1", "none"},
        {"select nvl(p.doc.name, 'none') from products p where id = 3", "none"},
        // In conditions and ordering, and through a correlated subquery.
        {"select listagg(id, ',') within group (order by p.doc.name) from products p where p.doc.name is not null", "2,1"},
        {"select count(*) from products p where p.doc.items.sku = 'D-1'", "1"},
        {"select (select q.doc.name from products q where q.id = p.id) from products p where id = 2", "Desk"},
    });
}

TEST_F(TJsonDotNotationTest, RefusedWithoutAliasOrJsonColumn)
{
    // Oracle reads dot notation only after a table alias, and only on a column held to JSON.
    EXPECT_EQ(ErrorOf("select products.doc.name from products").Code, 904);
    EXPECT_EQ(ErrorOf("select p.note.name from products p").Code, 904);
    EXPECT_EQ(ErrorOf("select p.note[0] from products p").Code, 904);
}

TEST_F(TJsonDotNotationTest, ResultColumnsAreNamedAndSizedAsOracleDoes)
{
    // A dot-notation column is named by its last field, an expression by its text; both are
    // VARCHAR2(4000).
    const auto cursor = Execute("select p.doc.name, p.doc.items[0].sku, p.doc.dims.w + 1, p.doc.tags t from products p");
    ASSERT_EQ(cursor->ColumnCount(), 4);
    const char* names[] = {"NAME", "SKU", "P.DOC.DIMS.W+1", "T"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(cursor->Column(k).Name.toStdString(), names[k]);
    EXPECT_EQ(cursor->Column(0).Size, 4000);
    EXPECT_EQ(cursor->Column(1).Size, 4000);
}
