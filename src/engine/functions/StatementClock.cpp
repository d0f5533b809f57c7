// SYSDATE and SYSTIMESTAMP read once per run of a statement.
#include "engine/functions/StatementClock.h"

#include "engine/EngineDate.h"
#include "engine/functions/FunctionSupport.h"

#include <sqlite3.h>

#include <cstring>
#include <optional>

namespace {

const char* const ClockType = "statement_clock";

// The time of the clock at arg, read now when nothing has read it yet; the current time when
// the statement runs without a clock (EXPLAIN PLAN prepares without binding).
QDateTime ClockTime(sqlite3_value* arg)
{
    auto* clock = static_cast<std::optional<QDateTime>*>(sqlite3_value_pointer(arg, ClockType));
    const QDateTime now = QDateTime::currentDateTime();
    if (!clock)
        return MakeDateTime(now.date(), now.time());
    if (!*clock)
        *clock = MakeDateTime(now.date(), now.time());
    return **clock;
}

void SysDate(sqlite3_context* context, int, sqlite3_value** args)
{
    const QDateTime time = ClockTime(args[0]);
    ResultDate(context, time.addMSecs(-time.time().msec()));
}

void SysTimestamp(sqlite3_context* context, int, sqlite3_value** args)
{
    ResultDate(context, ClockTime(args[0]), true);
}

} // namespace

bool BindStatementClock(sqlite3_stmt* statement, int index, const char* name)
{
    if (std::strcmp(name, "@statement_clock") != 0)
        return false;
    sqlite3_bind_pointer(statement, index, new std::optional<QDateTime>(), ClockType,
                         [](void* clock) { delete static_cast<std::optional<QDateTime>*>(clock); });
    return true;
}

void RegisterStatementClockFunctions(sqlite3* db)
{
    // Never deterministic: the value depends on when the statement first asks.
    sqlite3_create_function(db, "ora_sysdate", 1, SQLITE_UTF8, nullptr, SysDate, nullptr, nullptr);
    sqlite3_create_function(db, "ora_systimestamp", 1, SQLITE_UTF8, nullptr, SysTimestamp, nullptr, nullptr);
}
