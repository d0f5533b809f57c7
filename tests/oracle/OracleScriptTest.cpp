// The script component against the embedded engine: feedback and row layout, errors and the
// stop on error, the SQL*Plus commands it carries out, its events, and its command list.
#include "oracle/EmbeddedDatabases.h"
#include "oracle/OracleScript.h"
#include "oracle/OracleSession.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::string Lines(const QStringList& lines)
{
    return lines.join('\n').toStdString();
}

class OracleScriptTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetEmbeddedDatabaseFolder(Folder.path());
        Session.LogOn("SCOTT", QString(), "embedded:scripts");
        Script.SetSession(&Session);
    }

    QStringList Run(const QString& text)
    {
        Script.Output.clear();
        Script.SetLines(text.split('\n'));
        Script.Execute();
        return Script.Output;
    }

    QTemporaryDir Folder;
    TOracleSession Session;
    TOracleScript Script;
};

TEST_F(OracleScriptTest, FeedbackAndOwnRowLayoutReadLikeSqlPlus)
{
    Script.OutputOptions = {TOracleScript::ooData, TOracleScript::ooFeedback, TOracleScript::ooError};
    const QStringList output = Run(
        "create table items (id number(4), price number(5,2), code varchar2(3));\n"
        "insert into items values (1, 12.5, 'ABC');\n"
        "insert into items select id + 1, price * 2, 'x' from items;\n"
        "update items set code = 'Q' where id = 2;\n"
        "select id, price, code from items order by id;\n"
        "select id from items where id > 5;\n"
        "delete from items;\n"
        "commit;\n"
        "drop table items;");
    EXPECT_EQ(Lines(output), Lines(QStringList({"Table created.", "1 row created.", "1 row created.", "1 row updated.",
                                   "   ID   PRICE CODE", "----- ------- ----",
                                   "    1    12.5 ABC ", "    2      25 Q   ", "", "2 rows selected.", "no rows selected",
                                   "2 rows deleted.", "Commit complete.", "Table dropped."})));
}

TEST_F(OracleScriptTest, ErrorIsLaidOutAndStopsTheScriptOnlyWithExitOnError)
{
    const QString text = "select nosuch\nfrom dual;\nprompt after";
    QStringList output = Run(text);
    ASSERT_GE(output.size(), 4);
    EXPECT_EQ(output[0], "select nosuch");
    EXPECT_EQ(output[1], "       *");
    EXPECT_EQ(output[2], "ERROR at line 1:");
    EXPECT_TRUE(output[3].startsWith("ORA-00904")) << output[3].toStdString();
    EXPECT_EQ(output.last(), "after");
    EXPECT_FALSE(Script.StoppedOnError());
    EXPECT_EQ(Script.ErrorText(), output[3]);

    Script.ExitOnError = true;
    output = Run(text);
    EXPECT_NE(output.last(), "after");
    EXPECT_TRUE(Script.StoppedOnError());
}

TEST_F(OracleScriptTest, SqlPlusCommandsRunInTheirShortForms)
{
    Script.SetVariable("who", "world");
    const QStringList output = Run(
        "REM nothing to see\n"
        "def greeting = 'hello'\n"
        "DEFINE count=3\n"
        "pro &greeting &who.!\n"
        "define greeting\n"
        "undef count\n"
        "DEFINE\n"
        "define count\n"
        "set serverout on\n"
        "set feed off\n"
        "set colsep |\n"
        "pause press enter\n"
        "exit\n"
        "prompt never");
    EXPECT_EQ(Lines(output), Lines(QStringList({"hello world!", "DEFINE GREETING        = \"hello\" (CHAR)",
                                   "DEFINE WHO             = \"world\" (CHAR)",
                                   "DEFINE GREETING        = \"hello\" (CHAR)",
                                   "SP2-0135: symbol count is UNDEFINED", "SP2-0158: unknown SET option \"colsep\"",
                                   "press enter"})));
    EXPECT_EQ(Script.GetVariable("GREETING"), "hello");
    EXPECT_FALSE(Script.StoppedOnError());
}

// TO_CHAR of a number is described as 40 wide; the 41st character of 1/3 goes on below, and a
// line of blanks ends the wrapped row. SET WRAP OFF and COLUMN TRUNCATED cut instead.
TEST_F(OracleScriptTest, ValueLongerThanItsColumnWrapsUnlessCut)
{
    Script.OutputOptions = {TOracleScript::ooData, TOracleScript::ooError};
    const QString threes = "." + QString(39, '3');
    EXPECT_EQ(Lines(Run("select to_char(1/3) x from dual;")),
              Lines({"X" + QString(39, ' '), QString(40, '-'), threes, "3" + QString(39, ' '), QString(40, ' '), ""}));
    EXPECT_EQ(Lines(Run("set wrap off\nselect to_char(1/3) x from dual;")),
              Lines({"X" + QString(39, ' '), QString(40, '-'), threes, ""}));
    EXPECT_EQ(Lines(Run("set wrap on\ncolumn x format a6 word_wrapped\nselect 'ab cd ef' x from dual;\n"
                        "column x truncated\nselect 'ab cd ef' x from dual;")),
              Lines({"X     ", "------", "ab cd ", "ef    ", "      ", "", "X     ", "------", "ab cd ", ""}));
}

TEST_F(OracleScriptTest, DisconnectAndConnectActOnTheScriptsSession)
{
    EXPECT_EQ(Lines(Run("disc\nconn scott@embedded:scripts")), "Connected.");
    EXPECT_TRUE(Session.Connected());
    Run("disconnect");
    EXPECT_FALSE(Session.Connected());
}

// A mistyped database in CONNECT is refused and makes no empty database.
TEST_F(OracleScriptTest, ConnectToAMissingEmbeddedDatabaseIsRefused)
{
    Script.OutputOptions = {TOracleScript::ooError};
    const QStringList output = Run("conn scott@embedded:scirpts");
    EXPECT_TRUE(Lines(output).find("ORA-12154") != std::string::npos) << Lines(output);
    EXPECT_FALSE(QFile::exists(Folder.filePath("scirpts.db")));
    EXPECT_TRUE(Session.Connected()) << "the script's session stays as it was";
}

TEST_F(OracleScriptTest, EventsComeInOrderAndCanSkipTheRest)
{
    QStringList events;
    Script.OnCommand = [&](TOracleScript& s) {
        events << "command " + QString::number(s.CommandIndex());
        if (s.CurrentText().startsWith("prompt stop"))
            s.SkipRemainingCommands();
    };
    Script.OnData = [&](TOracleScript& s, const QList<TOracleValue>& row) {
        events << "data " + row[0].ToString() + (s.Query()->Eof() ? " last" : "");
    };
    Script.OnError = [&](TOracleScript&) { events << "error"; };
    Script.AfterCommand = [&](TOracleScript& s) { events << "after " + QString::number(s.CommandIndex()); };
    Script.OnOutput = [&](TOracleScript&, const QString& line) { events << "output " + line; };
    Script.OutputOptions = {TOracleScript::ooFeedback};
    Run("select 1 from dual union all select 2 from dual;\nselect * from nosuch;\nprompt stop\nprompt never");
    EXPECT_EQ(Lines(events), Lines(QStringList({"command 0", "data 1", "data 2 last", "output 2 rows selected.", "after 0",
                                   "command 1", "error", "after 1", "command 2"})));
}

TEST_F(OracleScriptTest, RowsStayInTheQueryWhenNobodyReadsThem)
{
    Script.OutputOptions = {TOracleScript::ooFeedback};
    EXPECT_TRUE(Run("select 'a' from dual union all select 'b' from dual;").isEmpty());
    TOracleQuery* query = Script.Query();
    ASSERT_FALSE(query->Eof());
    EXPECT_EQ(query->Field(0), TOracleValue("a"));
    EXPECT_EQ(Lines(Run("select 1 from dual where 1 = 0;")), "no rows selected");
}

TEST_F(OracleScriptTest, SettingACommandTextRederivesItsKindAndRebuildsTheLines)
{
    Script.SetLines({"desc emp", "prompt x", "select 1", "from dual;"});
    ASSERT_EQ(Script.CommandCount(), 3);
    EXPECT_EQ(Script.CommandKind(0), TScriptCommandKind::Other);
    EXPECT_EQ(Script.CommandFirstLine(2), 2);
    Script.SetCommandText(0, "select 2\r\nfrom dual\r\n");
    EXPECT_EQ(Script.CommandKind(0), TScriptCommandKind::SQL);
    Script.SetCommandText(1, "BEGIN  /* TarnwickExec-exec p */ p; END;\r\n");
    EXPECT_EQ(Script.CommandKind(1), TScriptCommandKind::PLSQL);
    const QStringList lines = Script.Lines();
    TOracleScript again;
    again.SetLines(lines);
    ASSERT_EQ(again.CommandCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(again.CommandKind(i), Script.CommandKind(i));
        EXPECT_EQ(again.CommandText(i).trimmed(), Script.CommandText(i).trimmed());
    }
    EXPECT_EQ(Script.CommandWords(1).first(), "BEGIN");
}

TEST_F(OracleScriptTest, ExitAndWheneverEndTheRunWithTheStatusAsked)
{
    const struct {
        const char* Text;
        bool HasCode;
        int Code;
        TScriptExit::TEnd End;
        const char* Last;
    } cases[] = {
        {"prompt a\nexit;\nprompt b", false, 0, TScriptExit::Default, "a"},
        {"quit 3\nprompt b", true, 3, TScriptExit::Default, ""},
        {"exit failure rollback", true, 1, TScriptExit::Rollback, ""},
        {"exit success commit;", true, 0, TScriptExit::Commit, ""},
        {"whenever sqlerror exit 7 commit\nselect * from nosuch;\nprompt b", true, 7, TScriptExit::Commit, "ORA-00942: table or view does not exist"},
        {"whenever sqlerror exit\nselect * from nosuch;\nprompt b", true, 1, TScriptExit::Default, "ORA-00942: table or view does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Script.Settings = TScriptSettings();
        const QStringList output = Run(c.Text);
        EXPECT_TRUE(Script.ExitRequest().Exit);
        EXPECT_EQ(Script.ExitRequest().HasCode, c.HasCode);
        EXPECT_EQ(Script.ExitRequest().Code, c.Code);
        EXPECT_EQ(Script.ExitRequest().End, c.End);
        EXPECT_EQ(output.value(output.size() - 1).toStdString(), c.Last);
    }
}

TEST_F(OracleScriptTest, WheneverSqlErrorContinueGoesOnAndCountsTheFailures)
{
    Script.ExitOnError = true;
    const QStringList output = Run("whenever sqlerror continue\nselect * from nosuch;\ndrop table nosuch;\nprompt after");
    EXPECT_EQ(output.last(), "after");
    EXPECT_EQ(Script.FailedCommands(), 2);
    EXPECT_FALSE(Script.StoppedOnError());
    EXPECT_FALSE(Script.ExitRequest().Exit);
}

TEST_F(OracleScriptTest, AcceptAsksOrKeepsTheVariablesValueOrTakesTheDefault)
{
    QStringList prompts;
    std::optional<QString> answer;
    Script.OnPrompt = [&](const QString& prompt, bool hide) {
        prompts << prompt + (hide ? " (hidden)" : "");
        return answer;
    };
    answer = "typed";
    Run("accept a prompt 'Value of a: ' hide\naccept b default 'dflt' prompt \"B? \"");
    EXPECT_EQ(prompts, QStringList({"Value of a:  (hidden)", "B? "}));
    EXPECT_EQ(Script.GetVariable("a"), "typed");
    EXPECT_EQ(Script.GetVariable("b"), "typed");
    answer = "";
    Run("accept b default 'dflt'");
    EXPECT_EQ(Script.GetVariable("b"), "dflt");
    // Nobody to ask: a value set beforehand (the variables panel) stands, else the default.
    answer.reset();
    Script.SetVariable("panel", "from panel");
    Run("accept panel prompt 'x'\naccept other default 'd'");
    EXPECT_EQ(Script.GetVariable("panel"), "from panel");
    EXPECT_EQ(Script.GetVariable("other"), "d");
    const QStringList output = Run("accept missing\nprompt never");
    EXPECT_EQ(Script.FailedCommands(), 1);
    EXPECT_TRUE(output.join('\n').contains("Tarnwick-011: Substitution variable missing has no value"));
    answer = "abc";
    EXPECT_TRUE(Run("accept n number").join('\n').contains("SP2-0425: \"abc\" is not a valid NUMBER"));
}

TEST_F(OracleScriptTest, TimingFollowsEachStatement)
{
    const QStringList output = Run("set timing on\nselect 1 from dual where 1 = 0;\nset timing off\nselect 1 from dual where 1 = 0;");
    ASSERT_EQ(output.size(), 3);
    EXPECT_EQ(output[0], "no rows selected");
    EXPECT_TRUE(QRegularExpression("^Elapsed: \\d\\d:\\d\\d:\\d\\d\\.\\d\\d$").match(output[1]).hasMatch()) << Lines(output);
    EXPECT_EQ(output[2], "no rows selected");
}

TEST_F(OracleScriptTest, NestedScriptSharesVariablesAndSettingsBothWays)
{
    Run("define outer = 1\nset feedback off\nwhenever sqlerror exit 4");
    TOracleScript nested;
    nested.SetSession(&Session);
    nested.SetLines({"prompt &outer", "define inner = 2", "select * from nosuch;", "prompt never"});
    Script.StartNested(nested);
    nested.Execute();
    EXPECT_EQ(nested.Output.first(), "1");
    EXPECT_FALSE(nested.Output.contains("never"));
    Script.EndNested(nested);
    EXPECT_EQ(Script.GetVariable("inner"), "2");
    EXPECT_FALSE(Script.Settings.FeedbackOn);
    EXPECT_EQ(Script.FailedCommands(), 1);
    EXPECT_TRUE(Script.ExitRequest().Exit);
    EXPECT_EQ(Script.ExitRequest().Code, 4);
}


// A VARCHAR2(n) variable holds n bytes, a VARCHAR2(n CHAR) one n characters; a block putting
// more into one fails with ORA-06502, which its own handler can catch.
TEST_F(OracleScriptTest, SizedBindVariablesRefuseLongerText)
{
    Script.OutputOptions = {TOracleScript::ooData, TOracleScript::ooError};
    const QStringList output = Run("variable v varchar2(5)\nvariable c varchar2(3 char)\n"
                                   "begin :v := 'abcde'; end;\n/\nbegin :v := 'abcdef'; end;\n/\n"
                                   "begin :v := '\u00e4\u00f6\u00fc'; end;\n/\nbegin :c := '\u00e4\u00f6\u00fc'; end;\n/\n"
                                   "begin :v := 'toolong'; exception when value_error then :c := 'ok'; end;\n/\n"
                                   "print v\nprint c\nvariable c");
    EXPECT_EQ(output.filter("ORA-06502: PL/SQL: numeric or value error: character string buffer too small").size(), 2)
        << Lines(output);
    EXPECT_EQ(Script.FailedCommands(), 2);
    QStringList printed;
    for (const QString& line : output.mid(output.indexOf("V    ")))
        printed << line.trimmed();
    EXPECT_EQ(Lines(printed), Lines({"V", "-----", "abcde", "", "C", QString(50, '-'), "ok", "", "variable   C",
                                     "datatype   VARCHAR2(3 CHAR)", ""}));
}

// Bind variables belong to the session: a nested script reads and sets the caller's, and the
// caller sees those it declared.
TEST_F(OracleScriptTest, NestedScriptSharesBindVariables)
{
    Script.OutputOptions = {TOracleScript::ooData, TOracleScript::ooError};
    Run("variable v varchar2(10)\nbegin :v := 'outer'; end;\n/");
    TOracleScript nested;
    nested.SetSession(&Session);
    nested.OutputOptions = Script.OutputOptions;
    nested.SetLines({"print v", "variable w number", "begin :w := 42; :v := 'inner'; end;", "/",
                     "begin :v := 'far too long'; end;", "/"});
    Script.StartNested(nested);
    nested.Execute();
    EXPECT_TRUE(nested.Output.contains("outer     ")) << Lines(nested.Output);
    EXPECT_EQ(nested.FailedCommands(), 1);
    Script.EndNested(nested);
    const QStringList output = Run("print w\nprint v");
    EXPECT_TRUE(output.contains("        42")) << Lines(output);
    EXPECT_TRUE(output.contains("inner     ")) << Lines(output);
}

}

// A long number a block assigns to a NUMBER variable comes back as that number, not its bytes.
TEST_F(OracleScriptTest, LongNumberInABindVariablePrintsAsANumber)
{
    Script.OutputOptions = {TOracleScript::ooData, TOracleScript::ooError};
    const QStringList output = Run("set numwidth 40\nvariable n number\nbegin :n := -12345678901234567890123456789012345678; end;\n/\nprint n");
    EXPECT_TRUE(output.contains(QString(" -12345678901234567890123456789012345678").rightJustified(40))) << Lines(output);
}

// A script whose lines are taken rather than kept has the same commands, and gives them back as
// lines that split into them again.
TEST(OracleScriptLinesTest, TakenLinesGiveTheCommandsOfKeptLines)
{
    const QStringList lines = QString("-- load\nprompt start\ninsert into t values (1);insert into t values (2);\n\n"
                                      "begin\n  null;\nend;\n/\nselect 'a;\nb' from dual\n/\ncommit;")
                                  .split('\n');
    TOracleScript kept;
    kept.SetLines(lines);
    TOracleScript taken;
    taken.TakeLines(QStringList(lines));
    TOracleScript again;
    again.SetLines(taken.Lines());
    ASSERT_EQ(taken.CommandCount(), kept.CommandCount());
    ASSERT_EQ(again.CommandCount(), kept.CommandCount());
    for (int i = 0; i < kept.CommandCount(); ++i) {
        EXPECT_EQ(taken.CommandText(i), kept.CommandText(i)) << i;
        EXPECT_EQ(taken.CommandKind(i), kept.CommandKind(i)) << i;
        EXPECT_EQ(again.CommandText(i).trimmed(), kept.CommandText(i).trimmed()) << i;
    }
}
