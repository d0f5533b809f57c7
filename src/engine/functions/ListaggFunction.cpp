// LISTAGG as the aggregate and window function ora_listagg(value, separator, distinct, truncate,
// indicator, with count, key, direction, key, direction, ...): the values in the order of the
// WITHIN GROUP keys, Nulls left out, joined by the separator. A result longer than a VARCHAR2
// (4000 bytes) is ORA-01489, or under ON OVERFLOW TRUNCATE the values that fit, the indicator
// and the count of the values left out.
#include "engine/functions/AggregateState.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/OrderKey.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <algorithm>

namespace {

constexpr int MaxBytes = 4000;
constexpr int FixedArguments = 6;

struct TEntry
{
    QByteArray Text;
    QList<TKey> Keys;
};

struct TOptions
{
    QByteArray Separator;
    bool Distinct = false;
    bool Truncate = false;
    QByteArray Indicator;
    bool WithCount = true;
};

struct TListState
{
    QList<TEntry> Entries;
    TOptions Options; // the same with every row
};

bool EntryBefore(const TEntry& a, const TEntry& b)
{
    return CompareKeyRows(a.Keys, b.Keys) < 0;
}

TOptions OptionsOf(sqlite3_value** arguments)
{
    TOptions options;
    options.Separator = ArgumentText(arguments[1]).toUtf8();
    options.Distinct = sqlite3_value_int(arguments[2]) != 0;
    options.Truncate = sqlite3_value_int(arguments[3]) != 0;
    options.Indicator = ArgumentText(arguments[4]).toUtf8();
    options.WithCount = sqlite3_value_int(arguments[5]) != 0;
    return options;
}

void Step(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    TListState* state = AggregateState<TListState>(context, true);
    if (!state) {
        sqlite3_result_error_nomem(context);
        return;
    }
    RunGuarded(context, [&] {
        TEntry entry;
        if (!IsNullArgument(arguments[0]))
            entry.Text = ArgumentText(arguments[0]).toUtf8();
        for (int k = FixedArguments; k + 1 < count; k += 2)
            entry.Keys.append({KeyValue(arguments[k]), sqlite3_value_int(arguments[k + 1])});
        if (state->Entries.isEmpty())
            state->Options = OptionsOf(arguments);
        state->Entries.append(entry);
    });
}

// A window frame drops its rows in the order they came.
void Inverse(sqlite3_context* context, int, sqlite3_value**)
{
    TListState* state = AggregateState<TListState>(context, false);
    if (state && !state->Entries.isEmpty())
        state->Entries.removeFirst();
}

void Result(sqlite3_context* context, const TListState* state)
{
    if (!state) {
        sqlite3_result_null(context);
        return;
    }
    const TOptions& options = state->Options;
    QList<TEntry> entries = state->Entries;
    std::stable_sort(entries.begin(), entries.end(), EntryBefore);
    QList<QByteArray> values;
    for (const TEntry& entry : entries)
        if (!entry.Text.isEmpty() && !(options.Distinct && values.contains(entry.Text)))
            values.append(entry.Text);
    QByteArray result = values.join(options.Separator);
    if (result.size() > MaxBytes) {
        if (!options.Truncate) {
            ResultError(context, 1489, QStringLiteral("result of string concatenation is too long"));
            return;
        }
        // As many whole values as fit with the separator, indicator and count after them.
        result.clear();
        for (int kept = 0; kept < values.size(); ++kept) {
            const QByteArray tail = options.Separator + options.Indicator
                                    + (options.WithCount ? "(" + QByteArray::number(values.size() - kept) + ")" : QByteArray());
            const QByteArray next = kept == 0 ? values[0] : result + options.Separator + values[kept];
            const QByteArray nextTail = options.Separator + options.Indicator
                                        + (options.WithCount ? "(" + QByteArray::number(values.size() - kept - 1) + ")" : QByteArray());
            if (next.size() + nextTail.size() > MaxBytes) {
                result += tail;
                break;
            }
            result = next;
        }
    }
    if (result.isEmpty())
        sqlite3_result_null(context);
    else
        sqlite3_result_text(context, result.constData(), int(result.size()), SQLITE_TRANSIENT);
}

void Value(sqlite3_context* context)
{
    RunGuarded(context, [&] { Result(context, AggregateState<TListState>(context, false)); });
}

void Final(sqlite3_context* context)
{
    auto** slot = static_cast<TListState**>(sqlite3_aggregate_context(context, 0));
    RunGuarded(context, [&] { Result(context, slot ? *slot : nullptr); });
    if (slot) {
        delete *slot;
        *slot = nullptr;
    }
}

} // namespace

void RegisterListaggFunction(sqlite3* db)
{
    sqlite3_create_window_function(db, "ora_listagg", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Step, Final, Value, Inverse, nullptr);
}
