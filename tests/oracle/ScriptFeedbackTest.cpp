// Feedback lines and the error layout of script output.
#include "oracle/ScriptFeedback.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptFeedbackTest, StatementFeedbackFollowsVerbAndObject)
{
    const struct { const char* Statement; qint64 Rows; const char* Feedback; } cases[] = {
        {"insert into t values (1)", 1, "1 row created."},
        {"INSERT INTO t SELECT * FROM u", 3, "3 rows created."},
        {"update t set a = 1", 0, "0 rows updated."},
        {"delete from t", 2, "2 rows deleted."},
        {"create table t (a number)", 0, "Table created."},
        {"create global temporary table t (a number)", 0, "Table created."},
        {"drop table t", 0, "Table dropped."},
        {"alter table t add b number", 0, "Table altered."},
        {"truncate table t", 0, "Table truncated."},
        {"create unique index i on t (a)", 0, "Index created."},
        {"create or replace view v as select 1 x from dual", 0, "View created."},
        {"create sequence s", 0, "Sequence created."},
        {"create public synonym s for t", 0, "Synonym created."},
        {"create or replace procedure p is begin null; end;", 0, "Procedure created."},
        {"create or replace package body k is end;", 0, "Package body created."},
        {"commit", 0, "Commit complete."},
        {"rollback", 0, "Rollback complete."},
        {"grant select on t to u", 0, "Grant succeeded."},
        {"explain plan for select 1 from dual", 0, "Explained."},
        {"BEGIN  /* x */ p(1); END;", 0, "PL/SQL procedure successfully completed."},
        {"declare n number; begin null; end;", 0, "PL/SQL procedure successfully completed."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatementFeedback(QString(c.Statement).split(' '), c.Rows).toStdString(), c.Feedback)
            << c.Statement;
}

TEST(ScriptFeedbackTest, QueryFeedbackCountsRows)
{
    EXPECT_EQ(QueryFeedback(0).toStdString(), "no rows selected");
    EXPECT_EQ(QueryFeedback(1).toStdString(), "1 row selected.");
    EXPECT_EQ(QueryFeedback(14).toStdString(), "14 rows selected.");
}

TEST(ScriptFeedbackTest, ErrorLayoutMarksTheFailingLineAndColumn)
{
    EXPECT_EQ(ErrorLayout("select *\r\nfrom nosuch", 2, 6, "ORA-00942: table or view does not exist"),
              QStringList({"from nosuch", "     *", "ERROR at line 2:", "ORA-00942: table or view does not exist"}));
    EXPECT_EQ(ErrorLayout("begin p; end;", 0, 0, "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'P' must be declared"),
              QStringList({"ERROR:", "ORA-06550: line 1, column 7:", "PLS-00201: identifier 'P' must be declared"}));
}

}
