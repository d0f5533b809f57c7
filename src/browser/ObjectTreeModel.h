// The object browser's tree: one root per session, the user's schema and "Other schemas" under
// it, folders by object type with their counts, the objects, and a table's or view's columns,
// constraints, indexes and triggers. Nodes are filled as the view asks for them (the browser
// reads them in the background); a folder keeps its objects sorted by name, so the filter's
// prefix picks a range of them by binary search and narrows a folder of any size at once.
#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <QTimer>

#include <limits>
#include <memory>
#include <vector>

class TOracleSession;

enum class TObjectNodeKind { Session, Schema, OtherSchemas, Folder, Object, Part, Detail, Loading };

struct TObjectNode
{
    TObjectNodeKind Kind = TObjectNodeKind::Detail;
    QString Text;       // the caption (a folder's without its count)
    QString Owner;      // schema of schemas, folders, objects and parts
    QString Name;       // object name; schema name of a schema node
    QString ObjectType; // ALL_OBJECTS type of folders and objects
    bool Invalid = false;
    int Count = -1;     // a folder's objects by the dictionary; -1 unknown
    bool Loaded = false;
    bool Loading = false;
    bool Expanded = false; // open in the view; kept while a filter hides the node
    TOracleSession* Session = nullptr;
    int TabId = -1;
    TObjectNode* Parent = nullptr;
    std::vector<std::unique_ptr<TObjectNode>> Children;
    // The children shown are Children[First, First + Shown): the Matching ones from First (all of
    // them but in a filtered folder), as many as are announced while a large folder's rows go
    // into the view in slices (Announced has no limit once they all have).
    int First = 0;
    int Shown = 0;
    int Matching = 0;
    int Announced = std::numeric_limits<int>::max();

    int VisibleCount() const;
    TObjectNode* Visible(int row) const;
    int VisibleRow(const TObjectNode* child) const; // -1 when filtered out
};

class TObjectTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TObjectTreeModel(QObject* parent = nullptr);
    ~TObjectTreeModel() override;

    TObjectNode* AddSession(TOracleSession* session, int tabId, const QString& caption, const QString& user);
    void RemoveSession(const TOracleSession* session, int tabId);
    TObjectNode* FindSession(const TOracleSession* session, int tabId) const;
    const std::vector<std::unique_ptr<TObjectNode>>& Sessions() const { return Roots; }

    // Loading: "Loading..." under the node until its children arrive.
    void MarkLoading(TObjectNode* node);
    // Replaces the children of node (sorted by name for a folder) and applies the filter. A folder
    // of many objects shows its first screenful at once and the rest in slices in the event
    // loop's next turns, so that the view never lays out the whole folder in one step.
    void SetChildren(TObjectNode* node, std::vector<std::unique_ptr<TObjectNode>> children);
    // Drops the node's children so that its next expansion reads them again.
    void Unload(TObjectNode* node);
    void SetFolderCounts(TObjectNode* schema, const QHash<QString, int>& counts);
    void SetLoadError(TObjectNode* node, const QString& message);

    // "prefix" or "schema.prefix", case-insensitive; empty shows everything.
    void SetFilter(const QString& filter);
    QString Filter() const { return FilterText; }

    TObjectNode* Node(const QModelIndex& index) const;
    QModelIndex IndexOf(const TObjectNode* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // A new node under parent (not yet among its children) that takes the parent's session and
    // owner; a schema node comes with its type folders.
    static std::unique_ptr<TObjectNode> MakeNode(TObjectNodeKind kind, const QString& text, TObjectNode* parent);
    static std::unique_ptr<TObjectNode> MakeSchema(const QString& owner, TObjectNode* parent);

    // The name to write in SQL: qualified when the owner is not the session's user.
    static QString SqlName(const TObjectNode& node);
    // A name as SQL writes it: as it is when it is a plain upper-case identifier, else quoted.
    static QString WrittenName(const QString& name);

    // Whether rows of a folder are still waiting for their slice.
    bool Slicing() const { return SliceTimer->isActive(); }
    // The rows shown at once when a large folder arrives (a screenful), and the most added in
    // each later turn of the event loop.
    void SetSliceSizes(int first, int later);

private:
    void ApplyFilter(TObjectNode* folder) const;
    void AddSlices();
    void ReplaceChildren(TObjectNode* node, std::vector<std::unique_ptr<TObjectNode>> children, bool loaded);
    void Refilter(TObjectNode* node);

    std::vector<std::unique_ptr<TObjectNode>> Roots;
    QTimer* SliceTimer;
    int FirstSlice = 200;
    int LaterSlice = 20000;
    QString FilterText;
    QString FilterSchema; // upper-case; empty for any
    QString FilterPrefix; // upper-case
};
