#include "app/Main.h"
#include "coordinator/Mediator.h"
#include "oracle/EmbeddedDatabases.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleSession.h"
#include "project/Project.h"
#include "project/Tree.h"
#include "settings/Options.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsScramble.h"
#include "support/LogonKeys.h"
#include "support/ScriptedDialogs.h"
#include "support/TempProgramDir.h"
#include "widgets/CollapsibleSplitter.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"


#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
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
    EXPECT_EQ(EmbeddedDatabaseFolder(), Dir.Path() + "Databases");
    EXPECT_EQ(form.cxSplitter1->ControlledSize(), 201);
    EXPECT_EQ(form.TreeSplitter->ControlledSize(), 190);

    QFile file(Dir.FilePath("Tarnwick.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = SplitSettingsLines(file.readAll());
    ASSERT_EQ(lines.size(), 46);
    for (const QByteArray& line : lines)
        EXPECT_TRUE(line.startsWith("Crypted"));
}

TEST_F(MainWindowTest, FirstActivationHappensOnce)
{
    ProgramSettings.WindowMaximized = false;
    TForm1 form;
    AnswerLogonWithKeys(*Dialogs, {Press(Qt::Key_Escape)});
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
    // Left and top are the frame's, as the window manager places windows; width and height the
    // inside's.
    const QPoint frame = form.frameGeometry().topLeft();

    form.exit_form();

    EXPECT_TRUE(form.CanClose);
    EXPECT_TRUE(form.Exiting);
    EXPECT_FALSE(form.isVisible());
    const TProgramSettings written = SettingsOnDisk();
    EXPECT_EQ(written.Panel2Width, 240);
    EXPECT_EQ(written.SessionTreeHeight, 190);
    EXPECT_EQ(written.LastProject, "Untitled.opr");
    EXPECT_FALSE(written.WindowMaximized);
    EXPECT_EQ(written.WindowLeft, frame.x());
    EXPECT_EQ(written.WindowTop, frame.y());
    EXPECT_EQ(written.WindowWidth, 700);
    EXPECT_EQ(written.WindowHeight, 500);

    ProgramSettings = TProgramSettings();
    TForm1 again;
    again.show();
    EXPECT_EQ(again.geometry(), QRect(40, 50, 700, 500));
    EXPECT_EQ(again.cxSplitter1->ControlledSize(), 240);
}

TEST_F(MainWindowTest, AbsurdSavedBoundsAreFittedIntoTheScreen)
{
    ProgramSettings.WindowMaximized = false;
    ProgramSettings.WindowLeft = 0;
    ProgramSettings.WindowTop = 0;
    ProgramSettings.WindowWidth = 2147483647;
    ProgramSettings.WindowHeight = 2147483647;
    {
        TfrmOptions saveStartValues;
    }
    ProgramSettings = TProgramSettings();
    TForm1 form;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(form.geometry())) << form.width() << "x" << form.height();
}

// A settings file that cannot be read (here a folder in its place) must not stop the start.
TEST_F(MainWindowTest, AnUnreadableSettingsFileIsToldOnceAndTheProgramStarts)
{
    ASSERT_TRUE(QDir(Dir.Path()).mkdir("Tarnwick.ini"));
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    {
        TForm1 form;
        EXPECT_EQ(form.windowTitle(), "Untitled.opr - Tarnwick");
        EXPECT_EQ(ProgramSettings.MaxFetchRecords, TProgramSettings().MaxFetchRecords);
        form.exit_form();
        EXPECT_TRUE(form.CanClose);
    }
    ASSERT_EQ(Dialogs->Messages().size(), 1);
    EXPECT_TRUE(Dialogs->Messages()[0].contains(Dir.FilePath("Tarnwick.ini")));
    EXPECT_TRUE(QFileInfo(Dir.FilePath("Tarnwick.ini")).isDir());
}

TEST_F(MainWindowTest, MaximisedStateRoundTrips)
{
    TForm1 form;
    AnswerLogonWithKeys(*Dialogs, {Press(Qt::Key_Escape)});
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

TEST_F(MainWindowTest, StartUpShowsTheStarterProjectWithQuery1Open)
{
    TForm1 form;
    ASSERT_EQ(Mediator->Pages, form.Pages);
    ASSERT_EQ(Mediator->QueryTree, form.QueryTree);
    const TQueryNode* group = form.QueryTree->Model()->FirstNode();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Data()->Name, "Empty project");
    EXPECT_TRUE(form.QueryTree->IsNodeExpanded(group));
    EXPECT_EQ(form.QueryTree->SelectedNode(), group->Child(0));
    EXPECT_EQ(form.Pages->count(), 2);
    EXPECT_EQ(form.Pages->tabText(0), "Preview");
    EXPECT_EQ(form.Pages->tabText(1), "Query1");
    EXPECT_EQ(form.Pages->Sheet(1)->TabId, 2);
    EXPECT_EQ(form.Pages->currentIndex(), 1);
    EXPECT_FALSE(form.Project->Modified);
    EXPECT_FALSE(form.tbSave->isEnabled());
}

namespace {
// A window whose Query1 tab has been typed into; the settings on disk record a known width so
// that a write shows.
class MainWindowExitTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ProgramSettings.WindowMaximized = false;
        Form = std::make_unique<TForm1>();
        Form->show();
        Form->setGeometry(10, 20, 640, 480);
        Form->Pages->Sheet(1)->Editor->insert("select 1 from dual");
    }

    void TearDown() override
    {
        Form.reset();
        MainWindowTest::TearDown();
    }

    std::unique_ptr<TForm1> Form;
};
}

TEST_F(MainWindowExitTest, CancelAtTheProjectQuestionKeepsTheWindowAndTheOldSettings)
{
    Dialogs->AnswerMessage(TMsgAnswer::No);
    Dialogs->AnswerMessage(TMsgAnswer::Cancel);
    Form->exit_form();
    EXPECT_EQ(Dialogs->Messages(), QStringList({"Do you want to save the query Query1 to project?",
                                                "Do you want to save the changes to project Untitled.opr?"}));
    EXPECT_FALSE(Form->CanClose);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->Exiting);
    EXPECT_NE(SettingsOnDisk().WindowWidth, 640) << "the settings are not written";
}

TEST_F(MainWindowExitTest, CancelAtAQueryQuestionKeepsTheWindowButWritesTheSettings)
{
    Dialogs->AnswerMessage(TMsgAnswer::Cancel);
    Form->exit_form();
    EXPECT_FALSE(Form->CanClose);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->Pages->count(), 2);
    EXPECT_EQ(SettingsOnDisk().WindowWidth, 640);
}

TEST_F(MainWindowExitTest, NoAndNoClosesWithoutSaving)
{
    Dialogs->AnswerMessage(TMsgAnswer::No);
    Dialogs->AnswerMessage(TMsgAnswer::No);
    Form->exit_form();
    EXPECT_TRUE(Form->CanClose);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(SettingsOnDisk().LastProject, "Untitled.opr");
}

TEST_F(MainWindowExitTest, YesToAllSavesAnUntitledProjectThroughTheSaveDialog)
{
    const QString path = Dir.FilePath("exit.opr");
    Dialogs->AnswerMessage(TMsgAnswer::YesToAll);
    Dialogs->AnswerFile(path);
    Form->exit_form();
    EXPECT_EQ(Dialogs->Messages().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(Form->CanClose);
    EXPECT_EQ(SettingsOnDisk().LastProject, path);
}

TEST_F(MainWindowExitTest, ACancelledSaveDialogKeepsTheWindowAndTheOldSettings)
{
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    Dialogs->AnswerFile(QString());
    Form->exit_form();
    EXPECT_EQ(Dialogs->Messages(), QStringList({"Do you want to save the query Query1 to project?",
                                                "Do you want to save the changes to project Untitled.opr?"}));
    EXPECT_FALSE(Form->CanClose);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_NE(SettingsOnDisk().WindowWidth, 640);
}

TEST_F(MainWindowExitTest, ARunningQueryKeepsTheWindowOpen)
{
    Form->Pages->Sheet(1)->Running = true;
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Form->exit_form();
    EXPECT_EQ(Dialogs->Messages(), QStringList({"Query is running! Stop it to close."}));
    EXPECT_FALSE(Form->CanClose);
    EXPECT_EQ(SettingsOnDisk().WindowWidth, 640);
    Form->Pages->Sheet(1)->Running = false;
}

TEST_F(MainWindowExitTest, ThePreviewsResultHeightIsRemembered)
{
    Form->Pages->Sheet(0)->ResultSplitter->SetControlledSize(150);
    Dialogs->AnswerMessage(TMsgAnswer::No);
    Dialogs->AnswerMessage(TMsgAnswer::No);
    Form->exit_form();
    EXPECT_FALSE(Form->Pages->Sheet(0)->ResultSplitter->IsCollapsed());
    EXPECT_EQ(SettingsOnDisk().GridHeight, 150);
}

// The main session is created with the settings' transaction behaviour and ended by the exit,
// which asks the commit question about open work: the work is committed because the user
// answers Yes, not because the logoff would commit it anyway.
TEST_F(MainWindowTest, ExitLogsTheMainSessionOffCommittingItsWork)
{
    ProgramSettings.AutoCommit = false;
    ProgramSettings.RollbackOnExit = false;
    {
        TfrmOptions saveStartValues;
    }
    TForm1 form;
    TOracleSession* session = Mediator->MainSession();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->ThreadSafe());
    EXPECT_FALSE(session->AutoCommit());
    EXPECT_FALSE(session->RollbackOnDisconnect());

    session->LogOn("scott", QString(), "embedded:exit");
    {
        TOracleQuery query;
        query.SetSession(session);
        query.SetSQL("create table t (n number)");
        query.Execute();
        query.SetSQL("insert into t values (1)");
        query.Execute();
    }
    EXPECT_TRUE(session->InTransaction());

    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    form.exit_form();
    EXPECT_EQ(Dialogs->Messages(), QStringList({"Do you want to perform a commit before to log off?"}));
    EXPECT_EQ(Mediator->MainSession(), nullptr);

    TOracleSession reader;
    reader.LogOn("scott", QString(), "embedded:exit");
    TOracleQuery count;
    count.SetSession(&reader);
    count.SetSQL("select count(*) from t");
    count.Execute();
    EXPECT_EQ(count.Field(0).ToInt64(), 1);
}

// At the default window size (600 by 400) the result area cannot have its remembered 300
// pixels: it gives way, and the editor keeps a few lines, on a query tab and on the preview.
TEST_F(MainWindowTest, TheEditorStaysVisibleInASmallWindow)
{
    ProgramSettings.WindowMaximized = false;
    AnswerLogonWithKeys(*Dialogs, {Press(Qt::Key_Escape)});
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.FirstActivation; }, 5000));
    ASSERT_EQ(form.size(), QSize(600, 400));
    for (int height : {400, 300}) {
        form.resize(600, height);
        for (int page : {1, 0}) {
            form.Pages->setCurrentIndex(page);
            QCoreApplication::processEvents();
            const TEditor* editor = form.Pages->Sheet(page)->Editor;
            EXPECT_GE(editor->height(), 4 * editor->fontMetrics().height()) << "page " << page << " at " << height;
        }
    }
    // Made larger, the window gives the result area its remembered height again.
    form.resize(900, 900);
    form.Pages->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Pages->Sheet(1)->ResultSplitter->sizes().value(1), ProgramSettings.GridHeight);
}

// A window kept maximised shows maximised from the start, so the first dialogs (the client
// warning, the logon) are centred on the window's final place, not on its small size.
TEST_F(MainWindowTest, AMaximisedWindowIsMaximisedWhenItFirstShows)
{
    ProgramSettings.WindowMaximized = true;
    AnswerLogonWithKeys(*Dialogs, {Press(Qt::Key_Escape)});
    TForm1 form;
    form.show();
    const bool maximisedAtShow = form.isMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.FirstActivation; }, 5000));
    EXPECT_TRUE(maximisedAtShow);
}
