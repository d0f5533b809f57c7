// The main of a bench that defines none: Google Benchmark's, with a QCoreApplication around the
// run, since the program's code under measurement uses Qt's application services (its folder,
// settings, events).
#include <QCoreApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
