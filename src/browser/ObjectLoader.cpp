#include "browser/ObjectLoader.h"

#include "oracle/OracleError.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleSession.h"

TObjectLoader::TObjectLoader(TOracleSession* session, QList<TObjectQuery> queries, TDone done, QObject* parent)
    : QThread(parent), Browsed(session), ThreadSession(std::make_unique<TOracleSession>()), Queries(std::move(queries)),
      Done(std::move(done))
{
    ThreadSession->ShareConnection(*session);
    // Calls on the shared connection take turns with the UI's own.
    ThreadSession->SetThreadSafe(true);
    connect(this, &QThread::finished, this, &TObjectLoader::Finish);
    start(QThread::LowPriority);
}

TObjectLoader::~TObjectLoader()
{
    wait();
}

void TObjectLoader::run()
{
    try {
        for (const TObjectQuery& q : Queries) {
            TOracleQuery query;
            query.SetSession(ThreadSession.get());
            query.SetSQL(q.Sql);
            if (q.Sql.contains(QLatin1String(":o"))) {
                query.DeclareVariable("o", otString);
                query.SetVariable("o", q.Owner);
            }
            if (q.Sql.contains(QLatin1String(":n"))) {
                query.DeclareVariable("n", otString);
                query.SetVariable("n", q.Name);
            }
            query.Execute();
            TObjectRows rows;
            for (; !query.Eof() && !Cancelled; query.Next()) {
                QStringList row;
                for (int i = 0; i < query.FieldCount(); ++i)
                    row << query.Field(i).ToString();
                rows << row;
            }
            if (Cancelled)
                return;
            Results << rows;
        }
    } catch (const TOracleError& error) {
        Error = error.Message();
    }
}

void TObjectLoader::Cancel()
{
    Cancelled = true;
    if (isRunning())
        ThreadSession->BreakExecution();
    wait();
}

void TObjectLoader::Finish()
{
    ThreadSession->LogOff();
    if (!Cancelled && Done)
        Done(Results, Error);
    deleteLater();
}
