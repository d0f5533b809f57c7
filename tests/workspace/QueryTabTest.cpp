#include "coordinator/WorkspaceFixture.h"
#include "oracle/EmbeddedDatabases.h"
#include "oracle/OracleSession.h"
#include "settings/AtomicFile.h"
#include "settings/Options.h"
#include "widgets/StatusHeader.h"
#include "workspace/Editor.h"
#include "workspace/TabImages.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace {
class QueryTabTest : public TWorkspaceTest
{
protected:
    TQueryNode* Query1() const { return Node({"Empty project", "Query1"}); }
    TMyTabSheet* Query1Tab() const { return TabOf(Query1()); }

    void OpenQuery1()
    {
        Tree()->SelectNode(Query1());
        Tree()->OpenFocusedQuery(false);
    }

    static void Press(QWidget* target, int key, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
};
}

TEST_F(QueryTabTest, OpeningAnOpenQueryOnlyActivatesItsTab)
{
    Query1()->Data()->SqlText = "select 1 from dual";
    Type(Query1Tab(), "changed ");
    Pages()->setCurrentIndex(0);
    OpenQuery1();
    EXPECT_EQ(Pages()->currentIndex(), 1);
    EXPECT_EQ(Pages()->count(), 2);
    EXPECT_EQ(Query1Tab()->Editor->text(), "changed ") << "an inactive tab is not reloaded";
}

TEST_F(QueryTabTest, OpeningTheActiveModifiedQueryAsksToReload)
{
    Query1()->Data()->SqlText = "select 1 from dual";
    Type(Query1Tab(), "changed ");

    Dialogs->AnswerMessage(TMsgAnswer::No);
    OpenQuery1();
    EXPECT_EQ(Dialogs->Messages(), QStringList({"The query Query1 has been changed. Do you want to reload?"}));
    EXPECT_EQ(Dialogs->Shown()[0].Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(Query1Tab()->Editor->text(), "changed ");

    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    OpenQuery1();
    EXPECT_EQ(Query1Tab()->Editor->text(), "select 1 from dual");
    EXPECT_FALSE(Mediator->IsTabModified(1));
}

TEST_F(QueryTabTest, ClosingATabResetsItsQuerysTabId)
{
    Mediator->CloseTab(1);
    EXPECT_EQ(Query1()->Data()->TabId, -1);
    EXPECT_EQ(Pages()->count(), 1);
    OpenQuery1();
    EXPECT_EQ(Query1()->Data()->TabId, 3);
    EXPECT_EQ(Pages()->FindTabById(3), 1);
    EXPECT_EQ(Pages()->FindTabById(0), -1) << "id 0 never names a tab, not even the preview";
}

TEST_F(QueryTabTest, ANameWithAnAmpersandShowsAsItIs)
{
    TQueryNode* query = Query1();
    query->Data()->Name = "A&B";
    Mediator->CloseTab(1);
    Tree()->SelectNode(query);
    Tree()->OpenFocusedQuery(false);
    EXPECT_EQ(Pages()->tabText(1), "A&&B");
    EXPECT_EQ(TPC::EscapeAmpersands("&&x&"), "&&&&x&&");
}

TEST_F(QueryTabTest, StatusLineFollowsTheEditor)
{
    TMyTabSheet* tab = Query1Tab();
    EXPECT_EQ(tab->StatusHeader->SectionCount(), 4);
    EXPECT_EQ(tab->StatusHeader->SectionText(0), "Row: 1 /Col: 1");
    EXPECT_EQ(tab->StatusHeader->SectionText(1), "Insert");
    EXPECT_EQ(tab->StatusHeader->SectionText(2), "");
    Project()->Modified = false;

    Type(tab, "select\n  1");
    tab->Editor->setCursorPosition(1, 3);
    tab->EditorKeyUp(Qt::Key_Right);
    EXPECT_EQ(tab->StatusHeader->SectionText(0), "Row: 2 /Col: 4");
    EXPECT_EQ(tab->StatusHeader->SectionText(2), "Modified");
    EXPECT_TRUE(Project()->Modified);
    EXPECT_TRUE(Form->tbUndo->isEnabled());

    tab->Editor->setOverwriteMode(true);
    tab->EditorClick();
    EXPECT_EQ(tab->StatusHeader->SectionText(1), "Overwrite");

    tab->StatusHeader->SetSectionText(3, "Text not found");
    Press(tab->Editor, Qt::Key_X, "x");
    EXPECT_EQ(tab->StatusHeader->SectionText(3), "");
    EXPECT_EQ(tab->LastKey, Qt::Key_X);
}

TEST_F(QueryTabTest, AFailedSearchShowsItsMessageInSectionFourUntilTheNextKey)
{
    TMyTabSheet* tab = Query1Tab();
    Type(tab, "select 1 from dual");
    TSearchOptions options;
    options.FindText = "missing";
    tab->Editor->FindText(options);
    EXPECT_EQ(tab->StatusHeader->SectionText(3), "Text not found");
    EXPECT_EQ(Dialogs->Beeps(), 1);
    Press(tab->Editor, Qt::Key_Left, QString());
    EXPECT_EQ(tab->StatusHeader->SectionText(3), "");
}

TEST_F(QueryTabTest, ThePreviewStartsCollapsedAndLaterTabsTakeItsResultHeight)
{
    Form.reset();
    {
        TfrmOptions store;
        ProgramSettings.GridHeight = 123;
    }
    Form = std::make_unique<TForm1>();
    TMyTabSheet* preview = Pages()->Sheet(0);
    EXPECT_TRUE(preview->ResultSplitter->IsCollapsed());
    EXPECT_EQ(Query1Tab()->ResultSplitter->ControlledSize(), 123);
    EXPECT_FALSE(Query1Tab()->ResultSplitter->IsCollapsed());
    EXPECT_TRUE(preview->ResultSplitter->IsCollapsed()) << "the preview's area is closed again";
    EXPECT_TRUE(Query1Tab()->BindSplitter->IsCollapsed());
}

TEST_F(QueryTabTest, SavingScriptOutputWithoutOutputOnlySaysSo)
{
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Query1Tab()->SaveScriptOutput();
    EXPECT_EQ(Dialogs->Messages(), QStringList({"There is no script output."}));
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Query1Tab()->CreateOutputMemo();
    Query1Tab()->SaveScriptOutput();
    EXPECT_EQ(Dialogs->Messages().size(), 2);
}

TEST_F(QueryTabTest, SavingScriptOutputWritesItsLinesToTheChosenFile)
{
    QDir(Dir.Path()).mkdir("Spools");
    ProgramSettings.SpoolDir = Dir.FilePath("gone");
    TMyTabSheet* tab = Query1Tab();
    tab->CreateOutputMemo();
    tab->OutputMemo->setPlainText("SQL> select 1 from dual;\n\n1 row selected.");
    const QString path = Dir.FilePath("out.txt");
    Dialogs->AnswerFile(path);
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    tab->SaveScriptOutput();

    ASSERT_EQ(Dialogs->Shown().size(), 2);
    const TFileDialogRequest& request = Dialogs->Shown()[0].File;
    EXPECT_EQ(request.FileName, "Script_output.txt");
    EXPECT_EQ(request.DefaultSuffix, "txt");
    EXPECT_EQ(request.Directory, Dir.FilePath("Spools"));
    EXPECT_EQ(Dialogs->Messages(), QStringList({"Script output saved."}));
    EXPECT_EQ(ReadWholeFile(path), "SQL> select 1 from dual;\r\n\r\n1 row selected.\r\n");
}

TEST_F(QueryTabTest, AFailedScriptOutputSaveShowsTheErrorCode)
{
    TMyTabSheet* tab = Query1Tab();
    tab->CreateOutputMemo();
    tab->OutputMemo->setPlainText("output");
    Dialogs->AnswerFile(Dir.FilePath("no/such/folder/out.txt"));
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    tab->SaveScriptOutput();
    ASSERT_EQ(Dialogs->Messages().size(), 1);
    EXPECT_TRUE(Dialogs->Messages()[0].startsWith("Save aborted with the error: "));
    EXPECT_EQ(Dialogs->Shown()[1].Icon, TMsgIcon::Error);
}

TEST_F(QueryTabTest, RunStateImagesAreSetByTabId)
{
    for (int image : {1, 2, 3, 4, 6}) {
        Pages()->SetTabImage(2, image);
        EXPECT_EQ(Query1Tab()->ImageIndex, image);
        EXPECT_FALSE(Pages()->tabIcon(1).isNull()) << image;
    }
    Pages()->SetTabImage(2, -1);
    EXPECT_TRUE(Pages()->tabIcon(1).isNull());
    Pages()->SetTabImage(99, 1);
    EXPECT_TRUE(Pages()->tabIcon(1).isNull());
}

// Tabs > Next Tab moves between the preview (page 0) and Query1 (page 1); the tab change brings
// the tool bar up to date.
TEST_F(QueryTabTest, UndoAndRedoButtonsFollowTheActiveEditor)
{
    Type(Query1Tab(), "x");
    Form->NextTab1->trigger();
    Form->NextTab1->trigger();
    ASSERT_EQ(Pages()->currentIndex(), 1);
    EXPECT_TRUE(Form->tbUndo->isEnabled());
    EXPECT_FALSE(Form->tbRedo->isEnabled());
    Form->tbUndo->trigger();
    Form->NextTab1->trigger();
    Form->NextTab1->trigger();
    EXPECT_FALSE(Form->tbUndo->isEnabled());
    EXPECT_TRUE(Form->tbRedo->isEnabled());
    Form->NextTab1->trigger();
    ASSERT_EQ(Pages()->currentIndex(), 0);
    EXPECT_FALSE(Form->tbRedo->isEnabled());
}

TEST_F(QueryTabTest, RunButtonsNeedAConnectedSessionAndAQueryTab)
{
    SetEmbeddedDatabaseFolder(Dir.Path());
    TOracleSession session;
    Project()->Session = &session;
    const auto runEnabled = [this] {
        return Form->tbRunC->isEnabled() && Form->tbRunAS->isEnabled() && Form->tbRunFU->isEnabled() &&
               Form->tbStop->isEnabled();
    };
    const auto showQuery1Again = [this] {
        Form->PreviousTab1->trigger();
        Form->PreviousTab1->trigger();
        ASSERT_EQ(Pages()->currentIndex(), 1);
    };
    showQuery1Again();
    EXPECT_FALSE(runEnabled());
    session.LogOn("SCOTT", QString(), "embedded:tabs");
    showQuery1Again();
    EXPECT_TRUE(runEnabled());
    Form->PreviousTab1->trigger();
    ASSERT_EQ(Pages()->currentIndex(), 0);
    EXPECT_FALSE(runEnabled()) << "the preview never runs";
    EXPECT_FALSE(Form->tbRunFU->isEnabled());
    Project()->Session = nullptr;
}

TEST_F(QueryTabTest, ShowingATabRemembersItsIndex)
{
    Pages()->setCurrentIndex(0);
    EXPECT_EQ(Mediator->LastShownPageIndex, 0);
    Pages()->setCurrentIndex(1);
    EXPECT_EQ(Mediator->LastShownPageIndex, 1);
}
