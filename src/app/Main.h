// The main window: builds every central object at start-up, does the first-activation work and
// runs the exit sequence that asks its questions and writes the settings back.
#pragma once

#include <QMainWindow>

#include <memory>

class QAction;
class QMenu;
class QToolBar;
class TCollapsibleSplitter;
class TMyTabSheet;
class TOracleSession;
class TProject;
class TPC;
class TSQueueTree;
class TStatusHeader;
class TTree;

// What closing all query tabs ended with, for the commands that continue afterwards.
struct TCloseAllResult
{
    bool Cancelled = false;
    bool NoTabRunning = true;
    bool YesToAll = false;
    bool NoToAll = false;
};

class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void FormCreate();
    void FormActivate();
    void exit_form();
    void Exit1Click();
    void Contents1Click();
    void SetProjectCaption();
    // Closes every idle query tab, asking about modified ones. With showRunningMessage the user
    // is told when running tabs had to stay open.
    TCloseAllResult MyCloseAllPages(bool showRunningMessage);
    // Stores the active tab's text into its query and frees the tab.
    void CloseEditedSheet();

    // Sessions (MainSessions.cpp).
    void LogonMain();
    void mmLoginClick();
    void mmLogoffClick();
    // End Connection for the selected query of the tree.
    void EndConnection1Click();
    // New Connection and End Connection for the active tab.
    void mmNewConnection1Click();
    void mmEndConnection1Click();
    void Commit1Click();
    void Rollback1Click();
    // Ends a tab's own connection: withdraws its waiting run, interrupts what still runs, asks
    // the commit question for that tab and frees the session.
    void EndConnectionOfTab(TMyTabSheet* sheet);
    // The run commands of the Run menu (MainRun.cpp).
    void mmRunClick();
    void mmRunCClick();
    void mmRunASClick();
    void mmRunFUClick();
    void mmStopClick();
    void mmShowExecutionPlanClick();

    // Design components.
    QWidget* Panel2 = nullptr;         // left panel: query tree above the session tree
    QWidget* Panel1 = nullptr;         // right panel: the tab container
    TCollapsibleSplitter* cxSplitter1 = nullptr;
    TCollapsibleSplitter* TreeSplitter = nullptr;
    QWidget* QueryTreePanel = nullptr;   // upper part of Panel2
    QWidget* SessionTreePanel = nullptr; // lower part of Panel2, governed by TreeSplitter
    TStatusHeader* StatusBar = nullptr;
    QMenu* Fi1 = nullptr;
    QAction* mmLogin = nullptr;
    QAction* mmLogoff = nullptr;
    QMenu* mmTab = nullptr;
    QAction* mmNewConnection1 = nullptr;
    QAction* mmEndConnection1 = nullptr;
    QMenu* mmRun = nullptr;
    QAction* Commit1 = nullptr;
    QAction* Rollback1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* mmRunC = nullptr;
    QAction* mmRunAS = nullptr;
    QAction* mmRunFU = nullptr;
    QAction* mmStop = nullptr;
    QAction* mmShowExecutionPlan = nullptr;
    QMenu* Help2 = nullptr;
    QAction* Contents1 = nullptr;
    QToolBar* ToolBar = nullptr;
    QAction* tbSave = nullptr;
    QAction* tbPrint = nullptr;
    QAction* tbPrintPreview = nullptr;
    QAction* tbUndo = nullptr;
    QAction* tbRedo = nullptr;
    QAction* tbRunC = nullptr;
    QAction* tbRunAS = nullptr;
    QAction* tbRunFU = nullptr;
    QAction* tbStop = nullptr;
    QAction* tbCommit = nullptr;
    QAction* tbRollback = nullptr;
    TPC* Pages = nullptr;
    TTree* QueryTree = nullptr;
    TSQueueTree* SessionTree = nullptr;

    // Run-time fields.
    TProject* Project = nullptr;
    std::unique_ptr<TOracleSession> MainSession; // the project's session
    bool NoOracleClient = false;
    bool CanClose = false;
    bool FirstActivation = false;
    bool Exiting = false;
    bool StatusBarNative = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateDesignComponents();
    void CreateRunCommands();
    void RunCurrentCommand(bool explainPlan);
    // The active tab when it is connected; otherwise the lost-connection message and none.
    TMyTabSheet* ConnectedActiveTab();
    void ApplyWindowSettings();
    void CreateToolBar();
    void CreateWorkspace();
    void OpenLastProject();
    void EndMainSession(bool projectModified);
    // Removes the main session's node, interrupts it and logs it off without committing.
    void DisconnectMainSession();
    bool AnyTabRunning() const;
    bool SaveProjectBeforeExit(const TCloseAllResult& closed);
    void WriteSettingsBack(int gridHeight);
    void FormDestroy();
};
