#include "browser/ObjectTreeModel.h"

#include "browser/ObjectQueries.h"

#include <QApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QStyle>

#include <algorithm>
#include <numeric>

namespace {

QString Key(const TObjectNode& node)
{
    // Nearly every name is upper-case ASCII and its own key, which a scan tells far faster than
    // the case conversion does.
    for (const QChar c : node.Name)
        if (c.unicode() >= 0x80 || (c.unicode() >= u'a' && c.unicode() <= u'z'))
            return node.Name.toUpper();
    return node.Name;
}

// Sorts the nodes by Key, making each key once (a key compares by a case conversion, which sorting
// would repeat for every comparison); the dictionary gives a folder's rows in the order of their
// names, which nearly always is that order already.
void SortByKey(std::vector<std::unique_ptr<TObjectNode>>& nodes)
{
    bool inOrder = true;
    QString previous;
    for (size_t i = 0; i < nodes.size() && inOrder; ++i) {
        QString key = Key(*nodes[i]);
        inOrder = i == 0 || !(key < previous);
        previous = std::move(key);
    }
    if (inOrder)
        return;
    std::vector<QString> keys;
    keys.reserve(nodes.size());
    for (const auto& node : nodes)
        keys.push_back(Key(*node));
    std::vector<size_t> order(nodes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<std::unique_ptr<TObjectNode>> sorted;
    sorted.reserve(nodes.size());
    for (const size_t at : order)
        sorted.push_back(std::move(nodes[at]));
    nodes = std::move(sorted);
}

TObjectNode* RootOf(const TObjectNode* node)
{
    while (node->Parent)
        node = node->Parent;
    return const_cast<TObjectNode*>(node);
}

} // namespace

std::unique_ptr<TObjectNode> TObjectTreeModel::MakeNode(TObjectNodeKind kind, const QString& text, TObjectNode* parent)
{
    auto node = std::make_unique<TObjectNode>();
    node->Kind = kind;
    node->Text = text;
    node->Parent = parent;
    if (parent) {
        node->Session = parent->Session;
        node->TabId = parent->TabId;
        node->Owner = parent->Owner;
    }
    return node;
}

std::unique_ptr<TObjectNode> TObjectTreeModel::MakeSchema(const QString& owner, TObjectNode* parent)
{
    auto schema = MakeNode(TObjectNodeKind::Schema, owner, parent);
    schema->Owner = owner;
    schema->Name = owner;
    for (const TObjectFolder& type : ObjectFolders()) {
        auto folder = MakeNode(TObjectNodeKind::Folder, type.Caption, schema.get());
        folder->ObjectType = type.ObjectType;
        schema->Children.push_back(std::move(folder));
    }
    schema->Loaded = true;
    schema->Shown = int(schema->Children.size());
    return schema;
}

int TObjectNode::VisibleCount() const
{
    return Shown;
}

TObjectNode* TObjectNode::Visible(int row) const
{
    const int at = First + row;
    return row >= 0 && row < VisibleCount() ? Children[at].get() : nullptr;
}

int TObjectNode::VisibleRow(const TObjectNode* child) const
{
    const auto found = std::find_if(Children.begin(), Children.end(), [&](const auto& c) { return c.get() == child; });
    if (found == Children.end())
        return -1;
    const int row = int(found - Children.begin()) - First;
    return row >= 0 && row < VisibleCount() ? row : -1;
}

TObjectTreeModel::TObjectTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
    , SliceTimer(new QTimer(this))
{
    SliceTimer->setSingleShot(true);
    SliceTimer->setInterval(0);
    connect(SliceTimer, &QTimer::timeout, this, &TObjectTreeModel::AddSlices);
}

TObjectTreeModel::~TObjectTreeModel() = default;

TObjectNode* TObjectTreeModel::AddSession(TOracleSession* session, int tabId, const QString& caption, const QString& user)
{
    auto root = MakeNode(TObjectNodeKind::Session, caption, nullptr);
    root->Session = session;
    root->TabId = tabId;
    root->Name = user.toUpper();
    root->Owner = root->Name;
    root->Children.push_back(MakeSchema(root->Name, root.get()));
    auto others = MakeNode(TObjectNodeKind::OtherSchemas, "Other schemas", root.get());
    root->Children.push_back(std::move(others));
    root->Loaded = true;
    root->Shown = 2;
    TObjectNode* added = root.get();
    beginInsertRows({}, int(Roots.size()), int(Roots.size()));
    Roots.push_back(std::move(root));
    endInsertRows();
    return added;
}

void TObjectTreeModel::RemoveSession(const TOracleSession* session, int tabId)
{
    for (size_t i = 0; i < Roots.size(); ++i)
        if (Roots[i]->Session == session && Roots[i]->TabId == tabId) {
            beginRemoveRows({}, int(i), int(i));
            Roots.erase(Roots.begin() + qsizetype(i));
            endRemoveRows();
            return;
        }
}

TObjectNode* TObjectTreeModel::FindSession(const TOracleSession* session, int tabId) const
{
    for (const auto& root : Roots)
        if (root->Session == session && root->TabId == tabId)
            return root.get();
    return nullptr;
}

void TObjectTreeModel::MarkLoading(TObjectNode* node)
{
    std::vector<std::unique_ptr<TObjectNode>> loading;
    loading.push_back(MakeNode(TObjectNodeKind::Loading, "Loading...", node));
    ReplaceChildren(node, std::move(loading), false);
    node->Loading = true;
}

void TObjectTreeModel::SetChildren(TObjectNode* node, std::vector<std::unique_ptr<TObjectNode>> children)
{
    if (node->Kind == TObjectNodeKind::Folder) {
        SortByKey(children);
        node->Count = int(children.size());
    }
    ReplaceChildren(node, std::move(children), true);
}

void TObjectTreeModel::Unload(TObjectNode* node)
{
    ReplaceChildren(node, {}, false);
}

void TObjectTreeModel::ReplaceChildren(TObjectNode* node, std::vector<std::unique_ptr<TObjectNode>> children, bool loaded)
{
    const QModelIndex at = IndexOf(node);
    if (node->VisibleCount() > 0) {
        beginRemoveRows(at, 0, node->VisibleCount() - 1);
        node->Children.clear();
        node->First = node->Shown = 0;
        endRemoveRows();
    }
    node->Children.clear();
    node->Loading = false;
    node->Loaded = loaded;
    for (auto& child : children)
        child->Parent = node;
    // The rows are in place and counted before they are announced, so the view lays out the
    // first slice once.
    node->Children = std::move(children);
    const bool sliced = (node->Kind == TObjectNodeKind::Folder || node->Kind == TObjectNodeKind::OtherSchemas)
                        && int(node->Children.size()) > FirstSlice;
    node->Announced = sliced ? FirstSlice : std::numeric_limits<int>::max();
    ApplyFilter(node);
    const int first = node->First;
    const int shown = node->Shown;
    node->Shown = 0;
    if (shown > 0) {
        beginInsertRows(at, 0, shown - 1);
        node->First = first;
        node->Shown = shown;
        endInsertRows();
    }
    node->First = first;
    node->Shown = shown;
    emit dataChanged(at, at);
    if (sliced)
        SliceTimer->start();
}

void TObjectTreeModel::SetSliceSizes(int first, int later)
{
    FirstSlice = std::max(first, 1);
    LaterSlice = std::max(later, 1);
}

// One slice more of every folder still being filled, each turn of the event loop, until all
// of their rows are announced. Nodes are found anew each time, so a folder refreshed, unloaded
// or closed meanwhile is simply no longer among them; the filter applies to the rows announced.
void TObjectTreeModel::AddSlices()
{
    constexpr int unlimited = std::numeric_limits<int>::max();
    bool more = false;
    std::vector<TObjectNode*> nodes;
    for (const auto& root : Roots)
        nodes.push_back(root.get());
    while (!nodes.empty()) {
        TObjectNode* node = nodes.back();
        nodes.pop_back();
        if (node->Kind == TObjectNodeKind::Session || node->Kind == TObjectNodeKind::Schema
            || node->Kind == TObjectNodeKind::OtherSchemas)
            for (const auto& child : node->Children)
                nodes.push_back(child.get());
        if (node->Announced == unlimited)
            continue;
        const int before = node->Shown;
        node->Announced = int(node->Children.size()) - node->Announced <= LaterSlice ? unlimited : node->Announced + LaterSlice;
        more = more || node->Announced != unlimited;
        const int after = std::min(node->Matching, node->Announced);
        if (after <= before)
            continue;
        const QModelIndex at = IndexOf(node);
        if (at.isValid()) {
            beginInsertRows(at, before, after - 1);
            node->Shown = after;
            endInsertRows();
        } else {
            node->Shown = after; // not in the view, which asks for its rows when it shows it
        }
    }
    if (more)
        SliceTimer->start();
}

void TObjectTreeModel::SetFolderCounts(TObjectNode* schema, const QHash<QString, int>& counts)
{
    for (const auto& folder : schema->Children) {
        if (folder->Kind != TObjectNodeKind::Folder)
            continue;
        folder->Count = counts.value(folder->ObjectType, 0);
        const QModelIndex at = IndexOf(folder.get());
        emit dataChanged(at, at);
    }
}

void TObjectTreeModel::SetLoadError(TObjectNode* node, const QString& message)
{
    std::vector<std::unique_ptr<TObjectNode>> error;
    error.push_back(MakeNode(TObjectNodeKind::Detail, message, node));
    SetChildren(node, std::move(error));
    node->Loaded = false;
}

void TObjectTreeModel::SetFilter(const QString& filter)
{
    FilterText = filter.trimmed();
    const QString upper = FilterText.toUpper();
    const qsizetype dot = upper.indexOf(u'.');
    FilterSchema = dot < 0 ? QString() : upper.left(dot);
    FilterPrefix = dot < 0 ? upper : upper.mid(dot + 1);
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<TObjectNode*> nodes;
    for (const QModelIndex& index : before)
        nodes.push_back(Node(index));
    for (const auto& root : Roots)
        Refilter(root.get());
    QModelIndexList after;
    for (size_t i = 0; i < nodes.size(); ++i)
        after << (nodes[i] ? IndexOf(nodes[i]).siblingAtColumn(before[qsizetype(i)].column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void TObjectTreeModel::Refilter(TObjectNode* node)
{
    if (node->Kind == TObjectNodeKind::Folder) {
        ApplyFilter(node);
        return;
    }
    for (const auto& child : node->Children)
        Refilter(child.get());
}

void TObjectTreeModel::ApplyFilter(TObjectNode* folder) const
{
    const auto& children = folder->Children;
    folder->First = 0;
    folder->Matching = int(children.size());
    if (folder->Kind == TObjectNodeKind::Folder && folder->Loaded) {
        if (!FilterSchema.isEmpty() && folder->Owner != FilterSchema) {
            folder->Matching = 0;
        } else if (!FilterPrefix.isEmpty()) {
            const QString& prefix = FilterPrefix;
            const auto begin = std::lower_bound(children.begin(), children.end(), prefix,
                                                [](const auto& child, const QString& p) { return Key(*child) < p; });
            const auto end = std::partition_point(begin, children.end(), [&](const auto& child) { return Key(*child).startsWith(prefix); });
            folder->First = int(begin - children.begin());
            folder->Matching = int(end - begin);
        }
    }
    folder->Shown = std::min(folder->Matching, folder->Announced);
}

TObjectNode* TObjectTreeModel::Node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TObjectNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TObjectTreeModel::IndexOf(const TObjectNode* node) const
{
    if (!node)
        return {};
    if (!node->Parent) {
        for (size_t i = 0; i < Roots.size(); ++i)
            if (Roots[i].get() == node)
                return createIndex(int(i), 0, const_cast<TObjectNode*>(node));
        return {};
    }
    for (const TObjectNode* up = node; up->Parent; up = up->Parent)
        if (up->Parent->VisibleRow(up) < 0)
            return {};
    return createIndex(node->Parent->VisibleRow(node), 0, const_cast<TObjectNode*>(node));
}

QModelIndex TObjectTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0)
        return {};
    if (!parent.isValid())
        return row >= 0 && row < int(Roots.size()) ? createIndex(row, 0, Roots[size_t(row)].get()) : QModelIndex();
    TObjectNode* child = Node(parent)->Visible(row);
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex TObjectTreeModel::parent(const QModelIndex& child) const
{
    const TObjectNode* node = Node(child);
    return node && node->Parent ? IndexOf(node->Parent) : QModelIndex();
}

int TObjectTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(Roots.size());
    return Node(parent)->VisibleCount();
}

int TObjectTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool TObjectTreeModel::hasChildren(const QModelIndex& parent) const
{
    const TObjectNode* node = Node(parent);
    if (!node)
        return !Roots.empty();
    if (node->Loaded || node->Loading)
        return node->VisibleCount() > 0;
    switch (node->Kind) {
    case TObjectNodeKind::Object:
        return node->ObjectType == QLatin1String("TABLE") || node->ObjectType == QLatin1String("VIEW");
    case TObjectNodeKind::Detail:
    case TObjectNodeKind::Loading:
        return false;
    case TObjectNodeKind::Folder:
        return node->Count != 0;
    default:
        return true;
    }
}

QVariant TObjectTreeModel::data(const QModelIndex& index, int role) const
{
    const TObjectNode* node = Node(index);
    if (!node)
        return {};
    if (role == Qt::DisplayRole) {
        if (node->Kind != TObjectNodeKind::Folder || node->Count < 0)
            return node->Text;
        const bool narrowed = node->Loaded && node->Matching != int(node->Children.size());
        return narrowed ? QStringLiteral("%1 (%2 of %3)").arg(node->Text).arg(node->Matching).arg(node->Count)
                        : QStringLiteral("%1 (%2)").arg(node->Text).arg(node->Count);
    }
    if (role == Qt::DecorationRole) {
        QStyle* style = QApplication::style();
        if (node->Invalid)
            return style->standardIcon(QStyle::SP_MessageBoxWarning);
        if (node->Kind == TObjectNodeKind::Folder || node->Kind == TObjectNodeKind::Part || node->Kind == TObjectNodeKind::OtherSchemas)
            return style->standardIcon(QStyle::SP_DirIcon);
        if (node->Kind == TObjectNodeKind::Session)
            return style->standardIcon(QStyle::SP_DriveNetIcon);
        return {};
    }
    if (role == Qt::ToolTipRole && node->Invalid)
        return QStringLiteral("%1 is invalid").arg(node->Name);
    return {};
}

Qt::ItemFlags TObjectTreeModel::flags(const QModelIndex& index) const
{
    const TObjectNode* node = Node(index);
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    if (node && node->Kind == TObjectNodeKind::Object)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList TObjectTreeModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData* TObjectTreeModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList names;
    for (const QModelIndex& index : indexes)
        if (const TObjectNode* node = Node(index); node && node->Kind == TObjectNodeKind::Object)
            names << SqlName(*node);
    if (names.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setText(names.join(QLatin1String(", ")));
    return data;
}

QString TObjectTreeModel::WrittenName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$#]*$"));
    return plain.match(name).hasMatch() ? name : u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

QString TObjectTreeModel::SqlName(const TObjectNode& node)
{
    const QString user = RootOf(&node)->Name;
    if (node.Owner == user || node.Owner.isEmpty())
        return WrittenName(node.Name);
    return WrittenName(node.Owner) + u'.' + WrittenName(node.Name);
}
