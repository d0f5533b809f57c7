// Importing a folder of 1,000 script files into the query tree, with the tree shown, at three
// file sizes and at three file counts. Import time should grow with the bytes read and the
// files added, and nothing faster: after the runs the largest runs are compared with the
// smaller ones scaled up (limit: 1.3 times linear).
#include "coordinator/Mediator.h"
#include "project/ImportScripts.h"
#include "project/Project.h"
#include "project/Tree.h"
#include "workspace/PC.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {
constexpr int FilesPerFolder = 100;

// A folder of script files spread over subfolders of 100, each file of the given size.
class TScriptFolder
{
public:
    TScriptFolder(int files, int bytesPerFile)
    {
        const QByteArray line = "select owner, object_name, object_type from all_objects where rownum < 10;\n";
        QByteArray content;
        while (content.size() < bytesPerFile)
            content.append(line);
        content.truncate(bytesPerFile);
        for (int i = 0; i < files; ++i) {
            const QString folder = Dir.filePath(QString("folder%1").arg(i / FilesPerFolder));
            QDir().mkpath(folder);
            QFile file(folder + QString("/script%1.sql").arg(i));
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                std::abort();
        }
    }
    QString Path() const { return Dir.path(); }

private:
    QTemporaryDir Dir;
};

struct TWorkspace
{
    TWorkspace()
    {
        Pages.SetCoordinator(&Coordinator);
        Tree.SetCoordinator(&Coordinator);
        Coordinator.AttachPages(&Pages);
        Coordinator.AttachQueryTree(&Tree);
        Coordinator.AttachProject(&Project);
        Tree.resize(300, 600);
        Tree.show();
        QApplication::processEvents();
    }

    TMediator Coordinator;
    TPC Pages;
    TTree Tree;
    TProject Project{&Coordinator};
};

std::map<std::pair<int, int>, double> SecondsPerRun;

void BM_ImportDirectory(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    const int bytesPerFile = static_cast<int>(state.range(1));
    const TScriptFolder folder(files, bytesPerFile);
    TWorkspace workspace;
    TImportScripts import(nullptr, &workspace.Coordinator);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        workspace.Tree.Clear();
        TQueryNode* top = workspace.Tree.Model()->AddNode(nullptr, std::make_unique<TBasicNodeData>("scripts", 0));
        workspace.Tree.ExpandNode(top);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        import.ImportDirectory(folder.Path(), top);
        // Let the view lay out and paint what is visible.
        workspace.Tree.viewport()->repaint();
        QApplication::processEvents();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    SecondsPerRun[{files, bytesPerFile}] = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * files);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(files) * bytesPerFile);
}

// 1,000 files of 1, 8 and 64 KiB; 250 and 500 files of 8 KiB.
BENCHMARK(BM_ImportDirectory)
    ->Args({1000, 1024})
    ->Args({1000, 8192})
    ->Args({1000, 65536})
    ->Args({250, 8192})
    ->Args({500, 8192})
    ->Unit(benchmark::kMillisecond);

// The time of the larger run against the smaller one scaled by its share of the work.
bool CheckLinear(const char* what, std::pair<int, int> small, std::pair<int, int> large, double scale)
{
    const auto s = SecondsPerRun.find(small);
    const auto l = SecondsPerRun.find(large);
    if (s == SecondsPerRun.end() || l == SecondsPerRun.end())
        return true;
    const double ratio = l->second / (s->second * scale);
    std::printf("%s: %.2f times linear (limit 1.3)\n", what, ratio);
    return ratio <= 1.3;
}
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

    bool linear = CheckLinear("1,000 files of 64 KiB against 8 KiB", {1000, 8192}, {1000, 65536}, 8.0);
    linear = CheckLinear("1,000 files of 8 KiB against 250", {250, 8192}, {1000, 8192}, 4.0) && linear;
    return linear ? 0 : 1;
}
