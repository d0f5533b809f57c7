// Oracle's date functions over stored date text, and the date arithmetic the dialect rewrites
// "+" and "-" into.
#include "engine/functions/DateFunctions.h"

#include "engine/EngineDatabase.h"
#include "engine/EngineDate.h"
#include "engine/functions/DateFormat.h"
#include "engine/functions/DecimalNumber.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/IntervalValue.h"

#include <cmath>

namespace {

constexpr double MillisecondsPerDay = 86400000.0;

QDateTime Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    return MakeDateTime(now.date(), now.time());
}

void SysDate(sqlite3_context* context, int, sqlite3_value**)
{
    const QDateTime now = Now();
    ResultDate(context, now.addMSecs(-now.time().msec()));
}

void SysTimestamp(sqlite3_context* context, int, sqlite3_value**)
{
    ResultDate(context, Now(), true);
}

void NumericSum(sqlite3_context* context, sqlite3_value* a, sqlite3_value* b, int sign)
{
    ResultArithmetic(context, sign > 0 ? TArithmetic::Add : TArithmetic::Subtract, a, b);
}

void AddDays(sqlite3_context* context, const QDateTime& date, sqlite3_value* days, int sign)
{
    double count = 0;
    if (!ArgumentNumber(days, count)) {
        ResultError(context, 1722, QStringLiteral("invalid number"));
        return;
    }
    ResultDate(context, date.addMSecs(std::llround(sign * count * MillisecondsPerDay)));
}

bool ArgumentInterval(sqlite3_value* value, TInterval& interval)
{
    return sqlite3_value_type(value) == SQLITE_TEXT && ParseInterval(ArgumentText(value), interval);
}

// date moved by an interval: a DATE stays a DATE, a TIMESTAMP a TIMESTAMP.
void MoveByInterval(sqlite3_context* context, const QDateTime& date, sqlite3_value* dateValue, const TInterval& interval, int sign)
{
    QDateTime moved;
    if (!AddInterval(date, interval, sign, moved))
        ResultError(context, 1839, QStringLiteral("date not valid for month specified"));
    else
        ResultDate(context, moved, sqlite3_value_bytes(dateValue) > 19);
}

// date + n, n + date, date + interval; anything else adds numbers.
void DateAdd(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[0]) || IsNullArgument(arguments[1])) {
        sqlite3_result_null(context);
        return;
    }
    QDateTime date;
    TInterval interval;
    for (int k = 0; k < 2; ++k) {
        if (!ArgumentDate(arguments[k], date))
            continue;
        if (ArgumentInterval(arguments[1 - k], interval))
            MoveByInterval(context, date, arguments[k], interval, 1);
        else
            AddDays(context, date, arguments[1 - k], 1);
        return;
    }
    NumericSum(context, arguments[0], arguments[1], 1);
}

// The interval between two points in time of which one is a TIMESTAMP: DAY(9) TO SECOND(6).
void TimestampDifference(sqlite3_context* context, const QDateTime& first, const QDateTime& second, sqlite3_value** arguments)
{
    auto belowMillisecond = [](sqlite3_value* value) {
        const int nanoseconds = ArgumentNanoseconds(value);
        return nanoseconds < 0 ? 0 : nanoseconds % 1000000;
    };
    TInterval interval;
    interval.Nanoseconds = second.msecsTo(first) * 1000000 + belowMillisecond(arguments[0]) - belowMillisecond(arguments[1]);
    ResultText(context, FormatInterval(interval, 9, 6));
}

// date - date gives days, date - n moves back; anything else subtracts numbers.
void DateSub(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[0]) || IsNullArgument(arguments[1])) {
        sqlite3_result_null(context);
        return;
    }
    QDateTime first;
    QDateTime second;
    TInterval interval;
    const bool timestamps = sqlite3_value_bytes(arguments[0]) > 19 || sqlite3_value_bytes(arguments[1]) > 19;
    if (ArgumentDate(arguments[0], first) && ArgumentDate(arguments[1], second) && timestamps)
        TimestampDifference(context, first, second, arguments);
    else if (ArgumentDate(arguments[0], first) && ArgumentDate(arguments[1], second))
        ResultNumber(context, second.msecsTo(first) / MillisecondsPerDay);
    else if (ArgumentDate(arguments[0], first) && ArgumentInterval(arguments[1], interval))
        MoveByInterval(context, first, arguments[0], interval, -1);
    else if (ArgumentDate(arguments[0], first))
        AddDays(context, first, arguments[1], -1);
    else
        NumericSum(context, arguments[0], arguments[1], -1);
}

bool IsLastDay(const QDate& date)
{
    return date.day() == date.daysInMonth();
}

void AddMonths(sqlite3_context* context, int, sqlite3_value** arguments)
{
    QDateTime date;
    double months = 0;
    if (!ArgumentDate(arguments[0], date) || !ArgumentNumber(arguments[1], months)) {
        sqlite3_result_null(context);
        return;
    }
    // Past 240,000 months every year is out of range, and the count no longer fits an int.
    if (std::fabs(months) > 240000) {
        ResultYearOutOfRange(context);
        return;
    }
    const QDate start = date.date();
    QDate shifted = QDate(start.year(), start.month(), 1).addMonths(int(months));
    shifted = QDate(shifted.year(), shifted.month(), IsLastDay(start) ? shifted.daysInMonth() : std::min(start.day(), shifted.daysInMonth()));
    ResultDate(context, MakeDateTime(shifted, date.time()));
}

void MonthsBetween(sqlite3_context* context, int, sqlite3_value** arguments)
{
    QDateTime a;
    QDateTime b;
    if (!ArgumentDate(arguments[0], a) || !ArgumentDate(arguments[1], b)) {
        sqlite3_result_null(context);
        return;
    }
    const QDate x = a.date();
    const QDate y = b.date();
    double months = (x.year() - y.year()) * 12.0 + (x.month() - y.month());
    if (x.day() != y.day() && !(IsLastDay(x) && IsLastDay(y))) {
        const double seconds = (x.day() - y.day()) * 86400.0 + b.time().secsTo(a.time());
        months += seconds / (31.0 * 86400.0);
    }
    ResultNumber(context, months);
}

void LastDay(sqlite3_context* context, int, sqlite3_value** arguments)
{
    QDateTime date;
    if (!ArgumentDate(arguments[0], date)) {
        sqlite3_result_null(context);
        return;
    }
    const QDate d = date.date();
    ResultDate(context, MakeDateTime(QDate(d.year(), d.month(), d.daysInMonth()), date.time()));
}

// TO_DATE and TO_TIMESTAMP: text read with a model, or the session's format without one.
void ConvertToDate(sqlite3_context* context, int count, sqlite3_value** arguments, bool timestamp)
{
    if (IsNullArgument(arguments[0])) {
        sqlite3_result_null(context);
        return;
    }
    QDateTime date;
    if (count == 1 && ArgumentDate(arguments[0], date)) {
        ResultDate(context, date, timestamp, ArgumentNanoseconds(arguments[0]));
        return;
    }
    const QString model = count > 1 ? ArgumentText(arguments[1])
                                    : DatabaseOf(context)->NlsFormat(timestamp ? TNlsFormat::Timestamp : TNlsFormat::Date);
    int code = 0;
    QString error;
    int nanoseconds = 0;
    if (!ParseDate(ArgumentText(arguments[0]), model, date, code, error, &nanoseconds))
        ResultError(context, code, error);
    else
        ResultDate(context, date, timestamp, nanoseconds);
}

void ToDate(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    ConvertToDate(context, count, arguments, false);
}

void ToTimestamp(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    ConvertToDate(context, count, arguments, true);
}

const TFunctionEntry Entries[] = {
    {"sysdate", 0, SysDate, false},
    {"systimestamp", 0, SysTimestamp, false},
    {"ora_date_add", 2, DateAdd, true},
    {"ora_date_sub", 2, DateSub, true},
    {"add_months", 2, AddMonths, true},
    {"months_between", 2, MonthsBetween, true},
    {"last_day", 1, LastDay, true},
    {"to_date", 1, ToDate, true},
    {"to_date", 2, ToDate, true},
    {"to_date", 3, ToDate, true},
    {"to_timestamp", 1, ToTimestamp, true},
    {"to_timestamp", 2, ToTimestamp, true},
    {"to_timestamp", 3, ToTimestamp, true},
};

} // namespace

bool TruncateDate(const QDateTime& value, const QString& unit, bool round, QDateTime& result)
{
    const QString u = unit.toUpper();
    const QDate d = value.date();
    const QTime t = value.time();
    if (u == QLatin1String("DD") || u == QLatin1String("DDD") || u == QLatin1String("J")) {
        result = MakeDateTime(d, QTime(0, 0));
        if (round && t.hour() >= 12)
            result = result.addDays(1);
    } else if (u == QLatin1String("MM") || u == QLatin1String("MON") || u == QLatin1String("MONTH")) {
        result = MakeDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
        if (round && d.day() >= 16)
            result = result.addMonths(1);
    } else if (u == QLatin1String("YYYY") || u == QLatin1String("YYY") || u == QLatin1String("YY") || u == QLatin1String("Y")
               || u == QLatin1String("YEAR") || u == QLatin1String("RR") || u == QLatin1String("RRRR")) {
        result = MakeDateTime(QDate(d.year(), 1, 1), QTime(0, 0));
        if (round && d.month() >= 7)
            result = result.addYears(1);
    } else if (u == QLatin1String("Q")) {
        // A quarter rounds up from the 16th day of its second month.
        const int first = (d.month() - 1) / 3 * 3 + 1;
        result = MakeDateTime(QDate(d.year(), first, 1), QTime(0, 0));
        if (round && (d.month() > first + 1 || (d.month() == first + 1 && d.day() >= 16)))
            result = result.addMonths(3);
    } else if (u == QLatin1String("IW") || u == QLatin1String("WW") || u == QLatin1String("W")) {
        // Weeks start on Monday (IW), on the weekday of January 1 (WW) or of the month's first
        // day (W); rounding goes to the nearer start, half a week being three and a half days.
        const QDate anchor = u == QLatin1String("IW") ? QDate(2001, 1, 1) // a Monday
                             : u == QLatin1String("WW") ? QDate(d.year(), 1, 1)
                                                        : QDate(d.year(), d.month(), 1);
        const qint64 intoWeek = ((anchor.daysTo(d) % 7) + 7) % 7;
        result = MakeDateTime(d.addDays(-intoWeek), QTime(0, 0));
        if (round && intoWeek * 86400 + t.msecsSinceStartOfDay() / 1000 >= 302400)
            result = result.addDays(7);
    } else if (u == QLatin1String("HH") || u == QLatin1String("HH24") || u == QLatin1String("HH12")) {
        result = MakeDateTime(d, QTime(t.hour(), 0));
        if (round && t.minute() >= 30)
            result = result.addSecs(3600);
    } else if (u == QLatin1String("MI")) {
        result = MakeDateTime(d, QTime(t.hour(), t.minute()));
        if (round && t.second() >= 30)
            result = result.addSecs(60);
    } else {
        return false;
    }
    return true;
}

void RegisterDateFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
