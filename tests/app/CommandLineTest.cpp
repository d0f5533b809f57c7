// The command lines of Tarnwick and tarnwick-script, run as a user runs them: --help and
// --version answer without a display and exit 0, anything the programs cannot take exits 2; and
// the files named on Tarnwick's command line are opened at its first activation.
#include "app/Main.h"
#include "project/Project.h"
#include "project/QueryTreeModel.h"
#include "project/Tree.h"
#include "project/BasicNodeData.h"
#include "settings/ProgramSettings.h"
#include "support/LogonKeys.h"
#include "support/ScriptedDialogs.h"
#include "support/TempProgramDir.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

struct TCommandCase
{
    const char* Name;
    const char* Program;
    QStringList Arguments;
    int ExitCode;
    const char* Output; // the start of standard output, or a piece of standard error for a refusal
};

void PrintTo(const TCommandCase& c, std::ostream* os) { *os << c.Name; }

class CommandLineTest : public testing::TestWithParam<TCommandCase>
{
protected:
    TTempProgramDir Dir;
};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}

TEST_P(CommandLineTest, AnswersWithoutADisplay)
{
    const TCommandCase& c = GetParam();
    WriteFile(Dir.FilePath("notes.txt"), "select 1 from dual;\n");
    WriteFile(Dir.FilePath("one.opr"), "");
    WriteFile(Dir.FilePath("two.opr"), "");

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(Dir.Path());
    process.start(QCoreApplication::applicationDirPath() + "/../bin/" + c.Program, c.Arguments);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), c.ExitCode);
    if (c.ExitCode == 0) {
        EXPECT_TRUE(process.readAllStandardOutput().startsWith(c.Output));
    } else {
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        EXPECT_TRUE(process.readAllStandardError().contains(c.Output));
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, CommandLineTest,
    testing::Values(
        TCommandCase {"TarnwickHelp", "Tarnwick", {"--help"}, 0, "usage: Tarnwick [--help] [--version]"},
        TCommandCase {"TarnwickShortHelp", "Tarnwick", {"-h"}, 0, "usage: Tarnwick"},
        TCommandCase {"TarnwickVersion", "Tarnwick", {"--version"}, 0, "Tarnwick " TARNWICK_PROJECT_VERSION "\n"},
        TCommandCase {"TarnwickUnknownOption", "Tarnwick", {"--frobnicate"}, 2, "unknown option --frobnicate"},
        TCommandCase {"TarnwickQtStyleOption", "Tarnwick", {"-style", "fusion"}, 2, "unknown option -style"},
        TCommandCase {"TarnwickOtherFileType", "Tarnwick", {"notes.txt"}, 2, "only project (.opr) and script (.sql)"},
        TCommandCase {"TarnwickMissingScript", "Tarnwick", {"missing.sql"}, 2, "missing.sql: no such file"},
        TCommandCase {"TarnwickTwoProjects", "Tarnwick", {"one.opr", "two.opr"}, 2, "only one project file"},
        TCommandCase {"TarnwickOptionAfterFile", "Tarnwick", {"one.opr", "-x"}, 2, "unknown option -x"},
        TCommandCase {"RunnerHelp", "tarnwick-script", {"--help"}, 0, "usage: tarnwick-script"},
        TCommandCase {"RunnerVersion", "tarnwick-script", {"--version"}, 0, "tarnwick-script " TARNWICK_PROJECT_VERSION "\n"},
        TCommandCase {"RunnerUnknownOption", "tarnwick-script", {"--frobnicate", "x.sql"}, 2, "unknown option --frobnicate"}),
    [](const testing::TestParamInfo<TCommandCase>& info) { return std::string(info.param.Name); });

// What a file manager's "Open with" does: the project named on the command line replaces the
// last project, and each script becomes a query of it, opened in a tab.
TEST(CommandLineFilesTest, TheProjectAndItsScriptsAreOpenedAtTheFirstActivation)
{
    TTempProgramDir dir;
    TScriptedDialogsScope dialogs;
    ProgramSettings = TProgramSettings();
    ProgramSettings.WindowMaximized = false;
    const QString projectPath = dir.FilePath("sales.opr");
    {
        TForm1 author;
        author.Project->FileName = projectPath;
        author.Project->SaveProjectFile();
    }
    WriteFile(dir.FilePath("emp report.sql"), "select ename from emp;\n");
    ProgramSettings = TProgramSettings();
    ProgramSettings.WindowMaximized = false;

    AnswerLogonWithKeys(*dialogs, {Press(Qt::Key_Escape)});
    TForm1 form;
    form.CommandLineProject = projectPath;
    form.CommandLineScripts = {dir.FilePath("emp report.sql")};
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.FirstActivation; }, 5000));

    EXPECT_EQ(form.windowTitle(), "sales.opr - Tarnwick");
    EXPECT_TRUE(form.Project->Modified);
    const TQueryNode* query = form.QueryTree->SelectedNode();
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->Data()->Name, "emp report");
    TMyTabSheet* sheet = form.Pages->ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Editor->text(), "select ename from emp;\n");
    EXPECT_EQ(sheet->TabId, query->Data()->TabId);
    ProgramSettings = TProgramSettings();
}
