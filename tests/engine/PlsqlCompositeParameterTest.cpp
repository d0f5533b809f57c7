// Records and collections as parameters of local and stored procedures (IN, OUT, IN OUT, with
// and without NOCOPY) and as the results of functions; the answers are worked out by hand.
#include "EngineFixture.h"

namespace {

class TPlsqlCompositeParameterTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
        Execute("create table point (x number, y varchar2(5))");
        Execute("insert into point values (1, 'p')");
    }
};

// The declarations every block of the table starts with: a record type, a nested table type,
// a procedure that prints a record and one that adds an element.
const char* const Common = "type pair is record (a number, b varchar2(10));"
                           " type list is table of number;"
                           " procedure show(p pair) is begin dbms_output.put_line(p.a || p.b); end;"
                           " procedure push(l in out list, n number) is begin l.extend; l(l.count) := n; end;";

} // namespace

TEST_F(TPlsqlCompositeParameterTest, LocalSubprogramsTakeAndGiveRecordsAndCollections)
{
    const struct
    {
        const char* Declarations;
        const char* Body;
        const char* Output;
    } cases[] = {
        // IN record.
        {"r pair;", "r.a := 1; r.b := 'x'; show(r);", "1x"},
        // IN OUT collection: the caller sees the added element.
        {"l list := list(5);", "push(l, 7); push(l, 9); dbms_output.put_line(l.count || ':' || l(2) || l(3));", "3:79"},
        // OUT record, filled by the callee; the caller's old value does not go in.
        {"r pair; procedure fill(o out pair) is begin dbms_output.put_line(nvl(o.b, 'empty')); o.a := 2; o.b := 'y'; end;",
         "r.b := 'old'; fill(r); show(r);", "empty|2y"},
        // A function returning a record type declared in the block.
        {"r pair; function make(n number) return pair is p pair; begin p.a := n; p.b := 'm' || n; return p; end;",
         "r := make(4); show(r);", "4m4"},
        // A function returning a collection type, with a collection argument.
        {"l list := list(1, 2); function doubled(x list) return list is d list := list(); begin"
         " for i in 1 .. x.count loop d.extend; d(i) := x(i) * 2; end loop; return d; end;",
         "l := doubled(l); dbms_output.put_line(l.count || ':' || l(1) || l(2));", "2:24"},
        // A collection passed IN OUT is the caller's variable only: a copy made before stays as it was.
        {"l list := list(3); k list;", "k := l; push(l, 4); dbms_output.put_line(k.count || ' ' || l.count);", "1 2"},
        // A table's %ROWTYPE record.
        {"r point%rowtype; procedure put(p point%rowtype) is begin dbms_output.put_line(p.x || p.y); end;",
         "select * into r from point; put(r);", "1p"},
    };
    for (const auto& c : cases) {
        Execute(QString("declare %1 %2 begin %3 end;").arg(Common, c.Declarations, c.Body));
        EXPECT_EQ(Output().join(u'|'), c.Output) << c.Body;
    }
}

TEST_F(TPlsqlCompositeParameterTest, InOutValuesComeBackOnlyWhenTheCallSucceedsUnlessNocopy)
{
    const struct
    {
        const char* Mode;
        const char* Output;
    } cases[] = {
        {"in out", "1"},        // the failing call's EXTEND is lost
        {"in out nocopy", "2"}, // by reference: it stays
    };
    for (const auto& c : cases) {
        Execute(QString("declare type list is table of number; l list := list(1);"
                        " procedure grow_and_fail(x %1 list) is begin x.extend; x(2) := 2; raise no_data_found; end;"
                        " begin begin grow_and_fail(l); exception when no_data_found then null; end;"
                        " dbms_output.put_line(l.count); end;")
                    .arg(c.Mode));
        EXPECT_EQ(Output(), QStringList({c.Output})) << c.Mode;
    }
}

TEST_F(TPlsqlCompositeParameterTest, StoredProceduresTakePackageTypes)
{
    Execute("create or replace package shelf as type item is record (id number, name varchar2(10));"
            " type items is table of item index by pls_integer;"
            " procedure add(l in out items, id number, name varchar2); procedure show(l items);"
            " function first_of(l items) return item; function pair(a number, b number) return items; end;");
    Execute("create or replace package body shelf as"
            " procedure add(l in out items, id number, name varchar2) is begin l(l.count + 1).id := id; l(l.count).name := name; end;"
            " procedure show(l items) is begin for i in 1 .. l.count loop dbms_output.put(l(i).id || l(i).name || ' '); end loop;"
            " dbms_output.new_line; end;"
            " function first_of(l items) return item is begin return l(1); end;"
            " function pair(a number, b number) return items is l items; begin add(l, a, 'p'); add(l, b, 'q'); return l; end; end;");
    Execute("declare l shelf.items; r shelf.item; begin shelf.add(l, 1, 'a'); shelf.add(l, 2, 'b'); shelf.show(l);"
            " r := shelf.first_of(l); dbms_output.put_line(r.id || r.name);"
            " l := shelf.pair(7, 8); shelf.show(l); end;");
    EXPECT_EQ(Output(), QStringList({"1a 2b ", "1a", "7p 8q "}));
    // From SQL, which takes scalars only, such a function is refused before it runs.
    EXPECT_TRUE(ErrorOf("select shelf.first_of(null) from dual").Message.contains("PLS-00999")) << "select";
}

TEST_F(TPlsqlCompositeParameterTest, MisusedCompositesAreRefused)
{
    const struct
    {
        const char* Block;
        const char* Message;
    } cases[] = {
        // A record function inside an expression: SQL takes scalars only.
        {"declare type pair is record (a number); function make return pair is p pair; begin return p; end;"
         " begin dbms_output.put_line('x' || make); end;",
         "PLS-00999: implementation restriction (may be temporary) MAKE: a function returning a record or collection"},
        // An IN record is read-only.
        {"declare type pair is record (a number); r pair; procedure p(x pair) is begin x.a := 1; end; begin p(r); end;",
         "PLS-00363: expression 'X.A' cannot be used as an assignment target"},
        // A collection of another type.
        {"declare type l1 is table of number; type l2 is table of number; a l1 := l1(); procedure p(x l2) is begin null; end;"
         " begin p(a); end;",
         "PLS-00382: expression is of wrong type"},
    };
    for (const auto& c : cases) {
        const TEngineError error = ErrorOf(c.Block);
        EXPECT_TRUE(error.Message.contains(c.Message)) << c.Block << "\n" << error.Message.toStdString();
    }
}
