// Saving a 1,000,000-row grid as .xlsx and as CSV the way Save As does, row by row through the
// export writers: the time, and the most heap the export held beyond the rows themselves
// (sampled every 10,000 rows), for the first 100,000 rows and for all of them. An export in
// constant memory holds about as much after a million rows as after a hundred thousand
// ("memory_growth" near 1; the workbook's rows wait in a temporary file, not the heap).
#include "execution/GridExport.h"
#include "execution/GridList.h"
#include "execution/UserDataSource.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>

namespace {

constexpr int Rows = 1000000;

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

struct TResult
{
    TGridList Store;
    TUserDataSource Source {&Store};
    TGridExportTable Table;

    TResult()
    {
        for (const char* name : {"ID", "NAME", "AMOUNT", "CREATED"})
            Table.Names << name;
        Table.Types = {TColumnType::Double, TColumnType::String, TColumnType::Double, TColumnType::Date};
        for (int column = 0; column < Table.Names.size(); ++column)
            Source.AddColumn(Table.Names[column], Table.Types[column]);
        std::vector<ResultRow> batch;
        for (int i = 0; i < Rows; ++i) {
            const TOracleValue values[] = {TOracleValue(qint64(i)), TOracleValue(QString("Customer %1").arg(i % 5000)),
                                           TOracleValue(i / 8.0), TOracleValue(QDate(2020, 1, 1).addDays(i % 900), QTime(0, 0))};
            batch.emplace_back(4, values);
        }
        Source.AppendFetchedRows(batch);
        Table.RowCount = Rows;
        Table.Value = [this](int row, int column) { return Source.GetCellValue(row, column); };
    }
};

TResult& Result()
{
    static TResult result;
    return result;
}

void ExportOnce(benchmark::State& state, TGridExportKind kind, const char* suffix)
{
    TResult& result = Result();
    QTemporaryDir folder;
    for (auto _ : state) {
        const QString path = folder.filePath(QString("grid.") + suffix);
        const size_t before = HeapInUse();
        size_t peakAt100k = 0;
        size_t peak = 0;
        QElapsedTimer timer;
        timer.start();
        {
            auto writer = StartGridExport(result.Table, kind, path);
            for (int row = 0; row < Rows; ++row) {
                writer->WriteRow(row);
                if (row % 10000 == 0) {
                    peak = std::max(peak, HeapInUse() - std::min(HeapInUse(), before));
                    if (row <= 100000)
                        peakAt100k = peak;
                }
            }
            writer->Finish();
        }
        state.counters["export_ms"] = double(timer.nsecsElapsed()) / 1e6;
        state.counters["heap_mb_100k"] = double(peakAt100k) / 1e6;
        state.counters["heap_mb_1m"] = double(peak) / 1e6;
        state.counters["memory_growth"] = double(peak) / double(std::max<size_t>(peakAt100k, 1));
    }
}

void BM_ExportXlsx(benchmark::State& state)
{
    ExportOnce(state, TGridExportKind::Excel, "xlsx");
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportCsv(benchmark::State& state)
{
    ExportOnce(state, TGridExportKind::Csv, "csv");
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

}
