#include "QueryTreeModel.h"

#include <QApplication>
#include <QDataStream>
#include <QIODevice>
#include <QIcon>
#include <QMimeData>
#include <QStyle>

bool TQueryNode::IsTopLevel() const
{
    return ParentNode && !ParentNode->ParentNode;
}

int NodeImageIndex(const TQueryNode* node)
{
    if (!node->HasChildren())
        return 1;
    return node->IsTopLevel() ? 0 : 2;
}

TQueryTreeModel::TQueryTreeModel(QObject* parent)
    : QAbstractItemModel(parent), RootNode(std::make_unique<TQueryNode>())
{
}

TQueryTreeModel::~TQueryTreeModel() = default;

TQueryNode* TQueryTreeModel::NodeFromIndex(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TQueryNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TQueryTreeModel::IndexOf(const TQueryNode* node) const
{
    if (!node || node == RootNode.get())
        return {};
    return createIndex(node->Row(), 0, const_cast<TQueryNode*>(node));
}

TQueryNode* TQueryTreeModel::FirstNode() const
{
    return RootNode->HasChildren() ? RootNode->Child(0) : nullptr;
}

TQueryNode* TQueryTreeModel::NextNode(const TQueryNode* node)
{
    if (node->HasChildren())
        return node->Child(0);
    while (node->Parent()) {
        const TQueryNode* parent = node->Parent();
        if (node->Row() + 1 < parent->ChildCount())
            return parent->Child(node->Row() + 1);
        node = parent;
    }
    return nullptr;
}

bool TQueryTreeModel::IsInSubtree(const TQueryNode* node, const TQueryNode* subtreeRoot)
{
    for (; node; node = node->Parent())
        if (node == subtreeRoot)
            return true;
    return false;
}

bool TQueryTreeModel::FitsUnder(const TQueryNode* parent, int height)
{
    int depth = 0; // top-level nodes sit at depth 1, below the invisible root
    for (const TQueryNode* up = parent; up && up->Parent(); up = up->Parent())
        ++depth;
    return depth + height <= MaxNodeDepth;
}

int TQueryTreeModel::Height(const TQueryNode* node)
{
    int below = 0;
    for (const auto& child : node->Children)
        below = std::max(below, Height(child.get()));
    return below + 1;
}

QString TreeDepthLimitMessage()
{
    return QStringLiteral("The query tree holds at most %1 levels.").arg(MaxNodeDepth);
}

void TQueryTreeModel::Renumber(TQueryNode* parent, int fromRow)
{
    for (int row = fromRow; row < parent->ChildCount(); ++row)
        parent->Children[row]->RowInParent = row;
}

TQueryNode* TQueryTreeModel::InsertNode(TQueryNode* parent, std::unique_ptr<TQueryNode> node, int row)
{
    if (row < 0 || row > parent->ChildCount())
        row = parent->ChildCount();
    const bool becomesGroup = !parent->HasChildren();
    beginInsertRows(IndexOf(parent), row, row);
    node->ParentNode = parent;
    TQueryNode* added = node.get();
    parent->Children.insert(parent->Children.begin() + row, std::move(node));
    Renumber(parent, row);
    endInsertRows();
    if (becomesGroup)
        NotifyChanged(parent);
    return added;
}

TQueryNode* TQueryTreeModel::AddNode(TQueryNode* parent, std::unique_ptr<TBasicNodeData> data, int row)
{
    auto node = std::make_unique<TQueryNode>();
    node->Payload = std::move(data);
    return InsertNode(parent ? parent : RootNode.get(), std::move(node), row);
}

std::unique_ptr<TQueryNode> TQueryTreeModel::TakeNode(TQueryNode* node)
{
    TQueryNode* parent = node->Parent();
    const int row = node->Row();
    beginRemoveRows(IndexOf(parent), row, row);
    std::unique_ptr<TQueryNode> taken = std::move(parent->Children[row]);
    parent->Children.erase(parent->Children.begin() + row);
    Renumber(parent, row);
    taken->ParentNode = nullptr;
    endRemoveRows();
    if (!parent->HasChildren())
        NotifyChanged(parent);
    return taken;
}

void TQueryTreeModel::FreeSubtree(TQueryNode* node)
{
    for (const auto& child : node->Children)
        FreeSubtree(child.get());
    if (FreeNode && node->Payload)
        FreeNode(node);
}

void TQueryTreeModel::DeleteNode(TQueryNode* node)
{
    FreeSubtree(node);
    TakeNode(node);
}

void TQueryTreeModel::Clear()
{
    for (const auto& node : RootNode->Children)
        FreeSubtree(node.get());
    beginResetModel();
    RootNode->Children.clear();
    endResetModel();
}

void TQueryTreeModel::MoveNode(TQueryNode* node, TQueryNode* newParent, int row)
{
    // The row counts positions before the move; a node moved down its own list lands one earlier.
    if (node->Parent() == newParent && row > node->Row())
        --row;
    InsertNode(newParent, TakeNode(node), row);
}

std::unique_ptr<TQueryNode> TQueryTreeModel::BuildNode(const TStreamNode& source) const
{
    auto node = std::make_unique<TQueryNode>();
    node->Payload = std::make_unique<TBasicNodeData>(source.Name, 0);
    node->Payload->SqlText = source.SqlText;
    node->Children.reserve(source.Children.size());
    for (const TStreamNode& child : source.Children) {
        node->Children.push_back(BuildNode(child));
        node->Children.back()->ParentNode = node.get();
    }
    Renumber(node.get(), 0);
    node->Payload->ImageIndex = node->HasChildren() ? 2 : 1;
    return node;
}

std::vector<TQueryNode*> TQueryTreeModel::AddStreamNodes(TQueryNode* parent, const std::vector<TStreamNode>& nodes,
                                                         int row)
{
    std::vector<TQueryNode*> added;
    for (const TStreamNode& source : nodes) {
        added.push_back(InsertNode(parent, BuildNode(source), row));
        if (row >= 0)
            ++row;
    }
    return added;
}

TStreamNode TQueryTreeModel::ToStreamNode(const TQueryNode* node,
                                          const std::function<bool(const TQueryNode*)>& isExpanded,
                                          const TQueryNode* selected) const
{
    TStreamNode out;
    out.Name = node->Data()->Name;
    out.SqlText = node->Data()->SqlText;
    if (node->HasChildren() && isExpanded(node))
        out.States |= nsExpanded;
    if (node == selected)
        out.States |= nsSelected;
    out.Children.reserve(node->Children.size());
    for (const auto& child : node->Children)
        out.Children.push_back(ToStreamNode(child.get(), isExpanded, selected));
    return out;
}

void TQueryTreeModel::NotifyChanged(const TQueryNode* node)
{
    const QModelIndex index = IndexOf(node);
    if (index.isValid())
        emit dataChanged(index, index);
}

TQueryNode* TQueryTreeModel::FindNode(const TQueryNode* address) const
{
    for (TQueryNode* node = FirstNode(); node; node = NextNode(node))
        if (node == address)
            return node;
    return nullptr;
}

std::vector<TQueryNode*> TQueryTreeModel::OwnDraggedNodes(const QMimeData* data) const
{
    const auto* own = qobject_cast<const TQueryNodesMimeData*>(data);
    if (!own || own->Source != this)
        return {};
    std::vector<TQueryNode*> nodes;
    for (const TQueryNode* address : own->Nodes) {
        TQueryNode* node = FindNode(address);
        if (!node)
            return {};
        nodes.push_back(node);
    }
    return nodes;
}

QModelIndex TQueryTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const TQueryNode* parentNode = parent.isValid() ? NodeFromIndex(parent) : RootNode.get();
    if (column != 0 || row < 0 || row >= parentNode->ChildCount())
        return {};
    return createIndex(row, 0, parentNode->Child(row));
}

QModelIndex TQueryTreeModel::parent(const QModelIndex& index) const
{
    const TQueryNode* node = NodeFromIndex(index);
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TQueryTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const TQueryNode* node = parent.isValid() ? NodeFromIndex(parent) : RootNode.get();
    return node->ChildCount();
}

int TQueryTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TQueryTreeModel::data(const QModelIndex& index, int role) const
{
    TQueryNode* node = NodeFromIndex(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->Data() ? node->Data()->Name : QString();
    case Qt::DecorationRole: {
        const int image = NodeImageIndex(node);
        if (node->Data())
            node->Data()->ImageIndex = image;
        // Made once: a fresh icon at every paint would fill the pixmap cache with copies.
        if (Images.isEmpty()) {
            const QStyle* style = QApplication::style();
            for (const QStyle::StandardPixmap kind : {QStyle::SP_DirIcon, QStyle::SP_FileIcon, QStyle::SP_DirOpenIcon})
                Images.append(style->standardIcon(kind));
        }
        return Images.value(image);
    }
    default:
        return {};
    }
}

bool TQueryTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TQueryNode* node = NodeFromIndex(index);
    if (!node || role != Qt::EditRole || !NewText)
        return false;
    NewText(node, value.toString());
    NotifyChanged(node);
    return true;
}

Qt::ItemFlags TQueryTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled;
}

QStringList TQueryTreeModel::mimeTypes() const
{
    return {QueryNodesMimeType};
}

// The MIME payload keeps its layout (source id, node addresses, stream form) so that other copies of
// the program can read it, but carries an empty source id and no addresses: a move is decided by
// the drag object's identity (TQueryNodesMimeData), and a copy is rebuilt from the stream form.
QMimeData* TQueryTreeModel::mimeData(const QModelIndexList& indexes) const
{
    std::vector<TStreamNode> streamNodes;
    std::vector<const TQueryNode*> nodes;
    for (const QModelIndex& index : indexes) {
        const TQueryNode* node = NodeFromIndex(index);
        if (!node)
            continue;
        nodes.push_back(node);
        streamNodes.push_back(ToStreamNode(node, [](const TQueryNode*) { return false; }, nullptr));
    }
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << QByteArray() << QList<quintptr>() << WriteNodeStream(streamNodes);
    auto* mime = new TQueryNodesMimeData(this, std::move(nodes));
    mime->setData(QueryNodesMimeType, payload);
    return mime;
}

Qt::DropActions TQueryTreeModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions TQueryTreeModel::supportedDragActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

bool TQueryTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    return data && data->hasFormat(QueryNodesMimeType);
}

// Drops are carried out by the tree view, which knows the attach mode and the modifier keys.
bool TQueryTreeModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&)
{
    return false;
}
