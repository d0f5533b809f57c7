// Saving and loading projects of 1,000 and 20,000 queries through the query tree, with the tree
// shown, so that work done per node (rather than per visible row) shows up as non-linear growth.
// The 20,000-query costs are compared with 21 times the 1,000-query ones, as medians of the
// processor time of runs of the two sizes in turns.
#include "coordinator/Mediator.h"
#include "project/Tree.h"
#include "workspace/PC.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <ctime>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {
constexpr int QueriesPerGroup = 100;

struct TFixture
{
    explicit TFixture(int queries)
    {
        Coordinator = std::make_unique<TMediator>();
        Pages = std::make_unique<TPC>();
        Pages->SetCoordinator(Coordinator.get());
        Tree = std::make_unique<TTree>();
        Tree->SetCoordinator(Coordinator.get());
        Coordinator->AttachPages(Pages.get());
        Coordinator->AttachQueryTree(Tree.get());
        Tree->resize(300, 600);
        Tree->show();
        TQueryTreeModel* nodes = Tree->Model();
        TQueryNode* top = nodes->AddNode(nullptr, std::make_unique<TBasicNodeData>("Project", 0));
        for (int group = 0; group * QueriesPerGroup < queries; ++group) {
            TQueryNode* parent =
                nodes->AddNode(top, std::make_unique<TBasicNodeData>("Group" + QString::number(group), 2));
            for (int i = 0; i < QueriesPerGroup && group * QueriesPerGroup + i < queries; ++i) {
                auto data = std::make_unique<TBasicNodeData>("Query" + QString::number(i), 1);
                data->SqlText = QString("select owner, object_name, object_type from all_objects where rownum < %1").arg(i);
                nodes->AddNode(parent, std::move(data));
            }
            if (group == 0)
                Tree->ExpandNode(parent);
        }
        Tree->ExpandNode(top);
        QApplication::processEvents();
    }

    std::unique_ptr<TMediator> Coordinator;
    std::unique_ptr<TPC> Pages;
    std::unique_ptr<TTree> Tree;
};

// A user saves or opens a project once, with cold caches; without this a 1,000-query project
// would stay in the processor's cache between runs while a 20,000-query one cannot. The sweep
// covers twice the last-level cache, so that neither size finds its nodes there.
void EvictCaches()
{
    static std::vector<char> sweep = [] {
        const long cache = sysconf(_SC_LEVEL3_CACHE_SIZE);
        return std::vector<char>(size_t(2 * std::max(cache, 32L * 1024 * 1024)));
    }();
    for (size_t i = 0; i < sweep.size(); i += 64)
        sweep[i] = static_cast<char>(sweep[i] + 1);
    benchmark::ClobberMemory();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double ThreadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The processor time the body takes on this thread: on a machine shared with other work, wall
// time would also count the waits for a processor, which fall more often on longer runs.
template <typename Body>
double SecondsOf(Body body)
{
    EvictCaches();
    const double start = ThreadSeconds();
    body();
    return ThreadSeconds() - start;
}

void Save(TFixture& fixture)
{
    benchmark::DoNotOptimize(fixture.Tree->SaveToStream());
}

void Load(TFixture& fixture, const QByteArray& stream)
{
    fixture.Tree->LoadFromStream(stream);
    // Let the view lay out and paint what is visible.
    fixture.Tree->viewport()->repaint();
    QApplication::processEvents();
}

void BM_SaveProject(benchmark::State& state)
{
    TFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state)
        Save(fixture);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadProject(benchmark::State& state)
{
    TFixture fixture(static_cast<int>(state.range(0)));
    const QByteArray stream = fixture.Tree->SaveToStream();
    for (auto _ : state)
        Load(fixture, stream);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_SaveProject)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProject)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The two sizes in turns, each run with cold caches, so that a busy moment of the shared
// machine weighs on both alike; the ratios of the medians are what main checks.
std::map<std::string, double> Ratios;

void BM_ScalingSideBySide(benchmark::State& state)
{
    constexpr int Rounds = 31;
    TFixture small(1000);
    TFixture large(20000);
    const QByteArray smallStream = small.Tree->SaveToStream();
    const QByteArray largeStream = large.Tree->SaveToStream();
    std::vector<double> saveSmall, saveLarge, loadSmall, loadLarge;
    const auto inTurns = [](const auto& smallRun, const auto& largeRun) {
        for (int round = 0; round < Rounds; ++round) {
            if (round % 2 == 0) {
                smallRun();
                largeRun();
            } else {
                largeRun();
                smallRun();
            }
        }
    };
    for (auto _ : state) {
        // Saves first, of the trees as built; then loads, which rebuild them.
        inTurns([&] { saveSmall.push_back(SecondsOf([&] { Save(small); })); },
                [&] { saveLarge.push_back(SecondsOf([&] { Save(large); })); });
        inTurns([&] { loadSmall.push_back(SecondsOf([&] { Load(small, smallStream); })); },
                [&] { loadLarge.push_back(SecondsOf([&] { Load(large, largeStream); })); });
    }
    Ratios["save"] = Median(saveLarge) / Median(saveSmall);
    Ratios["load"] = Median(loadLarge) / Median(loadSmall);
    state.counters["save_ms_1000"] = Median(saveSmall) * 1e3;
    state.counters["save_ms_20000"] = Median(saveLarge) * 1e3;
    state.counters["load_ms_1000"] = Median(loadSmall) * 1e3;
    state.counters["load_ms_20000"] = Median(loadLarge) * 1e3;
    state.counters["save_ratio"] = Ratios["save"];
    state.counters["load_ratio"] = Ratios["load"];
}
BENCHMARK(BM_ScalingSideBySide)->Unit(benchmark::kMillisecond)->Iterations(1);
}

int main(int argc, char** argv)
{
    static char platformOption[] = "-platform";
    static char platformName[] = "offscreen";
    int appArgc = 3;
    char* appArgv[] = {argv[0], platformOption, platformName, nullptr};
    QApplication app(appArgc, appArgv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Linear growth would be 20 times; a little room for the larger one's cache misses.
    constexpr double Limit = 21;
    int status = 0;
    for (const auto& [name, ratio] : Ratios) {
        std::printf("%s: 20,000 queries cost %.1f times 1,000 (limit %.0f)\n", name.c_str(), ratio, Limit);
        if (ratio > Limit)
            status = 1;
    }
    return status;
}
