// The inverse distributions PERCENTILE_CONT and PERCENTILE_DISC (p) WITHIN GROUP (ORDER BY key)
// as the aggregate and window functions ora_percentile_cont and ora_percentile_disc (p, key,
// direction): CONT interpolates between the two values around row 1 + p * (n - 1) of the key's
// order, exactly in decimal; DISC is the first value whose cumulative share of the rows reaches
// p. Nulls are left out.
#include "engine/functions/AggregateState.h"
#include "engine/functions/DecimalNumber.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/OrderKey.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

namespace {

struct TPercentileState
{
    bool Started = false;
    std::optional<TExactDecimal> Share; // p; empty when Null
    int Direction = 0;
    QList<QVariant> Values; // every row's, Nulls too, so that a window drops them in turn
};

void Step(sqlite3_context* context, int, sqlite3_value** arguments)
{
    TPercentileState* state = AggregateState<TPercentileState>(context, true);
    if (!state) {
        sqlite3_result_error_nomem(context);
        return;
    }
    RunGuarded(context, [&] {
        if (!state->Started) {
            state->Started = true;
            TExactDecimal share;
            if (!IsNullArgument(arguments[0])) {
                if (!ReadDecimal(context, arguments[0], share)) {
                    ResultError(context, 1722, QStringLiteral("invalid number"));
                    return;
                }
                state->Share = share;
            }
            state->Direction = sqlite3_value_int(arguments[2]);
        }
        state->Values.append(KeyValue(arguments[1]));
    });
}

// A window frame drops its rows in the order they came.
void Inverse(sqlite3_context* context, int, sqlite3_value**)
{
    TPercentileState* state = AggregateState<TPercentileState>(context, false);
    if (state && !state->Values.isEmpty())
        state->Values.removeFirst();
}

bool Continuous(sqlite3_context* context)
{
    return QByteArray(static_cast<const char*>(sqlite3_user_data(context))) == "CONT";
}

void Result(sqlite3_context* context, const TPercentileState* state)
{
    QList<QVariant> values;
    if (state)
        for (const QVariant& v : state->Values)
            if (!v.isNull())
                values.append(v);
    if (values.isEmpty() || !state->Share) {
        sqlite3_result_null(context);
        return;
    }
    const TExactDecimal& p = *state->Share;
    if (p.Sign() < 0 || p.Compare(TExactDecimal(1)) > 0) {
        ResultError(context, 30493, QStringLiteral("The percentile value should be a number between 0 and 1."));
        return;
    }
    const int direction = state->Direction;
    std::stable_sort(values.begin(), values.end(), [&](const QVariant& a, const QVariant& b) {
        return CompareKeys({a, direction}, {b, direction}) < 0;
    });
    const TExactDecimal count(values.size());
    if (!Continuous(context)) {
        // The first row whose cumulative share i / n reaches p.
        const TExactDecimal reach = p * count;
        long long row = reach.Scaled(0, false).ToInt64();
        if (reach.Compare(TExactDecimal(row)) > 0)
            ++row;
        ResultKeyValue(context, values[int(std::clamp(row, 1LL, (long long)values.size())) - 1]);
        return;
    }
    const TExactDecimal position = TExactDecimal(1) + p * (count - TExactDecimal(1));
    const long long below = position.Scaled(0, false).ToInt64();
    const long long above = position.IsWhole() ? below : below + 1;
    const std::optional<TExactDecimal> low = KeyNumber(values[int(below) - 1]);
    const std::optional<TExactDecimal> high = KeyNumber(values[int(above) - 1]);
    if (!low || !high) {
        ResultError(context, 932, QStringLiteral("inconsistent datatypes: expected NUMBER"));
        return;
    }
    if (below == above)
        ResultDecimal(context, *low);
    else
        ResultDecimal(context, (TExactDecimal(above) - position) * *low + (position - TExactDecimal(below)) * *high);
}

void Value(sqlite3_context* context)
{
    RunGuarded(context, [&] { Result(context, AggregateState<TPercentileState>(context, false)); });
}

void Final(sqlite3_context* context)
{
    auto** slot = static_cast<TPercentileState**>(sqlite3_aggregate_context(context, 0));
    RunGuarded(context, [&] { Result(context, slot ? *slot : nullptr); });
    if (slot) {
        delete *slot;
        *slot = nullptr;
    }
}

} // namespace

void RegisterPercentileFunctions(sqlite3* db)
{
    sqlite3_create_window_function(db, "ora_percentile_cont", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, const_cast<char*>("CONT"), Step, Final,
                                   Value, Inverse, nullptr);
    sqlite3_create_window_function(db, "ora_percentile_disc", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, const_cast<char*>("DISC"), Step, Final,
                                   Value, Inverse, nullptr);
}
