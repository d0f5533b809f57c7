// The dictionary loader: one background load of the names, types and owners of the objects a
// session can see, for the editor's pop-up. It reads on a session object of its own that shares
// the session's connection, at the lowest priority, and hands the rows over in batches that are
// appended to the lists on the UI thread, so the lists are only ever touched there and a pop-up
// shown during the load lists what has arrived. It frees itself after reporting its end.
#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

class TDictionaryLists;
class TDictionaryReporter;
class TOracleQuery;
class TOracleSession;

class TThreadUpdateDictionary : public QThread
{
    Q_OBJECT
public:
    // Starts the load at once. With the pop-up switched on, lists is replaced by a new empty set
    // that the load fills; with it off the load reads nothing and only reports its end.
    // session must be connected.
    TThreadUpdateDictionary(TOracleSession* session, int tabId, TDictionaryReporter* coordinator,
                            std::shared_ptr<TDictionaryLists>& lists);
    ~TThreadUpdateDictionary() override;

    // UI thread. Stops the load and returns once the worker has let go of the session, so that
    // a statement or a logoff that follows has the connection to itself.
    void Cancel();
    // Reports nothing more: the coordinator is going away.
    void Detach() { Coordinator = nullptr; }

    // The dictionary query, one script line each.
    static QStringList DictionaryQuery();

protected:
    void run() override; // Execute

private:
    void ReadRows(TOracleQuery& query);
    // Worker: queues a batch for the UI thread. UI thread: appends the queued rows to Lists.
    void HandOver(TDictionaryLists& batch);
    void DeliverRows();
    void SetLoadMessage(const QString& message);
    void ThreadDone(); // UI thread, after run

    std::unique_ptr<TOracleSession> ThreadSession;
    const int TabId;
    TDictionaryReporter* Coordinator; // UI thread only
    std::shared_ptr<TDictionaryLists> Lists; // none with the pop-up off
    std::atomic<bool> Cancelled {false};
    std::atomic<bool> Executing {false};
    std::mutex Guard; // LoadMessage, Pending and DeliveryPosted
    QString LoadMessage;
    std::unique_ptr<TDictionaryLists> Pending;
    bool DeliveryPosted = false;
};
