// The main window: builds every central object at start-up, does the first-activation work and
// runs the exit sequence that asks its questions and writes the settings back.
#pragma once

#include <QMainWindow>
#include <QStringList>

#include <memory>

class QAction;
class QDockWidget;
class QMenu;
class QTabWidget;
class QToolBar;
class TCollapsibleSplitter;
class TFindDialog;
class TFrame_History;
class TMenuShortcuts;
class TObjectBrowser;
enum class TObjectRun;
class TReplaceDialog;
class TMyTabSheet;
class TOracleSession;
class TProject;
class TQueryHistory;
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
    void SetProjectCaption();
    // Files named on the command line, opened at the first activation in place of the last
    // project: the project file, then each script file as a query of it.
    QString CommandLineProject;
    QStringList CommandLineScripts;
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

    // File menu and the project commands (MenuFile.cpp, MainProject.cpp).
    void Fi1Click();
    void mmNewClick();
    void mmOpenClick();
    void mmSaveClick();
    void mmSaveAs2Click();
    void mmSSOutputClick();
    void mmCloseSheetClick();
    void CloseAllPages1Click();

    // Edit menu: the text commands on the active tab's editor, grid and output pane
    // (MenuEdit.cpp, EditCommands.cpp, FindCommands.cpp).
    void Edit1Click();
    void Undo1Click();
    void Redo1Click();
    void Cut1Click();
    void Copy1Click();
    void mmCopyRowsClick();
    void Paste1Click();
    void Clear1Click();
    void SelectAll1Click();
    void Comment1Click();
    void UnComment1Click();
    void Find1Click();
    void FindNext1Click();
    void Replace1Click();
    void LSFindDialogWFind();
    void LSReplaceDialogWFind();
    void LSReplaceDialogWReplace();

    // Tabs menu (MenuTabs.cpp).
    void mmTabClick();
    void NextTab1Click();
    void PreviousTab1Click();
    // The tab container's change event.
    void PageControlonChange();

    // Tree menu and the query tree's pop-up menu (MenuTree.cpp).
    void ree1Click();
    void TreePopupMenuPopup();
    void mmOpenNodeClick();
    void mmPreviewQueryClick();
    void Delete1Click();

    // View menu and the "Objects" panel (MainObjects.cpp).
    void CreateViewMenu();
    void CreateObjectBrowser(QWidget* projectSide);
    void mmViewObjectsClick();
    void OpenObjectText(TOracleSession* session, int tabId, const QString& text, TObjectRun run);

    // Grid menu (MenuGrid.cpp).
    void Grid1Click();

    // Tools and Help menus (MenuToolsHelp.cpp).
    void ImportScripts1Click();
    void mmHistoryClick();
    void Options1Click();
    void Contents1Click();
    void About1Click();

    // The tab container's pop-up menu (PagePopupMenu.cpp).
    void PagePopupMenuPopup();

    // Design components.
    QWidget* Panel2 = nullptr;         // left panel: query tree above the session tree
    QWidget* Panel1 = nullptr;         // right panel: the tab container
    TCollapsibleSplitter* cxSplitter1 = nullptr;
    TCollapsibleSplitter* TreeSplitter = nullptr;
    QWidget* QueryTreePanel = nullptr;   // upper part of Panel2
    QWidget* SessionTreePanel = nullptr; // lower part of Panel2, governed by TreeSplitter
    TStatusHeader* StatusBar = nullptr;
    TMenuShortcuts* Shortcuts = nullptr;
    QTabWidget* LeftTabs = nullptr;      // Panel2's "Project" (the two trees) and "Objects" tabs
    TObjectBrowser* ObjectBrowser = nullptr;
    QMenu* View1 = nullptr;
    QAction* mmViewProject = nullptr;
    QAction* mmViewObjects = nullptr;

    QMenu* Fi1 = nullptr;
    QAction* mmNew = nullptr;
    QAction* mmOpen = nullptr;
    QAction* mmSave = nullptr;
    QAction* mmSaveAs2 = nullptr;
    QAction* mmSSOutput = nullptr;
    QAction* mmCloseSheet = nullptr;
    QAction* mmCloseAll = nullptr;
    QAction* mmLogin = nullptr;
    QAction* mmLogoff = nullptr;
    QAction* mmPrintSheet = nullptr;
    QAction* mmPrintPreview = nullptr;
    QAction* PrinterSetup1 = nullptr;
    QAction* Exit1 = nullptr;

    QMenu* Edit2 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* mmCopyRows = nullptr; // hidden; its shortcut still works
    // The grid's copy forms, on the active tab's grid selection.
    QMenu* mmCopyGridAs = nullptr;
    QAction* Paste1 = nullptr;
    QAction* Clear1 = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* Comment1 = nullptr;
    QAction* UnComment1 = nullptr;
    QAction* Find1 = nullptr;
    QAction* FindNext1 = nullptr;
    QAction* Replace1 = nullptr;
    TFindDialog* LSFindDialogW = nullptr;
    TReplaceDialog* LSReplaceDialogW = nullptr;

    QMenu* mmTab = nullptr;
    QAction* NextTab1 = nullptr;
    QAction* PreviousTab1 = nullptr;
    QAction* mmNewConnection1 = nullptr;
    QAction* mmEndConnection1 = nullptr;

    QMenu* mmRun = nullptr;
    QAction* mmRunC = nullptr;
    QAction* mmRunAS = nullptr;
    QAction* mmRunFU = nullptr;
    QAction* mmStop = nullptr;
    QAction* mmShowExecutionPlan = nullptr;
    QAction* Commit1 = nullptr;
    QAction* Rollback1 = nullptr;

    QMenu* ree1 = nullptr;
    QAction* mmOpenNode = nullptr;
    QAction* mmPreviewQuery = nullptr;
    QAction* AddQuery1 = nullptr;
    QAction* mmAddSubquery = nullptr;
    QAction* mmDeleteQuery = nullptr;
    QAction* mmRenameQuery = nullptr;
    QAction* mmPrintNode = nullptr; // hidden
    QAction* mmNewConnection = nullptr;
    QAction* mmEndConnection = nullptr;

    QMenu* Grid1 = nullptr;
    QAction* mmGoToFirst = nullptr;
    QAction* mmGoToPrev = nullptr;
    QAction* mmGoToNext = nullptr;
    QAction* mmGoToLast = nullptr;
    QAction* mmInsert = nullptr;
    QAction* mmDelete = nullptr;
    QAction* mmAccept = nullptr;
    QAction* mmCancel = nullptr;
    QAction* mmSaveAs = nullptr;

    QMenu* ools1 = nullptr;
    QAction* ImportScripts1 = nullptr;
    QAction* mmHistory = nullptr;
    QAction* Options1 = nullptr;

    QMenu* Help2 = nullptr;
    QAction* Contents1 = nullptr;
    QAction* About1 = nullptr;

    QToolBar* ToolBar = nullptr;
    QAction* tbNew = nullptr;
    QAction* tbOpen = nullptr;
    QAction* tbSave = nullptr;
    QAction* tbPrint = nullptr;
    QAction* tbPrintPreview = nullptr;
    QAction* tbCut = nullptr;
    QAction* tbCopy = nullptr;
    QAction* tbPaste = nullptr;
    QAction* tbUndo = nullptr;
    QAction* tbRedo = nullptr;
    QAction* tbRunC = nullptr;
    QAction* tbRunAS = nullptr;
    QAction* tbRunFU = nullptr;
    QAction* tbStop = nullptr;
    QAction* tbCommit = nullptr;
    QAction* tbRollback = nullptr;

    QMenu* PagePopupMenu = nullptr;
    QAction* Cut2 = nullptr;
    QAction* Copy2 = nullptr;
    QAction* Paste2 = nullptr;
    QAction* Clear2 = nullptr;
    QAction* pmSelectAll = nullptr;
    QAction* Comment2 = nullptr;
    QAction* UnComment2 = nullptr;
    QAction* pmSSOutput = nullptr;
    QAction* pmCloseSheet = nullptr;
    QAction* pmCloseAll = nullptr;
    QAction* pmPrintSheet = nullptr;
    QAction* pmNewConnection1 = nullptr;
    QAction* pmEndConnection1 = nullptr;

    QMenu* TreePopupMenu = nullptr;
    QAction* ptOpenQuery = nullptr;
    QAction* ptPrintNode = nullptr;
    QAction* PrintTree = nullptr; // hidden
    QAction* Add1 = nullptr;
    QAction* ptAddSubquery = nullptr;
    QAction* Delete1 = nullptr;
    QAction* RenameQuery1 = nullptr;
    QAction* NewConnection = nullptr;
    QAction* EndConnection1 = nullptr;

    TPC* Pages = nullptr;
    TTree* QueryTree = nullptr;
    TSQueueTree* SessionTree = nullptr;
    QDockWidget* HistoryDock = nullptr;
    TFrame_History* HistoryPanel = nullptr;

    // Run-time fields.
    TProject* Project = nullptr;
    std::unique_ptr<TOracleSession> MainSession; // the project's session
    std::unique_ptr<TQueryHistory> History;       // "History.db" in the program folder
    bool NoOracleClient = false;
    bool CanClose = false;
    bool FirstActivation = false;
    bool Exiting = false;
    bool StatusBarNative = false;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateDesignComponents();
    // One per menu, in the order of the menu bar; each builds its items and its enabling rule.
    void CreateFileMenu();
    void CreateEditMenu();
    void CreateCopyGridAsMenu();
    void CreateTabsMenu();
    void CreateRunMenu();
    void CreateTreeMenu();
    void CreateGridMenu();
    void CreateToolsAndHelpMenus();
    void CreatePagePopupMenu();
    void CreateTreePopupMenu();
    void CreateFindDialogs();
    void RunCurrentCommand(bool explainPlan);
    // The active tab when it is connected; otherwise the lost-connection message and none.
    TMyTabSheet* ConnectedActiveTab();
    void ApplyWindowSettings();
    void CreateToolBar();
    // Close Query's steps after the running check: the tab's own connection, then its text.
    void CloseActiveQuery();
    void CreateWorkspace();
    void CreateHistoryPanel(); // MainHistory.cpp
    void PasteHistoryStatement(const QString& text);
    void OpenLastProject();
    void OpenCommandLineFiles(); // MainCommandLine.cpp
    void EndMainSession(bool projectModified);
    // Removes the main session's node, interrupts it and logs it off without committing.
    void DisconnectMainSession();
    bool AnyTabRunning() const;
    bool SaveProjectBeforeExit(const TCloseAllResult& closed);
    void WriteSettingsBack(int gridHeight);
    void FormDestroy();
};
