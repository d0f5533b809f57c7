// The Tree menu and the query tree's pop-up menu, and the Grid menu on the rows of a run.
#include "app/MenuFixture.h"

#include "settings/AtomicFile.h"

#include <QFile>
#include <QMimeData>

namespace {
class TreeAndGridMenuTest : public TMenuTest
{
protected:
    QPoint NodePoint(const TQueryNode* node) const
    {
        return Tree()->visualRect(Tree()->Model()->IndexOf(node)).center();
    }
};
}

TEST_F(TreeAndGridMenuTest, AddRenameAndDeleteQueriesFromTheMenuKeysAndPopup)
{
    Start();
    Tree()->setFocus();
    Tree()->SelectNode(Query("Query1"));
    Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(Tree()->IsEditing()) << "a new query's name is edited at once";
    Key(Qt::Key_Return);
    TQueryNode* added = Tree()->SelectedNode();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Parent(), Query("Query1")->Parent());
    EXPECT_TRUE(Form->Project->Modified);
    EXPECT_EQ(Form->Pages->tabText(Form->Pages->currentIndex()), added->Data()->Name);

    Tree()->setFocus();
    Tree()->SelectNode(Query("Query1"));
    Key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_Return);
    EXPECT_EQ(Tree()->SelectedNode()->Parent(), Query("Query1")) << "a subquery goes under the selected query";

    // The offscreen platform leaves the closed menu the active window, which would take the
    // focus from the name editor: the menu is opened for its rule, the item triggered after.
    Tree()->setFocus();
    Tree()->SelectNode(added);
    OpenMenu(Form->ree1);
    EXPECT_TRUE(Form->mmRenameQuery->isEnabled());
    CloseMenu(Form->ree1);
    Form->mmRenameQuery->trigger();
    EXPECT_TRUE(Tree()->IsEditing()) << "Rename Query edits the name in place";
    Tree()->CancelEditing(); // what Esc in the name editor does

    const QString name = added->Data()->Name;
    Tree()->SelectNode(added);
    EXPECT_TRUE(ChoosePopup(Tree()->viewport(), NodePoint(added), Form->TreePopupMenu, Form->Delete1));
    EXPECT_EQ(Query(name), nullptr);
}

TEST_F(TreeAndGridMenuTest, EditQueryOpensAndPreviewQueryShowsTheSelectedQuery)
{
    Start();
    Query("Query1")->Data()->SqlText = "select 7 from dual";
    Form->Pages->setCurrentIndex(1);
    Type("select 8 from dual");
    Tree()->setFocus();
    Tree()->SelectNode(Query("Query1"));
    Key(Qt::Key_F4);
    EXPECT_EQ(Form->Pages->currentIndex(), 0);
    EXPECT_EQ(Form->Pages->Sheet(0)->Editor->text(), "select 7 from dual");

    Tree()->setFocus();
    Key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(Form->Pages->currentIndex(), 1);
    EXPECT_TRUE(Editor()->hasFocus());
}

TEST_F(TreeAndGridMenuTest, GroupsAndQueriesWithoutATabOfferNoConnectionCommands)
{
    Start();
    TQueryNode* group = Tree()->Model()->FirstNode();
    Tree()->SelectNode(group);
    OpenPopup(Tree()->viewport(), NodePoint(group), Form->TreePopupMenu);
    EXPECT_FALSE(Form->NewConnection->isEnabled());
    EXPECT_FALSE(Form->ptPrintNode->isEnabled());
    EXPECT_TRUE(Form->Delete1->isEnabled());
    EXPECT_FALSE(Form->EndConnection1->isEnabled());
    CloseMenu(Form->TreePopupMenu);

    // Query1 without its tab: End Connection from the tree does nothing.
    Form->Pages->setCurrentIndex(1);
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmCloseSheet));
    Tree()->SelectNode(Query("Query1"));
    EXPECT_FALSE(Choose(Form->ree1, Form->mmEndConnection));
    EXPECT_FALSE(ChoosePopup(Tree()->viewport(), NodePoint(Query("Query1")), Form->TreePopupMenu, Form->EndConnection1));
    EXPECT_TRUE(Dialogs->Shown().isEmpty());
    EXPECT_EQ(Form->Pages->count(), 1);
}

TEST_F(TreeAndGridMenuTest, GridMenuFollowsTheRowsAndTheRunForUpdate)
{
    Start();
    EXPECT_FALSE(Choose(Form->Grid1, Form->mmGoToLast)) << "no rows yet";
    Type("select * from dept");
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_TRUE(Choose(Form->Grid1, Form->mmGoToLast));
    EXPECT_EQ(View()->currentIndex().row(), 3);
    EXPECT_TRUE(Choose(Form->Grid1, Form->mmGoToFirst));
    EXPECT_EQ(View()->currentIndex().row(), 0);
    EXPECT_FALSE(Choose(Form->Grid1, Form->mmInsert)) << "rows of a plain run are not edited";

    const QString path = Dir.FilePath("dept.csv");
    Dialogs->AnswerFile(path);
    EXPECT_TRUE(Choose(Form->Grid1, Form->mmSaveAs));
    EXPECT_EQ(Dialogs->Shown().value(0).Kind, "save");

    Press(Qt::Key_F7);
    WaitForRun();
    EXPECT_TRUE(Choose(Form->Grid1, Form->mmInsert));
    EXPECT_EQ(Grid()->rowCount(), 5);
    EXPECT_EQ(Status(0), "Inserted");
    EXPECT_TRUE(Choose(Form->Grid1, Form->mmCancel));
    EXPECT_EQ(Status(0), "Canceled");
}

// The project file's reader takes 200 levels, so neither Add Subquery nor a drop nests a node
// deeper; one level less is still allowed.
TEST_F(TreeAndGridMenuTest, NodesAreNeverNestedDeeperThanTheProjectFileHolds)
{
    TStreamNode chain{"L" + QString::number(MaxNodeDepth), std::nullopt, nsInitialized | nsVisible | nsExpanded, 18, 50, 0, 0, {}};
    for (int level = MaxNodeDepth - 1; level >= 1; --level) {
        TStreamNode parent{"L" + QString::number(level), std::nullopt, nsInitialized | nsVisible | nsExpanded, 18, 50, 0, 0, {}};
        parent.Children.push_back(std::move(chain));
        chain = std::move(parent);
    }
    const TStreamNode other{"Other", QString("select 1 from dual"), nsInitialized | nsVisible, 18, 50, 0, 0, {}};
    const QString path = Dir.FilePath("deep.opr");
    WriteFileAtomically(path, WriteNodeStream({chain, other}));
    Start();
    Dialogs->AnswerFile(path);
    Editor()->setFocus();
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(Query("L200"));
    ASSERT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));

    Tree()->setFocus();
    Tree()->SelectNode(Query("L200"));
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Dialogs->Messages(), QStringList("The query tree holds at most 200 levels."));
    EXPECT_FALSE(Query("L200")->HasChildren());

    // Other dragged onto L200 would sit at level 201; onto L199 it sits at 200. The nodes lie
    // too far to the right for the narrow panel, so the drop is handed to the tree's drop handler.
    const auto dropOther = [this](TQueryNode* target) {
        Tree()->SelectNode(Query("Other"));
        Tree()->TreeStartDrag();
        std::unique_ptr<QMimeData> drag(Tree()->Model()->mimeData({Tree()->Model()->IndexOf(Query("Other"))}));
        Tree()->TreeDragDrop(drag.get(), target, TAttachMode::AsLastChild, Qt::NoModifier);
    };
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    dropOther(Query("L200"));
    EXPECT_EQ(Dialogs->Messages().size(), 2);
    EXPECT_EQ(Query("Other")->Parent(), Tree()->Model()->Root());
    dropOther(Query("L199"));
    EXPECT_EQ(Dialogs->Messages().size(), 2);
    EXPECT_EQ(Query("Other")->Parent(), Query("L199"));
}

// The name editor takes the 255 characters a node's name keeps, so the name typed is the name
// the project file gives back.
TEST_F(TreeAndGridMenuTest, ATypedQueryNameIsKeptWholeThroughSaveAndOpen)
{
    Start();
    Tree()->setFocus();
    Tree()->SelectNode(Query("Query1"));
    Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(Tree()->IsEditing());
    QTest::keyClicks(QApplication::focusWidget(), QString(300, 'n'));
    Key(Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits the name after the key
    const QString name(MaxNodeNameLength, 'n');
    ASSERT_TRUE(Query(name));

    const QString path = Dir.FilePath("long.opr");
    Dialogs->AnswerFile(path);
    Editor()->setFocus();
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmNew));
    EXPECT_FALSE(Query(name));
    Dialogs->AnswerFile(path);
    Editor()->setFocus();
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(Query(name));
    EXPECT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));
}
