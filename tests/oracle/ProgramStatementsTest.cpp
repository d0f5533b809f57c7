// The statements the program itself sends, run as written against the demo database.
#include "EmbeddedFixture.h"
#include "workspace/DescribeExecRewrite.h"

namespace {

QString JoinLines(const QStringList& lines)
{
    return lines.join("\r\n") + "\r\n";
}

const QStringList EmpDescription = {
    "EMPNO|NOT NULL|NUMBER(4)|", "ENAME|NULL|VARCHAR2(10)|", "JOB|NULL|VARCHAR2(9)|",  "MGR|NULL|NUMBER(4)|",
    "HIREDATE|NULL|DATE|",       "SAL|NULL|NUMBER(7,2)|",    "COMM|NULL|NUMBER(7,2)|", "DEPTNO|NULL|NUMBER(2)|",
};

} // namespace

TEST_F(TEmbeddedFixture, ConnectionAndTransactionChecksRunAsWritten)
{
    EXPECT_EQ(Scalar(*Session, "select 'x' from dual"), "x");
    EXPECT_EQ(Scalar(*Session, "select dbms_transaction.local_transaction_id from dual"), "");

    TOracleQuery block(Session.get());
    block.SetSQL("begin :id := sys.dbms_transaction.local_transaction_id; end;");
    block.DeclareVariable("id", otString);
    block.Execute();
    EXPECT_TRUE(block.GetVariable("id").IsNull());

    Run(*Session, "update emp set sal = sal + 1 where empno = 7101");
    block.Execute();
    EXPECT_FALSE(block.GetVariable(":ID").IsNull());
    EXPECT_NE(Scalar(*Session, "select dbms_transaction.local_transaction_id from dual"), "");
    Session->Rollback();
    block.Execute();
    EXPECT_TRUE(block.GetVariable("id").IsNull());
}

TEST_F(TEmbeddedFixture, DescribeQueryListsColumnsAsOracleDictionaryWould)
{
    struct TCase
    {
        const char* Command;
        QStringList Expected;
    };
    const TCase cases[] = {
        {"DESC emp", EmpDescription},
        {"DESC scott.emp", EmpDescription},
        {"DESC staff", EmpDescription},
        {"DESC dept", {"DEPTNO|NOT NULL|NUMBER(2)|", "DNAME|NULL|VARCHAR2(14)|", "LOC|NULL|VARCHAR2(13)|"}},
        {"DESC nosuch", {}},
        {"DESC other.emp", {}},
        {"DESC scott..emp", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command);
        TOracleQuery query(Session.get());
        query.SetSQL(BuildDescribeQueryText(c.Command).Text);
        query.Execute();
        ASSERT_EQ(query.FieldCount(), 4);
        EXPECT_EQ(query.FieldName(0), "Name");
        EXPECT_EQ(query.FieldName(1), "Null?");
        EXPECT_EQ(query.FieldName(2), "Type");
        EXPECT_EQ(query.FieldName(3), "Default?");
        QStringList rows;
        for (; !query.Eof(); query.Next())
            rows << QStringList{query.Field(0).ToString(), query.Field(1).ToString(), query.Field(2).ToString(),
                                query.Field(3).ToString()}.join('|');
        EXPECT_EQ(rows, c.Expected);
    }
}

TEST_F(TEmbeddedFixture, DictionaryQueryListsObjectsWithSynonymsOnce)
{
    Run(*Session, "create public synonym departments for dept");
    Run(*Session, "create public synonym emp for emp");
    const QString dictionaryQuery = JoinLines({
        "select object_name, object_type, owner from (",
        "select object_name, object_type, owner from all_objects",
        "where object_type NOT in ('SYNONYM','JAVA CLASS','JAVA RESOURCE','JAVA SOURCE','PACKAGE BODY')",
        "union",
        "select object_name, object_type, owner from all_objects o1 where owner in ('PUBLIC',USER) and object_type='SYNONYM'",
        "and not exists (select 1 from all_objects o2 where o1.object_name=o2.object_name and o2.object_type<>'SYNONYM')",
        ")",
        "order by 1",
    });
    EXPECT_EQ(Rows(*Session, dictionaryQuery),
              QStringList({"BONUS|TABLE|SCOTT", "DEPARTMENTS|SYNONYM|PUBLIC", "DEPT|TABLE|SCOTT", "DEPT_STAFF|VIEW|SCOTT",
                           "EMP|TABLE|SCOTT", "PK_DEPT|INDEX|SCOTT", "PK_EMP|INDEX|SCOTT", "PLAN_TABLE|TABLE|SCOTT",
                           "SALGRADE|TABLE|SCOTT", "STAFF|SYNONYM|SCOTT"}));
}

TEST_F(TEmbeddedFixture, RunForUpdateQueryEndsWithTheRowIdField)
{
    TOracleQuery query(Session.get());
    query.SetSQL("select a.*, a.ROWID from emp  a where deptno = 10");
    query.Execute();
    ASSERT_EQ(query.FieldCount(), 9);
    EXPECT_EQ(query.FieldName(0), "EMPNO");
    EXPECT_EQ(query.FieldName(8), "ROWID");
    EXPECT_EQ(query.FieldType(8), otString);
    int rows = 0;
    for (; !query.Eof(); query.Next(), ++rows) {
        EXPECT_EQ(query.Field(7).ToInt64(), 10);
        EXPECT_EQ(query.Field(8).Kind(), TOracleValue::Text);
        EXPECT_FALSE(query.Field(8).ToString().isEmpty());
    }
    EXPECT_EQ(rows, 4);
}

TEST_F(TEmbeddedFixture, WriteBackStatementsUpdateInsertAndDeleteByRowId)
{
    const QString number = "9999999999999999999999999999999999999D9999999999999999999999999', "
                           "'NLS_NUMERIC_CHARACTERS = '',''''')";
    const QString rowId = Scalar(*Session, "select a.ROWID from emp  a where empno = 7460");
    ASSERT_FALSE(rowId.isEmpty());

    TOracleQuery update(Session.get());
    update.SetSQL("UPDATE  emp  SET HIREDATE=to_date('03.05.2004 14:05:09','DD.MM.YYYY HH24:MI:SS'), SAL=to_number('1250,5','"
                  + number + ", ENAME='O''Brien' WHERE ROWID='" + rowId + "'");
    update.Execute();
    EXPECT_EQ(update.RowsProcessed(), 1);
    EXPECT_EQ(Rows(*Session, "select ename, sal, to_char(hiredate, 'DD.MM.YYYY HH24:MI:SS') from emp where empno = 7460"),
              QStringList("O'Brien|1250.5|03.05.2004 14:05:09"));

    TOracleQuery insert(Session.get());
    insert.SetSQL("INSERT INTO  emp  (EMPNO, ENAME, COMM) VALUES (to_number('9001','" + number + ", 'NEW', NULL)");
    insert.Execute();
    EXPECT_EQ(insert.RowsProcessed(), 1);
    const QString newRowId = insert.RowId();
    ASSERT_FALSE(newRowId.isEmpty());
    EXPECT_EQ(Scalar(*Session, "select ename from emp where rowid = '" + newRowId + "'"), "NEW");

    TOracleQuery remove(Session.get());
    remove.SetSQL("DELETE  emp  WHERE ROWID='" + newRowId + "'");
    remove.Execute();
    EXPECT_EQ(remove.RowsProcessed(), 1);
    EXPECT_EQ(Scalar(*Session, "select count(*) from emp where empno = 9001"), "0");
}
