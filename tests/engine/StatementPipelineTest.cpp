// The statement pipeline's classification, its token-level clauses and its refusals, with the
// positions they report.
#include "engine/EngineError.h"
#include "engine/sql/QueryFrontEnd.h"
#include "engine/sql/RewriteContext.h"
#include "engine/sql/SqlTranslator.h"

#include <gtest/gtest.h>

namespace {

TRewriteContext Context()
{
    TRewriteContext context;
    context.User = "SCOTT";
    context.DateColumns = {"HIREDATE"};
    return context;
}

} // namespace

TEST(StatementPipelineTest, ForUpdateClauseIsTakenOff)
{
    TSqlTokens tokens = TokenizeSql("select * from emp where deptno = 10 for update of sal nowait");
    EXPECT_TRUE(RemoveForUpdate(tokens));
    EXPECT_EQ(RenderTokens(tokens), "select * from emp where deptno = 10");
}

TEST(StatementPipelineTest, StatementsAreClassifiedAndRejectedWithPositions)
{
    const TRewriteContext context = Context();
    EXPECT_EQ(TranslateStatement("delete emp where rowid = '1'", context).Sql, "DELETE FROM emp WHERE rowid = '1'");
    EXPECT_EQ(TranslateStatement("truncate table plan_table;", context).Sql, "DELETE FROM plan_table");
    EXPECT_EQ(TranslateStatement("commit work", context).Kind, TStatementKind::Commit);
    EXPECT_EQ(TranslateStatement("create or replace public synonym s for scott.emp", context).Synonym.TableName, "EMP");
    EXPECT_EQ(TranslateStatement("begin :id := sys.dbms_transaction.local_transaction_id; end;", context).Kind,
              TStatementKind::Engine);
    try {
        TranslateStatement("  explode table t", context);
        FAIL();
    } catch (const TEngineError& error) {
        EXPECT_EQ(error.Message, "ORA-00900: invalid SQL statement");
        EXPECT_EQ(error.Column, 3);
    }
}
