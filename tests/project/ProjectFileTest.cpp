/*
 * Saves and loads the workspace's project file through the fixture's Project(). The tests check
 * the bytes written, the tree and tabs rebuilt on load, and what a missing or damaged file leaves
 * behind. They also check the backup kept on later saves and how a new form's first activation
 * reopens the project named in the settings. SaveTo sets FileName before calling SaveProjectFile
 * because saving writes to that name.
 */
#include "coordinator/WorkspaceFixture.h"
#include "settings/AtomicFile.h"
#include "settings/Options.h"
#include "support/LogonKeys.h"

#include <QFile>
#include <QFileInfo>

namespace {
class ProjectFileTest : public TWorkspaceTest
{
protected:
    TQueryNode* Query1() const { return Node({"Empty project", "Query1"}); }

    void SaveTo(const QString& path)
    {
        Project()->FileName = path;
        Project()->SaveProjectFile();
    }

    // The settings file, which the first activation reads again, asks for the last project.
    static void StoreLastProject(const QString& path)
    {
        TfrmOptions store;
        ProgramSettings.OpenLastProject = true;
        ProgramSettings.LastProject = path;
    }
};
}

TEST_F(ProjectFileTest, StarterProjectWithTextIsTheExampleFile)
{
    Query1()->Data()->SqlText = "select * from dual";
    SaveTo(Dir.FilePath("example.opr"));
    const QByteArray bytes = ReadWholeFile(Dir.FilePath("example.opr"));
    // The starter tree with this text writes the same 225 bytes, header first, as the example file
    // in the node stream test.
    EXPECT_EQ(bytes.size(), 225);
    EXPECT_EQ(bytes.left(12), QByteArray::fromHex("452056005400020020004620"));
    EXPECT_FALSE(Project()->Modified);
}

TEST_F(ProjectFileTest, LoadingRestoresTheTreeAndRebuildsTheTabs)
{
    Form->cxSplitter1->Collapse();
    Mediator->AddQuery(true);
    TQueryNode* sub = Node({"Empty project", "Query1", "Query2"});
    sub->Data()->SqlText = "select 'x' from dual";
    Tree()->SelectNode(sub);
    const QString path = Dir.FilePath("tree.opr");
    SaveTo(path);

    Tree()->Clear();
    Pages()->CloseAllTabs();
    Project()->FileName = path;
    // Set to true beforehand so that the check below shows that loading clears it.
    Project()->Modified = true;
    Project()->LoadProject();

    TQueryNode* loaded = Node({"Empty project", "Query1", "Query2"});
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Tree()->SelectedNode(), loaded);
    EXPECT_TRUE(Tree()->IsNodeExpanded(Node({"Empty project", "Query1"})));
    EXPECT_FALSE(Project()->Modified);
    EXPECT_EQ(Form->windowTitle(), "tree.opr - Tarnwick");
    // Two tabs come back: the preview at index 0, showing the selected Query2, and Query2's own
    // tab reopened from the file.
    ASSERT_EQ(Pages()->count(), 2);
    EXPECT_EQ(Pages()->Sheet(0)->Editor->text(), "select 'x' from dual");
    EXPECT_EQ(Pages()->tabText(1), "Query2");
    EXPECT_EQ(Pages()->Sheet(1)->Editor->text(), "select 'x' from dual");
    EXPECT_FALSE(Mediator->IsTabModified(1));
}

TEST_F(ProjectFileTest, AMissingFileLeavesAnUntitledProjectWithTheCurrentTree)
{
    Project()->FileName = Dir.FilePath("gone.opr");
    Project()->LoadProject();
    EXPECT_EQ(Project()->FileName, "Untitled.opr");
    EXPECT_TRUE(Query1());
    EXPECT_EQ(Pages()->count(), 2);
}

TEST_F(ProjectFileTest, ADamagedFileReportsItsErrorAndKeepsWhatWasRead)
{
    Query1()->Data()->SqlText = "select 1 from dual";
    SaveTo(Dir.FilePath("damaged.opr"));
    QFile file(Dir.FilePath("damaged.opr"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(file.size() - 40); // cuts into the group's data chunk
    file.close();

    EXPECT_THROW(
        {
            try {
                Project()->LoadProject();
            } catch (const std::exception& error) {
                EXPECT_STREQ(error.what(), "Unable to load tree structure, not enough data available.");
                throw;
            }
        },
        std::exception);
    // The query read before the cut stays in the tree with its text, even though loading threw.
    ASSERT_TRUE(Tree()->Model()->FirstNode());
    EXPECT_EQ(Tree()->Model()->FirstNode()->Child(0)->Data()->SqlText, "select 1 from dual");
}

TEST_F(ProjectFileTest, SecondSaveKeepsThePreviousVersionAsBackup)
{
    const QString path = Dir.FilePath("kept.opr");
    Query1()->Data()->SqlText = "first";
    SaveTo(path);
    // The first save makes no backup, because no earlier file exists.
    EXPECT_FALSE(QFileInfo::exists(Dir.FilePath("kept.bak")));
    const QByteArray firstVersion = ReadWholeFile(path);

    Query1()->Data()->SqlText = "second";
    SaveTo(path);
    EXPECT_EQ(ReadWholeFile(Dir.FilePath("kept.bak")), firstVersion);
    EXPECT_NE(ReadWholeFile(path), firstVersion);

    Query1()->Data()->SqlText = "third";
    SaveTo(path);
    EXPECT_NE(ReadWholeFile(Dir.FilePath("kept.bak")), firstVersion) << "an older backup is replaced";

    // With backups turned off, the .bak file left by the previous save stays as it was.
    ProgramSettings.MakeProjectBackupOnSave = false;
    const QByteArray backup = ReadWholeFile(Dir.FilePath("kept.bak"));
    SaveTo(path);
    EXPECT_EQ(ReadWholeFile(Dir.FilePath("kept.bak")), backup);
}

TEST_F(ProjectFileTest, FirstActivationOpensTheLastProject)
{
    Query1()->Data()->SqlText = "select 'last' from dual";
    SaveTo(Dir.FilePath("last.opr"));
    // The form is destroyed before the settings change and a new one is built afterwards, so its
    // first activation sees the stored last project.
    Form.reset();
    StoreLastProject(Dir.FilePath("last.opr"));
    Form = std::make_unique<TForm1>();
    AnswerLogonWithKeys(*Dialogs, {Press(Qt::Key_Escape)}); // the first activation's logon
    Form->FormActivate();
    EXPECT_EQ(Project()->FileName, Dir.FilePath("last.opr"));
    EXPECT_EQ(Form->windowTitle(), "last.opr - Tarnwick");
    EXPECT_EQ(Pages()->Sheet(1)->Editor->text(), "select 'last' from dual");
}

TEST_F(ProjectFileTest, FirstActivationWithAVanishedLastProjectStaysUntitled)
{
    Form.reset();
    StoreLastProject(Dir.FilePath("vanished.opr"));
    Form = std::make_unique<TForm1>();
    AnswerLogonWithKeys(*Dialogs, {Press(Qt::Key_Escape)}); // the first activation's logon
    Form->FormActivate();
    // A last project that no longer exists leaves the workspace untitled rather than failing.
    EXPECT_EQ(Project()->FileName, "Untitled.opr");
    EXPECT_EQ(Form->windowTitle(), "Untitled.opr - Tarnwick");
}
