// The "Objects" panel: a filter box above the tree of the sessions' schemas and objects
// (TObjectTreeModel), the background reads that fill the tree as the user opens its nodes, and
// the actions on a node. What needs a query tab (a new tab with text, running it, a name put at
// the caret) is asked of the main window through the signals.
#pragma once

#include "browser/ObjectLoader.h"
#include "browser/ObjectTreeModel.h"
#include "oracle/OracleSession.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QLineEdit;
class QMenu;
class QTreeView;

// How the main window runs the text it is given.
enum class TObjectRun { None, Statement, Script };

class TObjectBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit TObjectBrowser(QWidget* parent = nullptr);
    ~TObjectBrowser() override;

    // A session that logged on (tabId -1: the main session) and one that is going away.
    void AddSession(TOracleSession* session, int tabId, const QString& caption);
    void RemoveSession(const TOracleSession* session, int tabId);
    // Stops the reads on the session and returns once it is free: before a run or a logoff.
    void StopLoads(const TOracleSession* session);
    // A statement that ran without error on the session: a CREATE, DROP, ALTER or RENAME reloads
    // the folder of the kind it names.
    void StatementRan(const TOracleSession* session, const QStringList& firstWords);

    QLineEdit* FilterBox() const { return Filter; }
    QTreeView* Tree() const { return View; }
    TObjectTreeModel* Model() const { return Objects; }

    // The actions on the current node.
    void ShowDdl();
    void SelectRows();
    void Describe();
    void InsertName();
    void CopyName();
    void Refresh();
    void Compile();

signals:
    // Text for a query tab of the node's session; run says whether and how it is run.
    void OpenTextRequested(TOracleSession* session, int tabId, const QString& text, TObjectRun run);
    void InsertNameRequested(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TObjectNode* Current() const;
    TObjectNode* CurrentObject() const;
    void Expanded(const QModelIndex& index);
    void ReopenExpanded(const TObjectNode* node);
    void Load(TObjectNode* node);
    void Read(TObjectNode* node, QList<TObjectQuery> queries,
              std::function<void(TObjectNode*, const QList<TObjectRows>&)> fill);
    void CancelLoadsUnder(const TObjectNode* node);
    void ForgetEndedReads();
    void Unload(TObjectNode* node);
    void FillParts(TObjectNode* object, const QList<TObjectRows>& parts);
    void ContextMenu(const QPoint& at);
    void Activated();

    QLineEdit* Filter = nullptr;
    QTreeView* View = nullptr;
    TObjectTreeModel* Objects = nullptr;
    QMenu* Menu = nullptr;
    QAction* CompileAction = nullptr;
    struct TRead
    {
        QPointer<TObjectLoader> Loader;
        TObjectNode* Target;
        bool ShowsLoading; // the target shows "Loading..." until the read ends
    };
    std::vector<TRead> Reads;
};
