#include "Tree.h"

#include "coordinator/Mediator.h"
#include "project/NodeStreamWriter.h"
#include "project/Project.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>

// Keeps the in-place editor open at the moment, so that code can end the edit. The editor takes
// no more characters than a node's name keeps, so a name is never cut behind the user's back.
class TNameEditorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* Current() const { return Editor; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        Editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(Editor.data()))
            line->setMaxLength(MaxNodeNameLength);
        return Editor;
    }

private:
    mutable QPointer<QWidget> Editor;
};

TTree::TTree(QWidget* parent)
    : QTreeView(parent), Nodes(new TQueryTreeModel(this)), NameEditors(new TNameEditorDelegate(this))
{
    setModel(Nodes);
    setItemDelegate(NameEditors);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setAutoScroll(true);
    setContextMenuPolicy(Qt::CustomContextMenu);

    Nodes->FreeNode = [this](TQueryNode* node) { TreeFreeNode(node); };
    Nodes->NewText = [this](TQueryNode* node, const QString& text) { TreeNewText(node, text); };
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!SelectingInCode)
            TreeFocusChanged(Nodes->NodeFromIndex(current));
    });
}

void TTree::CreateStarterTree()
{
    TQueryNode* group = Nodes->AddNode(nullptr, std::make_unique<TBasicNodeData>("Empty project", 0));
    TQueryNode* query = Nodes->AddNode(group, std::make_unique<TBasicNodeData>("Query1", 1));
    // No tab has id 1, so opening the query creates a new tab with id 2.
    Coordinator->Pages->LastTabId = 1;
    query->Data()->TabId = 1;
    ExpandNode(group);
    SelectNode(query);
}

void TTree::OpenFocusedQuery(bool newConnection)
{
    TQueryNode* node = SelectedOrFirstNode();
    if (!node || node->HasChildren())
        return;
    TBasicNodeData* data = node->Data();
    Coordinator->OpenQueryTab(Coordinator->FindTabIndex(data->TabId), node, newConnection, data->SqlText, data->Name,
                              data->TabId);
}

bool TTree::FocusIsGroup(bool& hasNode) const
{
    const TQueryNode* node = SelectedOrFirstNode();
    hasNode = node != nullptr;
    return node && node->HasChildren();
}

TQueryNode* TTree::FindNodeByTabId(int tabId) const
{
    for (TQueryNode* node = Nodes->FirstNode(); node; node = TQueryTreeModel::NextNode(node))
        if (node->Data()->TabId == tabId)
            return node;
    return nullptr;
}

QString TTree::QueryNameForTab(int tabId) const
{
    const TQueryNode* node = FindNodeByTabId(tabId);
    return node ? node->Data()->Name : QString();
}

TQueryNode* TTree::SelectedNode() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : Nodes->NodeFromIndex(selected.first());
}

TQueryNode* TTree::SelectedOrFirstNode() const
{
    TQueryNode* node = SelectedNode();
    return node ? node : Nodes->FirstNode();
}

void TTree::SelectNode(TQueryNode* node)
{
    SelectingInCode = true;
    const QModelIndex index = Nodes->IndexOf(node);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (index.isValid())
        scrollTo(index);
    SelectingInCode = false;
}

void TTree::StartEditing(TQueryNode* node)
{
    edit(Nodes->IndexOf(node));
}

void TTree::EndEditing()
{
    QWidget* editor = NameEditors->Current();
    if (IsEditing() && editor) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TTree::CancelEditing()
{
    if (QWidget* editor = NameEditors->Current(); IsEditing() && editor)
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool TTree::IsEditing() const
{
    return state() == QAbstractItemView::EditingState;
}

void TTree::ExpandNode(TQueryNode* node)
{
    expand(Nodes->IndexOf(node));
}

bool TTree::IsNodeExpanded(const TQueryNode* node) const
{
    return isExpanded(Nodes->IndexOf(node));
}

void TTree::TurnQueryIntoGroup(TQueryNode* query, bool ownSessionMoves)
{
    TBasicNodeData* data = query->Data();
    const int pageIndex = Coordinator->FindTabIndex(data->TabId);
    TMyTabSheet* sheet = pageIndex >= 0 ? Coordinator->Pages->Sheet(pageIndex) : nullptr;
    if (data->SqlText || (sheet && (Coordinator->IsTabModified(pageIndex) || (ownSessionMoves && sheet->TabSession)))) {
        auto childData = std::make_unique<TBasicNodeData>(data->Name, 1);
        childData->SqlText = data->SqlText;
        childData->TabId = data->TabId;
        TQueryNode* child = Nodes->AddNode(query, std::move(childData), 0);
        if (sheet)
            sheet->QueryNode = child;
        data->TabId = -1;
        Coordinator->Project->Modified = true;
    } else if (sheet) {
        Coordinator->CloseTab(pageIndex);
        data->TabId = -1;
        Coordinator->Project->Modified = true;
    }
}

void TTree::DeleteSelectedNodes()
{
    if (TQueryNode* node = SelectedNode())
        Nodes->DeleteNode(node);
}

void TTree::Clear()
{
    Nodes->Clear();
}

namespace {
struct TQueryNodeView
{
    const TTree* Tree;
    const TQueryNode* Selected;

    int ChildCount(const TQueryNode* node) const { return node->ChildCount(); }
    const TQueryNode* Child(const TQueryNode* node, int row) const { return node->Child(row); }
    const QString& Name(const TQueryNode* node) const { return node->Data()->Name; }
    const std::optional<QString>& SqlText(const TQueryNode* node) const { return node->Data()->SqlText; }
    quint16 States(const TQueryNode* node) const
    {
        quint16 states = nsInitialized | nsVisible;
        if (node->HasChildren() && Tree->IsNodeExpanded(node))
            states |= nsExpanded;
        if (node == Selected)
            states |= nsSelected;
        return states;
    }
};
}

QByteArray TTree::SaveToStream() const
{
    const TQueryNode* root = Nodes->Root();
    std::vector<const TQueryNode*> roots;
    roots.reserve(root->ChildCount());
    for (int row = 0; row < root->ChildCount(); ++row)
        roots.push_back(root->Child(row));
    return WriteNodeTree(TQueryNodeView{this, SelectedNode()}, roots);
}

void TTree::LoadFromStream(QByteArrayView bytes)
{
    Clear();
    std::vector<TStreamNode> roots;
    try {
        ReadNodeStream(bytes, roots);
    } catch (const ENodeStreamError&) {
        AddStreamRoots(roots);
        throw;
    }
    AddStreamRoots(roots);
}

// Adds loaded nodes and restores their expanded and selected states; only nodes with children
// are visited for expansion, so a long list of queries costs no view work.
void TTree::AddStreamRoots(const std::vector<TStreamNode>& roots)
{
    const std::vector<TQueryNode*> added = Nodes->AddStreamNodes(Nodes->Root(), roots, -1);
    TQueryNode* selected = nullptr;
    std::vector<std::pair<const TStreamNode*, TQueryNode*>> pending;
    for (size_t i = 0; i < roots.size(); ++i)
        pending.emplace_back(&roots[i], added[i]);
    while (!pending.empty()) {
        const auto [source, node] = pending.back();
        pending.pop_back();
        if (source->States & nsSelected)
            selected = node;
        if (source->Children.empty())
            continue;
        if (source->States & nsExpanded)
            ExpandNode(node);
        for (size_t i = 0; i < source->Children.size(); ++i)
            pending.emplace_back(&source->Children[i], node->Child(static_cast<int>(i)));
    }
    if (selected)
        SelectNode(selected);
}

void TTree::TreeFocusChanged(TQueryNode* node)
{
    if (!node)
        return;
    if (SelectedNode() != node)
        SelectNode(node);
    Coordinator->PreviewSelectedQuery();
}

void TTree::TreeDblClick()
{
    OpenFocusedQuery(false);
    if (TMyTabSheet* sheet = Coordinator->Pages->ActiveSheet())
        sheet->FocusEditor();
}

void TTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) {
        TreeDblClick();
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

// A saved node needs a name, so an empty rename keeps the old one.
void TTree::TreeNewText(TQueryNode* node, const QString& text)
{
    TBasicNodeData* data = node->Data();
    if (!text.isEmpty())
        data->Name = text;
    const int pageIndex = Coordinator->FindTabIndex(data->TabId);
    if (pageIndex >= 0)
        Coordinator->RenameQueryTab(pageIndex, data->Name, data->TabId);
    Coordinator->Project->Modified = true;
    Coordinator->UpdateControls();
}

void TTree::TreeFreeNode(TQueryNode* node)
{
    TPC* pages = Coordinator->Pages;
    if (!pages)
        return;
    const int pageIndex = Coordinator->FindTabIndex(node->Data()->TabId);
    if (pageIndex > 0)
        Coordinator->CloseTab(pageIndex);
    if (TMyTabSheet* preview = pages->Sheet(0)) {
        // The preview must not keep showing, or pointing at, a node that is going away.
        pages->setTabText(0, "Preview");
        preview->QueryNode = nullptr;
        preview->SetEditorText(QString());
        pages->setCurrentIndex(0);
    }
}
