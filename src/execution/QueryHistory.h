// The query history file "History.db": an SQLite database of its own, in WAL mode, written by a
// worker thread of its own so that recording never holds up a run. A file that cannot be opened
// or written never stops anything; the first failure is reported once through Failed.
#pragma once

#include "execution/RunRecorder.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;

class TQueryHistory : public QObject
{
    Q_OBJECT
public:
    struct TRetention
    {
        int Days = 90;
        int Rows = 100000;
    };

    // Opens (or creates) the file on the worker and drops what the retention no longer keeps.
    TQueryHistory(const QString& fileName, const TRetention& retention);
    // Writes what is still queued, then closes the file.
    ~TQueryHistory() override;

    // UI thread; returns at once. Recorded follows once the entry is in the file.
    void Record(const TRunRecord& record);
    // UI thread; returns at once.
    void Delete(qint64 id);
    // Every kept entry, newest first, read on a connection of the caller's own.
    std::vector<TRunRecord> ReadAll() const;
    // Waits until the worker has written everything queued so far.
    void Flush();

    QString FileName() const { return File; }

signals:
    void Recorded(const TRunRecord& record);
    void Failed(const QString& message);

private:
    using TJob = std::function<void(sqlite3*)>;
    void Post(TJob job);
    void Work();
    bool Open();
    void Prune(const TRetention& retention);
    void Insert(TRunRecord record);
    void ReportFailure(const QString& what);

    QString File;
    sqlite3* Db = nullptr; // worker only
    bool FailureReported = false; // worker only
    std::mutex QueueMutex;
    std::condition_variable QueueChanged;
    std::deque<TJob> Queue;
    int Busy = 0; // jobs taken but not finished; guarded by QueueMutex
    bool Stopping = false;
    std::thread Worker;
};
