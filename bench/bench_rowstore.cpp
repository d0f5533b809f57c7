// Fetching 1,000,000 rows of 8 mixed columns through the access layer into the row store against
// the same fetch without the store: the median ratio of their rates, and the heap bytes the
// store takes per cell against the raw size of the data (8 bytes per number or date, the UTF-8
// length of a text).
#include "execution/GridList.h"
#include "oracle/EmbeddedDatabases.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleSession.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

constexpr int Rows = 1000000;
constexpr int Fields = 8;

void Sql(TOracleSession& session, const QString& text)
{
    TOracleQuery query(&session);
    query.SetSQL(text);
    query.Execute();
}

// A table of Rows rows: ids, names, amounts, dates, codes, quantities, notes and flags.
TOracleSession& BenchSession()
{
    static QTemporaryDir folder;
    static TOracleSession session;
    if (!session.Connected()) {
        SetEmbeddedDatabaseFolder(folder.path());
        session.LogOn("BENCH", QString(), "embedded:rowstore");
        Sql(session, "create table digits (d number(1))");
        for (int d = 0; d < 10; ++d)
            Sql(session, QString("insert into digits values (%1)").arg(d));
        Sql(session, "create table big (id number(9), name varchar2(20), amount number(9,2), created date, "
                     "code varchar2(3), qty number(5), note varchar2(40), flag number(1))");
        Sql(session, "insert into big select a.d + 10 * b.d + 100 * c.d + 1000 * e.d + 10000 * f.d + 100000 * g.d, "
                     "'Customer ' || (a.d + 10 * b.d + 100 * c.d), (a.d * 37 + c.d) / 7, "
                     "to_date('2020-01-01', 'YYYY-MM-DD') + (b.d * 10 + c.d), 'K' || e.d, f.d * 13, "
                     "'Delivery note for order ' || g.d || b.d, mod(a.d, 2) "
                     "from digits a, digits b, digits c, digits e, digits f, digits g");
        Sql(session, "commit");
    }
    return session;
}

// The processor time of this thread: on a machine shared with other work, wall time would also
// count the waits for a processor, which would fall on either side by chance.
double ThreadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

size_t Utf8Length(const QString& text)
{
    size_t length = 0;
    for (QChar c : text)
        length += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
    return length;
}

size_t RawSize(const TOracleValue& value)
{
    switch (value.Kind()) {
    case TOracleValue::Text: return Utf8Length(value.ToString());
    case TOracleValue::Binary: return size_t(value.ToBytes().size());
    case TOracleValue::Null: return 0;
    default: return 8;
    }
}

// Reads every row of the table into buffer; with a store, also keeps each row the way the
// execution thread does (a packed row per fetched row, moved to the store in batches).
// Returns the processor seconds taken and, with a store, the heap bytes per cell it holds.
double Fetch(TOracleSession& session, TGridList* store, double* bytesPerCell, double* rawPerCell)
{
    TOracleQuery query(&session);
    query.SetSQL("select id, name, amount, created, code, qty, note, flag from big");
    std::vector<TOracleValue> buffer(1001);
    std::vector<ResultRow> batch;
    const size_t before = HeapInUse();
    const double start = ThreadSeconds();
    query.Execute();
    const size_t cursor = HeapInUse() - before;
    while (!query.Eof()) {
        for (int i = 0; i < Fields; ++i)
            buffer[size_t(i)] = query.Field(i);
        if (store) {
            batch.emplace_back(Fields, buffer.data());
            if (batch.size() == 50000) {
                store->Rows.insert(store->Rows.end(), std::make_move_iterator(batch.begin()),
                                   std::make_move_iterator(batch.end()));
                batch.clear();
            }
        } else {
            benchmark::DoNotOptimize(buffer.data());
        }
        query.Next();
    }
    if (store)
        store->Rows.insert(store->Rows.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    const double seconds = ThreadSeconds() - start;
    if (store) {
        std::vector<ResultRow>().swap(batch);
        const size_t used = HeapInUse() - before - cursor;
        size_t raw = 0;
        for (const ResultRow& row : store->Rows)
            for (int i = 0; i < Fields; ++i)
                raw += RawSize(row.Value(i).Value());
        *bytesPerCell = double(used) / (double(Rows) * Fields);
        *rawPerCell = double(raw) / (double(Rows) * Fields);
    }
    return seconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Both fetches, several rounds, interleaved (the order alternating), so that a busy moment of a
// shared machine falls on both sides alike; "ratio" is the median of the rounds' rate ratios
// (with store over without). Target: 0.8 or more, memory_ratio 1.4 or less.
void BM_FetchIntoRowStoreAgainstBareFetch(benchmark::State& state)
{
    TOracleSession& session = BenchSession();
    constexpr int Rounds = 5;
    std::vector<double> ratios, withStore, bare;
    double bytesPerCell = 0;
    double rawPerCell = 0;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            double stored = 0;
            double plain = 0;
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == (round % 2 == 0)) {
                    plain = Fetch(session, nullptr, nullptr, nullptr);
                } else {
                    TGridList store;
                    stored = Fetch(session, &store, &bytesPerCell, &rawPerCell);
                }
            }
            ratios.push_back(plain / stored);
            withStore.push_back(Rows / stored);
            bare.push_back(Rows / plain);
        }
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["rows_per_s_store"] = Median(withStore);
    state.counters["rows_per_s_bare"] = Median(bare);
    state.counters["bytes_per_cell"] = bytesPerCell;
    state.counters["raw_bytes_per_cell"] = rawPerCell;
    state.counters["memory_ratio"] = bytesPerCell / rawPerCell;
}
BENCHMARK(BM_FetchIntoRowStoreAgainstBareFetch)->Unit(benchmark::kMillisecond)->Iterations(1);

}
