#include "browser/ObjectBrowser.h"

#include "oracle/OracleSession.h"
#include "widgets/DialogService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool IsTableLike(const TObjectNode& node)
{
    return node.Kind == TObjectNodeKind::Object
           && (node.ObjectType == QLatin1String("TABLE") || node.ObjectType == QLatin1String("VIEW"));
}

bool IsUnit(const QString& type)
{
    static const QStringList units = {"PROCEDURE", "FUNCTION", "PACKAGE", "PACKAGE BODY", "TRIGGER", "TYPE", "VIEW"};
    return units.contains(type);
}

// The object as SQL writes it with its owner: SCOTT.EMP, "Odd"."name".
QString OwnerDotName(const TObjectNode& node)
{
    return TObjectTreeModel::WrittenName(node.Owner) + u'.' + TObjectTreeModel::WrittenName(node.Name);
}

// GET_DDL's name for an ALL_OBJECTS type; the types are the browser's own, never the user's text.
QString MetadataType(const QString& objectType)
{
    if (objectType == QLatin1String("PACKAGE BODY"))
        return QStringLiteral("PACKAGE_BODY");
    if (objectType == QLatin1String("PACKAGE"))
        return QStringLiteral("PACKAGE_SPEC");
    return objectType;
}

// One DDL ended for a script: "/" after a unit's body, ";" after a statement.
QString Terminated(QString ddl, const QString& objectType)
{
    while (!ddl.isEmpty() && ddl.back().isSpace())
        ddl.chop(1);
    while (ddl.startsWith(u'\n'))
        ddl.remove(0, 1);
    const bool plsql = objectType != QLatin1String("TRIGGER") && objectType != QLatin1String("VIEW") && IsUnit(objectType);
    return ddl + (plsql ? QStringLiteral("\n/") : QStringLiteral(";"));
}

// The ALL_OBJECTS type a DDL statement's first words name: CREATE OR REPLACE PACKAGE BODY x.
QString DdlObjectType(const QStringList& words)
{
    static const QStringList verbs = {"CREATE", "DROP", "ALTER", "RENAME"};
    static const QStringList modifiers = {"OR", "REPLACE", "FORCE", "NOFORCE", "EDITIONABLE", "NONEDITIONABLE", "UNIQUE",
                                          "BITMAP", "PUBLIC", "GLOBAL", "TEMPORARY", "PRIVATE"};
    if (words.isEmpty() || !verbs.contains(words[0].toUpper()))
        return {};
    if (words[0].compare(QLatin1String("RENAME"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("TABLE");
    int i = 1;
    while (i < words.size() && modifiers.contains(words[i].toUpper()))
        ++i;
    if (i >= words.size())
        return {};
    const QString kind = words[i].toUpper();
    if ((kind == QLatin1String("PACKAGE") || kind == QLatin1String("TYPE")) && i + 1 < words.size()
        && words[i + 1].compare(QLatin1String("BODY"), Qt::CaseInsensitive) == 0)
        return kind + QLatin1String(" BODY");
    return kind;
}

} // namespace

TObjectBrowser::TObjectBrowser(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    Filter = new QLineEdit(this);
    Filter->setObjectName("ObjectFilter");
    Filter->setPlaceholderText("Filter: name or schema.name");
    Filter->setClearButtonEnabled(true);
    Filter->installEventFilter(this);
    layout->addWidget(Filter);

    Objects = new TObjectTreeModel(this);
    View = new QTreeView(this);
    View->setObjectName("ObjectTree");
    View->setModel(Objects);
    View->setHeaderHidden(true);
    // One row height for all lets the view lay out a folder of 200,000 objects at once.
    View->setUniformRowHeights(true);
    View->setDragEnabled(true);
    View->setDragDropMode(QAbstractItemView::DragOnly);
    View->setContextMenuPolicy(Qt::CustomContextMenu);
    View->setExpandsOnDoubleClick(false);
    View->installEventFilter(this);
    layout->addWidget(View, 1);

    // The view forgets an open node while the filter hides it: it is opened again when shown.
    connect(Filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        Objects->SetFilter(text);
        for (const auto& root : Objects->Sessions())
            ReopenExpanded(root.get());
    });
    connect(View, &QTreeView::expanded, this, &TObjectBrowser::Expanded);
    connect(View, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (TObjectNode* node = Objects->Node(index))
            node->Expanded = false;
    });
    connect(View, &QTreeView::doubleClicked, this, [this] { Activated(); });
    connect(View, &QWidget::customContextMenuRequested, this, &TObjectBrowser::ContextMenu);

    Menu = new QMenu(this);
    Menu->addAction("Show DDL", this, &TObjectBrowser::ShowDdl);
    Menu->addAction("Select Rows", this, &TObjectBrowser::SelectRows);
    Menu->addAction("Describe", this, &TObjectBrowser::Describe);
    Menu->addSeparator();
    Menu->addAction("Insert Name", this, &TObjectBrowser::InsertName);
    Menu->addAction("Copy Name", this, &TObjectBrowser::CopyName);
    Menu->addSeparator();
    Menu->addAction("Refresh", this, &TObjectBrowser::Refresh);
    CompileAction = Menu->addAction("Compile", this, &TObjectBrowser::Compile);
}

TObjectBrowser::~TObjectBrowser()
{
    for (TRead& read : Reads)
        if (read.Loader)
            read.Loader->Cancel();
}

void TObjectBrowser::AddSession(TOracleSession* session, int tabId, const QString& caption)
{
    if (!session || !session->Connected() || Objects->FindSession(session, tabId))
        return;
    TObjectNode* root = Objects->AddSession(session, tabId, caption, session->LogonUsername());
    const QModelIndex at = Objects->IndexOf(root);
    View->expand(at);
    View->expand(Objects->index(0, 0, at)); // the user's schema, with its folder counts
}

void TObjectBrowser::RemoveSession(const TOracleSession* session, int tabId)
{
    if (TObjectNode* root = Objects->FindSession(session, tabId)) {
        CancelLoadsUnder(root);
        Objects->RemoveSession(session, tabId);
    }
}

void TObjectBrowser::StopLoads(const TOracleSession* session)
{
    for (TRead& read : Reads)
        if (read.Loader && read.Loader->Session() == session) {
            read.Loader->Cancel();
            // The node's "Loading..." goes; opening it again reads it again.
            if (read.ShowsLoading)
                Unload(read.Target);
            read.Target = nullptr;
        }
    ForgetEndedReads();
}

void TObjectBrowser::StatementRan(const TOracleSession* session, const QStringList& firstWords)
{
    // The folder counts a run stopped before they came are read again once it has run.
    for (const auto& root : Objects->Sessions()) {
        TObjectNode* schema = root->Session == session ? root->Children.front().get() : nullptr;
        const bool reading = std::any_of(Reads.begin(), Reads.end(), [&](const TRead& read) { return read.Target == schema && read.Loader; });
        if (schema && schema->Children.front()->Count < 0 && !reading)
            Load(schema);
    }
    const QString type = DdlObjectType(firstWords);
    if (type.isEmpty())
        return;
    for (const auto& root : Objects->Sessions()) {
        if (root->Session != session)
            continue;
        TObjectNode* schema = root->Children.front().get();
        Load(schema); // the counts
        // A table takes its indexes and triggers with it when it goes.
        QStringList touched{type};
        if (type == QLatin1String("TABLE"))
            touched << "INDEX" << "TRIGGER";
        for (const auto& folder : schema->Children)
            if (touched.contains(folder->ObjectType) && (folder->Loaded || folder->Loading))
                Load(folder.get());
    }
}

TObjectNode* TObjectBrowser::Current() const
{
    return Objects->Node(View->currentIndex());
}

TObjectNode* TObjectBrowser::CurrentObject() const
{
    TObjectNode* node = Current();
    return node && node->Kind == TObjectNodeKind::Object ? node : nullptr;
}

void TObjectBrowser::Expanded(const QModelIndex& index)
{
    TObjectNode* node = Objects->Node(index);
    if (node)
        node->Expanded = true;
    if (!node || node->Loading)
        return;
    if (node->Kind == TObjectNodeKind::Schema) {
        if (node->Children.front()->Count < 0)
            Load(node);
    } else if (!node->Loaded) {
        Load(node);
    }
}

void TObjectBrowser::ReopenExpanded(const TObjectNode* node)
{
    for (const auto& child : node->Children) {
        if (!child->Expanded)
            continue;
        const QModelIndex at = Objects->IndexOf(child.get());
        if (at.isValid() && !View->isExpanded(at))
            View->expand(at);
        ReopenExpanded(child.get());
    }
}

void TObjectBrowser::Load(TObjectNode* node)
{
    CancelLoadsUnder(node);
    switch (node->Kind) {
    case TObjectNodeKind::Session:
        for (const auto& child : node->Children)
            if (child->Kind == TObjectNodeKind::Schema || child->Loaded)
                Load(child.get());
        break;
    case TObjectNodeKind::Schema:
        Read(node, {FolderCountsQuery(node->Owner)}, [this](TObjectNode* schema, const QList<TObjectRows>& results) {
            QHash<QString, int> counts;
            for (const QStringList& row : results[0])
                counts.insert(row[0], row[1].toInt());
            Objects->SetFolderCounts(schema, counts);
        });
        break;
    case TObjectNodeKind::OtherSchemas:
        Read(node, {OtherSchemasQuery()}, [this](TObjectNode* others, const QList<TObjectRows>& results) {
            std::vector<std::unique_ptr<TObjectNode>> schemas;
            for (const QStringList& row : results[0])
                schemas.push_back(TObjectTreeModel::MakeSchema(row[0], others));
            Objects->SetChildren(others, std::move(schemas));
        });
        break;
    case TObjectNodeKind::Folder:
        Read(node, {FolderQuery(node->Owner, node->ObjectType)}, [this](TObjectNode* folder, const QList<TObjectRows>& results) {
            std::vector<std::unique_ptr<TObjectNode>> objects;
            objects.reserve(size_t(results[0].size()));
            for (const QStringList& row : results[0]) {
                auto object = TObjectTreeModel::MakeNode(TObjectNodeKind::Object, row[0], folder);
                object->Name = row[0];
                object->ObjectType = folder->ObjectType;
                object->Invalid = row[1] != QLatin1String("VALID");
                objects.push_back(std::move(object));
            }
            Objects->SetChildren(folder, std::move(objects));
        });
        break;
    case TObjectNodeKind::Object:
        if (IsTableLike(*node))
            Read(node, TablePartQueries(node->Owner, node->Name),
                 [this](TObjectNode* object, const QList<TObjectRows>& results) { FillParts(object, results); });
        break;
    case TObjectNodeKind::Part:
        Load(node->Parent);
        break;
    default:
        break;
    }
}

void TObjectBrowser::FillParts(TObjectNode* object, const QList<TObjectRows>& parts)
{
    static const char* const captions[] = {"Columns", "Constraints", "Indexes", "Triggers"};
    std::vector<std::unique_ptr<TObjectNode>> groups;
    for (int i = 0; i < 4; ++i) {
        auto group = TObjectTreeModel::MakeNode(TObjectNodeKind::Part, captions[i], object);
        for (const QStringList& row : parts[i]) {
            std::unique_ptr<TObjectNode> line;
            if (i == 3) {
                // A trigger is an object of its own: its DDL and its compilation are at hand.
                line = TObjectTreeModel::MakeNode(TObjectNodeKind::Object, row[0], group.get());
                line->Name = row[0];
                line->ObjectType = QStringLiteral("TRIGGER");
                line->Invalid = row[1] == QLatin1String("INVALID");
            } else {
                line = TObjectTreeModel::MakeNode(TObjectNodeKind::Detail, row[0], group.get());
            }
            group->Children.push_back(std::move(line));
        }
        group->Shown = int(group->Children.size());
        group->Loaded = true;
        groups.push_back(std::move(group));
    }
    Objects->SetChildren(object, std::move(groups));
}

void TObjectBrowser::Read(TObjectNode* node, QList<TObjectQuery> queries,
                          std::function<void(TObjectNode*, const QList<TObjectRows>&)> fill)
{
    if (!node->Session || !node->Session->Connected())
        return;
    // A schema's counts arrive in its folders' captions; everything else shows "Loading...".
    const bool showsLoading = node->Kind != TObjectNodeKind::Schema;
    if (showsLoading)
        Objects->MarkLoading(node);
    auto* loader = new TObjectLoader(node->Session, std::move(queries),
                                     [this, node, fill](const QList<TObjectRows>& results, const QString& error) {
                                         std::erase_if(Reads, [&](const TRead& read) { return read.Target == node; });
                                         ForgetEndedReads();
                                         if (!error.isEmpty())
                                             Objects->SetLoadError(node, error.section(u'\n', 0, 0));
                                         else
                                             fill(node, results);
                                     },
                                     this);
    Reads.push_back({loader, node, showsLoading});
}

void TObjectBrowser::CancelLoadsUnder(const TObjectNode* node)
{
    for (TRead& read : Reads) {
        bool under = false;
        for (const TObjectNode* up = read.Target; up && !under; up = up->Parent)
            under = up == node;
        if (under && read.Loader) {
            read.Loader->Cancel();
            // A node below loses its "Loading..." and is read again when next opened; the node
            // itself is about to be read again or to go.
            if (read.ShowsLoading && read.Target != node)
                Unload(read.Target);
            read.Target = nullptr;
        }
    }
    ForgetEndedReads();
}

void TObjectBrowser::Unload(TObjectNode* node)
{
    Objects->Unload(node);
    // Closed, so that opening it again reads it.
    View->collapse(Objects->IndexOf(node));
}

void TObjectBrowser::ForgetEndedReads()
{
    std::erase_if(Reads, [](const TRead& read) { return !read.Target || !read.Loader; });
}

void TObjectBrowser::ContextMenu(const QPoint& at)
{
    const QModelIndex index = View->indexAt(at);
    if (!index.isValid())
        return;
    View->setCurrentIndex(index);
    const TObjectNode* node = Current();
    const bool object = node->Kind == TObjectNodeKind::Object;
    for (QAction* action : Menu->actions())
        if (!action->isSeparator())
            action->setEnabled(object);
    Menu->actions().at(1)->setEnabled(IsTableLike(*node)); // Select Rows
    Menu->actions().at(2)->setEnabled(IsTableLike(*node)); // Describe
    for (QAction* action : Menu->actions())
        if (action->text() == QLatin1String("Refresh"))
            action->setEnabled(node->Kind != TObjectNodeKind::Detail && node->Kind != TObjectNodeKind::Loading);
    CompileAction->setEnabled(object && node->Invalid && IsUnit(node->ObjectType));
    Menu->popup(View->viewport()->mapToGlobal(at));
}

void TObjectBrowser::Activated()
{
    if (CurrentObject())
        ShowDdl();
}

void TObjectBrowser::ShowDdl()
{
    TObjectNode* node = CurrentObject();
    if (!node)
        return;
    const QString call = QStringLiteral("select dbms_metadata.get_ddl('%1', :n, :o) from dual").arg(MetadataType(node->ObjectType));
    QList<TObjectQuery> queries{{call, node->Owner, node->Name}};
    if (node->ObjectType == QLatin1String("PACKAGE"))
        queries << TObjectQuery{QStringLiteral("select dbms_metadata.get_ddl('PACKAGE_BODY', object_name, owner) from all_objects"
                                               " where owner = :o and object_name = :n and object_type = 'PACKAGE BODY'"),
                                node->Owner, node->Name};
    if (node->ObjectType == QLatin1String("TABLE")) {
        // The indexes that no constraint made, and the triggers.
        queries << TObjectQuery{"select dbms_metadata.get_ddl('INDEX', index_name, owner) from all_indexes"
                                " where table_owner = :o and table_name = :n and index_name not in (select index_name"
                                " from all_constraints where owner = :o and table_name = :n and index_name is not null)"
                                " order by index_name",
                                node->Owner, node->Name};
        queries << TObjectQuery{"select dbms_metadata.get_ddl('TRIGGER', trigger_name, owner) from all_triggers"
                                " where table_owner = :o and table_name = :n order by trigger_name",
                                node->Owner, node->Name};
    }
    TOracleSession* session = node->Session;
    const int tabId = node->TabId;
    const QString type = node->ObjectType;
    auto* loader = new TObjectLoader(session, queries,
                                     [this, session, tabId, type](const QList<TObjectRows>& results, const QString& error) {
                                         if (!error.isEmpty()) {
                                             Dialogs().MessageBox(error, TMsgIcon::Error, TMsgButtons::Ok);
                                             return;
                                         }
                                         QStringList parts;
                                         for (int i = 0; i < results.size(); ++i) {
                                             const QString partType = i == 0 ? type
                                                                      : type == QLatin1String("PACKAGE") ? QStringLiteral("PACKAGE BODY")
                                                                      : i == 1 ? QStringLiteral("INDEX") : QStringLiteral("TRIGGER");
                                             for (const QStringList& row : results[i])
                                                 parts << Terminated(row[0], partType);
                                         }
                                         emit OpenTextRequested(session, tabId, parts.join(QStringLiteral("\n\n")).trimmed() + u'\n',
                                                                TObjectRun::None);
                                     },
                                     this);
    Reads.push_back({loader, node, false});
}

void TObjectBrowser::SelectRows()
{
    if (TObjectNode* node = CurrentObject(); node && IsTableLike(*node))
        emit OpenTextRequested(node->Session, node->TabId, "select * from " + OwnerDotName(*node), TObjectRun::Statement);
}

void TObjectBrowser::Describe()
{
    if (TObjectNode* node = CurrentObject(); node && IsTableLike(*node))
        emit OpenTextRequested(node->Session, node->TabId, "describe " + OwnerDotName(*node), TObjectRun::Statement);
}

void TObjectBrowser::InsertName()
{
    if (TObjectNode* node = CurrentObject())
        emit InsertNameRequested(TObjectTreeModel::SqlName(*node));
}

void TObjectBrowser::CopyName()
{
    if (TObjectNode* node = CurrentObject())
        QGuiApplication::clipboard()->setText(TObjectTreeModel::SqlName(*node));
}

void TObjectBrowser::Refresh()
{
    TObjectNode* node = Current();
    if (!node)
        return;
    if (node->Kind == TObjectNodeKind::Detail || node->Kind == TObjectNodeKind::Loading)
        node = node->Parent;
    Load(node);
}

void TObjectBrowser::Compile()
{
    TObjectNode* node = CurrentObject();
    if (!node || !node->Invalid || !IsUnit(node->ObjectType))
        return;
    const QString name = OwnerDotName(*node);
    const QString alter = node->ObjectType == QLatin1String("PACKAGE BODY")
                              ? QStringLiteral("alter package %1 compile body").arg(name)
                              : QStringLiteral("alter %1 %2 compile").arg(node->ObjectType.toLower(), name);
    emit OpenTextRequested(node->Session, node->TabId,
                           alter + ";\nshow errors " + node->ObjectType.toLower() + u' ' + name + u'\n', TObjectRun::Script);
}

bool TObjectBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // Esc clears the filter rather than reaching the main window's Stop.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && !Filter->text().isEmpty()) {
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && !Filter->text().isEmpty()) {
        Filter->clear();
        return true;
    }
    if (watched == Filter && key->key() == Qt::Key_Down) {
        View->setFocus();
        if (!View->currentIndex().isValid())
            View->setCurrentIndex(Objects->index(0, 0));
        return true;
    }
    if (watched == View && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && CurrentObject()) {
        ShowDdl();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
