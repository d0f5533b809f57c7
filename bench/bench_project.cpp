// Saving and loading projects of 1,000 and 20,000 queries through the query tree, with the tree
// shown, so that work done per node (rather than per visible row) shows up as non-linear growth.
// After the runs the 20,000-query costs are compared with 25 times the 1,000-query ones.
#include "coordinator/Mediator.h"
#include "project/Tree.h"
#include "workspace/PC.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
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

std::map<std::pair<std::string, int>, double> SecondsPerRun;

// A user saves or opens a project once, with cold caches; without this a 1,000-query project
// would stay in the processor's cache between runs while a 20,000-query one cannot.
void EvictCaches()
{
    static std::vector<char> sweep(16 * 1024 * 1024);
    for (size_t i = 0; i < sweep.size(); i += 64)
        sweep[i] = static_cast<char>(sweep[i] + 1);
    benchmark::ClobberMemory();
}

template <typename Body>
void Measure(benchmark::State& state, const char* name, Body body)
{
    const int queries = static_cast<int>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EvictCaches();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    SecondsPerRun[{name, queries}] = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * queries);
}

void BM_SaveProject(benchmark::State& state)
{
    TFixture fixture(static_cast<int>(state.range(0)));
    Measure(state, "save", [&] { benchmark::DoNotOptimize(fixture.Tree->SaveToStream()); });
}

void BM_LoadProject(benchmark::State& state)
{
    TFixture fixture(static_cast<int>(state.range(0)));
    const QByteArray stream = fixture.Tree->SaveToStream();
    Measure(state, "load", [&] {
        fixture.Tree->LoadFromStream(stream);
        // Let the view lay out and paint what is visible.
        fixture.Tree->viewport()->repaint();
        QApplication::processEvents();
    });
}

BENCHMARK(BM_SaveProject)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProject)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);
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

    int status = 0;
    for (const char* name : {"save", "load"}) {
        const auto small = SecondsPerRun.find({name, 1000});
        const auto large = SecondsPerRun.find({name, 20000});
        if (small == SecondsPerRun.end() || large == SecondsPerRun.end())
            continue;
        const double ratio = large->second / small->second;
        std::printf("%s: 20,000 queries cost %.1f times 1,000 (limit 25)\n", name, ratio);
        if (ratio > 25)
            status = 1;
    }
    return status;
}
