// The query history at its retention limit: narrowing 100,000 entries as the user types a search
// (one key at a time, each a new search over every entry; under 16 ms a key keeps typing
// smooth), and the cost a run pays to record itself (the hand-over to the history's worker,
// under 1 ms).
#include "execution/QueryHistory.h"
#include "workspace/HistoryModel.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Entries = 100000;

TRunRecord Run(int i)
{
    TRunRecord record;
    record.Id = i + 1;
    record.Started = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(i);
    record.ElapsedMs = i % 5000;
    record.Session = i % 3 ? "SCOTT@prod" : "DEMO@embedded:demo";
    record.QueryName = QString("Query%1").arg(i % 40);
    record.Text = QString("select o.order_id, o.customer_id, sum(l.amount) from orders o join order_lines l "
                          "on l.order_id = o.order_id where o.customer_id = %1 group by o.order_id, o.customer_id;")
                      .arg(i);
    record.Rows = i % 100;
    record.Error = i % 50 ? QString() : QString("ORA-00942: table or view does not exist");
    return record;
}

void BM_SearchPerKey(benchmark::State& state)
{
    THistoryModel model;
    std::vector<TRunRecord> newestFirst;
    for (int i = Entries; i-- > 0;)
        newestFirst.push_back(Run(i));
    model.SetEntries(std::move(newestFirst));
    // The search as it grows key by key, then typed afresh, again and again: the first key of
    // each round searches every entry.
    const QString typed = "customer_id = 4711 scott";
    int length = 0;
    for (auto _ : state) {
        length = length % typed.size() + 1;
        model.SetSearchText(typed.left(length));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["entries"] = Entries;
}
BENCHMARK(BM_SearchPerKey)->Unit(benchmark::kMillisecond);

void BM_RecordARun(benchmark::State& state)
{
    QTemporaryDir dir;
    TQueryHistory history(dir.filePath("History.db"), TQueryHistory::TRetention());
    int i = 0;
    for (auto _ : state)
        history.Record(Run(i++));
    history.Flush(); // after the timed loop: the worker's writing is not the run's cost
}
// A fixed number of runs: the worker writes each of them to the file after the timed loop.
BENCHMARK(BM_RecordARun)->Iterations(5000)->Unit(benchmark::kMicrosecond);

}
