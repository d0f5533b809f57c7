// JSON_ARRAYAGG and JSON_OBJECTAGG as the aggregate (and window) functions
// ora_json_arrayagg(absent on null, format json, value, key, direction, ...) and
// ora_json_objectagg(absent on null, key, value). The array's elements follow the keys of its
// ORDER BY (the order of OrderKey, as LISTAGG's), or the rows' order without one; values are
// written as JSON_ARRAY writes them. A group without rows gives Null.
#include "engine/functions/AggregateState.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/JsonPath.h"
#include "engine/functions/OrderKey.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

namespace {

constexpr int ArrayFixedArguments = 3;

struct TMember
{
    QByteArray Json; // "value" for an array, "key":value for an object; empty when left out
    QList<TKey> Keys;
};

struct TAggregateState
{
    QList<TMember> Members;
    int Rows = 0;
};

void ArrayStep(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    TAggregateState* state = AggregateState<TAggregateState>(context, true);
    if (!state) {
        sqlite3_result_error_nomem(context);
        return;
    }
    RunGuarded(context, [&] {
        TMember member;
        if (!(IsNullArgument(arguments[2]) && sqlite3_value_int(arguments[0]) != 0))
            AppendJsonValue(member.Json, arguments[2], sqlite3_value_int(arguments[1]) != 0);
        for (int k = ArrayFixedArguments; k + 1 < count; k += 2)
            member.Keys.append({KeyValue(arguments[k]), sqlite3_value_int(arguments[k + 1])});
        state->Members.append(member);
        ++state->Rows;
    });
}

void ObjectStep(sqlite3_context* context, int, sqlite3_value** arguments)
{
    TAggregateState* state = AggregateState<TAggregateState>(context, true);
    if (!state) {
        sqlite3_result_error_nomem(context);
        return;
    }
    RunGuarded(context, [&] {
        TMember member;
        if (!(IsNullArgument(arguments[2]) && sqlite3_value_int(arguments[0]) != 0)) {
            AppendJsonString(member.Json, ArgumentText(arguments[1]));
            member.Json += ':';
            AppendJsonValue(member.Json, arguments[2], false);
        }
        state->Members.append(member);
        ++state->Rows;
    });
}

// A window frame drops its rows in the order they came.
void Inverse(sqlite3_context* context, int, sqlite3_value**)
{
    TAggregateState* state = AggregateState<TAggregateState>(context, false);
    if (state && !state->Members.isEmpty()) {
        state->Members.removeFirst();
        --state->Rows;
    }
}

void Result(sqlite3_context* context, const TAggregateState* state, bool array)
{
    if (!state || state->Rows == 0) {
        sqlite3_result_null(context);
        return;
    }
    QList<TMember> members = state->Members;
    std::stable_sort(members.begin(), members.end(), [](const TMember& a, const TMember& b) { return CompareKeyRows(a.Keys, b.Keys) < 0; });
    QByteArray json = array ? "[" : "{";
    bool first = true;
    for (const TMember& member : members) {
        if (member.Json.isEmpty())
            continue;
        if (!first)
            json += ',';
        json += member.Json;
        first = false;
    }
    json += array ? ']' : '}';
    ResultJson(context, json);
}

template <bool Array>
void Value(sqlite3_context* context)
{
    RunGuarded(context, [&] { Result(context, AggregateState<TAggregateState>(context, false), Array); });
}

template <bool Array>
void Final(sqlite3_context* context)
{
    auto** slot = static_cast<TAggregateState**>(sqlite3_aggregate_context(context, 0));
    RunGuarded(context, [&] { Result(context, slot ? *slot : nullptr, Array); });
    if (slot) {
        delete *slot;
        *slot = nullptr;
    }
}

} // namespace

void RegisterJsonAggregates(sqlite3* db)
{
    sqlite3_create_window_function(db, "ora_json_arrayagg", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, ArrayStep, Final<true>,
                                   Value<true>, Inverse, nullptr);
    sqlite3_create_window_function(db, "ora_json_objectagg", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, ObjectStep, Final<false>,
                                   Value<false>, Inverse, nullptr);
}
