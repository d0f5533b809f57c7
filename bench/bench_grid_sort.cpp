// Sorting a 1,000,000-row result by a header click in the grid, against the limit of what a sort
// can do: std::stable_sort of the same column's values extracted beforehand (QString, double,
// date-time in milliseconds), both measured in the same run, in turns, for a text, a number and
// a date column. The grid's time runs from the click until the new order is shown, with the
// window's events served between the sort's steps; "ratio_*" is the median of the grid's time
// over the plain sort's (target: 2 or less), "events_*" how often the window's 0 ms timer fired
// during the grid's sort (0 would mean a frozen window).
#include "execution/FrameGrid.h"
#include "execution/GridList.h"
#include "execution/GridSortModel.h"
#include "execution/UserDataSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int Rows = 1000000;
enum TColumn { TextColumn, NumberColumn, DateColumn };

struct TResult
{
    TGridList Store;
    TUserDataSource Source {&Store};
    TFrame_grid Frame {&Source};

    TResult()
    {
        Source.AddColumn("NAME", TColumnType::String);
        Source.AddColumn("AMOUNT", TColumnType::Double);
        Source.AddColumn("CREATED", TColumnType::Date);
        QRandomGenerator random(7);
        std::vector<ResultRow> batch;
        for (int i = 0; i < Rows; ++i) {
            const quint32 n = random.generate();
            const TOracleValue values[] = {
                TOracleValue(QString("Customer %1 of region %2").arg(n % 250000).arg(n % 37)),
                n % 3 == 0 ? TOracleValue(qint64(n % 100000)) : TOracleValue(double(n % 10000000) / 100),
                TOracleValue(QDate(2000, 1, 1).addDays(n % 9000), QTime::fromMSecsSinceStartOfDay(int(n % 86400) * 1000))};
            batch.emplace_back(3, values);
        }
        Source.AppendFetchedRows(batch);
        Frame.EndFetch();
        Frame.resize(900, 600);
        Frame.show();
    }
};

TResult& Result()
{
    static TResult result;
    return result;
}

template <class Key>
double PlainSort(TColumn column, Key (*extract)(const TOracleValue&))
{
    TResult& result = Result();
    std::vector<std::pair<Key, int>> keys;
    keys.reserve(Rows);
    for (int row = 0; row < Rows; ++row)
        keys.emplace_back(extract(result.Source.GetCellValue(row, column)), row);
    QElapsedTimer timer;
    timer.start();
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    benchmark::DoNotOptimize(keys.data());
    return ms;
}

double PlainSortOf(TColumn column)
{
    switch (column) {
    case TextColumn: return PlainSort<QString>(column, [](const TOracleValue& v) { return v.ToString(); });
    case NumberColumn: return PlainSort<double>(column, [](const TOracleValue& v) { return v.ToDouble(); });
    case DateColumn:
        return PlainSort<qint64>(column, [](const TOracleValue& v) {
            return v.DatePart().toJulianDay() * 86400000 + v.TimePart().msecsSinceStartOfDay();
        });
    }
    return 0;
}

// The header click and the wait until the new order shows; the window's events are counted.
double GridSort(TColumn column, int* events)
{
    TResult& result = Result();
    TGridSortModel* model = result.Frame.SortModel();
    model->sort(-1);
    QHeaderView* header = result.Frame.dbgrid->horizontalHeader();
    header->setSortIndicator(-1, Qt::AscendingOrder);
    QApplication::processEvents();
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QElapsedTimer timer;
    timer.start();
    ticker.start();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    while (model->Sorting())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *events = ticks;
    if (model->ShownSortColumn() != column)
        return -1;
    return ms;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_HeaderClickSortAgainstStableSort(benchmark::State& state)
{
    Result();
    constexpr int Rounds = 5;
    const char* names[] = {"text", "number", "date"};
    for (auto _ : state) {
        for (TColumn column : {TextColumn, NumberColumn, DateColumn}) {
            std::vector<double> ratios, grid, plain;
            int events = 0;
            for (int round = 0; round < Rounds; ++round) {
                double g = 0;
                double p = 0;
                if (round % 2 == 0) {
                    p = PlainSortOf(column);
                    g = GridSort(column, &events);
                } else {
                    g = GridSort(column, &events);
                    p = PlainSortOf(column);
                }
                if (g < 0) {
                    state.SkipWithError("the grid did not sort");
                    return;
                }
                ratios.push_back(g / p);
                grid.push_back(g);
                plain.push_back(p);
            }
            state.counters[std::string("ratio_") + names[column]] = Median(ratios);
            state.counters[std::string("grid_ms_") + names[column]] = Median(grid);
            state.counters[std::string("plain_ms_") + names[column]] = Median(plain);
            state.counters[std::string("events_") + names[column]] = events;
        }
    }
}
BENCHMARK(BM_HeaderClickSortAgainstStableSort)->Unit(benchmark::kMillisecond)->Iterations(1);

}

int main(int argc, char** argv)
{
    static char platformOption[] = "-platform";
    static char platformName[] = "offscreen";
    int appArgc = 3;
    char* appArgv[] = {argv[0], platformOption, platformName, nullptr};
    QApplication app(appArgc, appArgv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
