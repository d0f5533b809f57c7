// The main window: builds every central object at start-up, does the first-activation work and
// runs the exit sequence that asks its questions and writes the settings back.
#pragma once

#include <QMainWindow>

#include <memory>

class QAction;
class QMenu;
class QToolBar;
class TCollapsibleSplitter;
class TOracleSession;
class TProject;
class TPC;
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
    QAction* Exit1 = nullptr;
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
    TPC* Pages = nullptr;
    TTree* QueryTree = nullptr;

    // Run-time fields.
    TProject* Project = nullptr;
    std::unique_ptr<TOracleSession> MainSession; // the project's session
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
    void ApplyWindowSettings();
    void CreateToolBar();
    void CreateWorkspace();
    void OpenLastProject();
    void EndMainSession();
    bool SaveProjectBeforeExit(const TCloseAllResult& closed);
    void WriteSettingsBack(int gridHeight);
    void FormDestroy();
};
