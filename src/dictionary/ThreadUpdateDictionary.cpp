#include "ThreadUpdateDictionary.h"

#include "dictionary/DictionaryLists.h"
#include "dictionary/DictionaryReporter.h"
#include "oracle/OracleError.h"
#include "oracle/OracleScript.h"
#include "oracle/OracleSession.h"
#include "settings/ProgramSettings.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

namespace {
// Rows reach the lists at least this often while the load goes on.
constexpr qint64 DeliveryIntervalMs = 100;
// How long a cancel waits for the worker to let go of the session; a break ends the running
// call at once, so this is only reached when the server does not answer the break.
constexpr int CancelWaitMs = 10000;
}

TThreadUpdateDictionary::TThreadUpdateDictionary(TOracleSession* session, int tabId,
                                                 TDictionaryReporter* coordinator,
                                                 std::shared_ptr<TDictionaryLists>& lists)
    : ThreadSession(std::make_unique<TOracleSession>()), TabId(tabId), Coordinator(coordinator)
{
    ThreadSession->ShareConnection(*session);
    // The setting is read once here: a load started with the pop-up off leaves the lists alone.
    if (ProgramSettings.ShowPopup) {
        lists = std::make_shared<TDictionaryLists>();
        Lists = lists;
        Coordinator->SetDictionaryStatus("Updating dictionary...");
    }
    connect(this, &QThread::finished, this, &TThreadUpdateDictionary::ThreadDone);
    // Not IdlePriority: on Linux that is the idle class, which runs only while no other process
    // wants the processor, so a busy machine would hold the load back for minutes. Being on a
    // thread of its own is what keeps the window responsive.
    start(QThread::LowestPriority);
}

TThreadUpdateDictionary::~TThreadUpdateDictionary()
{
    wait();
}

QStringList TThreadUpdateDictionary::DictionaryQuery()
{
    return {
        "select object_name, object_type, owner from (",
        "select object_name, object_type, owner from all_objects",
        "where object_type NOT in ('SYNONYM','JAVA CLASS','JAVA RESOURCE','JAVA SOURCE','PACKAGE BODY')",
        "union",
        "select object_name, object_type, owner from all_objects o1 where owner in ('PUBLIC',USER) and object_type='SYNONYM'",
        "and not exists (select 1 from all_objects o2 where o1.object_name=o2.object_name and o2.object_type<>'SYNONYM')",
        ")",
        "order by 1",
    };
}

void TThreadUpdateDictionary::run()
{
    if (!Lists)
        return;
    TOracleScript script;
    script.SetSession(ThreadSession.get());
    script.OnError = [this](TOracleScript& failed) { SetLoadMessage(failed.ErrorText()); };
    script.OutputOptions = TOracleScript::ooFeedback;
    script.KeepOutput = false;
    script.SetLines(DictionaryQuery());
    Executing = true;
    try {
        script.Execute();
    } catch (const TOracleError& error) {
        SetLoadMessage(error.Message());
    }
    Executing = false;
    if (Cancelled || script.FailedCommands() > 0)
        return;
    try {
        ReadRows(*script.Query());
    } catch (const TOracleError& error) {
        // A lost connection ends the read quietly: the lists keep what was read.
        if (error.ErrorCode() != TOracleError::NotConnected && ThreadSession->CheckConnection())
            SetLoadMessage(error.Message());
    }
}

void TThreadUpdateDictionary::ReadRows(TOracleQuery& query)
{
    TDictionaryLists batch;
    QElapsedTimer sinceDelivery;
    sinceDelivery.start();
    int sinceCheck = 0;
    while (!query.Eof() && !Cancelled && ThreadSession->Connected()) {
        batch.Append(query.Field(0).ToString(), query.Field(1).ToString(), query.Field(2).ToString());
        if (++sinceCheck == 256) {
            sinceCheck = 0;
            if (sinceDelivery.elapsed() >= DeliveryIntervalMs) {
                HandOver(batch);
                sinceDelivery.restart();
            }
        }
        query.Next();
    }
    HandOver(batch);
}

void TThreadUpdateDictionary::HandOver(TDictionaryLists& batch)
{
    if (batch.Count() == 0)
        return;
    bool post = false;
    {
        std::lock_guard lock(Guard);
        if (!Pending)
            Pending = std::make_unique<TDictionaryLists>();
        Pending->Append(batch);
        post = !DeliveryPosted;
        DeliveryPosted = true;
    }
    batch.Clear();
    if (post)
        QMetaObject::invokeMethod(this, [this] { DeliverRows(); }, Qt::QueuedConnection);
}

void TThreadUpdateDictionary::DeliverRows()
{
    std::unique_ptr<TDictionaryLists> rows;
    {
        std::lock_guard lock(Guard);
        rows.swap(Pending);
        DeliveryPosted = false;
    }
    if (rows && Lists)
        Lists->Append(*rows);
}

void TThreadUpdateDictionary::SetLoadMessage(const QString& message)
{
    std::lock_guard lock(Guard);
    // A cancel's "breaked" stands; the error its break provoked says nothing more.
    if (!Cancelled)
        LoadMessage = message;
}

void TThreadUpdateDictionary::Cancel()
{
    {
        std::lock_guard lock(Guard);
        Cancelled = true;
        LoadMessage = "breaked";
    }
    if (Coordinator)
        Coordinator->SetDictionaryStatus("Dictionary update breaked.");
    // Only the statement's execution is broken: between fetched rows the flag is enough, and a
    // break that found no call running could hit the next statement on the connection.
    if (Executing)
        ThreadSession->BreakExecution();
    requestInterruption();
    wait(QDeadlineTimer(CancelWaitMs));
}

void TThreadUpdateDictionary::ThreadDone()
{
    // Rows handed over last are still queued; the lists get them before the end is reported.
    DeliverRows();
    if (Lists)
        Lists->Squeeze();
    ThreadSession->LogOff();
    QString message;
    {
        std::lock_guard lock(Guard);
        message = LoadMessage;
    }
    if (Coordinator)
        Coordinator->DictionaryLoadFinished(this, TabId, Cancelled, message);
    deleteLater();
}
