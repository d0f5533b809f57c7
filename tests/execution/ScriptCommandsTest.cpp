// Script commands in process, on the embedded engine: what the golden transcripts of the
// command-line runner cannot reach (the program's settings, grid mode, a cancel).
#include "execution/ScriptCommands.h"
#include "oracle/EmbeddedDatabases.h"
#include "oracle/OracleScript.h"
#include "oracle/OracleSession.h"
#include "workspace/DescribeExecRewrite.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tests log SCOTT on to an embedded demo database kept in a temporary folder, then build
// TScriptCommands over the shared script and session for each run. Run attaches the commands in
// script or grid mode, rewrites describe and exec lines, executes the script and detaches,
// returning the script's output lines. Settings pass the base folder with a trailing slash, the
// echo flag and empty remaining options; a test changes single fields before the run. Lines joins
// output with newlines, so a mismatch prints as one readable block.
std::string Lines(const QStringList& lines)
{
    return lines.join('\n').toStdString();
}

class ScriptCommandsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before LogOn, so the embedded connect works in this test's own folder.
        SetEmbeddedDatabaseFolder(Base.path());
        Session.LogOn("SCOTT", QString(), "embedded:demo");
        Script.SetSession(&Session);
        Script.OutputOptions = {TOracleScript::ooFeedback, TOracleScript::ooError};
        Script.ExitOnError = true;
    }

    QStringList Run(const QString& text, bool asScript, const TScriptCommands::TSettings& settings)
    {
        TScriptCommands commands(Script, &Session, Message, settings);
        commands.Attach(asScript);
        Script.SetLines(text.split('\n'));
        RewriteDescribeAndExec(Script);
        // Cancelling before Execute shows where a cancel takes hold: the first prompt still
        // prints, the second does not.
        if (CancelFirst)
            commands.Cancel();
        Script.Execute();
        commands.Detach();
        return Script.Output;
    }

    TScriptCommands::TSettings Settings(bool showSql = false) const
    {
        return {{Base.path() + "/", QString()}, showSql, {}};
    }

    QTemporaryDir Base;
    TOracleSession Session;
    TOracleScript Script;
    TResultMessage Message;
    bool CancelFirst = false;
};

TEST_F(ScriptCommandsTest, ShowSqlEchoesDescribeAsTyped)
{
    const QStringList output = Run("desc nosuch\ndesc scott..emp", true, Settings(true));
    EXPECT_EQ(Lines(output), Lines({"desc nosuch", "ERROR: ORA-04043: object does not exist", "desc scott..emp",
                                    "no rows selected", "Usage: DESCRIBE [schema.]object[@db_link]"}));
    // After a run with the echo on, the output options are again the two the fixture set.
    EXPECT_EQ(Script.OutputOptions, TOracleScript::TOutputOptions(TOracleScript::ooFeedback | TOracleScript::ooError));
}

TEST_F(ScriptCommandsTest, GridRunReportsScriptCommandsAsIgnored)
{
    const QStringList output = Run("spool out", false, Settings());
    // In grid mode spool is not carried out: it is reported as ignored and no file is created.
    EXPECT_EQ(Lines(output), Lines({"spool out", "^-----------------", " Statement Ignored", QString(18, ' ')}));
    EXPECT_FALSE(QFile::exists(Base.filePath("out")));
}

TEST_F(ScriptCommandsTest, CancelEndsTheScriptAtTheNextOutputLine)
{
    CancelFirst = true;
    const QStringList output = Run("prompt first\nprompt second", true, Settings());
    EXPECT_EQ(Lines(output), "first");
    EXPECT_EQ(Message.Get(), "Tarnwick-003: Row fetching canceled");
}

TEST_F(ScriptCommandsTest, SpoolGoesToTheSpoolDirSetting)
{
    QTemporaryDir spoolDir;
    TScriptCommands::TSettings settings = Settings();
    // SpoolDir takes the place of the base folder; the file receives the blank line and "kept" but
    // not the "Output in file" line.
    settings.Folders.SpoolDir = spoolDir.path();
    const QStringList output = Run("spool result.lst\nprompt kept\nspool off", true, settings);
    EXPECT_EQ(Lines(output), Lines({"Output in file: " + spoolDir.path() + "/result.lst", QString(18, ' '), "kept"}));
    QFile file(spoolDir.filePath("result.lst"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(18, ' ') + "\nkept\n");
}

}
