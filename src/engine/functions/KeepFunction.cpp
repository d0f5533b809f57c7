// Aggregates with KEEP (DENSE_RANK FIRST|LAST ORDER BY keys) as the aggregate and window functions
// ora_keep_min, _max, _sum, _avg, _count, _variance, _stddev (distinct, value, edge, key,
// direction, ...): the aggregate over the values of only the rows whose keys rank first (or last)
// in the keys' order. SUM, AVG, VARIANCE and STDDEV compute in decimal, as ora_sum does, so that
// long numbers (stored blobs) and fractions add up exactly.
#include "engine/functions/AggregateState.h"
#include "engine/functions/DecimalNumber.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/OrderKey.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr int FixedArguments = 3;

struct TRow
{
    QVariant Value;
    std::optional<TExactDecimal> Number; // the value of a numeric aggregate's row, read once
    QList<TKey> Keys;
};

struct TKeepState
{
    bool Started = false;
    bool Distinct = false;
    bool Last = false;
    QList<TRow> Rows;
};

// The aggregate a registered name applies; each name has its own instances of the callbacks.
enum class TAggregate { Min, Max, Sum, Avg, Count, Variance, Stddev };

constexpr bool IsNumeric(TAggregate aggregate)
{
    return aggregate != TAggregate::Min && aggregate != TAggregate::Max && aggregate != TAggregate::Count;
}

template <TAggregate Aggregate>
void Step(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    TKeepState* state = AggregateState<TKeepState>(context, true);
    if (!state) {
        sqlite3_result_error_nomem(context);
        return;
    }
    RunGuarded(context, [&] {
        if (!state->Started) {
            state->Started = true;
            state->Distinct = sqlite3_value_int(arguments[0]) != 0;
            state->Last = ArgumentText(arguments[2]) == QLatin1String("LAST");
        }
        TRow row{KeyValue(arguments[1]), std::nullopt, {}};
        if (IsNumeric(Aggregate) && !row.Value.isNull()) {
            // Oracle converts the argument of every row, kept or not, as it reads it.
            TExactDecimal number;
            if (!ReadDecimal(context, arguments[1], number)) {
                ResultError(context, 1722, QStringLiteral("invalid number"));
                return;
            }
            row.Number = std::move(number);
        }
        for (int k = FixedArguments; k + 1 < count; k += 2)
            row.Keys.append({KeyValue(arguments[k]), sqlite3_value_int(arguments[k + 1])});
        state->Rows.append(row);
    });
}

// A window frame drops its rows in the order they came.
void Inverse(sqlite3_context* context, int, sqlite3_value**)
{
    TKeepState* state = AggregateState<TKeepState>(context, false);
    if (state && !state->Rows.isEmpty())
        state->Rows.removeFirst();
}

bool SameValue(const QVariant& a, const QVariant& b)
{
    return CompareKeys({a, 0}, {b, 0}) == 0;
}

// The rows that rank first (or last), those with Null values left out.
QList<const TRow*> KeptRows(const TKeepState& state)
{
    const TRow* edge = nullptr;
    for (const TRow& row : state.Rows) {
        const int order = edge ? CompareKeyRows(row.Keys, edge->Keys) : 0;
        if (!edge || (state.Last ? order > 0 : order < 0))
            edge = &row;
    }
    QList<const TRow*> kept;
    for (const TRow& row : state.Rows) {
        if (row.Value.isNull() || CompareKeyRows(row.Keys, edge->Keys) != 0)
            continue;
        if (state.Distinct && std::any_of(kept.begin(), kept.end(), [&](const TRow* k) { return SameValue(k->Value, row.Value); }))
            continue;
        kept.append(&row);
    }
    return kept;
}

template <TAggregate Aggregate>
void Result(sqlite3_context* context, const TKeepState* state)
{
    if (!state || state->Rows.isEmpty()) {
        if (Aggregate == TAggregate::Count)
            sqlite3_result_int(context, 0);
        else
            sqlite3_result_null(context);
        return;
    }
    const QList<const TRow*> kept = KeptRows(*state);
    if (Aggregate == TAggregate::Count) {
        sqlite3_result_int64(context, kept.size());
        return;
    }
    if (kept.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    if (!IsNumeric(Aggregate)) {
        const QVariant* best = &kept[0]->Value;
        for (const TRow* row : kept) {
            const int order = CompareKeys({row->Value, 0}, {*best, 0});
            if (Aggregate == TAggregate::Min ? order < 0 : order > 0)
                best = &row->Value;
        }
        ResultKeyValue(context, *best);
        return;
    }
    TExactDecimal sum;
    for (const TRow* row : kept)
        sum = sum + *row->Number;
    if (Aggregate == TAggregate::Sum) {
        ResultDecimal(context, sum);
        return;
    }
    const TExactDecimal mean = sum / TExactDecimal(kept.size());
    if (Aggregate == TAggregate::Avg) {
        ResultDecimal(context, mean);
        return;
    }
    // VARIANCE and STDDEV are Oracle's sample forms, 0 for a single value.
    TExactDecimal squares;
    for (const TRow* row : kept)
        squares = squares + (*row->Number - mean) * (*row->Number - mean);
    const TExactDecimal variance = kept.size() > 1 ? squares / TExactDecimal(kept.size() - 1) : TExactDecimal();
    if (Aggregate == TAggregate::Stddev)
        ResultNumber(context, std::sqrt(variance.ToDouble()));
    else
        ResultDecimal(context, variance);
}

template <TAggregate Aggregate>
void Value(sqlite3_context* context)
{
    RunGuarded(context, [&] { Result<Aggregate>(context, AggregateState<TKeepState>(context, false)); });
}

template <TAggregate Aggregate>
void Final(sqlite3_context* context)
{
    auto** slot = static_cast<TKeepState**>(sqlite3_aggregate_context(context, 0));
    RunGuarded(context, [&] { Result<Aggregate>(context, slot ? *slot : nullptr); });
    if (slot) {
        delete *slot;
        *slot = nullptr;
    }
}

template <TAggregate Aggregate>
void Register(sqlite3* db, TEngineDatabase* database, const char* name)
{
    // The database is the user data every function has, which reads text with the session's
    // decimal character.
    sqlite3_create_window_function(db, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, FunctionUserData(database), Step<Aggregate>,
                                   Final<Aggregate>, Value<Aggregate>, Inverse, ReleaseFunctionUserData);
}

} // namespace

void RegisterKeepFunction(sqlite3* db, TEngineDatabase* database)
{
    Register<TAggregate::Min>(db, database, "ora_keep_min");
    Register<TAggregate::Max>(db, database, "ora_keep_max");
    Register<TAggregate::Sum>(db, database, "ora_keep_sum");
    Register<TAggregate::Avg>(db, database, "ora_keep_avg");
    Register<TAggregate::Count>(db, database, "ora_keep_count");
    Register<TAggregate::Variance>(db, database, "ora_keep_variance");
    Register<TAggregate::Stddev>(db, database, "ora_keep_stddev");
}
