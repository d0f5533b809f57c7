// The execution thread of one run of a query tab: it runs the tab's script component on a
// session object of its own that shares the tab session's connection (so a break from the UI
// thread reaches the running call), then reads the rows of the last statement into the row
// store (grid mode) or hands the script output to the output pane (script mode). Fetched rows
// reach the store in batches on the UI thread while the fetch goes on, so the grid shows the
// first rows early and never reads the store while it grows. It frees itself after reporting
// its completion on the UI thread.
#pragma once

#include "execution/ResultRow.h"
#include "execution/ScriptCommands.h"

#include <QDateTime>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QPlainTextEdit;
class TGridList;
class TOracleError;
class TOracleScript;
class TOracleSession;
class TRunRecorder;
class TRunReporter;
class TUserDataSource;

class TMyThread : public QThread
{
    Q_OBJECT
public:
    struct TInputs
    {
        TOracleSession* Session = nullptr; // the tab's own session, else the main session
        bool AsScript = false;             // Run As Script: output to OutputMemo, no grid
        QPlainTextEdit* OutputMemo = nullptr;
        TGridList* RowStore = nullptr;     // emptied by the caller
        TUserDataSource* DataSource = nullptr; // gets the result's columns (grid mode)
        bool EditMode = false;             // Run For Update: a trailing ROWID gets no column
        int TabId = -1;
        TRunReporter* Reporter = nullptr;
        TRunRecorder* Recorder = nullptr; // told of the finished run, when set
        QString QueryName;
        TOracleScript* Script = nullptr;   // loaded with the text and its output options
        std::function<void(TOracleScript&)> PrepareScript; // applied to nested "@" scripts
    };

    // Starts the run at once; the caller keeps the object only to call Cancel while the tab runs.
    explicit TMyThread(const TInputs& inputs);
    ~TMyThread() override;

    void Cancel(); // UI thread
    // Rows read into the store so far; readable from any thread while the fetch runs.
    int FetchedRowCount() const { return FetchedRows; }

    // Whole seconds with milliseconds as the shortest decimal ("1.234", "2").
    static QString ElapsedSecondsText(qint64 milliseconds);

protected:
    void run() override; // Execute

private:
    // Reads the rows into the store; false when the result has no columns to fetch.
    bool FetchRows();
    // Worker: queues fetched rows for the UI thread. UI thread: moves the queued rows into the
    // row store through the grid's model, so the store is only ever touched on the UI thread.
    void HandOverRows(std::vector<ResultRow>& batch);
    void DeliverRows();
    void ReportError(const TOracleError& error);
    void BuildResultColumns(); // UI thread
    void ShowScriptOutput();   // UI thread
    void ThreadDone();         // UI thread, after run
    void RecordRun(const QString& message); // UI thread
    // Runs f on the UI thread and waits for it.
    template <class F>
    void OnUiThread(F&& f);

    TInputs In;
    std::unique_ptr<TOracleSession> ThreadSession;
    TResultMessage ResultMessage;
    std::unique_ptr<TScriptCommands> Commands;
    std::atomic<int> FetchedRows {0};
    QString ElapsedText;
    QDateTime Started;
    qint64 ElapsedMs = 0;
    qint64 RowsProcessed = 0; // by the last statement
    bool ReturnsRows = false;
    std::atomic<bool> KeepFetching {true};
    std::atomic<bool> Executed {false};
    std::atomic<bool> Cancelled {false};
    std::mutex PendingMutex; // guards PendingRows and DeliveryPosted
    std::vector<ResultRow> PendingRows;
    bool DeliveryPosted = false;
};
