// Drag and drop in the query tree: moving nodes within the tree, copying them with Ctrl or from
// another tree, and turning a query that receives nodes into a group.
#include "Tree.h"

#include "coordinator/Mediator.h"
#include "project/Project.h"
#include "widgets/DialogService.h"

#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>

namespace {
// The stream form of the dragged nodes. The source id and addresses in front of it are skipped:
// they come from outside this model and are never trusted.
std::optional<QByteArray> ReadDraggedStream(const QMimeData* data)
{
    if (!data || !data->hasFormat(QueryNodesMimeType))
        return std::nullopt;
    QByteArray sourceId;
    QList<quintptr> addresses;
    QByteArray stream;
    QDataStream in(data->data(QueryNodesMimeType));
    in >> sourceId >> addresses >> stream;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return stream;
}
}

void TTree::startDrag(Qt::DropActions supportedActions)
{
    TreeStartDrag();
    QTreeView::startDrag(supportedActions);
}

void TTree::TreeStartDrag()
{
    DragSourceNode = SelectedNode();
}

void TTree::TreeDragOver()
{
    Coordinator->Project->Modified = true;
}

void TTree::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeView::dragMoveEvent(event);
    if (event->mimeData()->hasFormat(QueryNodesMimeType))
        TreeDragOver();
}

void TTree::dropEvent(QDropEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    TQueryNode* target = Nodes->NodeFromIndex(index);
    TAttachMode mode = TAttachMode::AsLastChild;
    if (target) {
        const QRect rect = visualRect(index);
        const int y = event->position().toPoint().y();
        const int margin = qMax(2, rect.height() / 4);
        if (y < rect.top() + margin)
            mode = TAttachMode::Before;
        else if (y >= rect.bottom() - margin)
            mode = TAttachMode::After;
    }
    TreeDragDrop(event->mimeData(), target, mode, event->modifiers());
    // The nodes are already where they belong; a move reported back to the drag source would
    // make the view remove the dragged rows a second time.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
}

void TTree::TreeDragDrop(const QMimeData* data, TQueryNode* target, TAttachMode mode, Qt::KeyboardModifiers modifiers)
{
    const std::optional<QByteArray> stream = ReadDraggedStream(data);
    if (!stream) {
        Coordinator->UpdateControls();
        return;
    }
    // Only a drag object this model made itself names nodes that may move; every other drop,
    // whatever its keys or the ids it carries, is a copy rebuilt from the stream form.
    const std::vector<TQueryNode*> ownNodes = Nodes->OwnDraggedNodes(data);
    const bool fromThisTree = !ownNodes.empty();
    const Qt::KeyboardModifiers keys = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool copy = keys == Qt::ControlModifier || !fromThisTree;

    TQueryNode* parent = target ? target->Parent() : Nodes->Root();
    int row = target ? target->Row() : -1;
    if (mode == TAttachMode::After)
        ++row;
    if (mode == TAttachMode::AsLastChild || !target) {
        parent = target ? target : Nodes->Root();
        row = -1;
    }

    std::vector<TStreamNode> copies;
    int height = 1; // a query receiving a drop gets a child even when nothing arrives
    if (copy) {
        try {
            ReadNodeStream(*stream, copies);
        } catch (const ENodeStreamError&) {
            copies.clear();
        }
        for (const TStreamNode& node : copies)
            height = std::max(height, StreamNodeHeight(node));
    } else {
        for (const TQueryNode* node : ownNodes)
            height = std::max(height, TQueryTreeModel::Height(node));
    }
    // A tree nested deeper than the project file's reader takes could be saved but never opened.
    if (!TQueryTreeModel::FitsUnder(parent, height)) {
        Dialogs().MessageBox(TreeDepthLimitMessage(), TMsgIcon::Information, TMsgButtons::Ok);
        Coordinator->UpdateControls();
        return;
    }

    bool expand = false;
    if (target && mode == TAttachMode::AsLastChild) {
        expand = IsNodeExpanded(target);
        if (!target->HasChildren() && target != DragSourceNode) {
            expand = true;
            TurnQueryIntoGroup(target, true);
        }
    }

    if (copy) {
        Nodes->AddStreamNodes(parent, copies, row);
    } else {
        for (TQueryNode* node : ownNodes) {
            // A node cannot move into its own subtree.
            if (TQueryTreeModel::IsInSubtree(parent, node))
                continue;
            const int oldRow = node->Row();
            const bool sameParent = node->Parent() == parent;
            Nodes->MoveNode(node, parent, row);
            if (row >= 0 && !(sameParent && oldRow < row))
                ++row;
        }
    }
    if (expand && target)
        ExpandNode(target);
    Coordinator->UpdateControls();
}
