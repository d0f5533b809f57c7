/*
 * Drives the query tree and its tab pages through the fixture's Mediator, Tree() and Pages(). The
 * tests cover adding queries and subqueries, renaming, deleting, previewing on focus, reopening
 * closed tabs, and moving or copying nodes by drag and drop. Nodes are found by their name path,
 * and tabs are matched to nodes by TabId, which Pages() hands out from LastTabId. DragOf selects a
 * node and starts a drag before building mime data, as a real drag does. The forged and foreign
 * payloads show that a drop may only copy from the node stream it carries.
 */
#include "coordinator/WorkspaceFixture.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace {
class QueryTreeTest : public TWorkspaceTest
{
protected:
    TQueryNode* Query1() const { return Node({"Empty project", "Query1"}); }

    // Gives Query1 text in the project and opens it, so that its tab shows that text.
    void GiveQuery1Text(const QString& text)
    {
        Query1()->Data()->SqlText = text;
        Pages()->Sheet(1)->SetEditorText(text);
    }

    std::unique_ptr<QMimeData> DragOf(TQueryNode* node) const
    {
        Tree()->SelectNode(node);
        Tree()->TreeStartDrag();
        // mimeData hands back a new object, which the unique_ptr owns from here.
        return std::unique_ptr<QMimeData>(Tree()->Model()->mimeData({Tree()->Model()->IndexOf(node)}));
    }

    static QStringList Names(const TQueryNode* parent)
    {
        QStringList names;
        for (int row = 0; row < parent->ChildCount(); ++row)
            names << parent->Child(row)->Data()->Name;
        return names;
    }
};
}

TEST_F(QueryTreeTest, StarterTreeHasQuery1OpenOnPageOneWithTabIdTwo)
{
    TQueryNode* group = Node({"Empty project"});
    ASSERT_TRUE(group);
    EXPECT_TRUE(Tree()->IsNodeExpanded(group));
    EXPECT_EQ(Tree()->SelectedNode(), Query1());
    // The preview sheet holds tab id 0 and Query1's tab holds 2. That is also the last id given
    // out, so the next tab gets 3.
    EXPECT_EQ(Query1()->Data()->TabId, 2);
    EXPECT_EQ(Pages()->count(), 2);
    EXPECT_EQ(Pages()->tabText(0), "Preview");
    EXPECT_EQ(Pages()->Sheet(0)->TabId, 0);
    EXPECT_TRUE(Pages()->Sheet(0)->Editor->isReadOnly());
    EXPECT_EQ(Pages()->tabText(1), "Query1");
    EXPECT_EQ(Pages()->currentIndex(), 1);
    EXPECT_EQ(Pages()->Sheet(1)->QueryNode, Query1());
    EXPECT_EQ(Pages()->LastTabId, 2);
    EXPECT_EQ(Tree()->Model()->data(Tree()->Model()->IndexOf(group), Qt::DecorationRole).isNull(), false);
    EXPECT_EQ(group->Data()->ImageIndex, 0);
    EXPECT_EQ(Tree()->QueryNameForTab(2), "Query1");
    // A tab id that no node holds gives an empty name.
    EXPECT_EQ(Tree()->QueryNameForTab(7), "");
    bool hasNode = false;
    // Focus is on Query1, a query rather than a group, so the call returns false and sets hasNode.
    EXPECT_FALSE(Tree()->FocusIsGroup(hasNode));
    EXPECT_TRUE(hasNode);
}

TEST_F(QueryTreeTest, ImagesFollowThePositionInTheTree)
{
    Form->cxSplitter1->Collapse(); // ends the in-place edits at once
    Mediator->AddQuery(true);      // Query1 becomes a group below the top level
    const auto image = [this](TQueryNode* node) {
        // The result of data is dropped; the call is made so the model sets ImageIndex before it
        // is read.
        Tree()->Model()->data(Tree()->Model()->IndexOf(node), Qt::DecorationRole);
        return node->Data()->ImageIndex;
    };
    // The expected images are 0 for a top-level group, 2 for a group below it and 1 for a query.
    EXPECT_EQ(image(Node({"Empty project"})), 0);
    EXPECT_EQ(image(Query1()), 2);
    EXPECT_EQ(image(Query1()->Child(0)), 1);
}

TEST_F(QueryTreeTest, AddQueryOnAnEmptyTreeAddsOnlyAGroupInEditMode)
{
    Tree()->Clear();
    // On a tree with no group, the first AddQuery makes only a group, gives it no tab (TabId -1)
    // and leaves its name in edit.
    Mediator->AddQuery(false);
    ASSERT_EQ(Root()->ChildCount(), 1);
    TQueryNode* group = Root()->Child(0);
    EXPECT_EQ(group->Data()->Name, "Empty project");
    EXPECT_EQ(group->Data()->TabId, -1);
    EXPECT_FALSE(group->HasChildren());
    EXPECT_TRUE(Tree()->IsEditing());
    EXPECT_EQ(Tree()->SelectedNode(), group);

    Tree()->EndEditing();
    Mediator->AddQuery(false);
    EXPECT_EQ(Names(Root()), QStringList({"Empty project", "Query2"}));
    // Tab ids keep counting past the 2 given out before the clear, so Query2's tab gets 3.
    EXPECT_EQ(TabOf(Root()->Child(1))->TabId, 3);
    EXPECT_TRUE(Project()->Modified);
    EXPECT_TRUE(Form->tbSave->isEnabled());
}

TEST_F(QueryTreeTest, AddSubqueryOnAQueryWithTextMovesItIntoAFirstChild)
{
    GiveQuery1Text("select 1 from dual");
    TMyTabSheet* query1Tab = Pages()->Sheet(1);
    // Query1, which has text, becomes a group. Its former self moves into the first child with its
    // name, text and tab 2, and that tab now points at the moved node.
    Mediator->AddQuery(true);

    TQueryNode* group = Query1();
    ASSERT_EQ(group->ChildCount(), 2);
    TQueryNode* moved = group->Child(0);
    EXPECT_EQ(moved->Data()->Name, "Query1");
    EXPECT_EQ(moved->Data()->SqlText, "select 1 from dual");
    EXPECT_EQ(moved->Data()->TabId, 2);
    EXPECT_EQ(query1Tab->QueryNode, moved);
    EXPECT_EQ(group->Data()->TabId, -1);
    EXPECT_EQ(group->Data()->SqlText, "select 1 from dual") << "the group keeps its former text";

    TQueryNode* added = group->Child(1);
    EXPECT_EQ(added->Data()->Name, "Query2");
    EXPECT_EQ(Pages()->currentIndex(), Pages()->FindTabById(added->Data()->TabId));
    EXPECT_EQ(Pages()->tabText(Pages()->currentIndex()), "Query2");
    EXPECT_EQ(Tree()->SelectedNode(), added);
    EXPECT_TRUE(Tree()->IsEditing());
    EXPECT_TRUE(Tree()->IsNodeExpanded(group));
}

TEST_F(QueryTreeTest, AddSubqueryOnAnEmptyQueryWithAnUnchangedTabClosesThatTab)
{
    Mediator->AddQuery(true);
    TQueryNode* group = Query1();
    EXPECT_EQ(Names(group), QStringList({"Query2"}));
    EXPECT_EQ(group->Data()->TabId, -1);
    // Query1's empty, unchanged tab with id 2 was closed. The count stays 2 because Query2's new
    // tab took its place.
    EXPECT_EQ(Pages()->FindTabById(2), -1);
    EXPECT_EQ(Pages()->count(), 2);
    EXPECT_EQ(Pages()->tabText(1), "Query2");
}

TEST_F(QueryTreeTest, AddSubqueryOnAnEmptyQueryWithAChangedTabKeepsTheChange)
{
    Type(Pages()->Sheet(1), "select sysdate");
    Mediator->AddQuery(true);
    TQueryNode* first = Query1()->Child(0);
    EXPECT_EQ(first->Data()->Name, "Query1");
    // The typed text never reached the project data, so the moved node has no SqlText, but its tab
    // still shows what was typed.
    EXPECT_FALSE(first->Data()->SqlText.has_value());
    EXPECT_EQ(TabOf(first)->Editor->text(), "select sysdate");
}

TEST_F(QueryTreeTest, AddQueryWithTheLeftPanelCollapsedEndsTheEdit)
{
    Form->cxSplitter1->Collapse();
    Mediator->AddQuery(false);
    EXPECT_FALSE(Tree()->IsEditing());
    EXPECT_EQ(Names(Node({"Empty project"})), QStringList({"Query1", "Query2"}));
}

TEST_F(QueryTreeTest, RenameUpdatesTheOpenTabWithItsAmpersandsDoubled)
{
    Project()->Modified = false;
    TQueryNode* query = Query1();
    Tree()->SelectNode(query);
    Mediator->RenameSelectedQuery();
    EXPECT_TRUE(Tree()->IsEditing());
    Tree()->Model()->setData(Tree()->Model()->IndexOf(query), "A&B", Qt::EditRole);
    EXPECT_EQ(query->Data()->Name, "A&B");
    // Qt reads a single & in a tab label as a mnemonic marker, so the tab shows the name with each
    // & doubled.
    EXPECT_EQ(Pages()->tabText(1), "A&&B");
    EXPECT_TRUE(Project()->Modified);

    Tree()->Model()->setData(Tree()->Model()->IndexOf(query), "", Qt::EditRole);
    EXPECT_EQ(query->Data()->Name, "A&B") << "a node keeps a name";
}

TEST_F(QueryTreeTest, DeletingAGroupClosesTheOpenSubqueryAndResetsThePreview)
{
    // Clicking Query1 first puts it in the preview. Deleting its group must then also clear the
    // preview's text, caption and node.
    Click(Query1());
    Tree()->SelectNode(Node({"Empty project"}));
    EXPECT_TRUE(Mediator->PrepareDeleteSelectedQueries());
    Tree()->DeleteSelectedNodes();
    EXPECT_EQ(Root()->ChildCount(), 0);
    EXPECT_EQ(Pages()->count(), 1);
    EXPECT_EQ(Pages()->tabText(0), "Preview");
    EXPECT_EQ(Pages()->Sheet(0)->Editor->text(), "");
    EXPECT_EQ(Pages()->Sheet(0)->QueryNode, nullptr);
}

TEST_F(QueryTreeTest, DeletingIsRefusedWhileASubqueryRuns)
{
    Pages()->Sheet(1)->Running = true;
    Tree()->SelectNode(Node({"Empty project"}));
    // A subquery that is running under the selected group makes the delete check refuse.
    EXPECT_FALSE(Mediator->PrepareDeleteSelectedQueries());
    Pages()->Sheet(1)->Running = false;
}

TEST_F(QueryTreeTest, FocusOnAGroupChangesNothingAndOnAQueryPreviewsIt)
{
    Query1()->Data()->SqlText = "select 2 from dual";
    Click(Node({"Empty project"}));
    // Focusing a group leaves the current page, the preview caption and its text alone, and print
    // stays disabled.
    EXPECT_EQ(Pages()->currentIndex(), 1);
    EXPECT_EQ(Pages()->tabText(0), "Preview");
    EXPECT_FALSE(Form->tbPrint->isEnabled()) << "a group cannot be printed";

    Click(Query1());
    // Focusing a query switches to the preview and shows the query's text and name there, without
    // marking the preview modified.
    EXPECT_EQ(Pages()->currentIndex(), 0);
    EXPECT_EQ(Pages()->tabText(0), "Preview - Query1");
    EXPECT_EQ(Pages()->Sheet(0)->Editor->text(), "select 2 from dual");
    EXPECT_EQ(Pages()->Sheet(0)->QueryNode, Query1());
    EXPECT_FALSE(Mediator->IsTabModified(0));
    EXPECT_TRUE(Form->tbPrint->isEnabled());
}

TEST_F(QueryTreeTest, RefreshPreviewReloadsTheShownQueryWithoutActivatingThePreview)
{
    Query1()->Data()->SqlText = "select 1 from dual";
    Click(Node({"Empty project"}));
    Click(Query1());
    // Switching back to Query1's tab shows that RefreshPreview updates the preview text without
    // bringing the preview forward.
    Pages()->setCurrentIndex(1);
    Query1()->Data()->SqlText = "select 2 from dual";
    Mediator->RefreshPreview();
    EXPECT_EQ(Pages()->Sheet(0)->Editor->text(), "select 2 from dual");
    EXPECT_EQ(Pages()->currentIndex(), 1);
}

TEST_F(QueryTreeTest, DoubleClickOpensTheQueryAgainAfterItsTabWasClosed)
{
    Mediator->CloseTab(1);
    EXPECT_EQ(Query1()->Data()->TabId, -1);
    Tree()->SelectNode(Query1());
    Tree()->TreeDblClick();
    // Tab ids are not reused: reopening after the close gives 3, not 2.
    EXPECT_EQ(Query1()->Data()->TabId, 3);
    EXPECT_EQ(Pages()->tabText(Pages()->currentIndex()), "Query1");
}

TEST_F(QueryTreeTest, DragMovesAQueryBeforeAfterAndIntoAGroup)
{
    Form->cxSplitter1->Collapse();
    Mediator->AddQuery(false); // Query2
    Mediator->AddQuery(false); // Query3
    TQueryNode* group = Node({"Empty project"});
    TQueryNode* query3 = Node({"Empty project", "Query3"});
    const int query3Tab = query3->Data()->TabId;

    // Before and After place the dragged query beside the target. A null target with Alt and
    // AsLastChild moves it to the top level.
    Tree()->TreeDragDrop(DragOf(query3).get(), Query1(), TAttachMode::Before, Qt::NoModifier);
    EXPECT_EQ(Names(group), QStringList({"Query3", "Query1", "Query2"}));
    Tree()->TreeDragDrop(DragOf(query3).get(), Node({"Empty project", "Query2"}), TAttachMode::After, Qt::NoModifier);
    EXPECT_EQ(Names(group), QStringList({"Query1", "Query2", "Query3"}));
    Tree()->TreeDragDrop(DragOf(query3).get(), nullptr, TAttachMode::AsLastChild, Qt::AltModifier);
    EXPECT_EQ(Names(Root()), QStringList({"Empty project", "Query3"}));
    EXPECT_EQ(query3->Data()->TabId, query3Tab) << "a move keeps the payload and its tab";
    EXPECT_EQ(TabOf(query3)->QueryNode, query3);
}

TEST_F(QueryTreeTest, CtrlDragCopiesAQueryWithoutItsTab)
{
    Form->cxSplitter1->Collapse();
    Query1()->Data()->SqlText = "select 3 from dual";
    // With Ctrl held the drop copies: the copy gets its own data with the text and tab id 0, while
    // the original keeps tab 2.
    Tree()->TreeDragDrop(DragOf(Query1()).get(), Node({"Empty project"}), TAttachMode::AsLastChild,
                         Qt::ControlModifier);
    TQueryNode* group = Node({"Empty project"});
    ASSERT_EQ(Names(group), QStringList({"Query1", "Query1"}));
    TQueryNode* copy = group->Child(1);
    EXPECT_NE(copy->Data(), Query1()->Data());
    EXPECT_EQ(copy->Data()->SqlText, "select 3 from dual");
    EXPECT_EQ(copy->Data()->TabId, 0);
    EXPECT_EQ(group->Child(0)->Data()->TabId, 2);
}

TEST_F(QueryTreeTest, DropOntoAQueryWithTextMakesItAGroupHoldingItsFormerSelf)
{
    Form->cxSplitter1->Collapse();
    Mediator->AddQuery(false); // Query2, empty, open
    GiveQuery1Text("select 4 from dual");
    TMyTabSheet* query1Tab = TabOf(Query1());
    TQueryNode* query2 = Node({"Empty project", "Query2"});

    // Dropping onto a query with text turns the target into a group. Its first child is its former
    // self, keeping the text and the open tab.
    Tree()->TreeDragDrop(DragOf(query2).get(), Query1(), TAttachMode::AsLastChild, Qt::NoModifier);
    TQueryNode* target = Query1();
    EXPECT_EQ(Names(target), QStringList({"Query1", "Query2"}));
    EXPECT_EQ(target->Child(0)->Data()->SqlText, "select 4 from dual");
    EXPECT_EQ(query1Tab->QueryNode, target->Child(0));
    EXPECT_EQ(target->Data()->TabId, -1);
    EXPECT_TRUE(Tree()->IsNodeExpanded(target));
}

TEST_F(QueryTreeTest, DropOntoAnEmptyQueryWithAnUnchangedTabClosesItsTab)
{
    Form->cxSplitter1->Collapse();
    Mediator->AddQuery(false); // Query2
    TQueryNode* query2 = Node({"Empty project", "Query2"});
    Tree()->TreeDragDrop(DragOf(query2).get(), Query1(), TAttachMode::AsLastChild, Qt::NoModifier);
    EXPECT_EQ(Names(Query1()), QStringList({"Query2"}));
    // Query1's empty, unchanged tab with id 2 is closed once it becomes a group.
    EXPECT_EQ(Pages()->FindTabById(2), -1);
}

TEST_F(QueryTreeTest, DropsFromOutsideTheProgramAreIgnored)
{
    QMimeData foreign;
    foreign.setText("select 1 from dual");
    // Plain text carries no node data, and bytes under the node mime type that do not parse are
    // ignored too. Neither adds a child or touches Query1's tab.
    Tree()->TreeDragDrop(&foreign, Query1(), TAttachMode::AsLastChild, Qt::NoModifier);
    QMimeData garbage;
    garbage.setData(QueryNodesMimeType, "\x01\x02garbage");
    Tree()->TreeDragDrop(&garbage, Query1(), TAttachMode::AsLastChild, Qt::NoModifier);
    EXPECT_FALSE(Query1()->HasChildren());
    EXPECT_EQ(Query1()->Data()->TabId, 2);
}

// Drag data offered by another program or another copy of this one: it may carry any source id and
// any addresses, including the ones this tree's own nodes have. None of it may move a node.
TEST_F(QueryTreeTest, ForeignDragDataIsCopiedFromItsStreamWhateverItClaims)
{
    Form->cxSplitter1->Collapse();
    TQueryNode* group = Node({"Empty project"});
    // The first id combines this process's id with this tree's model address; the second is
    // arbitrary. Both must still lead to a copy.
    const QByteArray forgedIds[] = {
        QByteArray::number(QCoreApplication::applicationPid()) + ':' +
            QByteArray::number(reinterpret_cast<quintptr>(Tree()->Model())),
        "1:1",
    };
    const Qt::KeyboardModifiers keys[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::AltModifier,
                                          Qt::ShiftModifier | Qt::ControlModifier,
                                          Qt::ControlModifier | Qt::AltModifier};
    int copies = 0;
    for (const QByteArray& sourceId : forgedIds) {
        for (Qt::KeyboardModifiers modifiers : keys) {
            TStreamNode offered;
            offered.Name = "Offered";
            QByteArray payload;
            QDataStream out(&payload, QIODevice::WriteOnly);
            // The payload holds a source id, node addresses (Query1's real address and an
            // arbitrary one), then the node stream. Only the stream is used, so each drop appends
            // one "Offered" copy.
            out << sourceId << QList<quintptr>{reinterpret_cast<quintptr>(Query1()), 0xdeadbee0}
                << WriteNodeStream({offered});
            QMimeData forged;
            forged.setData(QueryNodesMimeType, payload);
            Tree()->TreeDragDrop(&forged, group, TAttachMode::AsLastChild, modifiers);
            ++copies;
            // Two ids times five modifier sets give ten drops, each of which must add exactly one
            // child.
            ASSERT_EQ(group->ChildCount(), 1 + copies) << sourceId.constData() << " " << modifiers.toInt();
            EXPECT_EQ(group->Child(0), Query1()) << "Query1 stays where it was";
            EXPECT_EQ(group->Child(copies)->Data()->Name, "Offered");
        }
    }
}

TEST_F(QueryTreeTest, ADragFromAnotherTreeIsCopiedEvenWithMoveKeys)
{
    Form->cxSplitter1->Collapse();
    TQueryTreeModel other;
    TQueryNode* elsewhere = other.AddNode(other.Root(), std::make_unique<TBasicNodeData>("Elsewhere", 1));
    std::unique_ptr<QMimeData> drag(other.mimeData({other.IndexOf(elsewhere)}));
    // Shift is a move key, but the node belongs to another model. It is copied, and the other tree
    // keeps its own node.
    Tree()->TreeDragDrop(drag.get(), Query1(), TAttachMode::Before, Qt::ShiftModifier);
    EXPECT_EQ(Names(Node({"Empty project"})), QStringList({"Elsewhere", "Query1"}));
    EXPECT_EQ(other.Root()->ChildCount(), 1);
    EXPECT_EQ(other.Root()->Child(0), elsewhere);
    EXPECT_NE(Node({"Empty project"})->Child(0), elsewhere);
}

// The drag's node is gone, so only its stream form is left to drop: a copy without a tab.
TEST_F(QueryTreeTest, ANodeDeletedDuringItsDragIsCopiedFromItsStreamForm)
{
    Form->cxSplitter1->Collapse();
    Mediator->AddQuery(false); // Query2
    TQueryNode* query2 = Node({"Empty project", "Query2"});
    std::unique_ptr<QMimeData> drag = DragOf(query2);
    Tree()->Model()->DeleteNode(query2);
    // The dragged node was deleted, so the drop copies from the stream form. Query2 appears at the
    // top level with tab id 0 and is gone from the group.
    Tree()->TreeDragDrop(drag.get(), nullptr, TAttachMode::AsLastChild, Qt::NoModifier);
    EXPECT_EQ(Names(Root()), QStringList({"Empty project", "Query2"}));
    EXPECT_EQ(Root()->Child(1)->Data()->TabId, 0);
    EXPECT_EQ(Names(Node({"Empty project"})), QStringList({"Query1"}));
}

TEST_F(QueryTreeTest, ANodeCannotMoveIntoItsOwnSubtree)
{
    TQueryNode* group = Node({"Empty project"});
    // Dropping the group onto its own child leaves the tree unchanged.
    Tree()->TreeDragDrop(DragOf(group).get(), Query1(), TAttachMode::AsLastChild, Qt::NoModifier);
    EXPECT_EQ(Names(Root()), QStringList({"Empty project"}));
}
