// The "Objects" panel's tree at the scale of a large schema. BM_FolderBuild fills a folder with
// generated table names as a finished read does (the rows sorted and handed to the model, which
// a shown, expanded view lays out); the counter "per_1000_rows_ms" is the cost per 1,000 rows.
// BM_FolderFirstScreen hands 200,000 rows to the open, "Loading..." folder in the order the
// dictionary gives them and times until the first screenful is painted (target 100 ms;
// "first_screen_cpu_ms" is the processor time of that); "whole_list_ms" is the time until the
// last slice is in and laid out (target 1 s).
// BM_FilterOneKeystroke types a filter into a folder of 200,000 names one key at a time, the
// view laying the folder out after each key; the time per key should stay under 16 ms, one frame.
#include "browser/ObjectTreeModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr int FolderSize = 200000;

QStringList GeneratedNames(int count)
{
    static const char* const words[] = {"ORDER", "CUSTOMER", "INVOICE", "STOCK", "PAYMENT", "AUDIT", "LEDGER", "ITEM"};
    QStringList names;
    names.reserve(count);
    QRandomGenerator random(42);
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("%1_%2_%3").arg(words[random.bounded(8)], words[random.bounded(8)]).arg(i);
    return names;
}

// The processor time of this thread, which a machine shared with other work disturbs far less
// than the wall time.
double ThreadProcessorMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

std::vector<std::unique_ptr<TObjectNode>> Objects(const QStringList& names, TObjectNode* folder)
{
    std::vector<std::unique_ptr<TObjectNode>> objects;
    objects.reserve(size_t(names.size()));
    for (const QString& name : names) {
        auto object = TObjectTreeModel::MakeNode(TObjectNodeKind::Object, name, folder);
        object->Name = name;
        object->ObjectType = QStringLiteral("TABLE");
        objects.push_back(std::move(object));
    }
    return objects;
}

// A model with one session whose Tables folder is shown open in a view.
struct TShownFolder
{
    TObjectTreeModel Model;
    QTreeView View;
    TObjectNode* Tables = nullptr;

    TShownFolder()
    {
        View.setUniformRowHeights(true);
        View.setModel(&Model);
        View.resize(300, 600);
        View.show();
        TObjectNode* root = Model.AddSession(nullptr, -1, "BENCH@embedded:bench", "BENCH");
        TObjectNode* schema = root->Children.front().get();
        Tables = schema->Children.front().get();
        View.expand(Model.IndexOf(root));
        View.expand(Model.IndexOf(schema));
        View.expand(Model.IndexOf(Tables));
    }
};

void BM_FolderBuild(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QStringList names = GeneratedNames(rows);
    TShownFolder shown;
    for (auto _ : state) {
        shown.Model.SetChildren(shown.Tables, Objects(names, shown.Tables));
        shown.View.expand(shown.Model.IndexOf(shown.Tables));
        QCoreApplication::processEvents();
    }
    // Elapsed seconds over this value: milliseconds per 1,000 rows.
    state.counters["per_1000_rows_ms"] = benchmark::Counter(double(state.iterations()) * rows / 1e6,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FolderBuild)->Arg(1000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_FolderFirstScreen(benchmark::State& state)
{
    QStringList names = GeneratedNames(FolderSize);
    names.sort(); // the dictionary query orders by name
    TShownFolder shown;
    double wholeList = 0;
    double firstScreenProcessor = 0;
    for (auto _ : state) {
        shown.Model.MarkLoading(shown.Tables);
        shown.View.expand(shown.Model.IndexOf(shown.Tables));
        QCoreApplication::processEvents();
        std::vector<std::unique_ptr<TObjectNode>> objects = Objects(names, shown.Tables);
        QElapsedTimer timer;
        timer.start();
        const double processorBefore = ThreadProcessorMilliseconds();
        shown.Model.SetChildren(shown.Tables, std::move(objects));
        shown.View.viewport()->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        firstScreenProcessor += ThreadProcessorMilliseconds() - processorBefore;
        while (shown.Model.Slicing())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents(); // the last slice's layout
        wholeList += double(timer.nsecsElapsed()) / 1e6;
    }
    state.counters["whole_list_ms"] = wholeList / double(state.iterations());
    state.counters["first_screen_cpu_ms"] = firstScreenProcessor / double(state.iterations());
}
BENCHMARK(BM_FolderFirstScreen)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_FilterOneKeystroke(benchmark::State& state)
{
    TShownFolder shown;
    shown.Model.SetChildren(shown.Tables, Objects(GeneratedNames(FolderSize), shown.Tables));
    QCoreApplication::processEvents();
    const QStringList typed = {"S", "ST", "STO", "STOC", "STOCK", "STOCK_", "STOCK_A", "STOCK_", "STOCK", "BENCH.S", ""};
    int key = 0;
    for (auto _ : state) {
        shown.Model.SetFilter(typed[key++ % typed.size()]);
        shown.View.viewport()->repaint();
    }
}
BENCHMARK(BM_FilterOneKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
