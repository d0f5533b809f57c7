// SYSDATE and SYSTIMESTAMP read once per run of a statement.
#include "engine/functions/StatementClock.h"

#include "engine/EngineDate.h"
#include "engine/functions/FunctionSupport.h"

#include <sqlite3.h>

namespace {

// The time this call site read first in this run of its statement; read now the first time.
// Outside a statement (a column default) SQLite keeps nothing, and each call reads the clock.
QDateTime ClockTime(sqlite3_context* context)
{
    if (const auto* kept = static_cast<const QDateTime*>(sqlite3_get_auxdata(context, 0)))
        return *kept;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime time = MakeDateTime(now.date(), now.time());
    sqlite3_set_auxdata(context, 0, new QDateTime(time), [](void* kept) { delete static_cast<QDateTime*>(kept); });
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
