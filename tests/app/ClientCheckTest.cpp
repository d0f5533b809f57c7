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

} // namespace
