// SQLite's failures reach the caller as Oracle errors, placed in the original statement.
#include "EngineFixture.h"

TEST_F(TEngineFixture, FailuresBecomeOracleErrorsWithPosition)
{
    Execute("create table t (id number(4) primary key, name varchar2(10) not null, parent number(4) references t (id))");
    Execute("insert into t values (1, 'one', null)");
    struct TCase
    {
        const char* Sql;
        const char* Message;
        int Line;
        int Column;
    };
    const TCase cases[] = {
        {"select * from nosuch", "ORA-00942: table or view does not exist", 1, 15},
        {"select id,\n       bogus from t", "ORA-00904: \"BOGUS\": invalid identifier", 2, 8},
        {"select t.bogus from t", "ORA-00904: \"T\".\"BOGUS\": invalid identifier", 1, 8},
        {"select nosuchfunction(1) from dual", "ORA-00904: \"NOSUCHFUNCTION\": invalid identifier", 1, 8},
        {"select * from t where", "ORA-00936: missing expression", 1, 22},
        {"select id\n  from t t1 t2", "ORA-00933: SQL command not properly ended", 2, 13},
        {"launch missiles", "ORA-00900: invalid SQL statement", 1, 1},
        {"insert into t values (1, 'again', null)", "ORA-00001: unique constraint (SCOTT.SYS_C0000001) violated", 1, 1},
        {"insert into t (id, nmae) values (2, 'two')", "ORA-00904: \"NMAE\": invalid identifier", 1, 20},
        {"insert into t (id) values (2)", "ORA-01400: cannot insert NULL into (\"SCOTT\".\"T\".\"NAME\")", 1, 1},
        {"update t set name = null", "ORA-01407: cannot update (\"SCOTT\".\"T\".\"NAME\") to NULL", 1, 14},
        {"insert into t values (3, 'x', 99)", "ORA-02291: integrity constraint (SCOTT.SYS_C0000003) violated - parent key not found", 1, 1},
        {"select to_number('x1') from dual", "ORA-01722: invalid number", 1, 1},
        {"select 1 / 0 from dual", "ORA-01476: divisor is equal to zero", 1, 1},
        {"create table t (x number)", "ORA-00955: name is already used by an existing object", 1, 14},
        {"select :missing from dual", "ORA-01008: not all variables bound", 0, 0},
        {"insert into t values (4, 'x')", "ORA-00947: not enough values", 1, 13},
        {"insert into t (id, name) values (4)", "ORA-00947: not enough values", 1, 13},
        {"insert into t (id, name) values (4, 'x', null)", "ORA-00913: too many values", 1, 13},
        {"insert into t values (4, 'x', null, 5)", "ORA-00913: too many values", 1, 13},
        {"insert into t values (4, 'x', null), (5, 'y')", "ORA-00947: not enough values", 1, 13},
        {"insert into t select id, name from t", "ORA-00947: not enough values", 1, 13},
        {"insert into t (id, name) select id, name, parent from t", "ORA-00913: too many values", 1, 13},
        {"insert into t (id) select id, name from t", "ORA-00913: too many values", 1, 13},
    };
    for (const TCase& c : cases) {
        try {
            Execute(c.Sql);
            ADD_FAILURE() << c.Sql << " succeeded";
        } catch (const TEngineError& error) {
            EXPECT_EQ(error.Message.toStdString(), c.Message) << c.Sql;
            EXPECT_EQ(error.Line, c.Line) << c.Sql;
            EXPECT_EQ(error.Column, c.Column) << c.Sql;
        }
    }
}

TEST_F(TEngineFixture, FailedStatementKeepsTheTransactionsEarlierWork)
{
    Execute("create table t (id number(4) primary key)");
    Execute("insert into t values (1)");
    EXPECT_THROW(Execute("insert into t values (1)"), TEngineError);
    EXPECT_TRUE(Database->InTransaction());
    EXPECT_EQ(Value("select count(*) from t"), "1");
}

TEST_F(TEngineFixture, CachedTranslationsFollowSchemaChanges)
{
    const QString sql = "select x + 1 from t";
    Execute("create table t (x number)");
    Execute("insert into t values (1)");
    EXPECT_EQ(Value(sql), "2");
    Execute("drop table t");
    Execute("create table t (x date)");
    Execute("insert into t values (to_date('2024-01-01', 'YYYY-MM-DD'))");
    EXPECT_EQ(Value(sql), "2024-01-02 00:00:00");
}

TEST_F(TEngineFixture, BindVariablesGoInAndBlocksWriteThemBack)
{
    Binds.insert("DEPT", qint64(10));
    Binds.insert("NAME", QString("x"));
    EXPECT_EQ(Value("select :dept + 1 || :Name from dual"), "11x");
    Binds.insert("OUT", TEngineValue());
    Execute("begin :out := upper(:name) || :dept; null; end;");
    EXPECT_EQ(Text(Binds.value("OUT")), "X10");
}

// SQLite ends statement text at a NUL: "delete from t<NUL> where id = 1" would delete every row.
TEST_F(TEngineFixture, ANulInStatementTextIsRefusedNotCut)
{
    Execute("create table t (id number(4), name varchar2(10))");
    Execute("insert into t values (1, 'one')");
    Execute("insert into t values (2, 'two')");
    const QString nul(QChar(0));
    const QString refused[] = {
        "delete from t" + nul + " where id = 1",
        "delete from t -- all\n" + nul + " where id = 1",
        "delete from t /* " + nul + " */ where id = 1",
        "begin delete from t" + nul + " where id = 1; end;",
        "update t set name = 'a" + nul + "b' where id = 1",
        "explain plan for delete from t" + nul + " where id = 1",
    };
    for (const QString& sql : refused)
        EXPECT_EQ(ErrorOf(sql).Message.toStdString(), "ORA-00911: invalid character") << sql.toStdString();
    const TEngineError placed = ErrorOf("delete\n  from t" + nul + " where id = 1");
    EXPECT_EQ(placed.Line, 2);
    EXPECT_EQ(placed.Column, 9);
    EXPECT_EQ(Rows("select id || name from t order by id"), QStringList({"1one", "2two"}));
}

TEST_F(TEngineFixture, NullChecksNameTheFirstNullColumnAndUndoTheStatement)
{
    Execute("create table t (id number primary key, a varchar2(5) not null, b number check (b > 0), c number not null)");
    Execute("insert into t values (1, 'x', 1, 1)");
    const struct
    {
        const char* Sql;
        const char* Error;
    } cases[] = {
        {"insert into t values (null, null, -1, null)", "ORA-01400: cannot insert NULL into (\"SCOTT\".\"T\".\"ID\")"},
        {"insert into t values (2, null, 1, null)", "ORA-01400: cannot insert NULL into (\"SCOTT\".\"T\".\"A\")"},
        {"insert into t (id, a, b) values (2, 'y', 1)", "ORA-01400: cannot insert NULL into (\"SCOTT\".\"T\".\"C\")"},
        {"insert into t values (2, 'y', 1, 1), (3, 'z', 1, null)", "ORA-01400: cannot insert NULL into (\"SCOTT\".\"T\".\"C\")"},
        {"update t set c = null, a = null", "ORA-01407: cannot update (\"SCOTT\".\"T\".\"A\") to NULL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.Sql).Message.section('\n', 0, 0), QString::fromLatin1(c.Error)) << c.Sql;
    EXPECT_EQ(Rows("select * from t"), QStringList({"1|x|1|1"}));
}

TEST_F(TEngineFixture, AStatementTouchingManyPagesStillUndoesAlone)
{
    // The UPDATE touches more pages than a statement's journal keeps in memory, so undoing it
    // reads the journal back from its file.
    Execute("create table wide (id number primary key, v varchar2(300))");
    Execute("insert into wide values (1, rpad('v', 200, 'v'))");
    for (int i = 0; i < 12; ++i)
        Execute("insert into wide select id + (select count(*) from wide), v from wide");
    EXPECT_EQ(Value("select count(*) from wide"), "4096");
    EXPECT_EQ(ErrorOf("update wide set v = v || case when id = 4096 then rpad('w', 101, 'w') else 'w' end").Code, 12899);
    EXPECT_EQ(Value("select count(*) from wide where v = rpad('v', 200, 'v')"), "4096");
    Execute("commit");
    EXPECT_EQ(Value("select count(*) from wide where length(v) = 200"), "4096");
}
