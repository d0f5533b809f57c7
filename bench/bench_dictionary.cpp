// The editor's dictionary at the scale of a large Oracle schema set: 200,000 generated object
// names. BM_FilterOneKeystroke times what one keystroke costs once the pop-up opens: the filter
// over the lists plus the pop-up list's refresh (layout and paint), for a typical three-letter
// word, a schema and one letter, and Ctrl+Space on an empty line (every name); the target is
// under 16 ms, one frame. BM_LoadAgainstBareFetch loads the dictionary of an embedded database
// with 200,000 objects through the loader and, interleaved with it, runs the bare fetch of the
// same query; "ratio" (loader over bare) should stay at 2 or below. BM_ListsMemory reports the
// heap that the names, types and owners take against the text of the names.
#include "dictionary/DictionaryFilter.h"
#include "dictionary/DictionaryLists.h"
#include "dictionary/DictionaryReporter.h"
#include "dictionary/EditorPopupTableList.h"
#include "dictionary/ThreadUpdateDictionary.h"
#include "oracle/EmbeddedDatabases.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

constexpr int NameCount = 200000;

struct TGeneratedObject
{
    QString Name;
    QString Type;
    QString Owner;
};

// Names as schemas name their objects: two or three words and sometimes a number, sorted by
// name as the dictionary query returns them; 40 owners and the usual object types.
const std::vector<TGeneratedObject>& GeneratedObjects()
{
    static const std::vector<TGeneratedObject> objects = [] {
        const QStringList words = {"CUSTOMER", "ORDER", "INVOICE", "ITEM", "PRODUCT", "PRICE", "STOCK", "ACCOUNT",
                                   "LEDGER", "PAYMENT", "SHIPMENT", "ADDRESS", "CONTACT", "EMPLOYEE", "DEPT",
                                   "SALARY", "AUDIT", "LOG", "HISTORY", "STATUS", "TYPE", "CODE", "REGION",
                                   "COUNTRY", "CURRENCY", "RATE", "TAX", "DISCOUNT", "CAMPAIGN", "SUPPLIER",
                                   "CONTRACT", "BATCH", "JOB", "QUEUE", "EVENT", "MESSAGE", "USER", "ROLE",
                                   "GRANT", "SESSION"};
        const QStringList types = {"TABLE", "TABLE", "TABLE", "INDEX", "INDEX", "VIEW", "PACKAGE", "PROCEDURE",
                                   "FUNCTION", "SEQUENCE", "TRIGGER", "TYPE", "SYNONYM"};
        QStringList owners;
        for (int i = 0; i < 40; ++i)
            owners << QStringLiteral("APP_SCHEMA_%1").arg(i, 2, 10, QChar('0'));
        QRandomGenerator random(12345);
        std::vector<TGeneratedObject> result;
        result.reserve(NameCount);
        for (int i = 0; i < NameCount; ++i) {
            QString name = words[random.bounded(words.size())] + '_' + words[random.bounded(words.size())];
            if (random.bounded(2))
                name += '_' + words[random.bounded(words.size())];
            name += QStringLiteral("_%1").arg(i);
            result.push_back({name, types[random.bounded(types.size())], owners[random.bounded(owners.size())]});
        }
        std::sort(result.begin(), result.end(),
                  [](const TGeneratedObject& a, const TGeneratedObject& b) { return a.Name < b.Name; });
        return result;
    }();
    return objects;
}

std::shared_ptr<TDictionaryLists> GeneratedLists()
{
    static const std::shared_ptr<TDictionaryLists> lists = [] {
        auto built = std::make_shared<TDictionaryLists>();
        for (const TGeneratedObject& object : GeneratedObjects())
            built->Append(object.Name, object.Type, object.Owner);
        built->Squeeze();
        return built;
    }();
    return lists;
}

struct TKeystroke
{
    const char* Label;
    const char* Prefix;
    const char* Word;
};
const TKeystroke Keystrokes[] = {
    {"typed word CUS", "", "CUS"},
    {"schema and one letter APP_SCHEMA_07.C", "APP_SCHEMA_07", "C"},
    {"Ctrl+Space on an empty line", "", ""},
};

void BM_FilterOneKeystroke(benchmark::State& state)
{
    const TKeystroke& keystroke = Keystrokes[state.range(0)];
    const std::shared_ptr<TDictionaryLists> lists = GeneratedLists();
    QWidget editorArea;
    editorArea.resize(900, 600);
    auto* popup = new TEditorPopupTableList(&editorArea);
    editorArea.show();
    popup->show();
    QApplication::processEvents();
    std::vector<double> milliseconds;
    size_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::vector<int> matching = FilterDictionary(*lists, keystroke.Prefix, keystroke.Word);
        rows = matching.size();
        popup->SetRows(lists, std::move(matching));
        popup->cxListView1->setColumnWidth(0, 235);
        popup->cxListView1->setColumnWidth(1, 100);
        // The view lays itself out on a posted event; the refresh is done once it has painted.
        QApplication::processEvents();
        popup->cxListView1->viewport()->repaint();
        milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    state.SetLabel(keystroke.Label);
    state.counters["rows"] = double(rows);
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["max_ms"] = milliseconds.back();
}
BENCHMARK(BM_FilterOneKeystroke)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(30);

// An embedded database whose dictionary lists the generated names (as sequences, written
// directly into the engine's catalog, which takes no time to build).
QString LoadDatabase()
{
    static QTemporaryDir folder;
    static const QString name = [] {
        SetEmbeddedDatabaseFolder(folder.path());
        sqlite3* db = nullptr;
        sqlite3_open(folder.filePath("dictionary.db").toUtf8().constData(), &db);
        auto exec = [db](const char* sql) {
            if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(db));
        };
        exec("CREATE TABLE \"ENGINE$SEQUENCES\" (name TEXT PRIMARY KEY, next_value INTEGER NOT NULL,"
             " increment_by INTEGER NOT NULL, min_value INTEGER NOT NULL, max_value INTEGER NOT NULL,"
             " cycle INTEGER NOT NULL, created TEXT NOT NULL)");
        exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO \"ENGINE$SEQUENCES\" VALUES (?, 1, 1, 1, 999999999, 0,"
                               " '2024-01-01 00:00:00')", -1, &insert, nullptr);
        for (const TGeneratedObject& object : GeneratedObjects()) {
            const QByteArray text = object.Name.toUtf8();
            sqlite3_bind_text(insert, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
        sqlite3_close(db);
        return QStringLiteral("embedded:dictionary");
    }();
    return name;
}

qint64 BareFetch(TOracleSession& session)
{
    TOracleQuery query(&session);
    query.SetSQL(TThreadUpdateDictionary::DictionaryQuery().join('\n'));
    query.Execute();
    qint64 rows = 0;
    while (!query.Eof()) {
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(query.Field(i).ToString());
        ++rows;
        query.Next();
    }
    return rows;
}

class TLoadEnd : public TDictionaryReporter
{
public:
    void SetDictionaryStatus(const QString&) override {}
    void DictionaryLoadFinished(TThreadUpdateDictionary*, int, bool, const QString& message) override
    {
        Message = message;
        Ended.quit();
    }
    QEventLoop Ended;
    QString Message;
};

qint64 Load(TOracleSession& session)
{
    TLoadEnd end;
    std::shared_ptr<TDictionaryLists> lists;
    new TThreadUpdateDictionary(&session, -1, &end, lists);
    end.Ended.exec();
    if (!end.Message.isEmpty())
        throw std::runtime_error(end.Message.toStdString());
    // The loader deletes itself after reporting.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return lists->Count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Several rounds, the order alternating, so that a busy moment of a shared machine falls on
// both sides alike; "ratio" is the median of the rounds' time ratios (loader over bare fetch).
void BM_LoadAgainstBareFetch(benchmark::State& state)
{
    TOracleSession session;
    session.SetThreadSafe(true);
    session.LogOn("DEMO", QString(), LoadDatabase());
    constexpr int Rounds = 5;
    std::vector<double> ratios, loadMs, bareMs;
    qint64 loaded = 0;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            double load = 0;
            double bare = 0;
            for (int side = 0; side < 2; ++side) {
                QElapsedTimer timer;
                timer.start();
                if ((side == 0) == (round % 2 == 0)) {
                    benchmark::DoNotOptimize(BareFetch(session));
                    bare = double(timer.nsecsElapsed()) / 1e6;
                } else {
                    loaded = Load(session);
                    load = double(timer.nsecsElapsed()) / 1e6;
                }
            }
            ratios.push_back(load / bare);
            loadMs.push_back(load);
            bareMs.push_back(bare);
        }
    }
    state.counters["rows"] = double(loaded);
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["load_ms"] = Median(loadMs);
    state.counters["bare_ms"] = Median(bareMs);
}
BENCHMARK(BM_LoadAgainstBareFetch)->Unit(benchmark::kMillisecond)->Iterations(1);

// Large blocks are mapped by the allocator rather than taken from the heap; both count.
size_t AllocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_ListsMemory(benchmark::State& state)
{
    const std::vector<TGeneratedObject>& objects = GeneratedObjects();
    double heapBytes = 0;
    double textBytes = 0;
    for (auto _ : state) {
        const size_t before = AllocatedBytes();
        {
            TDictionaryLists lists;
            for (const TGeneratedObject& object : objects)
                lists.Append(object.Name, object.Type, object.Owner);
            lists.Squeeze();
            heapBytes = double(AllocatedBytes() - before);
        }
    }
    for (const TGeneratedObject& object : objects)
        textBytes += double(object.Name.size()) * sizeof(QChar);
    state.counters["heap_bytes_per_name"] = heapBytes / NameCount;
    state.counters["text_bytes_per_name"] = textBytes / NameCount;
    state.counters["memory_ratio"] = heapBytes / textBytes;
}
BENCHMARK(BM_ListsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    return 0;
}
