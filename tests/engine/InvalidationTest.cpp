// Invalidation of stored units: a new package header invalidates the body, a dropped or altered
// table invalidates the units that use it, the next use compiles them again, and a session whose
// package state another session replaced gets ORA-04068 once.
#include "EngineFixture.h"

namespace {

class InvalidationTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(100000);
        Execute("CREATE TABLE items (id NUMBER, name VARCHAR2(20))");
        Execute("INSERT INTO items VALUES (1, 'one')");
        Execute("CREATE OR REPLACE PROCEDURE count_items IS n NUMBER; BEGIN SELECT count(*) INTO n FROM items;"
                " DBMS_OUTPUT.PUT_LINE('items: ' || n); END;");
        Execute("CREATE OR REPLACE PACKAGE counter IS FUNCTION next_value RETURN NUMBER; END;");
        Execute("CREATE OR REPLACE PACKAGE BODY counter IS calls NUMBER := 0;"
                " FUNCTION next_value RETURN NUMBER IS BEGIN calls := calls + 1; RETURN calls; END; END;");
    }

    QString Status(const QString& name, const QString& type)
    {
        return Value(QString("SELECT status FROM user_objects WHERE object_name = '%1' AND object_type = '%2'").arg(name, type));
    }
};

} // namespace

TEST_F(InvalidationTest, NewHeaderInvalidatesTheBodyUntilItsNextUse)
{
    Execute("CREATE OR REPLACE PACKAGE counter IS FUNCTION next_value RETURN NUMBER; step NUMBER := 1; END;");
    EXPECT_EQ(Status("COUNTER", "PACKAGE BODY"), "INVALID");
    EXPECT_EQ(Value("SELECT counter.next_value() FROM dual"), "1");
    EXPECT_EQ(Status("COUNTER", "PACKAGE BODY"), "VALID");
    // The same header again changes nothing.
    Execute("CREATE OR REPLACE PACKAGE counter IS FUNCTION next_value RETURN NUMBER; step NUMBER := 1; END;");
    EXPECT_EQ(Status("COUNTER", "PACKAGE BODY"), "VALID");
    // A header the body no longer matches: the use fails, the body stays INVALID with its error.
    Execute("CREATE OR REPLACE PACKAGE counter IS FUNCTION next_value RETURN NUMBER; PROCEDURE reset; END;");
    const TEngineError error = ErrorOf("BEGIN DBMS_OUTPUT.PUT_LINE(counter.next_value); END;");
    EXPECT_TRUE(error.Message.contains("ORA-04063: package body \"SCOTT.COUNTER\" has errors")) << error.Message.toStdString();
    EXPECT_EQ(Status("COUNTER", "PACKAGE BODY"), "INVALID");
    EXPECT_TRUE(Value("SELECT text FROM user_errors WHERE name = 'COUNTER'").startsWith("PLS-00323")) << Value("SELECT text FROM user_errors").toStdString();
}

TEST_F(InvalidationTest, ChangedTablesInvalidateTheirUnitsWhichRecompileOnUse)
{
    Execute("CREATE TABLE other (id NUMBER)");
    Execute("DROP TABLE other");
    EXPECT_EQ(Status("COUNT_ITEMS", "PROCEDURE"), "VALID"); // it does not name OTHER
    Execute("ALTER TABLE items ADD (price NUMBER)");
    EXPECT_EQ(Status("COUNT_ITEMS", "PROCEDURE"), "INVALID");
    Execute("BEGIN count_items; END;");
    EXPECT_EQ(Status("COUNT_ITEMS", "PROCEDURE"), "VALID");
    EXPECT_EQ(Output(), QStringList({"items: 1"}));

    Execute("CREATE VIEW named_items AS SELECT id, name FROM items");
    Execute("DROP TABLE items");
    EXPECT_EQ(Status("COUNT_ITEMS", "PROCEDURE"), "INVALID");
    EXPECT_EQ(Status("NAMED_ITEMS", "VIEW"), "INVALID");
    EXPECT_EQ(ErrorOf("SELECT count(*) FROM named_items").Message, "ORA-04063: view \"SCOTT.NAMED_ITEMS\" has errors");
    EXPECT_EQ(ErrorOf("BEGIN count_items; END;").Message, "ORA-06550: line 1, column 7:\nPLS-00905: object SCOTT.COUNT_ITEMS is invalid");
    EXPECT_EQ(Rows("SELECT line, position, text, message_number FROM user_errors WHERE name = 'COUNT_ITEMS'"),
              QStringList({"1|88|PL/SQL: ORA-00942: table or view does not exist|942"}));
    Execute("CREATE TABLE items (id NUMBER, name VARCHAR2(20))");
    EXPECT_EQ(Value("SELECT count(*) FROM named_items"), "0");
    EXPECT_EQ(Status("NAMED_ITEMS", "VIEW"), "VALID");
    Execute("BEGIN count_items; END;");
    EXPECT_EQ(Output(), QStringList({"items: 0"}));
    EXPECT_EQ(Value("SELECT count(*) FROM user_errors"), "0");

    // A unit created over a missing table is stored with Oracle's compile error.
    EXPECT_EQ(ErrorOf("CREATE PROCEDURE fill IS BEGIN INSERT INTO nowhere VALUES (1); END;").Code, 24344);
    EXPECT_EQ(Status("FILL", "PROCEDURE"), "INVALID");
}

TEST_F(InvalidationTest, ReplacedPackageDiscardsAnotherSessionsStateOnce)
{
    EXPECT_EQ(Value("SELECT counter.next_value() FROM dual"), "1");
    EXPECT_EQ(Value("SELECT counter.next_value() FROM dual"), "2");
    {
        TEngineDatabase other(Folder.filePath("test.db"), "scott", 200);
        TEngineBinds binds;
        other.Execute("CREATE OR REPLACE PACKAGE BODY counter IS calls NUMBER := 10;"
                      " FUNCTION next_value RETURN NUMBER IS BEGIN calls := calls + 1; RETURN calls; END; END;",
                      binds);
    }
    const TEngineError error = ErrorOf("BEGIN DBMS_OUTPUT.PUT_LINE(counter.next_value); END;");
    EXPECT_EQ(error.Code, 4068);
    EXPECT_TRUE(error.Message.startsWith("ORA-04068: existing state of packages has been discarded\n"
                                         "ORA-04061: existing state of package body \"SCOTT.COUNTER\" has been invalidated\n"
                                         "ORA-04065: not executed, altered or dropped package body \"SCOTT.COUNTER\"\n"
                                         "ORA-06508: PL/SQL: could not find program unit being called: \"SCOTT.COUNTER\""))
        << error.Message.toStdString();
    EXPECT_EQ(Value("SELECT counter.next_value() FROM dual"), "11");
    // The session that replaces a package starts over without an error.
    Execute("CREATE OR REPLACE PACKAGE BODY counter IS calls NUMBER := 0;"
            " FUNCTION next_value RETURN NUMBER IS BEGIN calls := calls + 1; RETURN calls; END; END;");
    EXPECT_EQ(Value("SELECT counter.next_value() FROM dual"), "1");
}
