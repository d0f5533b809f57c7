// DML through views: single-table views with aliases and column lists, the views Oracle refuses,
// join views under key preservation, WITH CHECK OPTION, the base table's triggers and
// constraints, and INSTEAD OF triggers.
#include "EngineFixture.h"

namespace {

const char* const Schema[] = {
    "CREATE TABLE dept (deptno NUMBER CONSTRAINT dept_pk PRIMARY KEY, dname VARCHAR2(14))",
    "CREATE TABLE emp (empno NUMBER CONSTRAINT emp_pk PRIMARY KEY, ename VARCHAR2(10) CONSTRAINT emp_name_nn NOT NULL,"
    " job VARCHAR2(9) DEFAULT 'CLERK', sal NUMBER CONSTRAINT emp_sal_ck CHECK (sal >= 0),"
    " deptno NUMBER CONSTRAINT emp_dept_fk REFERENCES dept)",
    "CREATE TABLE audit_log (what VARCHAR2(40))",
    "INSERT INTO dept VALUES (10, 'ACCOUNTING')",
    "INSERT INTO dept VALUES (20, 'RESEARCH')",
    "INSERT INTO emp VALUES (1, 'KING', 'PRESIDENT', 5000, 10)",
    "INSERT INTO emp VALUES (2, 'SMITH', 'CLERK', 800, 20)",
    "INSERT INTO emp VALUES (3, 'JONES', 'MANAGER', 2975, 20)",
    "CREATE VIEW emp_v (id, name, pay, yearly, dept) AS SELECT empno, ename, sal, sal * 12, deptno FROM emp",
    "CREATE VIEW research AS SELECT e.empno, e.ename AS who, e.sal, e.deptno FROM emp e WHERE e.deptno = 20 WITH CHECK OPTION",
    "CREATE VIEW emp_dept AS SELECT e.empno, e.ename, e.deptno, d.dname FROM emp e JOIN dept d ON d.deptno = e.deptno",
};

class ViewDmlTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(100000);
        for (const char* statement : Schema)
            ASSERT_NO_THROW(Execute(QString::fromLatin1(statement))) << statement;
    }

    qint64 Changed(const QString& sql) { return Execute(sql)->RowsProcessed(); }
};

} // namespace

TEST_F(ViewDmlTest, SingleTableViewChangesItsBaseRowsThroughAliasesAndColumnLists)
{
    EXPECT_EQ(Changed("INSERT INTO emp_v (id, name, dept) VALUES (4, 'ADAMS', 20)"), 1);
    // Columns the INSERT leaves out take the base table's defaults.
    EXPECT_EQ(Rows("SELECT empno, ename, job, sal, deptno FROM emp WHERE empno = 4"), QStringList({"4|ADAMS|CLERK|<null>|20"}));
    EXPECT_EQ(Changed("UPDATE emp_v SET pay = pay + 100, name = lower(name) WHERE dept = 20 AND yearly > 0"), 2);
    EXPECT_EQ(Rows("SELECT ename, sal FROM emp WHERE deptno = 20 ORDER BY empno"),
              QStringList({"smith|900", "jones|3075", "ADAMS|<null>"}));
    EXPECT_EQ(Changed("UPDATE emp_v v SET pay = (SELECT max(pay) FROM emp_v) WHERE v.id = 4"), 1);
    EXPECT_EQ(Value("SELECT sal FROM emp WHERE empno = 4"), "5000");
    EXPECT_EQ(Changed("DELETE FROM research WHERE who = 'smith'"), 1);
    EXPECT_EQ(Changed("DELETE emp_v WHERE dept = 10"), 1);
    EXPECT_EQ(Rows("SELECT empno FROM emp ORDER BY empno"), QStringList({"3", "4"}));
    EXPECT_EQ(Changed("INSERT INTO emp_v (id, name) SELECT empno + 10, ename FROM emp"), 2);
    EXPECT_EQ(Value("SELECT count(*) FROM emp"), "4");
}

TEST_F(ViewDmlTest, ViewsOracleCannotChangeAreRefusedBeforeAnythingRuns)
{
    Execute("CREATE VIEW totals AS SELECT deptno, sum(sal) AS total FROM emp GROUP BY deptno");
    Execute("CREATE VIEW jobs AS SELECT DISTINCT job FROM emp");
    Execute("CREATE VIEW both_v AS SELECT empno FROM emp UNION SELECT deptno FROM dept");
    Execute("CREATE VIEW firsts AS SELECT empno, ename FROM emp WHERE ROWNUM <= 2");
    Execute("CREATE VIEW tree AS SELECT empno, ename FROM emp START WITH empno = 1 CONNECT BY PRIOR empno = sal");
    Execute("CREATE VIEW ranked AS SELECT empno, rank() OVER (ORDER BY sal) AS r FROM emp");
    Execute("CREATE VIEW locked AS SELECT empno, ename FROM emp WITH READ ONLY");
    const struct
    {
        const char* Sql;
        const char* Message;
    } cases[] = {
        {"DELETE FROM totals", "ORA-01732: data manipulation operation not legal on this view"},
        {"UPDATE jobs SET job = 'X'", "ORA-01732: data manipulation operation not legal on this view"},
        {"DELETE FROM both_v", "ORA-01732: data manipulation operation not legal on this view"},
        {"UPDATE firsts SET ename = 'X'", "ORA-01732: data manipulation operation not legal on this view"},
        {"DELETE FROM tree", "ORA-01732: data manipulation operation not legal on this view"},
        {"DELETE FROM ranked", "ORA-01732: data manipulation operation not legal on this view"},
        {"DELETE FROM locked", "ORA-42399: cannot perform a DML operation on a read-only view"},
        {"UPDATE emp_v SET yearly = 1", "ORA-01733: virtual column not allowed here"},
        {"INSERT INTO emp_v VALUES (9, 'X', 1, 12, 10)", "ORA-01733: virtual column not allowed here"},
        {"UPDATE emp_v SET nosuch = 1", "ORA-00904: \"NOSUCH\": invalid identifier"},
        {"UPDATE research SET deptno = 10", "ORA-01402: view WITH CHECK OPTION where-clause violation"},
        {"INSERT INTO research VALUES (7, 'NEW', 100, 10)", "ORA-01402: view WITH CHECK OPTION where-clause violation"},
        {"UPDATE emp_dept SET dname = 'X'", "ORA-01779: cannot modify a column which maps to a non key-preserved table"},
        {"UPDATE emp_dept SET ename = 'X', dname = 'Y'", "ORA-01776: cannot modify more than one base table through a join view"},
        {"INSERT INTO emp_dept (deptno, dname) VALUES (30, 'SALES')",
         "ORA-01776: cannot modify more than one base table through a join view"},
        {"INSERT INTO emp_dept (dname) VALUES ('SALES')", "ORA-01779: cannot modify a column which maps to a non key-preserved table"},
    };
    const QStringList before = Rows("SELECT * FROM emp ORDER BY empno");
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.Sql).Message, c.Message) << c.Sql;
    EXPECT_EQ(Rows("SELECT * FROM emp ORDER BY empno"), before);
    EXPECT_EQ(Value("SELECT count(*) FROM dept"), "2");
    // The error points at the column that may not change.
    EXPECT_EQ(ErrorOf("UPDATE emp_v\n   SET name = 'X',\n       yearly = 1").Line, 3);
}

TEST_F(ViewDmlTest, CheckOptionUndoesTheWholeStatement)
{
    EXPECT_EQ(ErrorOf("INSERT INTO research (empno, who, deptno) SELECT empno + 100, ename, deptno FROM emp").Code, 1402);
    EXPECT_EQ(Value("SELECT count(*) FROM emp"), "3");
    EXPECT_EQ(Changed("INSERT INTO research (empno, who, deptno) SELECT empno + 100, ename, 20 FROM emp"), 3);
    EXPECT_EQ(ErrorOf("UPDATE research SET sal = 1, deptno = CASE empno WHEN 3 THEN 10 ELSE 20 END").Code, 1402);
    EXPECT_EQ(Value("SELECT count(*) FROM emp WHERE sal = 1 OR deptno <> 20"), "1");
}

TEST_F(ViewDmlTest, JoinViewChangesTheKeyPreservedTableOnly)
{
    EXPECT_EQ(Changed("UPDATE emp_dept SET ename = 'CLARK' WHERE dname = 'RESEARCH' AND empno = 3"), 1);
    EXPECT_EQ(Value("SELECT ename FROM emp WHERE empno = 3"), "CLARK");
    EXPECT_EQ(Changed("INSERT INTO emp_dept (empno, ename, deptno) VALUES (5, 'FORD', 10)"), 1);
    EXPECT_EQ(Changed("DELETE FROM emp_dept WHERE dname = 'ACCOUNTING'"), 2);
    EXPECT_EQ(Rows("SELECT empno FROM emp ORDER BY empno"), QStringList({"2", "3"}));
    EXPECT_EQ(Value("SELECT count(*) FROM dept"), "2");
    // Without a key of dept in the join, neither table is key-preserved.
    Execute("CREATE VIEW loose AS SELECT e.empno, e.ename, d.dname FROM emp e, dept d WHERE d.dname > e.ename");
    EXPECT_EQ(ErrorOf("DELETE FROM loose").Message, "ORA-01752: cannot delete from view without exactly one key-preserved table");
    EXPECT_EQ(ErrorOf("UPDATE loose SET ename = 'X'").Code, 1779);
}

TEST_F(ViewDmlTest, BaseTableTriggersAndNamedConstraintsActThroughTheView)
{
    Execute("CREATE TRIGGER emp_bu BEFORE UPDATE ON emp FOR EACH ROW BEGIN :new.job := 'CHANGED'; END;");
    Execute("CREATE TRIGGER emp_ai AFTER INSERT ON emp FOR EACH ROW BEGIN INSERT INTO audit_log VALUES ('row ' || :new.empno); END;");
    Execute("CREATE TRIGGER emp_as AFTER INSERT ON emp BEGIN DBMS_OUTPUT.PUT_LINE('statement'); END;");
    Execute("INSERT INTO emp_v (id, name) VALUES (8, 'WARD')");
    Execute("UPDATE emp_v SET pay = 1 WHERE id = 8");
    EXPECT_EQ(Rows("SELECT job, sal FROM emp WHERE empno = 8"), QStringList({"CHANGED|1"}));
    EXPECT_EQ(Value("SELECT what FROM audit_log"), "row 8");
    EXPECT_EQ(Output(), QStringList({"statement"}));
    EXPECT_EQ(ErrorOf("UPDATE emp_v SET pay = -1").Message, "ORA-02290: check constraint (SCOTT.EMP_SAL_CK) violated");
    EXPECT_EQ(ErrorOf("INSERT INTO emp_v (id) VALUES (9)").Message, "ORA-01400: cannot insert NULL into (\"SCOTT\".\"EMP\".\"ENAME\")");
    EXPECT_EQ(ErrorOf("INSERT INTO emp_v (id, name, dept) VALUES (9, 'X', 99)").Message,
              "ORA-02291: integrity constraint (SCOTT.EMP_DEPT_FK) violated - parent key not found");
    EXPECT_EQ(ErrorOf("UPDATE emp_v SET id = 2 WHERE id = 1").Code, 1);
}

TEST_F(ViewDmlTest, InsteadOfTriggersMakeAnyViewModifiable)
{
    Execute("CREATE VIEW staff AS SELECT e.empno, e.ename, d.dname FROM emp e, dept d WHERE d.deptno = e.deptno");
    Execute("CREATE OR REPLACE TRIGGER staff_io INSTEAD OF INSERT OR UPDATE OR DELETE ON staff FOR EACH ROW\n"
            "BEGIN\n"
            "  IF INSERTING THEN\n"
            "    INSERT INTO emp (empno, ename, deptno) SELECT :new.empno, :new.ename, deptno FROM dept WHERE dname = :new.dname;\n"
            "  ELSIF UPDATING THEN\n"
            "    UPDATE dept SET dname = :new.dname WHERE dname = :old.dname;\n"
            "    INSERT INTO audit_log VALUES (:old.ename || ' -> ' || :new.ename);\n"
            "  ELSE\n"
            "    DELETE FROM emp WHERE empno = :old.empno;\n"
            "  END IF;\n"
            "END;");
    EXPECT_EQ(Changed("INSERT INTO staff (empno, ename, dname) VALUES (6, 'BLAKE', 'ACCOUNTING')"), 1);
    EXPECT_EQ(Value("SELECT deptno FROM emp WHERE empno = 6"), "10");
    EXPECT_EQ(Changed("UPDATE staff s SET dname = 'LAB' WHERE s.empno = 2"), 1);
    EXPECT_EQ(Rows("SELECT dname FROM dept ORDER BY deptno"), QStringList({"ACCOUNTING", "LAB"}));
    EXPECT_EQ(Value("SELECT what FROM audit_log"), "SMITH -> SMITH");
    EXPECT_EQ(Changed("DELETE FROM staff WHERE dname = 'ACCOUNTING'"), 2);
    EXPECT_EQ(Value("SELECT count(*) FROM emp"), "2");
    EXPECT_EQ(Rows("SELECT trigger_type, triggering_event, base_object_type, table_name FROM user_triggers"),
              QStringList({"INSTEAD OF|INSERT OR UPDATE OR DELETE|VIEW|STAFF"}));
    // A trigger's error carries its stack; a disabled trigger leaves the view to Oracle's rules.
    Execute("CREATE OR REPLACE TRIGGER staff_io INSTEAD OF DELETE ON staff BEGIN RAISE_APPLICATION_ERROR(-20002, 'no'); END;");
    EXPECT_EQ(ErrorOf("DELETE FROM staff").Message.section('\n', 0, 0), "ORA-20002: no");
    Execute("ALTER TRIGGER staff_io DISABLE");
    EXPECT_EQ(Changed("DELETE FROM staff WHERE empno = 2"), 1);
    EXPECT_EQ(Value("SELECT count(*) FROM dept"), "2");
    // Replacing the view drops its triggers.
    Execute("CREATE OR REPLACE VIEW staff AS SELECT empno, ename FROM emp");
    EXPECT_EQ(Value("SELECT count(*) FROM user_triggers"), "0");
    const struct
    {
        const char* Sql;
        int Code;
    } refused[] = {
        {"CREATE TRIGGER emp_io INSTEAD OF INSERT ON emp BEGIN NULL; END;", 25002},
        {"CREATE TRIGGER staff_b BEFORE INSERT ON staff FOR EACH ROW BEGIN NULL; END;", 25001},
        {"CREATE TRIGGER staff_w INSTEAD OF UPDATE ON staff FOR EACH ROW WHEN (new.empno > 0) BEGIN NULL; END;", 25004},
        {"CREATE TRIGGER staff_c INSTEAD OF UPDATE OF ename ON staff BEGIN NULL; END;", 25006},
    };
    for (const auto& c : refused)
        EXPECT_EQ(ErrorOf(c.Sql).Code, c.Code) << c.Sql;
}
