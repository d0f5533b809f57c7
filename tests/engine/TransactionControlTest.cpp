// COMMIT and ROLLBACK as Oracle reads them: each form it allows ends the transaction or goes
// back to a savepoint, and any other word fails with Oracle's error, leaving the transaction as
// it was.
#include "EngineFixture.h"

namespace {

class TTransactionControlTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Execute("create table t (n number)");
    }

    // Two rows inserted in an open transaction, with savepoint S between them.
    void OpenTransaction()
    {
        Execute("delete from t");
        Execute("commit");
        Execute("insert into t values (1)");
        Execute("savepoint s");
        Execute("insert into t values (2)");
    }

    int Count() { return Value("select count(*) from t").toInt(); }
};

} // namespace

TEST_F(TTransactionControlTest, EachFormEndsOrKeepsTheTransaction)
{
    const struct
    {
        const char* Sql;
        int Rows; // right after the statement
        bool Open;
        int Kept; // after a plain ROLLBACK that follows
    } cases[] = {
        {"commit", 2, false, 2},
        {"COMMIT WORK", 2, false, 2},
        {"commit comment 'nightly load'", 2, false, 2},
        {"commit work comment 'x' write wait immediate", 2, false, 2},
        {"commit write nowait batch", 2, false, 2},
        {"commit write", 2, false, 2},
        {"rollback", 0, false, 0},
        {"rollback work", 0, false, 0},
        {"rollback to s", 1, true, 0},
        {"rollback work to savepoint s;", 1, true, 0},
    };
    for (const auto& c : cases) {
        OpenTransaction();
        Execute(c.Sql);
        EXPECT_EQ(Count(), c.Rows) << c.Sql;
        EXPECT_EQ(Database->InTransaction(), c.Open) << c.Sql;
        Execute("rollback");
        EXPECT_EQ(Count(), c.Kept) << c.Sql;
    }
}

TEST_F(TTransactionControlTest, AnyOtherWordFailsAndLeavesTheTransactionOpen)
{
    const struct
    {
        const char* Sql;
        const char* Message;
        int Column;
    } refusals[] = {
        {"commit now", "ORA-02185: a token other than WORK follows COMMIT", 8},
        {"commit work now", "ORA-00933: SQL command not properly ended", 13},
        {"commit comment", "ORA-01780: string literal required", 15},
        {"commit comment nightly", "ORA-01780: string literal required", 16},
        {"commit write nowait wait", "ORA-00933: SQL command not properly ended", 21},
        {"commit force '1.21.17'", "ORA-02058: no prepared transaction found with ID 1.21.17", 14},
        {"rollback everything", "ORA-02181: invalid option to ROLLBACK WORK", 10},
        {"rollback to", "ORA-00931: missing identifier", 12},
        {"rollback to savepoint 'S'", "ORA-00931: missing identifier", 23},
        {"rollback to savepoint s now", "ORA-00933: SQL command not properly ended", 25},
        {"rollback work force 'x'", "ORA-02058: no prepared transaction found with ID x", 21},
    };
    OpenTransaction();
    for (const auto& r : refusals) {
        const TEngineError error = ErrorOf(r.Sql);
        EXPECT_EQ(error.Message.toStdString(), r.Message) << r.Sql;
        EXPECT_EQ(error.Column, r.Column) << r.Sql;
        EXPECT_TRUE(Database->InTransaction()) << r.Sql;
        EXPECT_EQ(Count(), 2) << r.Sql;
    }
}
