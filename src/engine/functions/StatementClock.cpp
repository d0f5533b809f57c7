// SYSDATE and SYSTIMESTAMP read once per run of a statement.
#include "engine/functions/StatementClock.h"

#include "engine/EngineDate.h"
#include "engine/functions/FunctionSupport.h"

#include <sqlite3.h>

namespace {

// A negative key makes SQLite keep the data for the whole prepared statement rather than for one
// argument of one call site: every clock call of the statement finds the same reading.
constexpr int StatementClockKey = -1;

// The time this run of the statement read first; read now the first time.
QDateTime ClockTime(sqlite3_context* context)
{
    if (const auto* kept = static_cast<const QDateTime*>(sqlite3_get_auxdata(context, StatementClockKey)))
        return *kept;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime time = MakeDateTime(now.date(), now.time());
    sqlite3_set_auxdata(context, StatementClockKey, new QDateTime(time), [](void* kept) { delete static_cast<QDateTime*>(kept); });
    return time;
}

void SysDate(sqlite3_context* context, int, sqlite3_value**)
{
    const QDateTime time = ClockTime(context);
    ResultDate(context, time.addMSecs(-time.time().msec()));
}

void SysTimestamp(sqlite3_context* context, int, sqlite3_value**)
{
    ResultDate(context, ClockTime(context), true);
}

} // namespace

void RegisterStatementClockFunctions(sqlite3* db)
{
    // Never deterministic: the value depends on when the statement first asks.
    sqlite3_create_function(db, "ora_sysdate", 1, SQLITE_UTF8, nullptr, SysDate, nullptr, nullptr);
    sqlite3_create_function(db, "ora_systimestamp", 1, SQLITE_UTF8, nullptr, SysTimestamp, nullptr, nullptr);
}
