// Laying out 100,000 rows of script output, with a DATE and a TIMESTAMP column among them:
// tarnwick-script running a query against an embedded database file, and the sqlite3 shell's
// ".mode column" output of the same query on the same file, both as processes writing to
// /dev/null, measured in the same run.
// Target: tarnwick-script no slower than the shell. BM_SideBySide runs the two in turns (the
// order alternating from round to round, so a busy machine weighs on both alike) and reports
// the median time of each and the shell's median over tarnwick-script's as speed_vs_sqlite3
// (1.0 or more meets the target); the cpu_ counters compare the processor time of the two
// processes the same way, which a busy machine disturbs far less than wall time.
#include "oracle/EmbeddedDatabases.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int Rows = 100000;
const char* const Query = "select id, name, amount, code, qty, created, stamp from big";

void Sql(TOracleSession& session, const QString& text)
{
    TOracleQuery query(&session);
    query.SetSQL(text);
    query.Execute();
}

struct TBenchFiles
{
    QTemporaryDir Folder;
    QString Database;
    QString Script;

    TBenchFiles()
    {
        SetEmbeddedDatabaseFolder(Folder.path());
        TOracleSession session;
        session.LogOn("BENCH", QString(), "embedded:output");
        Sql(session, "create table digits (d number(1))");
        for (int d = 0; d < 10; ++d)
            Sql(session, QString("insert into digits values (%1)").arg(d));
        Sql(session, "create table big (id number(9), name varchar2(20), amount number(9,2), code varchar2(3), "
                     "qty number(5), created date, stamp timestamp)");
        Sql(session, "insert into big select a.d + 10 * b.d + 100 * c.d + 1000 * e.d + 10000 * f.d, "
                     "'Customer ' || (a.d + 10 * b.d), (a.d * 37 + c.d) / 7, 'K' || e.d, f.d * 13, "
                     "to_date('2020-01-01', 'YYYY-MM-DD') + (b.d * 100 + c.d * 10 + e.d), "
                     "to_timestamp('2021-03-04 05:06:07', 'YYYY-MM-DD HH24:MI:SS') + (a.d * 10 + f.d) / 24 "
                     "from digits a, digits b, digits c, digits e, digits f");
        session.LogOff();
        Database = Folder.filePath("output.db");
        Script = Folder.filePath("query.sql");
        QFile file(Script);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(Query) + ";\n");
    }
};

TBenchFiles& Files()
{
    static TBenchFiles files;
    return files;
}

// The processor time (user and system) of the finished children so far, in milliseconds.
double ChildrenProcessorMilliseconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3
           + (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e3;
}

struct TRunTimes
{
    double Wall = -1; // negative when the run failed
    double Processor = 0;
};

// One run of the process with its output thrown away: its wall time and, as a machine shared
// with other work stretches wall time by chance, its processor time, in milliseconds.
TRunTimes TimedRun(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    const double processorBefore = ChildrenProcessorMilliseconds();
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitCode() != 0)
        return {};
    return {double(timer.nsecsElapsed()) / 1e6, ChildrenProcessorMilliseconds() - processorBefore};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void RunToNull(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(300000) || process.exitCode() != 0) {
            state.SkipWithError("the process failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_TarnwickScriptOutput(benchmark::State& state)
{
    RunToNull(state, QCoreApplication::applicationDirPath() + "/../bin/tarnwick-script",
              {"-u", "BENCH", "-d", Files().Database, Files().Script});
}
BENCHMARK(BM_TarnwickScriptOutput)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sqlite3ShellColumnMode(benchmark::State& state)
{
    const QString shell = QStandardPaths::findExecutable("sqlite3");
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell on the path");
        return;
    }
    RunToNull(state, shell, {Files().Database, ".mode column", Query});
}
BENCHMARK(BM_Sqlite3ShellColumnMode)->Unit(benchmark::kMillisecond)->UseRealTime();

}

void BM_SideBySide(benchmark::State& state)
{
    const QString shell = QStandardPaths::findExecutable("sqlite3");
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell on the path");
        return;
    }
    const QString runner = QCoreApplication::applicationDirPath() + "/../bin/tarnwick-script";
    const QStringList runnerArguments {"-u", "BENCH", "-d", Files().Database, Files().Script};
    const QStringList shellArguments {Files().Database, ".mode column", Query};
    constexpr int Rounds = 11;
    std::vector<double> runnerTimes, shellTimes, runnerProcessor, shellProcessor;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            const bool runnerFirst = round % 2 == 0;
            const TRunTimes first = runnerFirst ? TimedRun(runner, runnerArguments) : TimedRun(shell, shellArguments);
            const TRunTimes second = runnerFirst ? TimedRun(shell, shellArguments) : TimedRun(runner, runnerArguments);
            if (first.Wall < 0 || second.Wall < 0) {
                state.SkipWithError("a process failed");
                return;
            }
            const TRunTimes& runnerRun = runnerFirst ? first : second;
            const TRunTimes& shellRun = runnerFirst ? second : first;
            runnerTimes.push_back(runnerRun.Wall);
            shellTimes.push_back(shellRun.Wall);
            runnerProcessor.push_back(runnerRun.Processor);
            shellProcessor.push_back(shellRun.Processor);
        }
    }
    const double runnerMedian = Median(runnerTimes);
    const double shellMedian = Median(shellTimes);
    state.counters["tarnwick_ms"] = runnerMedian;
    state.counters["sqlite3_ms"] = shellMedian;
    state.counters["speed_vs_sqlite3"] = shellMedian / runnerMedian;
    state.counters["tarnwick_cpu_ms"] = Median(runnerProcessor);
    state.counters["sqlite3_cpu_ms"] = Median(shellProcessor);
    state.counters["cpu_speed_vs_sqlite3"] = Median(shellProcessor) / Median(runnerProcessor);
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
