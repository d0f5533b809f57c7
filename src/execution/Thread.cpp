#include "Thread.h"

#include "execution/GridList.h"
#include "execution/HistoryText.h"
#include "execution/RunRecorder.h"
#include "execution/RunReporter.h"
#include "execution/UserDataSource.h"
#include "oracle/OracleError.h"
#include "oracle/OracleScript.h"
#include "oracle/OracleSession.h"
#include "oracle/StatementStack.h"
#include "settings/ProgramDir.h"
#include "settings/ProgramSettings.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QPlainTextEdit>

#include <vector>

TMyThread::TMyThread(const TInputs& inputs) : In(inputs), ThreadSession(std::make_unique<TOracleSession>())
{
    ThreadSession->ShareConnection(*In.Session);
    In.Script->SetSession(ThreadSession.get());
    Commands = std::make_unique<TScriptCommands>(
        *In.Script, ThreadSession.get(), ResultMessage,
        TScriptCommands::TSettings {{ProgramDir(), ProgramSettings.SpoolDir}, ProgramSettings.ShowSQLInScript, In.PrepareScript});
    Commands->Attach(In.AsScript);
    ThreadSession->EnableServerOutput(TScriptCommands::ServerOutputBuffer);
    connect(this, &QThread::finished, this, &TMyThread::ThreadDone);
    setStackSize(uint(StatementThreadStackSize));
    start(QThread::LowestPriority);
}

TMyThread::~TMyThread()
{
    wait();
}

template <class F>
void TMyThread::OnUiThread(F&& f)
{
    QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

QString TMyThread::ElapsedSecondsText(qint64 milliseconds)
{
    QString text = QString::number(double(milliseconds) / 1000.0, 'g', 15);
    return text.replace('.', QLocale().decimalPoint());
}

void TMyThread::run()
{
    QElapsedTimer timer;
    timer.start();
    Started = QDateTime::currentDateTime();
    try {
        In.Script->Execute();
    } catch (const TOracleError& error) {
        // Reading server output between commands failed (the connection is gone).
        ReportError(error);
    }
    const qint64 executeMs = timer.elapsed();
    ElapsedText = ElapsedSecondsText(executeMs);
    ElapsedMs = executeMs;
    // Read here: the statement is closed by the time the run is recorded.
    RowsProcessed = In.Script->Query()->RowsProcessed();
    ReturnsRows = In.Script->Query()->FieldCount() > 0;
    Executed = true;
    OnUiThread([this] { In.Reporter->SetRunImage(In.TabId, 4); });
    // A script stopped by the user still shows what it wrote before the stop.
    if (In.AsScript) {
        OnUiThread([this] { ShowScriptOutput(); });
        return;
    }
    if (Cancelled)
        return;
    // A grid run's seconds read "execute / fetch": the fetch lasts until the last row arrived.
    if (FetchRows())
        ElapsedText += " / " + ElapsedSecondsText(timer.elapsed() - executeMs);
    ElapsedMs = timer.elapsed();
}

void TMyThread::ShowScriptOutput()
{
    if (!In.OutputMemo)
        return;
    QStringList lines = In.Script->Output;
    // The broken statement reports the cancel itself; a stop between statements has no error.
    const QString cancelText =
        TOracleError::Make(TOracleError::UserCancel, "user requested cancel of current operation").Message();
    if (Cancelled && !(lines.size() > 0 && lines.last().contains(cancelText)))
        lines << cancelText;
    In.OutputMemo->setPlainText(lines.join('\n'));
}

namespace {
// Rows reach the grid at least this often while a fetch goes on.
constexpr qint64 DeliveryIntervalMs = 100;
// A batch never grows beyond this many rows, which bounds the rows in flight.
constexpr size_t MaxBatchRows = 50000;
}

bool TMyThread::FetchRows()
{
    FetchedRows = 0;
    TOracleQuery* query = In.Script->Query();
    const int fields = query->FieldCount();
    if (fields > ResultRow::MaxCells) {
        ResultMessage.Set(QStringLiteral("Tarnwick-005: The result has %1 columns; at most %2 can be shown")
                              .arg(fields)
                              .arg(ResultRow::MaxCells));
        return false;
    }
    OnUiThread([this] { BuildResultColumns(); });
    if (fields == 0)
        return false;
    std::vector<TOracleValue> buffer(size_t(ResultRow::MaxCells));
    std::vector<ResultRow> batch;
    QElapsedTimer sinceDelivery;
    sinceDelivery.start();
    try {
        while (!query->Eof()) {
            // A cancel that came just as the statements finished stops the fetch too.
            if (!KeepFetching || Cancelled)
                break;
            for (int i = 0; i < fields; ++i)
                buffer[size_t(i)] = query->Field(i);
            batch.emplace_back(fields, buffer.data());
            ++FetchedRows;
            if (batch.size() >= MaxBatchRows || ((batch.size() & 63) == 0 && sinceDelivery.elapsed() >= DeliveryIntervalMs)) {
                HandOverRows(batch);
                sinceDelivery.restart();
            }
            if (!ProgramSettings.FetchAll && FetchedRows >= ProgramSettings.MaxFetchRecords)
                break;
            query->Next();
        }
    } catch (const TOracleError& error) {
        ReportError(error);
    }
    HandOverRows(batch);
    return true;
}

void TMyThread::HandOverRows(std::vector<ResultRow>& batch)
{
    if (batch.empty())
        return;
    bool post = false;
    {
        std::lock_guard lock(PendingMutex);
        if (PendingRows.empty())
            PendingRows.swap(batch);
        else
            PendingRows.insert(PendingRows.end(), std::make_move_iterator(batch.begin()),
                               std::make_move_iterator(batch.end()));
        batch.clear();
        post = !DeliveryPosted;
        DeliveryPosted = true;
    }
    if (post)
        QMetaObject::invokeMethod(this, [this] { DeliverRows(); }, Qt::QueuedConnection);
}

void TMyThread::DeliverRows()
{
    std::vector<ResultRow> rows;
    {
        std::lock_guard lock(PendingMutex);
        rows.swap(PendingRows);
        DeliveryPosted = false;
    }
    if (In.DataSource)
        In.DataSource->AppendFetchedRows(rows);
    else
        In.RowStore->Rows.insert(In.RowStore->Rows.end(), std::make_move_iterator(rows.begin()),
                                 std::make_move_iterator(rows.end()));
}

void TMyThread::ReportError(const TOracleError& error)
{
    // A cancel's own message stands; the error it provoked says nothing more.
    if (!Cancelled)
        ResultMessage.Set(error.Message());
}

void TMyThread::BuildResultColumns()
{
    if (!In.DataSource)
        return;
    TOracleQuery* query = In.Script->Query();
    const int fields = query->FieldCount();
    In.DataSource->SetEditable(In.EditMode);
    for (int i = 0; i < fields; ++i) {
        const QString name = query->FieldName(i);
        // The trailing ROWID of a Run For Update is stored in the rows but gets no column.
        if (In.EditMode && i == fields - 1 && name == "ROWID")
            break;
        TColumnType type = TColumnType::String;
        switch (query->FieldType(i)) {
        case otFloat: type = TColumnType::Double; break;
        case otDate:
        case otTimestamp: type = TColumnType::Date; break;
        default: break;
        }
        In.DataSource->AddColumn(name, type);
    }
}

void TMyThread::Cancel()
{
    // Marked first, so that the error the break provokes on the worker finds it.
    Cancelled = true;
    Commands->Cancel();
    if (Executed) {
        ResultMessage.Set("Tarnwick-003: Row fetching canceled");
        KeepFetching = false;
    } else {
        ResultMessage.Set("breaked");
        ThreadSession->BreakExecution();
        if (In.AsScript)
            In.Script->SkipRemainingCommands();
    }
    requestInterruption();
}

void TMyThread::ThreadDone()
{
    // Rows handed over last are still queued; the completion reports them in the store.
    DeliverRows();
    const QString message = ResultMessage.Get();
    if (In.AsScript && In.OutputMemo && (message.isEmpty() || !KeepFetching || Cancelled))
        In.OutputMemo->setVisible(true);
    // The script outlives this run: it must not call back into it.
    Commands->Detach();
    In.Script->SetSession(nullptr);
    if (ThreadSession->CheckConnection())
        ThreadSession->LogOff();
    Commands->CloseSpool();
    RecordRun(message);
    In.Reporter->ExecutionFinished(In.TabId, message, ElapsedText, FetchedRows);
    deleteLater();
}

void TMyThread::RecordRun(const QString& message)
{
    if (!In.Recorder)
        return;
    TRunRecord record;
    record.Started = Started;
    record.ElapsedMs = ElapsedMs;
    record.Session = In.Session->LogonUsername() + '@' + In.Session->LogonDatabase();
    record.QueryName = In.QueryName;
    record.Text = RemovePasswords(In.Script->SentCommands.join("\n"));
    record.Rows = In.AsScript || !ReturnsRows ? RowsProcessed : qint64(FetchedRows);
    if (message == "breaked")
        record.Error = "Cancelled";
    else if (!message.isEmpty())
        record.Error = FirstLine(message);
    else if (In.Script->FailedCommands() > 0)
        record.Error = FirstLine(In.Script->ErrorText());
    In.Recorder->RecordRun(record);
}
