// Fetch speed of the access layer against the bare SQLite C API: the same 1,000,000 rows of
// eight mixed columns, read from the same embedded file in the same run. The counter "ratio"
// is the access layer's row rate over the bare rate; the target is at least 0.70.
#include "oracle/OracleQuery.h"
#include "oracle/OracleSession.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

namespace {

constexpr int RowCount = 1000000;
const char* const FetchQuery = "select * from fetch_rows";

// Creates the file once per run, outside every timed loop.
QString DatabaseFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath("fetch.db");
        sqlite3* db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        const QByteArray script = QStringLiteral(
            "PRAGMA journal_mode=WAL;"
            "CREATE TABLE fetch_rows (id NUMBER(9), amount NUMBER(12,2), name VARCHAR2(30), code VARCHAR2(10),"
            " created DATE, quantity NUMBER(5), ratio FLOAT, note VARCHAR2(60));"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO fetch_rows SELECT i, i * 1.25, 'customer ' || i, printf('C%05d', i % 100000),"
            " strftime('%Y-%m-%d %H:%M:%S', 1600000000 + i * 60, 'unixepoch'), i % 1000, i / 7.0,"
            " CASE WHEN i % 3 = 0 THEN NULL ELSE 'note for row number ' || i END FROM n;")
                                       .arg(RowCount)
                                       .toUtf8();
        if (sqlite3_exec(db, script.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_close(db);
        return file;
    }();
    return path;
}

// Reads every column with the call that suits its storage, as a hand-written client would.
qint64 FetchBare(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, FetchQuery, -1, &statement, nullptr);
    qint64 rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < 8; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(statement, i));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(statement, i));
                break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text(statement, i));
                benchmark::DoNotOptimize(sqlite3_column_bytes(statement, i));
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

qint64 FetchThroughLayer(TOracleSession& session)
{
    TOracleQuery query(&session);
    query.SetSQL(FetchQuery);
    query.Execute();
    qint64 rows = 0;
    for (; !query.Eof(); query.Next()) {
        for (int i = 0; i < 8; ++i)
            benchmark::DoNotOptimize(query.Field(i));
        ++rows;
    }
    return rows;
}

void BM_FetchRatio(benchmark::State& state)
{
    const QString file = DatabaseFile();
    TOracleSession session;
    session.LogOn("bench", QString(), file);
    double bareSeconds = 0;
    double layerSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const qint64 bareRows = FetchBare(file);
        bareSeconds += timer.nsecsElapsed() / 1e9;
        timer.restart();
        const qint64 layerRows = FetchThroughLayer(session);
        const double seconds = timer.nsecsElapsed() / 1e9;
        layerSeconds += seconds;
        if (bareRows != RowCount || layerRows != RowCount)
            state.SkipWithError("wrong row count");
        state.SetIterationTime(seconds);
    }
    const double iterations = double(state.iterations());
    state.counters["bare_rows_per_s"] = RowCount * iterations / bareSeconds;
    state.counters["layer_rows_per_s"] = RowCount * iterations / layerSeconds;
    state.counters["ratio"] = bareSeconds / layerSeconds;
    state.SetItemsProcessed(state.iterations() * RowCount);
}

} // namespace

BENCHMARK(BM_FetchRatio)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
