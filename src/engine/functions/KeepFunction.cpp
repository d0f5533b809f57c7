// Aggregates with KEEP (DENSE_RANK FIRST|LAST ORDER BY keys) as the aggregate and window functions
// ora_keep_min, _max, _sum, _avg, _count, _variance, _stddev (distinct, value, edge, key,
// direction, ...): the aggregate over the values of only the rows whose keys rank first (or last)
// in the keys' order.
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/OrderKey.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cmath>

namespace {

constexpr int FixedArguments = 3;

struct TRow
{
    QVariant Value;
    QList<TKey> Keys;
};

struct TKeepState
{
    bool Started = false;
    bool Distinct = false;
    bool Last = false;
    QList<TRow> Rows;
};

TKeepState* StateOf(sqlite3_context* context, bool create)
{
    auto** slot = static_cast<TKeepState**>(sqlite3_aggregate_context(context, create ? int(sizeof(TKeepState*)) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new TKeepState;
    return *slot;
}

void Step(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    TKeepState* state = StateOf(context, true);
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
        TRow row{KeyValue(arguments[1]), {}};
        for (int k = FixedArguments; k + 1 < count; k += 2)
            row.Keys.append({KeyValue(arguments[k]), sqlite3_value_int(arguments[k + 1])});
        state->Rows.append(row);
    });
}

// A window frame drops its rows in the order they came.
void Inverse(sqlite3_context* context, int, sqlite3_value**)
{
    TKeepState* state = StateOf(context, false);
    if (state && !state->Rows.isEmpty())
        state->Rows.removeFirst();
}

bool SameValue(const QVariant& a, const QVariant& b)
{
    return CompareKeys({a, 0}, {b, 0}) == 0;
}


// The values of the rows that rank first (or last), Nulls left out.
QList<QVariant> KeptValues(const TKeepState& state)
{
    const TRow* edge = nullptr;
    for (const TRow& row : state.Rows) {
        const int order = edge ? CompareKeyRows(row.Keys, edge->Keys) : 0;
        if (!edge || (state.Last ? order > 0 : order < 0))
            edge = &row;
    }
    QList<QVariant> values;
    for (const TRow& row : state.Rows) {
        if (row.Value.isNull() || CompareKeyRows(row.Keys, edge->Keys) != 0)
            continue;
        if (state.Distinct && std::any_of(values.begin(), values.end(), [&](const QVariant& v) { return SameValue(v, row.Value); }))
            continue;
        values.append(row.Value);
    }
    return values;
}

// The aggregate each registered name applies.
QByteArray AggregateOf(sqlite3_context* context)
{
    return static_cast<const char*>(sqlite3_user_data(context));
}

void Result(sqlite3_context* context, const TKeepState* state)
{
    const QByteArray aggregate = AggregateOf(context);
    if (!state || state->Rows.isEmpty()) {
        if (aggregate == "COUNT")
            sqlite3_result_int(context, 0);
        else
            sqlite3_result_null(context);
        return;
    }
    const QList<QVariant> values = KeptValues(*state);
    if (aggregate == "COUNT") {
        sqlite3_result_int64(context, values.size());
        return;
    }
    if (values.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    if (aggregate == "MIN" || aggregate == "MAX") {
        QVariant best = values[0];
        for (const QVariant& v : values) {
            const int order = CompareKeys({v, 0}, {best, 0});
            if (aggregate == "MIN" ? order < 0 : order > 0)
                best = v;
        }
        ResultKeyValue(context, best);
        return;
    }
    QList<double> numbers;
    for (const QVariant& v : values) {
        bool ok = v.typeId() != QMetaType::QByteArray;
        const double number = ok ? v.toDouble() : v.toByteArray().trimmed().toDouble(&ok);
        if (!ok) {
            ResultError(context, 1722, QStringLiteral("invalid number"));
            return;
        }
        numbers.append(number);
    }
    double sum = 0;
    for (double n : numbers)
        sum += n;
    if (aggregate == "SUM") {
        ResultNumber(context, sum);
        return;
    }
    const double mean = sum / double(numbers.size());
    if (aggregate == "AVG") {
        ResultNumber(context, mean);
        return;
    }
    // VARIANCE and STDDEV are Oracle's sample forms, 0 for a single value.
    double squares = 0;
    for (double n : numbers)
        squares += (n - mean) * (n - mean);
    const double variance = numbers.size() > 1 ? squares / double(numbers.size() - 1) : 0;
    ResultNumber(context, aggregate == "STDDEV" ? std::sqrt(variance) : variance);
}

void Value(sqlite3_context* context)
{
    RunGuarded(context, [&] { Result(context, StateOf(context, false)); });
}

void Final(sqlite3_context* context)
{
    auto** slot = static_cast<TKeepState**>(sqlite3_aggregate_context(context, 0));
    RunGuarded(context, [&] { Result(context, slot ? *slot : nullptr); });
    if (slot) {
        delete *slot;
        *slot = nullptr;
    }
}

} // namespace

void RegisterKeepFunction(sqlite3* db)
{
    static const char* const aggregates[] = {"MIN", "MAX", "SUM", "AVG", "COUNT", "VARIANCE", "STDDEV"};
    for (const char* aggregate : aggregates) {
        const QByteArray name = "ora_keep_" + QByteArray(aggregate).toLower();
        sqlite3_create_window_function(db, name.constData(), -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, const_cast<char*>(aggregate), Step,
                                       Final, Value, Inverse, nullptr);
    }
}
