// One background read of the object browser: a few dictionary queries run on a session object
// of its own that shares the browsed session's connection, their rows handed to the UI thread
// when all have run. It frees itself after reporting.
#pragma once

#include "browser/ObjectQueries.h"

#include <QList>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class TOracleSession;

using TObjectRows = QList<QStringList>;

class TObjectLoader : public QThread
{
    Q_OBJECT
public:
    // done runs on the UI thread with the rows of every query, or with the error that stopped them.
    using TDone = std::function<void(const QList<TObjectRows>& results, const QString& error)>;
    TObjectLoader(TOracleSession* session, QList<TObjectQuery> queries, TDone done, QObject* parent);
    ~TObjectLoader() override;

    const TOracleSession* Session() const { return Browsed; }
    // UI thread: breaks the read and returns once the session is free; nothing is reported.
    void Cancel();

protected:
    void run() override;

private:
    void Finish();

    const TOracleSession* Browsed;
    std::unique_ptr<TOracleSession> ThreadSession;
    const QList<TObjectQuery> Queries;
    TDone Done;
    std::atomic<bool> Cancelled {false};
    QList<TObjectRows> Results;
    QString Error;
};
