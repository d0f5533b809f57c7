// The history file's worker: one queue of jobs run in order on one SQLite connection.
#include "QueryHistory.h"

#include <sqlite3.h>

namespace {

constexpr const char* Schema = "create table if not exists history ("
                               " id integer primary key autoincrement,"
                               " started text not null,"
                               " elapsed_ms integer not null,"
                               " session text not null,"
                               " query_name text not null,"
                               " sql_text text not null,"
                               " row_count integer not null,"
                               " error text not null)";

constexpr const char* StartedFormat = "yyyy-MM-dd HH:mm:ss.zzz";

QString FromUtf8(const unsigned char* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

void BindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

}

TQueryHistory::TQueryHistory(const QString& fileName, const TRetention& retention) : File(fileName)
{
    Worker = std::thread([this] { Work(); });
    Post([this, retention](sqlite3*) {
        if (Open())
            Prune(retention);
    });
}

TQueryHistory::~TQueryHistory()
{
    {
        std::lock_guard lock(QueueMutex);
        Stopping = true;
    }
    QueueChanged.notify_all();
    Worker.join();
    sqlite3_close(Db);
}

void TQueryHistory::Post(TJob job)
{
    {
        std::lock_guard lock(QueueMutex);
        Queue.push_back(std::move(job));
    }
    QueueChanged.notify_all();
}

void TQueryHistory::Work()
{
    for (;;) {
        TJob job;
        {
            std::unique_lock lock(QueueMutex);
            QueueChanged.wait(lock, [this] { return Stopping || !Queue.empty(); });
            if (Queue.empty())
                return;
            job = std::move(Queue.front());
            Queue.pop_front();
            ++Busy;
        }
        job(Db);
        {
            std::lock_guard lock(QueueMutex);
            --Busy;
        }
        QueueChanged.notify_all();
    }
}

void TQueryHistory::Flush()
{
    std::unique_lock lock(QueueMutex);
    QueueChanged.wait(lock, [this] { return Queue.empty() && Busy == 0; });
}

bool TQueryHistory::Open()
{
    if (sqlite3_open_v2(File.toUtf8().constData(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        ReportFailure("cannot be opened");
        sqlite3_close(Db);
        Db = nullptr;
        return false;
    }
    // Another program holding the file briefly is waited for, never for long.
    sqlite3_busy_timeout(Db, 200);
    if (sqlite3_exec(Db, "pragma journal_mode=wal", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_exec(Db, Schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        ReportFailure("cannot be prepared");
        sqlite3_close(Db);
        Db = nullptr;
        return false;
    }
    return true;
}

void TQueryHistory::Prune(const TRetention& retention)
{
    sqlite3_stmt* statement = nullptr;
    const char* sql = "delete from history where started < ?1"
                      " or id <= (select id from history order by id desc limit 1 offset ?2)";
    if (sqlite3_prepare_v2(Db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        ReportFailure("cannot be cleaned up");
        return;
    }
    BindText(statement, 1, QDateTime::currentDateTime().addDays(-retention.Days).toString(StartedFormat));
    sqlite3_bind_int(statement, 2, std::max(retention.Rows, 0));
    if (sqlite3_step(statement) != SQLITE_DONE)
        ReportFailure("cannot be cleaned up");
    sqlite3_finalize(statement);
}

void TQueryHistory::Record(const TRunRecord& record)
{
    Post([this, record](sqlite3*) { Insert(record); });
}

void TQueryHistory::Insert(TRunRecord record)
{
    if (!Db && !Open())
        return;
    sqlite3_stmt* statement = nullptr;
    const char* sql = "insert into history (started, elapsed_ms, session, query_name, sql_text, row_count, error)"
                      " values (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
    if (sqlite3_prepare_v2(Db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        ReportFailure("cannot be written");
        return;
    }
    BindText(statement, 1, record.Started.toString(StartedFormat));
    sqlite3_bind_int64(statement, 2, record.ElapsedMs);
    BindText(statement, 3, record.Session);
    BindText(statement, 4, record.QueryName);
    BindText(statement, 5, record.Text);
    sqlite3_bind_int64(statement, 6, record.Rows);
    BindText(statement, 7, record.Error);
    const bool written = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    if (!written) {
        ReportFailure("cannot be written");
        return;
    }
    record.Id = sqlite3_last_insert_rowid(Db);
    QMetaObject::invokeMethod(this, [this, record] { emit Recorded(record); }, Qt::QueuedConnection);
}

void TQueryHistory::Delete(qint64 id)
{
    Post([this, id](sqlite3* db) {
        if (!db)
            return;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "delete from history where id = ?1", -1, &statement, nullptr) != SQLITE_OK) {
            ReportFailure("cannot be written");
            return;
        }
        sqlite3_bind_int64(statement, 1, id);
        if (sqlite3_step(statement) != SQLITE_DONE)
            ReportFailure("cannot be written");
        sqlite3_finalize(statement);
    });
}

std::vector<TRunRecord> TQueryHistory::ReadAll() const
{
    std::vector<TRunRecord> records;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(File.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return records;
    }
    sqlite3_busy_timeout(db, 200);
    sqlite3_stmt* statement = nullptr;
    const char* sql = "select id, started, elapsed_ms, session, query_name, sql_text, row_count, error"
                      " from history order by id desc";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            TRunRecord record;
            record.Id = sqlite3_column_int64(statement, 0);
            record.Started = QDateTime::fromString(FromUtf8(sqlite3_column_text(statement, 1)), StartedFormat);
            record.ElapsedMs = sqlite3_column_int64(statement, 2);
            record.Session = FromUtf8(sqlite3_column_text(statement, 3));
            record.QueryName = FromUtf8(sqlite3_column_text(statement, 4));
            record.Text = FromUtf8(sqlite3_column_text(statement, 5));
            record.Rows = sqlite3_column_int64(statement, 6);
            record.Error = FromUtf8(sqlite3_column_text(statement, 7));
            records.push_back(std::move(record));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return records;
}

void TQueryHistory::ReportFailure(const QString& what)
{
    if (FailureReported)
        return;
    FailureReported = true;
    const QString message = QStringLiteral("The query history file %1 %2: %3. Runs go on without being recorded.")
                                .arg(File, what, Db ? QString::fromUtf8(sqlite3_errmsg(Db)) : QString());
    QMetaObject::invokeMethod(this, [this, message] { emit Failed(message); }, Qt::QueuedConnection);
}
