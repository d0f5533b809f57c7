// The coordinator: the one object through which the main window, the project, the trees, the
// tab container, the query tabs, the execution thread's completion and the dictionary loader
// reach each other. Exactly one exists, the global `Mediator`, created at start-up and kept
// until the process ends. Every operation runs on the UI thread.
#pragma once

#include "dictionary/DictionaryReporter.h"
#include "dictionary/ThreadUpdateDictionary.h"
#include "execution/RunRecorder.h"
#include "execution/RunReporter.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QTimer;
class TForm1;
class TOracleSession;
class TPC;
class TProject;
class TQueryHistory;
class TQueryNode;
class TDictionaryLists;
class TObjectBrowser;
class TSQueueTree;
class TTree;

class TMediator : public TRunReporter, public TRunRecorder, public TDictionaryReporter
{
public:
    TMediator();
    ~TMediator() override;
    TMediator(const TMediator&) = delete;
    TMediator& operator=(const TMediator&) = delete;

    void AttachMainForm(TForm1* form);
    void AttachProject(TProject* project);
    void AttachQueryTree(TTree* tree);
    void AttachSessionTree(TSQueueTree* tree);
    void AttachPages(TPC* pages);
    void AttachHistory(TQueryHistory* history);

    TOracleSession* MainSession() const;
    static bool ThemesActive();
    QString WindowTitle() const;

    // Tabs and toolbar (MediatorTabs.cpp).
    void UpdateControls();
    bool IsTabModified(int pageIndex) const;
    void ClearModifiedMark(int pageIndex);
    int FindTabIndex(int tabId) const;
    void OpenQueryTab(int pageIndex, TQueryNode* node, bool newConnection, const std::optional<QString>& sqlText,
                      const QString& name, int& tabId);
    void CloseTab(int pageIndex);
    void RenameQueryTab(int pageIndex, const QString& name, int tabId);

    // Query tree commands and the preview (MediatorQueries.cpp).
    void AddQuery(bool asSubquery);
    void RenameSelectedQuery();
    bool PrepareDeleteSelectedQueries();
    void PreviewSelectedQuery();
    void RefreshPreview();

    // Saving with the user's answers (MediatorSave.cpp). False: the user cancelled.
    bool SaveProjectWithPrompts(bool saveAs, bool answeredYesToAll, bool answeredNoToAll);

    // Sessions: transaction state, commit questions, connection checks (MediatorSessions.cpp).
    void UpdateTransactionButtons(TOracleSession* session);
    bool HasOpenTransaction(TOracleSession* session);
    // mode 1: the main session; mode 2: a tab's own session, named by the tab's caption.
    void PromptCommitBeforeLogoff(TOracleSession* session, int mode, const QString& tabCaption = QString());
    bool CheckSessionAlive(TOracleSession* session, int sessionKey);
    void ResetMainSessionTabs();
    void CommitMainSession();
    void RollbackMainSession();
    // Interrupts what still runs on a session before it is logged off; bounded, since a break
    // does not end a transaction (the logoff's RollbackOnDisconnect decides what remains).
    static void InterruptBeforeLogoff(TOracleSession* session);
    void OpenFocusedQueryWithNewConnection();
    void EndTabConnection(int tabId, const QString& name);

    // The run queue of the session tree (MediatorQueue.cpp). The session key is the tab's id
    // for a tab's own session and -1 for the main session.
    void EnqueueRun(int tabId, int sessionKey, TOracleSession* session);
    void DispatchRun(TOracleSession* session, int sessionKey);
    void QueueTimerTick();
    void DequeueRun(int tabId, bool releaseSession);
    void RenameQueueEntry(int tabId, const QString& name);
    void AddSessionNode(TOracleSession* session, int tabId);
    void RemoveSessionNode(TOracleSession* session, int tabId);
    // Stops a dictionary load that runs on the session a run is about to use; the load is
    // started again after the run (RefreshDictionaries).
    void StopConflictingWork(TOracleSession* session, int sessionKey);

    // Dictionary loads (MediatorDictionary.cpp). Every loader is created here, so that the
    // loads still running when the main window goes are stopped with it.
    TThreadUpdateDictionary* CreateDictionaryLoader(TOracleSession* session, int tabId,
                                                    std::shared_ptr<TDictionaryLists>& lists);
    void StartDictionaryLoad(TOracleSession* session);
    // Stops the load that reads the session (the main session's or a tab's own) and returns
    // once the session is free: before a logoff and its commit question.
    void StopDictionaryLoad(TOracleSession* session);
    void SetDictionaryStatus(const QString& text) override;
    void DictionaryLoadFinished(TThreadUpdateDictionary* loader, int tabId, bool cancelled,
                                const QString& message) override;

    // Completion of a run, on the UI thread (MediatorRun.cpp).
    void SetRunImage(int tabId, int image) override;
    void ExecutionFinished(int tabId, const QString& message, const QString& elapsedText, int rowCount) override;
    // Hands the run to the query history file, when there is one.
    void RecordRun(const TRunRecord& record) override;

    // Run For Update write-back on the active tab (MediatorWriteBack.cpp). Each throws the
    // database's error when its statement fails.
    TOracleSession* ActiveTabSession() const;
    void WriteBackRow(int row);
    void InsertRowInDatabase(int row);
    void DeleteRowInDatabase(int row);

    TSQueueTree* SessionTree = nullptr;
    QTimer* QueueTimer = nullptr;
    QPointer<TThreadUpdateDictionary> DictionaryThread; // the main session's load, until it ends
    // The main session's dictionary; none until a load with the pop-up on has started.
    std::shared_ptr<TDictionaryLists> DictionaryLists;
    bool ReportConnectionLoss = false;
    bool DictionaryDone = false;
    bool DictionaryRunning = false;
    int DictionaryLoads = 0;
    TForm1* MainForm = nullptr;
    TTree* QueryTree = nullptr;
    TProject* Project = nullptr;
    TPC* Pages = nullptr;
    TQueryHistory* History = nullptr;
    // The "Objects" panel, which follows the sessions of the session tree; none in tests without a window.
    TObjectBrowser* ObjectBrowser = nullptr;
    int LastShownPageIndex = -1;

private:
    // The error dialog of a failed run, the caret on the error, and the clean-up after a lost
    // connection.
    void ReportRunError(int tabId, const QString& message);
    void StopAllDictionaryLoads();

    std::vector<QPointer<TThreadUpdateDictionary>> DictionaryLoaders;
};

extern TMediator* Mediator;
