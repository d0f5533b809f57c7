// The query tree of the left panel: groups, queries and subqueries of the project, each node
// carrying a TBasicNodeData. Opening, previewing, renaming and rearranging queries start here;
// the coordinator carries out what touches tabs and the project.
#pragma once

#include "project/QueryTreeModel.h"

#include <QTreeView>

class TMediator;
class TNameEditorDelegate;

enum class TAttachMode { Before, After, AsLastChild };

class TTree : public QTreeView
{
    Q_OBJECT

public:
    explicit TTree(QWidget* parent = nullptr);

    void SetCoordinator(TMediator* coordinator) { Coordinator = coordinator; }
    TQueryTreeModel* Model() const { return Nodes; }

    void CreateStarterTree();
    void OpenFocusedQuery(bool newConnection);
    bool FocusIsGroup(bool& hasNode) const;
    TQueryNode* FindNodeByTabId(int tabId) const;
    QString QueryNameForTab(int tabId) const;

    // The selected node, or none.
    TQueryNode* SelectedNode() const;
    // The selected node, or the first node when none is selected.
    TQueryNode* SelectedOrFirstNode() const;
    // Selects and focuses a node without treating it as the user's focus change.
    void SelectNode(TQueryNode* node);
    void StartEditing(TQueryNode* node);
    void EndEditing();
    // Closes the in-place name editor, leaving the name unchanged.
    void CancelEditing();
    bool IsEditing() const;
    void ExpandNode(TQueryNode* node);
    bool IsNodeExpanded(const TQueryNode* node) const;
    // Prepares a query for receiving children: its query moves into a new first child (when it
    // has text, a modified tab, or with ownSessionMoves a tab with its own session), or else its
    // open tab is closed.
    void TurnQueryIntoGroup(TQueryNode* query, bool ownSessionMoves);
    // Frees the selected node and its subtree (the caller checked that none of it runs).
    void DeleteSelectedNodes();
    void Clear();

    // The whole tree in the project file's form, and back; on a damaged stream the tree keeps
    // what was read and the error is thrown on.
    QByteArray SaveToStream() const;
    void LoadFromStream(QByteArrayView bytes);

    // Handlers.
    void TreeFocusChanged(TQueryNode* node);
    void TreeDblClick();
    void TreeNewText(TQueryNode* node, const QString& text);
    void TreeFreeNode(TQueryNode* node);
    void TreeStartDrag();
    void TreeDragOver();
    void TreeDragDrop(const QMimeData* data, TQueryNode* target, TAttachMode mode, Qt::KeyboardModifiers modifiers);

    TQueryNode* DragSourceNode = nullptr;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void AddStreamRoots(const std::vector<TStreamNode>& roots);

    TQueryTreeModel* Nodes;
    TNameEditorDelegate* NameEditors;
    TMediator* Coordinator = nullptr;
    bool SelectingInCode = false;
};
