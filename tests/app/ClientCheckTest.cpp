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

// A program folder of its own, no Oracle client to be found, and the stand-in client back after.
class ClientCheckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ProgramSettings = TProgramSettings();
        ProgramSettings.WindowMaximized = false;
        SetOracleHomeSearch(TOracleHomeSearch());
        ReleaseOciLibrary();
    }

    void TearDown() override
    {
        TOracleHomeSearch standin;
        standin.LibraryPath = QStringLiteral(TARNWICK_STANDIN_DIR);
        SetOracleHomeSearch(standin);
        ProgramSettings = TProgramSettings();
    }

    TTempProgramDir Dir;
    TScriptedDialogsScope Dialogs;
};

TEST_F(ClientCheckTest, WithoutAClientTheFirstActivationSaysSoOnceAndLoginStaysEnabled)
{
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    AnswerLogonWithKeys(*Dialogs, {Press(Qt::Key_Escape)}); // the logon still offers embedded databases
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.FirstActivation; }, 5000));
    // A later activation (the user comes back to the window) says nothing more.
    form.hide();
    form.show();
    QTest::qWait(50);
    EXPECT_EQ(Dialogs->Messages(), QStringList({"To use Tarnwick you must install Oracle client before.\r"
                                                "Until then only embedded databases are available."}));
    EXPECT_EQ(Dialogs->Shown().first().Icon, TMsgIcon::Warning);
    EXPECT_TRUE(form.NoOracleClient);
    EXPECT_TRUE(form.mmLogin->isEnabled());
}

// The warning is for users of Oracle databases; one who uses the embedded ones only says "Do not
// show this again", and later starts stay quiet.
TEST_F(ClientCheckTest, DoNotShowThisAgainKeepsLaterStartsQuiet)
{
    const auto startOnce = [&] {
        AnswerLogonWithKeys(*Dialogs, {Press(Qt::Key_Escape)});
        TForm1 form;
        form.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.FirstActivation; }, 5000));
        EXPECT_TRUE(form.NoOracleClient);
    };
    Dialogs->AnswerMessage(TMsgAnswer::Ok, true);
    startOnce();
    ASSERT_EQ(Dialogs->Messages().size(), 1);
    EXPECT_EQ(Dialogs->Shown().first().CheckText, "Do not show this again");
    ProgramSettings = TProgramSettings();
    ProgramSettings.WindowMaximized = false;
    startOnce();
    EXPECT_EQ(Dialogs->Messages().size(), 1) << "no warning at the second start";
}

} // namespace
