// NEXT_DAY and EXTRACT(field FROM value) over stored dates and timestamps; a DATE has no
// fractional seconds and EXTRACT refuses its time fields, as Oracle does.
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/IntervalValue.h"

#include "engine/EngineDate.h"

#include <cstdlib>

namespace {

const char* const DayNames[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};

void NextDay(sqlite3_context* context, int, sqlite3_value** arguments)
{
    QDateTime date;
    if (IsNullArgument(arguments[0]) || IsNullArgument(arguments[1])) {
        sqlite3_result_null(context);
        return;
    }
    if (!ArgumentDate(arguments[0], date)) {
        ResultError(context, 932, QStringLiteral("inconsistent datatypes: expected DATE got NUMBER"));
        return;
    }
    const QString name = ArgumentText(arguments[1]).trimmed().toUpper();
    int weekday = 0;
    for (int d = 0; d < 7 && weekday == 0; ++d) {
        const QString full = QLatin1String(DayNames[d]);
        if (name.size() >= 3 && full.startsWith(name))
            weekday = d + 1;
    }
    if (weekday == 0) {
        ResultError(context, 1846, QStringLiteral("not a valid day of the week"));
        return;
    }
    int ahead = (weekday - date.date().dayOfWeek() + 7) % 7;
    if (ahead == 0)
        ahead = 7;
    ResultDate(context, date.addDays(ahead));
}

// ora_extract(field, value): YEAR, MONTH, DAY of dates; HOUR, MINUTE, SECOND of timestamps.
// A field of an interval, with the interval's sign.
void ExtractFromInterval(sqlite3_context* context, const QString& field, const TInterval& interval)
{
    const qint64 sign = (interval.YearToMonth ? interval.Months : interval.Nanoseconds) < 0 ? -1 : 1;
    const qint64 months = std::abs(interval.Months);
    const qint64 nanoseconds = std::abs(interval.Nanoseconds);
    const qint64 seconds = nanoseconds / 1000000000;
    if (interval.YearToMonth && field == QLatin1String("YEAR"))
        sqlite3_result_int64(context, sign * (months / 12));
    else if (interval.YearToMonth && field == QLatin1String("MONTH"))
        sqlite3_result_int64(context, sign * (months % 12));
    else if (!interval.YearToMonth && field == QLatin1String("DAY"))
        sqlite3_result_int64(context, sign * (seconds / 86400));
    else if (!interval.YearToMonth && field == QLatin1String("HOUR"))
        sqlite3_result_int64(context, sign * (seconds % 86400 / 3600));
    else if (!interval.YearToMonth && field == QLatin1String("MINUTE"))
        sqlite3_result_int64(context, sign * (seconds % 3600 / 60));
    else if (!interval.YearToMonth && field == QLatin1String("SECOND"))
        ResultNumber(context, double(sign) * (double(seconds % 60) + double(nanoseconds % 1000000000) / 1e9));
    else
        ResultError(context, 30076, QStringLiteral("invalid extract field for extract source"));
}

void Extract(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[1])) {
        sqlite3_result_null(context);
        return;
    }
    const QString field = ArgumentText(arguments[0]);
    QDateTime value;
    TInterval interval;
    if (!ArgumentDate(arguments[1], value) && ParseInterval(ArgumentText(arguments[1]), interval)) {
        ExtractFromInterval(context, field, interval);
        return;
    }
    if (!ArgumentDate(arguments[1], value)) {
        ResultError(context, 30076, QStringLiteral("invalid extract field for extract source"));
        return;
    }
    const bool timestamp = sqlite3_value_bytes(arguments[1]) > 19;
    const QDate d = value.date();
    const QTime t = value.time();
    if (field == QLatin1String("YEAR"))
        sqlite3_result_int(context, d.year());
    else if (field == QLatin1String("MONTH"))
        sqlite3_result_int(context, d.month());
    else if (field == QLatin1String("DAY"))
        sqlite3_result_int(context, d.day());
    else if (timestamp && field == QLatin1String("HOUR"))
        sqlite3_result_int(context, t.hour());
    else if (timestamp && field == QLatin1String("MINUTE"))
        sqlite3_result_int(context, t.minute());
    else if (timestamp && field == QLatin1String("SECOND"))
        ResultNumber(context, t.second() + t.msec() / 1000.0);
    else
        ResultError(context, 30076, QStringLiteral("invalid extract field for extract source"));
}

const TFunctionEntry Entries[] = {
    {"next_day", 2, NextDay, true},
    {"ora_extract", 2, Extract, true},
};

} // namespace

void RegisterCalendarFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
