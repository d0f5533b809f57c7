// What the query history keeps of one finished run, and the interface through which the
// execution thread hands it over on the UI thread. The coordinator implements it.
#pragma once

#include <QDateTime>
#include <QString>

struct TRunRecord
{
    qint64 Id = 0;          // given by the history file; 0 until stored
    QDateTime Started;
    qint64 ElapsedMs = 0;
    QString Session;        // user@database, never a password
    QString QueryName;
    QString Text;           // as sent, variables substituted, passwords removed
    qint64 Rows = 0;        // fetched by a query, else processed by the last statement
    QString Error;          // empty: the run went well; else the error's first line
};

class TRunRecorder
{
public:
    virtual ~TRunRecorder() = default;
    // Must return at once: the run's completion waits for it.
    virtual void RecordRun(const TRunRecord& record) = 0;
};
