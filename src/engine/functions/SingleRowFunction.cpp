// ora_single_row(value): the aggregate a subquery standing for one value is read through. It
// hands back its only value (Null for no rows) and fails with Oracle's ORA-01427 at the second
// row, where SQLite alone would take the first row and drop the rest.
#include "engine/functions/FunctionSupport.h"

#include <sqlite3.h>

namespace {

struct TSingleRow
{
    sqlite3_value* Value; // a copy of the first row's value
    bool Seen;
};

void Step(sqlite3_context* context, int, sqlite3_value** args)
{
    auto* state = static_cast<TSingleRow*>(sqlite3_aggregate_context(context, sizeof(TSingleRow)));
    if (!state)
        return;
    if (state->Seen) {
        ResultError(context, 1427, QStringLiteral("single-row subquery returns more than one row"));
        return;
    }
    state->Seen = true;
    state->Value = sqlite3_value_dup(args[0]);
}

void Final(sqlite3_context* context)
{
    auto* state = static_cast<TSingleRow*>(sqlite3_aggregate_context(context, 0));
    if (!state || !state->Value) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_value(context, state->Value);
    sqlite3_value_free(state->Value);
}

} // namespace

void RegisterSingleRowFunction(sqlite3* db)
{
    sqlite3_create_function(db, "ora_single_row", 1, SQLITE_UTF8, nullptr, nullptr, Step, Final);
}
