// The Oracle client check of the first activation: without a client the program says once that
// only embedded databases are available, and Login stays enabled for them.
#include "app/Main.h"
#include "oracle/OciLibrary.h"
#include "oracle/OracleHomes.h"
#include "settings/ProgramSettings.h"
#include "support/LogonKeys.h"
#include "support/ScriptedDialogs.h"
#include "support/TempProgramDir.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ClientCheckTest, WithoutAClientTheFirstActivationSaysSoOnceAndLoginStaysEnabled)
{
    TTempProgramDir dir;
    TScriptedDialogsScope dialogs;
    ProgramSettings = TProgramSettings();
    ProgramSettings.WindowMaximized = false;
    SetOracleHomeSearch(TOracleHomeSearch());
    ReleaseOciLibrary();
    dialogs->AnswerMessage(TMsgAnswer::Ok);
    AnswerLogonWithKeys(*dialogs, {Press(Qt::Key_Escape)}); // the logon still offers embedded databases
    {
        TForm1 form;
        form.show();
        form.FormActivate();
        form.FormActivate();
        EXPECT_EQ(dialogs->Messages(), QStringList({"To use Tarnwick you must install Oracle client before.\r"
                                                    "Until then only embedded databases are available."}));
        EXPECT_EQ(dialogs->Shown().first().Icon, TMsgIcon::Warning);
        EXPECT_TRUE(form.NoOracleClient);
        EXPECT_TRUE(form.mmLogin->isEnabled());
    }
    TOracleHomeSearch standin;
    standin.LibraryPath = QStringLiteral(TARNWICK_STANDIN_DIR);
    SetOracleHomeSearch(standin);
    ProgramSettings = TProgramSettings();
}

// The warning is for users of Oracle databases; one who uses the embedded ones only says "Do not
// show this again", and later starts stay quiet.
TEST(ClientCheckTest, DoNotShowThisAgainKeepsLaterStartsQuiet)
{
    TTempProgramDir dir;
    TScriptedDialogsScope dialogs;
    ProgramSettings = TProgramSettings();
    ProgramSettings.WindowMaximized = false;
    SetOracleHomeSearch(TOracleHomeSearch());
    ReleaseOciLibrary();
    const auto startOnce = [&] {
        AnswerLogonWithKeys(*dialogs, {Press(Qt::Key_Escape)});
        TForm1 form;
        form.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.FirstActivation; }, 5000));
        EXPECT_TRUE(form.NoOracleClient);
    };
    dialogs->AnswerMessage(TMsgAnswer::Ok, true);
    startOnce();
    ASSERT_EQ(dialogs->Messages().size(), 1);
    EXPECT_EQ(dialogs->Shown().first().CheckText, "Do not show this again");
    ProgramSettings = TProgramSettings();
    ProgramSettings.WindowMaximized = false;
    startOnce();
    EXPECT_EQ(dialogs->Messages().size(), 1) << "no warning at the second start";

    TOracleHomeSearch standin;
    standin.LibraryPath = QStringLiteral(TARNWICK_STANDIN_DIR);
    SetOracleHomeSearch(standin);
    ProgramSettings = TProgramSettings();
}

} // namespace
