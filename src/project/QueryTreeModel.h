// The query tree's nodes and the item model over them. A node knows its row, so the view's
// index lookups cost the same for one node as for twenty thousand siblings, and nothing is
// computed for a node until the view asks for it.
#pragma once

#include "project/BasicNodeData.h"
#include "project/NodeStream.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <QMimeData>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TQueryNode
{
public:
    TBasicNodeData* Data() const { return Payload.get(); }
    TQueryNode* Parent() const { return ParentNode; }
    int Row() const { return RowInParent; }
    int ChildCount() const { return static_cast<int>(Children.size()); }
    TQueryNode* Child(int row) const { return Children[row].get(); }
    bool HasChildren() const { return !Children.empty(); }
    bool IsTopLevel() const;

private:
    friend class TQueryTreeModel;
    std::unique_ptr<TBasicNodeData> Payload;
    TQueryNode* ParentNode = nullptr;
    int RowInParent = 0;
    std::vector<std::unique_ptr<TQueryNode>> Children;
};

// Image indices of the tree: a top-level group, a query, a group below the top level.
int NodeImageIndex(const TQueryNode* node);

// Told when a command would nest nodes deeper than the tree can hold.
QString TreeDepthLimitMessage();

inline constexpr char QueryNodesMimeType[] = "application/x-tarnwick-query-nodes";

class TQueryTreeModel;

// Drag data made by a query tree model. Every reader gets the nodes' stream form; the model and
// node addresses live only in this object, so only a drop of this very object onto the model
// that made it can move nodes. Data from another process or a plain QMimeData never can.
class TQueryNodesMimeData : public QMimeData
{
    Q_OBJECT

public:
    TQueryNodesMimeData(const TQueryTreeModel* source, std::vector<const TQueryNode*> nodes)
        : Source(source), Nodes(std::move(nodes))
    {
    }

    // Compared, never dereferenced: the model may be gone by the time of the drop.
    const TQueryTreeModel* const Source;
    const std::vector<const TQueryNode*> Nodes;
};

class TQueryTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit TQueryTreeModel(QObject* parent = nullptr);
    ~TQueryTreeModel() override;

    // The invisible root; top-level nodes are its children.
    TQueryNode* Root() const { return RootNode.get(); }
    TQueryNode* NodeFromIndex(const QModelIndex& index) const;
    QModelIndex IndexOf(const TQueryNode* node) const;
    // First node in tree order, or none.
    TQueryNode* FirstNode() const;
    // Next node in tree order after node, or none.
    static TQueryNode* NextNode(const TQueryNode* node);
    static bool IsInSubtree(const TQueryNode* node, const TQueryNode* subtreeRoot);
    // Whether a subtree of the given height (1 for a single node) can go under parent without
    // nesting deeper than MaxNodeDepth, which the project file's reader refuses.
    static bool FitsUnder(const TQueryNode* parent, int height);
    static int Height(const TQueryNode* node);
    // Whether the address is one of this model's nodes; the address itself is never dereferenced.
    TQueryNode* FindNode(const TQueryNode* address) const;

    // row -1 appends.
    TQueryNode* AddNode(TQueryNode* parent, std::unique_ptr<TBasicNodeData> data, int row = -1);
    // Frees the node and its subtree; FreeNode is called for each, children first.
    void DeleteNode(TQueryNode* node);
    void Clear();
    // Moves a node (payload and all) under another parent; row -1 appends.
    void MoveNode(TQueryNode* node, TQueryNode* newParent, int row);
    // Adds copies built from a stream form under parent at row (-1 appends); returns them.
    std::vector<TQueryNode*> AddStreamNodes(TQueryNode* parent, const std::vector<TStreamNode>& nodes, int row);
    // The stream form of a subtree; isExpanded and selected fill the state bits.
    TStreamNode ToStreamNode(const TQueryNode* node, const std::function<bool(const TQueryNode*)>& isExpanded,
                             const TQueryNode* selected) const;
    void NotifyChanged(const TQueryNode* node);

    std::function<void(TQueryNode*)> FreeNode;
    std::function<void(TQueryNode*, const QString&)> NewText;
    // The dragged nodes when data was made by this model and each node is still in it; else none.
    std::vector<TQueryNode*> OwnDraggedNodes(const QMimeData* data) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    TQueryNode* InsertNode(TQueryNode* parent, std::unique_ptr<TQueryNode> node, int row);
    std::unique_ptr<TQueryNode> TakeNode(TQueryNode* node);
    void FreeSubtree(TQueryNode* node);
    std::unique_ptr<TQueryNode> BuildNode(const TStreamNode& source) const;
    static void Renumber(TQueryNode* parent, int fromRow);

    std::unique_ptr<TQueryNode> RootNode;
    mutable QList<QIcon> Images; // by image index, made at the first paint
};
