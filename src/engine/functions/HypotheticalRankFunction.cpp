// The hypothetical ranks RANK, DENSE_RANK, PERCENT_RANK and CUME_DIST (args) WITHIN GROUP (ORDER
// BY keys) as the aggregate ora_hypothetical(function, count, args..., key, direction, ...): where
// a row with the arguments as its keys would stand among the group's rows.
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/OrderKey.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

namespace {

struct THypotheticalState
{
    QByteArray Function;
    QList<TKey> Hypothetical; // the arguments, with the keys' directions
    QList<QList<TKey>> Rows;
};

THypotheticalState* StateOf(sqlite3_context* context, bool create)
{
    auto** slot = static_cast<THypotheticalState**>(sqlite3_aggregate_context(context, create ? int(sizeof(THypotheticalState*)) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new THypotheticalState;
    return *slot;
}

void Step(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    THypotheticalState* state = StateOf(context, true);
    if (!state) {
        sqlite3_result_error_nomem(context);
        return;
    }
    RunGuarded(context, [&] {
        const int width = sqlite3_value_int(arguments[1]);
        if (count != 2 + 3 * width) {
            ResultError(context, 909, QStringLiteral("invalid number of arguments"));
            return;
        }
        QList<TKey> row;
        for (int k = 0; k < width; ++k)
            row.append({KeyValue(arguments[2 + width + 2 * k]), sqlite3_value_int(arguments[3 + width + 2 * k])});
        if (state->Function.isEmpty()) {
            state->Function = ArgumentText(arguments[0]).toUtf8();
            for (int k = 0; k < width; ++k)
                state->Hypothetical.append({KeyValue(arguments[2 + k]), row[k].Direction});
        }
        state->Rows.append(row);
    });
}

void Final(sqlite3_context* context)
{
    auto** slot = static_cast<THypotheticalState**>(sqlite3_aggregate_context(context, 0));
    const THypotheticalState* state = slot ? *slot : nullptr;
    RunGuarded(context, [&] {
        // With no rows the function's name is not known, but every rank agrees: first of one.
        const QByteArray function = state ? state->Function : QByteArray("RANK");
        const qsizetype rows = state ? state->Rows.size() : 0;
        qsizetype before = 0;
        qsizetype notAfter = 0;
        QList<QList<TKey>> distinctBefore;
        if (state) {
            for (const QList<TKey>& row : state->Rows) {
                const int order = CompareKeyRows(row, state->Hypothetical);
                if (order <= 0)
                    ++notAfter;
                if (order >= 0)
                    continue;
                ++before;
                if (std::none_of(distinctBefore.begin(), distinctBefore.end(),
                                 [&](const QList<TKey>& seen) { return CompareKeyRows(seen, row) == 0; }))
                    distinctBefore.append(row);
            }
        }
        if (function == "RANK")
            sqlite3_result_int64(context, before + 1);
        else if (function == "DENSE_RANK")
            sqlite3_result_int64(context, distinctBefore.size() + 1);
        else if (function == "PERCENT_RANK")
            ResultNumber(context, rows == 0 ? 0.0 : double(before) / double(rows));
        else
            ResultNumber(context, double(notAfter + 1) / double(rows + 1));
    });
    if (slot) {
        delete *slot;
        *slot = nullptr;
    }
}

} // namespace

void RegisterHypotheticalRankFunction(sqlite3* db)
{
    sqlite3_create_function(db, "ora_hypothetical", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, Step, Final);
}
