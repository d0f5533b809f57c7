#include "app/Main.h"
#include "coordinator/Mediator.h"
#include "project/Project.h"
#include "settings/Options.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsScramble.h"
#include "support/ScriptedDialogs.h"
#include "support/TempProgramDir.h"
#include "widgets/CollapsibleSplitter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

namespace {
class MainWindowTest : public testing::Test
{
protected:
    void SetUp() override { ProgramSettings = TProgramSettings(); }
    void TearDown() override { ProgramSettings = TProgramSettings(); }

    static TProgramSettings SettingsOnDisk()
    {
        const TProgramSettings inMemory = ProgramSettings;
        {
            TfrmOptions options;
        }
        const TProgramSettings onDisk = ProgramSettings;
        ProgramSettings = inMemory;
        return onDisk;
    }

    TTempProgramDir Dir;
    TScriptedDialogsScope Dialogs;
};
}

TEST_F(MainWindowTest, FirstStartBuildsTheWindowAndWritesTheSettingsFile)
{
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), "Untitled.opr - Tarnwick");
    EXPECT_EQ(Mediator->WindowTitle(), "Untitled.opr - Tarnwick");
    EXPECT_EQ(Mediator->MainForm, &form);
    EXPECT_EQ(Mediator->Project, form.Project);
    EXPECT_EQ(form.Project->FileName, "Untitled.opr");
    EXPECT_FALSE(form.Project->Modified);
    EXPECT_FALSE(Mediator->QueueTimer->isActive());
    EXPECT_EQ(Mediator->QueueTimer->interval(), 200);
    EXPECT_TRUE(form.FirstActivation);
    EXPECT_EQ(ProgramSettings.SpoolDir, Dir.Path() + "Spools");
    EXPECT_EQ(ProgramSettings.DefaultProjectDir, Dir.Path() + "Projects");
    EXPECT_EQ(form.cxSplitter1->ControlledSize(), 201);
    EXPECT_EQ(form.TreeSplitter->ControlledSize(), 190);

    QFile file(Dir.FilePath("Tarnwick.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = SplitSettingsLines(file.readAll());
    ASSERT_EQ(lines.size(), 43);
    for (const QByteArray& line : lines)
        EXPECT_TRUE(line.startsWith("Crypted"));
}

TEST_F(MainWindowTest, FirstActivationHappensOnce)
{
    ProgramSettings.WindowMaximized = false;
    TForm1 form;
    form.show();
    form.FormActivate();
    EXPECT_FALSE(form.FirstActivation);
    EXPECT_FALSE(form.NoOracleClient);
    EXPECT_TRUE(form.mmLogin->isEnabled());
    form.showNormal();
    form.FormActivate();
    EXPECT_FALSE(form.isMaximized()) << "a second activation repeats nothing";
}

TEST_F(MainWindowTest, ExitWritesTheReopenedPanelWidthAndTheBounds)
{
    ProgramSettings.WindowMaximized = false;
    {
        TfrmOptions saveStartValues;
    }
    TForm1 form;
    form.show();
    form.setGeometry(40, 50, 700, 500);
    form.cxSplitter1->SetControlledSize(240);
    form.cxSplitter1->Collapse();
    form.TreeSplitter->Collapse();
    EXPECT_EQ(form.cxSplitter1->ControlledSize(), 0);

    form.exit_form();

    EXPECT_TRUE(form.CanClose);
    EXPECT_TRUE(form.Exiting);
    EXPECT_FALSE(form.isVisible());
    const TProgramSettings written = SettingsOnDisk();
    EXPECT_EQ(written.Panel2Width, 240);
    EXPECT_EQ(written.SessionTreeHeight, 190);
    EXPECT_EQ(written.LastProject, "Untitled.opr");
    EXPECT_FALSE(written.WindowMaximized);
    EXPECT_EQ(written.WindowLeft, 40);
    EXPECT_EQ(written.WindowTop, 50);
    EXPECT_EQ(written.WindowWidth, 700);
    EXPECT_EQ(written.WindowHeight, 500);

    ProgramSettings = TProgramSettings();
    TForm1 again;
    EXPECT_EQ(again.geometry(), QRect(40, 50, 700, 500));
    EXPECT_EQ(again.cxSplitter1->ControlledSize(), 240);
}

TEST_F(MainWindowTest, MaximisedStateRoundTrips)
{
    TForm1 form;
    form.show();
    form.FormActivate();
    EXPECT_TRUE(form.isMaximized());
    form.exit_form();
    EXPECT_TRUE(SettingsOnDisk().WindowMaximized);
}

TEST_F(MainWindowTest, CloseButtonRunsTheExitSequence)
{
    TForm1 form;
    form.show();
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(form.CanClose);
    EXPECT_TRUE(form.Exiting);
}
