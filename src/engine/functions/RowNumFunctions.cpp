// ora_rownum_next(counter) is the number the row being tested would get; ora_rownum_count(counter,
// condition) gives the condition's truth and counts the row when it holds.
#include "engine/functions/RowNumCounter.h"

#include "engine/functions/FunctionSupport.h"

#include <cstring>

namespace {

const char* const CounterType = "ora_rownum_counter";

qint64* CounterOf(sqlite3_context* context, sqlite3_value* value)
{
    auto* counter = static_cast<qint64*>(sqlite3_value_pointer(value, CounterType));
    if (!counter)
        ResultError(context, 3001, QStringLiteral("unimplemented feature: ROWNUM in this statement"));
    return counter;
}

void Next(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (const qint64* counter = CounterOf(context, argv[0]))
        sqlite3_result_int64(context, *counter + 1);
}

void Count(sqlite3_context* context, int, sqlite3_value** argv)
{
    qint64* counter = CounterOf(context, argv[0]);
    if (!counter)
        return;
    // Null, like false, keeps the row out.
    const bool holds = sqlite3_value_type(argv[1]) != SQLITE_NULL && sqlite3_value_double(argv[1]) != 0;
    if (holds)
        ++*counter;
    sqlite3_result_int(context, holds ? 1 : 0);
}

} // namespace

bool BindRowNumCounter(sqlite3_stmt* statement, int index, const char* name)
{
    if (std::strncmp(name, "@rownum_", 8) != 0)
        return false;
    sqlite3_bind_pointer(statement, index, new qint64(0), CounterType, [](void* counter) { delete static_cast<qint64*>(counter); });
    return true;
}

void RegisterRowNumFunctions(sqlite3* db)
{
    // Never deterministic: each call depends on the rows counted before it.
    sqlite3_create_function(db, "ora_rownum_next", 1, SQLITE_UTF8, nullptr, Next, nullptr, nullptr);
    sqlite3_create_function(db, "ora_rownum_count", 2, SQLITE_UTF8, nullptr, Count, nullptr, nullptr);
}
