// The result grid's model at scale: the work of one screen of cells (40 rows of 8 columns, read
// as the view reads them, display text) at random scroll positions, for results of 10,000 and
// 1,000,000 rows, straight from the data source and through the grid's sort model. The time
// per screen should not grow with the row count.
#include "execution/GridList.h"
#include "execution/GridSortModel.h"
#include "execution/UserDataSource.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int ScreenRows = 40;
constexpr int Columns = 8;

struct TResult
{
    TGridList Store;
    std::unique_ptr<TUserDataSource> Source;
    std::unique_ptr<TGridSortModel> Sorted;
};

// Rows like a typical query's: ids, names, amounts, dates, codes, quantities, notes and flags.
TResult& Result(int rows)
{
    static std::map<int, std::unique_ptr<TResult>> results;
    std::unique_ptr<TResult>& result = results[rows];
    if (!result) {
        result = std::make_unique<TResult>();
        result->Source = std::make_unique<TUserDataSource>(&result->Store);
        for (const char* name : {"ID", "NAME", "AMOUNT", "CREATED", "CODE", "QTY", "NOTE", "FLAG"})
            result->Source->AddColumn(name, TColumnType::String);
        std::vector<ResultRow> batch;
        for (int i = 0; i < rows; ++i) {
            const TOracleValue values[Columns] = {
                TOracleValue(qint64(i)), TOracleValue(QString("Customer %1").arg(i % 1000)), TOracleValue(i / 7.0),
                TOracleValue(QDate(2020, 1, 1).addDays(i % 1000), QTime(0, 0)), TOracleValue(QString("K%1").arg(i % 10)),
                TOracleValue(qint64(i % 13)), TOracleValue(QString("Delivery note for order %1").arg(i)),
                TOracleValue(qint64(i % 2))};
            batch.emplace_back(Columns, values);
        }
        result->Source->AppendFetchedRows(batch);
        result->Sorted = std::make_unique<TGridSortModel>(result->Source.get());
    }
    return *result;
}

void ReadScreens(benchmark::State& state, const QAbstractItemModel& model)
{
    QRandomGenerator random(42);
    const int rows = model.rowCount();
    for (auto _ : state) {
        const int top = random.bounded(rows - ScreenRows);
        for (int row = top; row < top + ScreenRows; ++row)
            for (int column = 0; column < Columns; ++column)
                benchmark::DoNotOptimize(model.data(model.index(row, column), Qt::DisplayRole));
    }
    state.SetItemsProcessed(state.iterations() * ScreenRows * Columns);
}

void BM_ScreenFromDataSource(benchmark::State& state)
{
    ReadScreens(state, *Result(int(state.range(0))).Source);
}
BENCHMARK(BM_ScreenFromDataSource)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_ScreenThroughSortModel(benchmark::State& state)
{
    ReadScreens(state, *Result(int(state.range(0))).Sorted);
}
BENCHMARK(BM_ScreenThroughSortModel)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}
