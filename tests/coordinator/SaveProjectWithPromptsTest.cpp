#include "coordinator/WorkspaceFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
class SaveProjectWithPromptsTest : public TWorkspaceTest
{
protected:
    // Two open queries, both typed into.
    void TwoModifiedTabs()
    {
        Form->cxSplitter1->Collapse();
        Mediator->AddQuery(false);
        Type(Pages()->Sheet(1), "select 1 from dual");
        Type(Pages()->Sheet(2), "select 2 from dual");
    }

    bool SaveCommand() { return Mediator->SaveProjectWithPrompts(false, true, false); }
    bool SaveAsCommand() { return Mediator->SaveProjectWithPrompts(true, true, false); }
};
}

TEST_F(SaveProjectWithPromptsTest, NoThenYesSavesTheProjectAndKeepsItModified)
{
    TwoModifiedTabs();
    const QString path = Dir.FilePath("two.opr");
    Dialogs->AnswerMessage(TMsgAnswer::No);
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    Dialogs->AnswerFile(path);

    EXPECT_TRUE(SaveCommand());
    EXPECT_EQ(Dialogs->Messages(), QStringList({"Do you want to save the query Query1 to project?",
                                                "Do you want to save the query Query2 to project?",
                                                "Do you want to save the changes to project Untitled.opr?"}));
    EXPECT_EQ(Dialogs->Shown()[0].Buttons, TMsgButtons::YesNoCancelNoToAllYesToAll);
    EXPECT_EQ(Dialogs->Shown()[2].Buttons, TMsgButtons::YesNoCancel);
    EXPECT_EQ(Dialogs->Shown()[3].File.FileName, "Untitled.opr");
    EXPECT_EQ(Project()->FileName, path);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(Project()->Modified) << "a declined query leaves the project modified";
    EXPECT_FALSE(Node({"Empty project", "Query1"})->Data()->SqlText.has_value());
    EXPECT_EQ(Node({"Empty project", "Query2"})->Data()->SqlText, "select 2 from dual");
    EXPECT_TRUE(Mediator->IsTabModified(1));
    EXPECT_FALSE(Mediator->IsTabModified(2));
}

TEST_F(SaveProjectWithPromptsTest, NoToAllWritesNothingAndAsksNothingMore)
{
    TwoModifiedTabs();
    Dialogs->AnswerMessage(TMsgAnswer::NoToAll);
    EXPECT_TRUE(SaveCommand());
    EXPECT_EQ(Dialogs->Messages().size(), 1);
    EXPECT_EQ(Project()->FileName, "Untitled.opr");
    EXPECT_TRUE(Mediator->IsTabModified(2));
}

TEST_F(SaveProjectWithPromptsTest, YesToAllStoresEveryTabAndSavesWithoutAnotherQuestion)
{
    TwoModifiedTabs();
    Project()->FileName = Dir.FilePath("named.opr");
    Dialogs->AnswerMessage(TMsgAnswer::YesToAll);
    EXPECT_TRUE(SaveCommand());
    EXPECT_EQ(Dialogs->Messages().size(), 1);
    EXPECT_EQ(Node({"Empty project", "Query1"})->Data()->SqlText, "select 1 from dual");
    EXPECT_EQ(Node({"Empty project", "Query2"})->Data()->SqlText, "select 2 from dual");
    EXPECT_TRUE(QFileInfo::exists(Dir.FilePath("named.opr")));
    EXPECT_FALSE(Project()->Modified);
    EXPECT_FALSE(Form->tbSave->isEnabled() && Project()->Modified);
}

TEST_F(SaveProjectWithPromptsTest, CancelStopsAtOnceKeepingEarlierAnswers)
{
    TwoModifiedTabs();
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    Dialogs->AnswerMessage(TMsgAnswer::Cancel);
    EXPECT_FALSE(SaveCommand());
    EXPECT_EQ(Node({"Empty project", "Query1"})->Data()->SqlText, "select 1 from dual");
    EXPECT_EQ(Project()->FileName, "Untitled.opr");
}

TEST_F(SaveProjectWithPromptsTest, SaveAsAsksBeforeReplacingAnExistingFileAndNoShowsTheDialogAgain)
{
    QDir(Dir.Path()).mkdir("Projects");
    ProgramSettings.DefaultProjectDir = Dir.FilePath("missing");
    const QString existing = Dir.FilePath("Projects/existing.opr");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    const QString fresh = Dir.FilePath("Projects/fresh.opr");

    Dialogs->AnswerFile(existing);
    Dialogs->AnswerMessage(TMsgAnswer::No);
    Dialogs->AnswerFile(fresh);
    EXPECT_TRUE(SaveAsCommand());

    EXPECT_EQ(Dialogs->Messages(),
              QStringList({"The file existing.opr alredy exists.\rDo you want to replace it?"}));
    const QList<TShownDialog>& shown = Dialogs->Shown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].File.FileName, "Untitled.opr");
    EXPECT_EQ(shown[0].File.Directory, Dir.FilePath("Projects"));
    EXPECT_EQ(shown[0].File.DefaultSuffix, "opr");
    EXPECT_EQ(Project()->FileName, fresh);
    EXPECT_TRUE(QFileInfo::exists(fresh));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old");
}

TEST_F(SaveProjectWithPromptsTest, SaveDialogStartsInTheDefaultProjectFolderOrTheProgramFolder)
{
    ProgramSettings.DefaultProjectDir = Dir.FilePath("missing");
    Dialogs->AnswerFile(QString());
    EXPECT_FALSE(SaveAsCommand()) << "a cancelled dialog cancels";
    EXPECT_EQ(Dialogs->Shown()[0].File.Directory, Dir.Path());

    QDir(Dir.Path()).mkdir("mine");
    ProgramSettings.DefaultProjectDir = Dir.FilePath("mine");
    Dialogs->AnswerFile(QString());
    EXPECT_FALSE(SaveAsCommand());
    EXPECT_EQ(Dialogs->Shown()[1].File.Directory, Dir.FilePath("mine"));
}

TEST_F(SaveProjectWithPromptsTest, UnchangedProjectIsNotWritten)
{
    Project()->Modified = false;
    EXPECT_TRUE(SaveCommand());
    EXPECT_TRUE(Dialogs->Shown().isEmpty());
}
