// One query tab: the SQL editor with its four-section status line, the bind variables panel
// beside it and the result area below a splitter, and the state of the query's current run.
// Built entirely in code by its constructor.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QPlainTextEdit;
class QTimer;
class TCollapsibleSplitter;
class TDictionaryLists;
class TEditor;
class TEditorPopupTableList;
class TFrame_grid;
class TFrame_gridnav;
class TGridList;
class TMediator;
class TMyThread;
class TOracleScript;
class TOracleSession;
class TPC;
class TQueryNode;
class TStatusHeader;
class TThreadUpdateDictionary;
class Tframe_bindv;
class TUserDataSource;

class TMyTabSheet : public QWidget
{
    Q_OBJECT

public:
    // The first tab of an empty container is the preview tab: its result area starts collapsed.
    explicit TMyTabSheet(TPC* container);
    ~TMyTabSheet() override;

    void SetCoordinator(TMediator* coordinator);
    // Empties the row store and builds a new grid frame with a fresh data source.
    void RebuildResultGrid();
    void CreateOutputMemo();
    void UpdateStatusLine();
    void TabShow();
    void SaveScriptOutput();
    void DestroyTabControls();
    // Starts the run of a request that the run queue dispatched: the tab's text (its selection,
    // else the whole editor) goes into the script component and a thread runs it.
    void PrepareAndStartRun();
    // The run entries: each queues one request for the tab's session.
    void RunCurrent();
    void RunAsScript();
    void RunForUpdate();
    // Withdraws a queued request and interrupts a running one.
    void StopRun();
    void CommitTab();
    void RollbackTab();

    // Substitution variables (MyTabSheetVariables.cpp). CollectVariables rebuilds DefineList
    // from the text to run and tells whether it uses any.
    bool CollectVariables();
    void PushVariableValues();
    void RefreshVariableValues();
    void ClearVariableValues();

    // The dictionary pop-up and the load of the own session's dictionary (MyTabSheetDictionary.cpp).
    // backspace: filter as if the last character were already deleted; forced: open it whatever
    // the word at the caret (Ctrl+Space).
    void ShowDictionaryPopup(bool backspace, bool forced);
    void InsertChosenName();
    void PopupTimerTick();
    void PopupListExit();
    void HidePopupList();
    void StartTabDictionaryLoad();
    void CancelTabDictionaryLoad();

    // Editor handlers. EditorKeyDown may clear key (0) to keep it from the editor.
    void EditorKeyDown(int& key);
    void EditorKeyUp(int key);
    void EditorKeyPress();
    void EditorClick();

    // Replaces the editor's text without creating undo history, so the tab stays unmodified.
    void SetEditorText(const QString& text);
    // Empties the undo history: the text now matches the project.
    void ClearUndoHistory();
    void FocusEditor();
    int PageIndex() const;

    int LastKey = 0;
    QTimer* PopupTimer = nullptr;
    QWidget* EditorPanel = nullptr;
    QWidget* ResultPanel = nullptr;
    QWidget* BindPanel = nullptr;
    Tframe_bindv* BindFrame = nullptr;
    // The own session's dictionary (names, types, owners); none while the tab uses the main
    // session or no load has filled it.
    std::shared_ptr<TDictionaryLists> DictionaryLists;
    QPointer<TThreadUpdateDictionary> DictionaryThread; // the own session's load, until it ends
    TEditorPopupTableList* PopupList = nullptr;
    QStringList DefineList;
    TMyThread* Thread = nullptr; // not owned: a thread frees itself
    TStatusHeader* StatusHeader = nullptr;
    QString UpdateTable;
    TCollapsibleSplitter* BindSplitter = nullptr;
    QPlainTextEdit* OutputMemo = nullptr;
    std::unique_ptr<TGridList> RowStore;
    // The provider-mode data source over RowStore, handed to the result grid and the thread.
    TUserDataSource* DataSource = nullptr;
    TFrame_grid* GridFrame = nullptr;     // rebuilt for every grid run
    TFrame_gridnav* NavFrame = nullptr;   // one for the tab's lifetime
    TEditor* Editor = nullptr;
    TCollapsibleSplitter* ResultSplitter = nullptr;
    TOracleSession* TabSession = nullptr;
    std::unique_ptr<TOracleScript> Script;
    int TabId = 0;
    TQueryNode* QueryNode = nullptr;
    bool Running = false;
    bool Queued = false;
    bool ScriptOutputShown = false;
    bool EditMode = false;
    bool ExplainPlanRequested = false;
    bool StopRequested = false;
    bool DescribeRun = false;
    bool DescribeUsageError = false;
    int StatementLine = 0;
    int SelectionCaretLine = -1;
    TMediator* Coordinator = nullptr;
    bool DictionaryDone = false;
    bool DictionaryRunning = false;
    bool ReportConnectionLoss = false;
    int ImageIndex = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TRunKind { Current, Script, ForUpdate };
    void RunEntry(TRunKind kind);
    // The tab's own session, else the main session.
    TOracleSession* RunSession() const;
    // Checks the run's session before a request is queued; a lost one is cleaned up and told.
    bool RunConnectionAlive();
    bool HasDefineLine(const QString& name) const;
    void CollectCommandVariables(const QString& commandText);
    // Opens the bind variables panel, or closes it; true when it has just become visible.
    bool ShowBindPanel(bool show);
    // Starts the execution thread on the script's lines.
    void StartThread();
    void CreateEditor();
    void CreatePopupList();
    void PlacePopupList(bool visible);
    // Pop-up keys pressed in the editor; false when the key is kept from the editor.
    bool PopupKeyDown(int key);
    void CreateStatusHeader();
    void FillStatusSections();

    TPC* Container;
    bool SettingText = false;
};
