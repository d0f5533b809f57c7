// Each dialect rewrite on its own, over a table of statements.
#include "engine/EngineError.h"
#include "engine/sql/SqlRewrites.h"
#include "engine/sql/SqlTranslator.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TCase
{
    const char* Sql;
    const char* Expected;
};

void ExpectRewrites(const std::function<void(TSqlTokens&)>& rewrite, std::initializer_list<TCase> cases)
{
    for (const TCase& c : cases) {
        TSqlTokens tokens = TokenizeSql(c.Sql);
        rewrite(tokens);
        EXPECT_EQ(RenderTokens(tokens).toStdString(), c.Expected);
    }
}

TRewriteContext Context()
{
    TRewriteContext context;
    context.User = "SCOTT";
    context.DateColumns = {"HIREDATE"};
    return context;
}

} // namespace

TEST(SqlRewriteTest, SelectListNamesFollowOracle)
{
    ExpectRewrites(RewriteSelectListNames, {
        {"select ename, e.job from emp e", "select ename, e.job from emp e"},
        {"select 'x' from dual", "select 'x' AS \"'X'\" from dual"},
        {"select sal * 2 doubled, count(*) n from emp", "select sal * 2 doubled, count(*) n from emp"},
        {"select a.*, a.ROWID from emp  a", "select a.*, CAST(a.ROWID AS TEXT) AS \"ROWID\" from emp a"},
        {"select rowid r from emp", "select CAST(rowid AS TEXT) r from emp"},
        {"select nvl(comm, 0) + 1 from emp", "select nvl(comm, 0) + 1 AS \"NVL(COMM,0)+1\" from emp"},
        {"select x \"Query Plan\" from (select 1 + 1 x from dual)", "select x \"Query Plan\" from (select 1 + 1 x from dual)"},
        {"select unique job from emp", "select DISTINCT job from emp"},
    });
}

TEST(SqlRewriteTest, SchemaPrefixesOfTheUserAndSysAreDropped)
{
    ExpectRewrites([](TSqlTokens& t) { RewriteSchemaPrefixes(t, Context()); }, {
        {"select * from scott.emp", "select * from emp"},
        {"select SCOTT.EMP.ENAME from SCOTT.EMP", "select EMP.ENAME from EMP"},
        {"select sys.dbms_transaction.x from other.emp", "select dbms_transaction.x from other.emp"},
        {"select e.scott from emp e", "select e.scott from emp e"},
    });
}

TEST(SqlRewriteTest, BuiltinNamesBecomeCalls)
{
    ExpectRewrites([](TSqlTokens& t) { RewriteBuiltinNames(t, Context()); }, {
        {"select sysdate, current_timestamp, user from dual", "select ora_sysdate(0), ora_systimestamp(0), user() from dual"},
        {"select dbms_transaction.local_transaction_id from dual", "select ora_local_transaction_id() from dual"},
        {"select e.user, sysdate() from emp e", "select e.user, sysdate() from emp e"},
    });
    // A column default stands alone: it calls the function, which the dictionary shows.
    TRewriteContext standAlone = Context();
    standAlone.StatementClock = false;
    ExpectRewrites([&](TSqlTokens& t) { RewriteBuiltinNames(t, standAlone); }, {
        {"create table t (d date default sysdate)", "create table t(d date default (sysdate()))"},
    });
}

TEST(SqlRewriteTest, LiteralsAndBinds)
{
    ExpectRewrites(
        [](TSqlTokens& t) {
            RewriteDateLiterals(t);
            RewriteEmptyStrings(t);
            RewriteBindNames(t);
            RewriteSetOperators(t);
        },
        {
            {"select DATE '2004-05-03' from dual", "select '2004-05-03 00:00:00' from dual"},
            {"where t > TIMESTAMP '2004-05-03 10:11:12'", "where t > '2004-05-03 10:11:12.000000'"},
            {"where comm = '' or x = ' '", "where comm = NULL or x = ' '"},
            {"where id = :id and n = :Name", "where id = :ID and n = :NAME"},
            {"select 1 from a minus select 1 from b", "select 1 from a EXCEPT select 1 from b"},
        });
}

TEST(SqlRewriteTest, DateArithmeticUsesDateFunctions)
{
    ExpectRewrites([](TSqlTokens& t) { RewriteDateArithmetic(t, Context()); }, {
        {"select sysdate() - 7 from dual", "select ora_date_sub(sysdate(), 7) from dual"},
        {"select e.hiredate + 1/24 from emp e", "select ora_date_add(e.hiredate, 1 / 24) from emp e"},
        {"select 30 + hiredate from emp", "select ora_date_add(30, hiredate) from emp"},
        {"select sysdate() - hiredate - 1 from emp", "select ora_date_sub(ora_date_sub(sysdate(), hiredate), 1) from emp"},
        {"select sal - 1, -sal + 2 from emp", "select sal - 1, - sal + 2 from emp"},
    });
}

TEST(SqlRewriteTest, DivisionIsNeverIntegerDivision)
{
    ExpectRewrites(RewriteDivision, {
        {"select 7/2 from dual", "select ora_div(7, 2) from dual"},
        {"select a * b / -c * d from t", "select ora_div(a * b, - c) * d from t"},
        {"select a / b / c from t", "select ora_div(ora_div(a, b), c) from t"},
        {"select sum(x)/count(*) + 1 from t", "select ora_div(sum(x), count(*)) + 1 from t"},
    });
}

TEST(SqlRewriteTest, ConcatenationTreatsNullAsEmpty)
{
    ExpectRewrites([](TSqlTokens& tokens) { RewriteConcatenation(tokens, TRewriteContext()); }, {
        {"select 'A' || NULL || 'B' from dual", "select ora_concat('A', NULL, 'B') from dual"},
        {"select lpad(' ',2*(level-1))||operation||' '||options \"Plan\" from p",
         "select ora_concat(lpad(' ', 2 * (level - 1)), operation, ' ', options) \"Plan\" from p"},
        {"select decode(a || '(' || b, 'x()', 1) from t", "select decode(ora_concat(a, '(', b), 'x()', 1) from t"},
        {"select a + 1 || b from t where c = d || e", "select ora_concat(a + 1, b) from t where c = ora_concat(d, e)"},
        {"select f(a || b) || c from t", "select ora_concat(f(ora_concat(a, b)), c) from t"},
    });
}

TEST(SqlRewriteTest, NullsSortLastAscendingAndFirstDescending)
{
    ExpectRewrites(RewriteNullOrdering, {
        {"select * from t order by a", "select * from t order by a NULLS LAST"},
        {"select * from t order by a desc, b asc, c nulls first", "select * from t order by a desc NULLS FIRST, b asc NULLS LAST, c nulls first"},
        {"select row_number() over (order by f(x, y) desc) from t", "select row_number() over (order by f(x, y) desc NULLS FIRST) from t"},
    });
}

TEST(SqlRewriteTest, TrimSyntaxAndForUpdate)
{
    ExpectRewrites(RewriteTrimSyntax, {
        {"select trim(leading '0' from code) from t", "select ltrim(code, '0') from t"},
        {"select trim(both from name), trim(x) from t", "select trim(name, ' '), trim(x) from t"},
    });
    TSqlTokens tokens = TokenizeSql("select * from emp where deptno = 10 for update of sal nowait");
    EXPECT_TRUE(RemoveForUpdate(tokens));
    EXPECT_EQ(RenderTokens(tokens), "select * from emp where deptno = 10");
}

TEST(SqlRewriteTest, StatementsAreClassifiedAndRejectedWithPositions)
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
