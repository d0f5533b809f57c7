// The PL/SQL interpreter's loop speed: a block counting 1,000,000 times with one assignment of
// integer arithmetic per turn, against the same loop as a recursive query run by the sqlite3
// library in the same process. The two take turns (the order alternating, so that a busy moment
// of the machine falls on both alike); the counters are the medians of the runs' processor
// times in milliseconds, and "ratio" (the block's over the query's) is the figure to keep
// within 20. Both compute the sum of the first 1,000,000 odd numbers, 10^12, which each run checks.
#include "engine/EngineDatabase.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <time.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int Rounds = 5;
constexpr qint64 Expected = 1000000000000;

const char* const Block = "declare\n"
                          "  n number := 0;\n"
                          "begin\n"
                          "  for i in 1 .. 1000000 loop\n"
                          "    n := n + i * 2 - 1;\n"
                          "  end loop;\n"
                          "  :result := n;\n"
                          "end;";

const char* const Query = "WITH RECURSIVE c(i, n) AS (SELECT 1, 1 UNION ALL SELECT i + 1, n + (i + 1) * 2 - 1 FROM c WHERE i < 1000000)"
                          " SELECT max(n) FROM c";

double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_PlsqlLoopAgainstRecursiveQuery(benchmark::State& state)
{
    QTemporaryDir folder;
    TEngineDatabase database(folder.filePath("bench.db"), QStringLiteral("BENCH"), 200);
    sqlite3* plain = nullptr;
    sqlite3_open(":memory:", &plain);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(plain, Query, -1, &query, nullptr);
    std::vector<double> plsql, sqlite;
    for (auto _ : state) {
        for (int n = 0; n < Rounds * 2; ++n) {
            const double start = ThreadMilliseconds();
            qint64 result = 0;
            if ((n % 2 == 0) == (n / 2 % 2 == 0)) {
                TEngineBinds binds;
                database.Execute(QString::fromLatin1(Block), binds);
                const TEngineValue value = binds.value(QStringLiteral("RESULT"));
                result = std::holds_alternative<qint64>(value) ? std::get<qint64>(value) : 0;
                plsql.push_back(ThreadMilliseconds() - start);
            } else {
                if (sqlite3_step(query) == SQLITE_ROW)
                    result = sqlite3_column_int64(query, 0);
                sqlite3_reset(query);
                sqlite.push_back(ThreadMilliseconds() - start);
            }
            if (result != Expected) {
                state.SkipWithError("a loop gave a wrong sum");
                break;
            }
        }
    }
    sqlite3_finalize(query);
    sqlite3_close(plain);
    if (plsql.empty() || sqlite.empty())
        return;
    const double plsqlMedian = Median(plsql);
    const double sqliteMedian = Median(sqlite);
    state.counters["plsql_ms"] = plsqlMedian;
    state.counters["sqlite_ms"] = sqliteMedian;
    state.counters["ratio"] = sqliteMedian > 0 ? plsqlMedian / sqliteMedian : 0.0;
}
BENCHMARK(BM_PlsqlLoopAgainstRecursiveQuery)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
