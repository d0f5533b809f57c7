// Text nested deeper than the engine takes is refused with Oracle's messages, quickly, and never
// by exhausting the stack: PL/SQL statements, expressions, subqueries and CONNECT BY conditions.
#include "EngineFixture.h"

#include "engine/plsql/PlsqlParser.h"

namespace {

QString Nested(const QString& open, const QString& inner, const QString& close, int levels)
{
    return open.repeated(levels) + inner + close.repeated(levels);
}

} // namespace

TEST_F(TEngineFixture, PlsqlNestedTooDeeplyIsAProgramTooLarge)
{
    Database->EnableServerOutput(2000);
    const int deepest = MaxPlsqlNesting - 1; // the block's own body is the first level
    Execute("begin " + Nested("begin ", "dbms_output.put_line('deep');", " end;", deepest) + " end;");
    EXPECT_EQ(Output(), QStringList({"deep"}));

    const QString tooDeep[] = {
        "begin " + Nested("begin ", "null;", " end;", deepest + 1) + " end;",
        "begin " + Nested("begin ", "null;", " end;", 12000) + " end;",
        "begin " + Nested("if 1 = 1 then ", "null;", " end if;", 20000) + " end;",
        "begin " + Nested("loop ", "exit;", " end loop;", 20000) + " end;",
        "begin " + Nested("case when 1 = 1 then ", "null;", " end case;", 20000) + " end;",
    };
    for (const QString& block : tooDeep) {
        const TEngineError error = ErrorOf(block);
        EXPECT_EQ(error.Code, 6550) << block.left(60).toStdString();
        EXPECT_TRUE(error.Message.endsWith("\nPLS-00123: program too large")) << error.Message.toStdString();
    }
    // A procedure is stored with its compilation error, as Oracle does.
    const TEngineError procedure =
        ErrorOf("create procedure deep as begin " + Nested("while 1 = 0 loop ", "null;", " end loop;", 20000) + " end;");
    EXPECT_EQ(procedure.Code, 24344);
    EXPECT_TRUE(procedure.Message.contains("PLS-00123: program too large")) << procedure.Message.toStdString();
}

TEST_F(TEngineFixture, SqlNestedTooDeeplyIsRefused)
{
    const struct
    {
        QString Sql;
        const char* Message;
    } cases[] = {
        {"select " + Nested("(", "1", ")", 256) + " from dual", "ORA-03095: expression level is too deep, maximum 255"},
        {"select " + Nested("abs(", "1", ")", 100000) + " from dual", "ORA-03095: expression level is too deep, maximum 255"},
        {"select * from " + Nested("(select * from ", "dual", ")", 256), "ORA-01778: maximum subquery nesting level exceeded"},
        {"select 1 from dual where 1 in " + Nested("(select 1 from dual where 1 in ", "(1)", ")", 20000),
         "ORA-01778: maximum subquery nesting level exceeded"},
        {"select level from dual connect by level <= " + Nested("(", "3", ")", 50000),
         "ORA-03095: expression level is too deep, maximum 255"},
        {"declare x number; begin x := " + Nested("(", "1", ")", 100000) + "; end;",
         "ORA-03095: expression level is too deep, maximum 255"},
        // Within the translator's bound SQLite's own parser gives up; its refusal reads the same way.
        {"select 1" + QString(" + 1").repeated(2000) + " from dual", "ORA-03095: expression level is too deep"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.Sql).Message.toStdString(), c.Message) << c.Sql.left(60).toStdString();
    // Brackets around brackets say nothing more; within Oracle's bound the query runs.
    EXPECT_EQ(Value("select " + Nested("(", "1", ")", 50) + " from dual"), "1");
    EXPECT_EQ(Value("select " + Nested("(", "1", ")", 255) + " from dual"), "1");
}
