// The hypothetical ranks RANK, DENSE_RANK, PERCENT_RANK and CUME_DIST (args) WITHIN GROUP (ORDER
// BY keys) as the aggregates ora_hypothetical_rank, _dense_rank, _percent_rank, _cume_dist (count,
// args..., key, direction, ...): where a row with the arguments as its keys would stand among the
// group's rows.
#include "engine/functions/AggregateState.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/OrderKey.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

namespace {

struct THypotheticalState
{
    bool Started = false;
    QList<TKey> Hypothetical; // the arguments, with the keys' directions
    QList<QList<TKey>> Rows;
};

void Step(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    THypotheticalState* state = AggregateState<THypotheticalState>(context, true);
    if (!state) {
        sqlite3_result_error_nomem(context);
        return;
    }
    RunGuarded(context, [&] {
        const int width = sqlite3_value_int(arguments[0]);
        if (count != 1 + 3 * width) {
            ResultError(context, 909, QStringLiteral("invalid number of arguments"));
            return;
        }
        QList<TKey> row;
        for (int k = 0; k < width; ++k)
            row.append({KeyValue(arguments[1 + width + 2 * k]), sqlite3_value_int(arguments[2 + width + 2 * k])});
        if (!state->Started) {
            state->Started = true;
            for (int k = 0; k < width; ++k)
                state->Hypothetical.append({KeyValue(arguments[1 + k]), row[k].Direction});
        }
        state->Rows.append(row);
    });
}

void Final(sqlite3_context* context)
{
    auto** slot = static_cast<THypotheticalState**>(sqlite3_aggregate_context(context, 0));
    const THypotheticalState* state = slot ? *slot : nullptr;
    RunGuarded(context, [&] {
        const QByteArray function = static_cast<const char*>(sqlite3_user_data(context));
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
    static const char* const functions[] = {"RANK", "DENSE_RANK", "PERCENT_RANK", "CUME_DIST"};
    for (const char* function : functions) {
        const QByteArray name = "ora_hypothetical_" + QByteArray(function).toLower();
        sqlite3_create_function(db, name.constData(), -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, const_cast<char*>(function), nullptr, Step,
                                Final);
    }
}
