// Loading a generated schema script: 15,000 rows in multi-row INSERTs of 300 rows each (and, as
// the second case, in single-row INSERTs), run by tarnwick-script into a fresh embedded database
// file and by the sqlite3 shell into a fresh SQLite file, the two runs taking turns. The
// counters are the medians of those runs; "ratio" (tarnwick-script's median over the shell's)
// is the figure to keep at 1.3 or below (1.1 for multi-row INSERTs); "cpu_ratio" compares the
// processor time of the two processes the same way.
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

constexpr int Rows = 15000;
constexpr int Rounds = 15;

const char* const Months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The script both programs run: the DDL, the INSERTs and a COMMIT, in text both accept (the
// shell gets a BEGIN in front, so that both load in one transaction).
QByteArray ScriptText(int rowsPerInsert)
{
    QByteArray text = "CREATE TABLE orders (id NUMBER(9) PRIMARY KEY, customer VARCHAR2(40), region CHAR(2),\n"
                      "  amount NUMBER(10,2), quantity NUMBER(5), ordered DATE, note VARCHAR2(100));\n";
    for (int first = 0; first < Rows; first += rowsPerInsert) {
        text += "INSERT INTO orders (id, customer, region, amount, quantity, ordered, note) VALUES\n";
        for (int id = first; id < first + rowsPerInsert; ++id) {
            text += QStringLiteral("(%1, 'Customer %2', 'R%3', %4.%5, %6, '%7-%8-%9', 'Order note number %1')")
                        .arg(id)
                        .arg(id % 977)
                        .arg(id % 9)
                        .arg(id % 5000)
                        .arg(id % 100, 2, 10, QLatin1Char('0'))
                        .arg(id % 40 + 1)
                        .arg(id % 28 + 1, 2, 10, QLatin1Char('0'))
                        .arg(QLatin1String(Months[id % 12]))
                        .arg(10 + id % 15)
                        .toLatin1();
            text += id + 1 < first + rowsPerInsert ? ",\n" : ";\n";
        }
    }
    text += "COMMIT;\n";
    return text;
}

// The processor time (user and system) of the finished children so far, in milliseconds.
qint64 ChildrenProcessorMilliseconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (qint64(usage.ru_utime.tv_sec) + qint64(usage.ru_stime.tv_sec)) * 1000
           + (qint64(usage.ru_utime.tv_usec) + qint64(usage.ru_stime.tv_usec)) / 1000;
}

// The wall time of one run; processor gets its processor time, which a machine shared with
// other work disturbs far less.
qint64 RunMilliseconds(const QString& program, const QStringList& arguments, const QByteArray& input, bool& ok,
                       qint64& processor)
{
    const qint64 processorBefore = ChildrenProcessorMilliseconds();
    QElapsedTimer timer;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    timer.start();
    process.start(program, arguments);
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    ok = process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    const qint64 wall = timer.elapsed();
    processor = ChildrenProcessorMilliseconds() - processorBefore;
    return wall;
}

double Median(std::vector<qint64> times)
{
    std::sort(times.begin(), times.end());
    return double(times[times.size() / 2]);
}

// state.range(0) rows per INSERT.
void BM_ScriptInsertAgainstSqliteShell(benchmark::State& state)
{
    const QString shell = QStandardPaths::findExecutable("sqlite3");
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell on the path");
        return;
    }
    QTemporaryDir folder;
    const QString script = folder.filePath("load.sql");
    const QByteArray text = ScriptText(int(state.range(0)));
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    file.close();
    const QString runner = QCoreApplication::applicationDirPath() + "/../bin/tarnwick-script";
    std::vector<qint64> tarnwick, sqlite, tarnwickProcessor, sqliteProcessor;
    int round = 0;
    for (auto _ : state) {
        for (int n = 0; n < Rounds; ++n) {
            const QString engineFile = folder.filePath(QStringLiteral("engine%1.db").arg(round));
            const QString plainFile = folder.filePath(QStringLiteral("plain%1.db").arg(round));
            ++round;
            // The order alternates, so that a busy moment of the machine falls on both alike.
            for (int side = 0; side < 2; ++side) {
                bool ok = false;
                qint64 processor = 0;
                if ((side == 0) == (n % 2 == 0)) {
                    tarnwick.push_back(RunMilliseconds(runner, {"-u", "BENCH", "-d", engineFile, script}, QByteArray(), ok, processor));
                    tarnwickProcessor.push_back(processor);
                    if (!ok) {
                        state.SkipWithError("tarnwick-script failed");
                        return;
                    }
                } else {
                    sqlite.push_back(RunMilliseconds(shell, {"-bail", plainFile}, "BEGIN;\n" + text, ok, processor));
                    sqliteProcessor.push_back(processor);
                    if (!ok) {
                        state.SkipWithError("the sqlite3 shell failed");
                        return;
                    }
                }
            }
        }
    }
    const double tarnwickMedian = Median(tarnwick);
    const double sqliteMedian = Median(sqlite);
    state.counters["tarnwick_ms"] = tarnwickMedian;
    state.counters["sqlite3_ms"] = sqliteMedian;
    state.counters["ratio"] = sqliteMedian > 0 ? tarnwickMedian / sqliteMedian : 0.0;
    const double sqliteProcessorMedian = Median(sqliteProcessor);
    state.counters["tarnwick_cpu_ms"] = Median(tarnwickProcessor);
    state.counters["sqlite3_cpu_ms"] = sqliteProcessorMedian;
    state.counters["cpu_ratio"] = sqliteProcessorMedian > 0 ? Median(tarnwickProcessor) / sqliteProcessorMedian : 0.0;
    state.SetItemsProcessed(state.iterations() * Rounds * Rows);
}
BENCHMARK(BM_ScriptInsertAgainstSqliteShell)->ArgName("rows_per_insert")->Arg(300)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
