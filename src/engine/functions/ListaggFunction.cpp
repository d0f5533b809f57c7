// LISTAGG as the aggregate and window function ora_listagg(value, separator, distinct, truncate,
// indicator, with count, key, direction, key, direction, ...): the values in the order of the
// WITHIN GROUP keys, Nulls left out, joined by the separator. A result longer than a VARCHAR2
// (4000 bytes) is ORA-01489, or under ON OVERFLOW TRUNCATE the values that fit, the indicator
// and the count of the values left out.
#include "engine/functions/FunctionSupport.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <algorithm>

namespace {

constexpr int MaxBytes = 4000;
constexpr int FixedArguments = 6;

// A direction argument: bit 0 descending, bit 1 Nulls first.
struct TKey
{
    QVariant Value; // null, qlonglong, double or QByteArray
    int Direction = 0;
};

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

QVariant KeyValue(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_NULL:
        return QVariant();
    default: {
        const QByteArray text(reinterpret_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    }
}

// Oracle's order of two key values: numbers by value, text by its bytes, Nulls by the direction.
int CompareKeys(const TKey& a, const TKey& b)
{
    const bool descending = a.Direction & 1;
    const bool nullsFirst = a.Direction & 2;
    if (a.Value.isNull() || b.Value.isNull()) {
        if (a.Value.isNull() && b.Value.isNull())
            return 0;
        const int nullSide = nullsFirst ? -1 : 1;
        return a.Value.isNull() ? nullSide : -nullSide;
    }
    int order = 0;
    const bool aText = a.Value.typeId() == QMetaType::QByteArray;
    const bool bText = b.Value.typeId() == QMetaType::QByteArray;
    if (aText && bText) {
        order = a.Value.toByteArray().compare(b.Value.toByteArray());
    } else if (!aText && !bText) {
        if (a.Value.typeId() == QMetaType::LongLong && b.Value.typeId() == QMetaType::LongLong) {
            const qlonglong x = a.Value.toLongLong();
            const qlonglong y = b.Value.toLongLong();
            order = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            const double x = a.Value.toDouble();
            const double y = b.Value.toDouble();
            order = x < y ? -1 : (x > y ? 1 : 0);
        }
    } else {
        order = aText ? 1 : -1; // numbers before text, as SQLite orders them
    }
    return descending ? -order : order;
}

bool EntryBefore(const TEntry& a, const TEntry& b)
{
    for (int k = 0; k < a.Keys.size() && k < b.Keys.size(); ++k)
        if (const int order = CompareKeys(a.Keys[k], b.Keys[k]))
            return order < 0;
    return false;
}

TListState* StateOf(sqlite3_context* context, bool create)
{
    auto** slot = static_cast<TListState**>(sqlite3_aggregate_context(context, create ? int(sizeof(TListState*)) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new TListState;
    return *slot;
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
    TListState* state = StateOf(context, true);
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
    TListState* state = StateOf(context, false);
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
    RunGuarded(context, [&] { Result(context, StateOf(context, false)); });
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
