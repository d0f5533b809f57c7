// Database triggers: BEFORE row triggers that fill :NEW, AFTER row triggers with side effects,
// WHEN and UPDATE OF, statement triggers, errors with the trigger's stack, ENABLE/DISABLE/DROP,
// and units that do not compile.
#include "EngineFixture.h"

namespace {

const char* const Schema[] = {
    "CREATE TABLE staff (id NUMBER CONSTRAINT staff_pk PRIMARY KEY, name VARCHAR2(20) NOT NULL, sal NUMBER,"
    " changed_by VARCHAR2(30))",
    "CREATE TABLE sal_log (staff_id NUMBER, old_sal NUMBER, new_sal NUMBER, action VARCHAR2(10))",
    "CREATE SEQUENCE staff_seq START WITH 10",
    "CREATE OR REPLACE TRIGGER staff_biu\n"
    "BEFORE INSERT OR UPDATE ON staff\n"
    "FOR EACH ROW\n"
    "BEGIN\n"
    "  IF INSERTING AND :new.id IS NULL THEN\n"
    "    SELECT staff_seq.NEXTVAL INTO :new.id FROM dual;\n"
    "  END IF;\n"
    "  :new.changed_by := USER;\n"
    "  IF :new.sal < 0 THEN\n"
    "    RAISE_APPLICATION_ERROR(-20001, 'Salary must not be negative');\n"
    "  END IF;\n"
    "END;",
    "CREATE TRIGGER staff_sal_au AFTER UPDATE OF sal ON staff FOR EACH ROW WHEN (new.sal <> old.sal)\n"
    "BEGIN\n"
    "  INSERT INTO sal_log VALUES (:old.id, :old.sal, :new.sal, 'UPDATE');\n"
    "END;",
    "CREATE TRIGGER staff_ad AFTER DELETE ON staff REFERENCING OLD AS gone FOR EACH ROW\n"
    "BEGIN INSERT INTO sal_log VALUES (:gone.id, :gone.sal, NULL, 'DELETE'); END;",
    "CREATE TRIGGER staff_ai AFTER INSERT ON staff BEGIN DBMS_OUTPUT.PUT_LINE('staff inserted'); END;",
};

class TriggerTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(100000);
        for (const char* statement : Schema)
            ASSERT_NO_THROW(Execute(QString::fromLatin1(statement))) << statement;
    }
};

} // namespace

TEST_F(TriggerTest, BeforeRowTriggerFillsNewAndAfterTriggersWriteTheLog)
{
    Execute("INSERT INTO staff (name, sal) VALUES ('Ada', 100)");
    Execute("INSERT INTO staff (id, name, sal) VALUES (5, 'Bob', 200)");
    EXPECT_EQ(Rows("SELECT id, name, changed_by FROM staff ORDER BY id"), QStringList({"5|Bob|SCOTT", "10|Ada|SCOTT"}));
    EXPECT_EQ(Output(), QStringList({"staff inserted", "staff inserted"}));

    Execute("UPDATE staff SET sal = sal + 50");
    Execute("UPDATE staff SET name = 'Robert' WHERE id = 5"); // sal not in the SET list: no log
    Execute("UPDATE staff SET sal = sal WHERE id = 5");       // WHEN (new.sal <> old.sal) is false
    Execute("DELETE FROM staff WHERE id = 10");
    EXPECT_EQ(Rows("SELECT staff_id, old_sal, new_sal, action FROM sal_log ORDER BY action, staff_id"),
              QStringList({"10|150|<null>|DELETE", "5|200|250|UPDATE", "10|100|150|UPDATE"}));
}

TEST_F(TriggerTest, ErrorInTriggerCarriesItsStackAndUndoesTheStatement)
{
    Execute("INSERT INTO staff (name, sal) VALUES ('Ada', 100)");
    const TEngineError error = ErrorOf("UPDATE staff SET sal = -1");
    EXPECT_EQ(error.Code, 20001);
    EXPECT_EQ(error.Message, "ORA-20001: Salary must not be negative\n"
                             "ORA-06512: at \"SCOTT.STAFF_BIU\", line 7\n"
                             "ORA-04088: error during execution of trigger 'SCOTT.STAFF_BIU'");
    EXPECT_EQ(Value("SELECT sal FROM staff"), "100");
    EXPECT_EQ(Value("SELECT count(*) FROM sal_log"), "0");
    // Constraints see the row the BEFORE trigger left: NOT NULL still holds.
    EXPECT_EQ(ErrorOf("INSERT INTO staff (sal) VALUES (1)").Code, 1400);
}

TEST_F(TriggerTest, TriggersAreDisabledEnabledAndDropped)
{
    Execute("INSERT INTO staff (name, sal) VALUES ('Ada', 100)");
    Execute("ALTER TRIGGER staff_sal_au DISABLE");
    Execute("UPDATE staff SET sal = 1");
    EXPECT_EQ(Value("SELECT count(*) FROM sal_log"), "0");
    Execute("ALTER TRIGGER staff_sal_au ENABLE");
    Execute("UPDATE staff SET sal = 2");
    EXPECT_EQ(Value("SELECT count(*) FROM sal_log"), "1");
    Execute("ALTER TABLE staff DISABLE ALL TRIGGERS");
    Execute("UPDATE staff SET sal = 3");
    EXPECT_EQ(Value("SELECT count(*) FROM sal_log"), "1");
    EXPECT_EQ(Rows("SELECT trigger_name, trigger_type, triggering_event, status FROM user_triggers ORDER BY 1"),
              QStringList({"STAFF_AD|AFTER EACH ROW|DELETE|DISABLED", "STAFF_AI|AFTER STATEMENT|INSERT|DISABLED",
                           "STAFF_BIU|BEFORE EACH ROW|INSERT OR UPDATE|DISABLED", "STAFF_SAL_AU|AFTER EACH ROW|UPDATE|DISABLED"}));
    Execute("DROP TRIGGER staff_sal_au");
    EXPECT_EQ(ErrorOf("DROP TRIGGER staff_sal_au").Code, 4080);
    EXPECT_EQ(Value("SELECT text FROM user_source WHERE name = 'STAFF_AI' AND line = 1"),
              "TRIGGER staff_ai AFTER INSERT ON staff BEGIN DBMS_OUTPUT.PUT_LINE('staff inserted'); END;");
}

TEST_F(TriggerTest, TriggerThatDoesNotCompileIsKeptInvalidWithItsErrors)
{
    EXPECT_EQ(ErrorOf("CREATE TRIGGER staff_bad BEFORE INSERT ON staff FOR EACH ROW BEGIN :new.sal := ; END;").Code, 24344);
    EXPECT_EQ(Value("SELECT status FROM user_objects WHERE object_name = 'STAFF_BAD'"), "INVALID");
    EXPECT_EQ(Value("SELECT line || ':' || position FROM user_errors WHERE name = 'STAFF_BAD'"), "1:19");
    const TEngineError error = ErrorOf("INSERT INTO staff (name) VALUES ('Ada')");
    EXPECT_EQ(error.Message.section('\n', 0, 0), "ORA-04098: trigger 'SCOTT.STAFF_BAD' is invalid and failed re-validation");
}
