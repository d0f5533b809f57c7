// INTERVAL literals (ora_interval, which the dialect makes of INTERVAL '...' unit [TO unit]),
// NUMTODSINTERVAL and NUMTOYMINTERVAL, and the display form every interval is kept in.
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/IntervalValue.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {

constexpr qint64 NanosecondsPerSecond = 1000000000;
constexpr qint64 SecondsPerDay = 86400;

void InvalidInterval(sqlite3_context* context)
{
    ResultError(context, 1867, QStringLiteral("the interval is invalid"));
}


// ora_interval(text, leading field, trailing field or '').
void IntervalLiteral(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[0])) {
        sqlite3_result_null(context);
        return;
    }
    TInterval value;
    const QString leading = ArgumentText(arguments[1]);
    if (!ReadIntervalLiteral(ArgumentText(arguments[0]), leading, ArgumentText(arguments[2]), value)) {
        InvalidInterval(context);
        return;
    }
    // A literal has the default precisions: two leading digits, six fraction digits.
    ResultText(context, FormatInterval(value, 2, 6));
}

void NumberToInterval(sqlite3_context* context, sqlite3_value** arguments, bool yearToMonth)
{
    if (IsNullArgument(arguments[0]) || IsNullArgument(arguments[1])) {
        sqlite3_result_null(context);
        return;
    }
    double number = 0;
    if (!ArgumentNumber(arguments[0], number)) {
        ResultError(context, 1722, QStringLiteral("invalid number"));
        return;
    }
    const QString unit = ArgumentText(arguments[1]).trimmed().toUpper();
    TInterval value;
    value.YearToMonth = yearToMonth;
    if (yearToMonth) {
        if (unit != QLatin1String("YEAR") && unit != QLatin1String("MONTH")) {
            ResultError(context, 1867, QStringLiteral("the interval is invalid"));
            return;
        }
        value.Months = std::llround(std::trunc(unit == QLatin1String("YEAR") ? number * 12 : number));
        ResultText(context, FormatInterval(value, 9, 0));
        return;
    }
    static const QHash<QString, qint64> seconds = {{"DAY", SecondsPerDay}, {"HOUR", 3600}, {"MINUTE", 60}, {"SECOND", 1}};
    if (!seconds.contains(unit)) {
        InvalidInterval(context);
        return;
    }
    value.Nanoseconds = std::llround(number * double(seconds.value(unit)) * double(NanosecondsPerSecond));
    ResultText(context, FormatInterval(value, 9, 9));
}

void NumToDsInterval(sqlite3_context* context, int, sqlite3_value** arguments)
{
    NumberToInterval(context, arguments, false);
}

void NumToYmInterval(sqlite3_context* context, int, sqlite3_value** arguments)
{
    NumberToInterval(context, arguments, true);
}

const TFunctionEntry Entries[] = {
    {"ora_interval", 3, IntervalLiteral, true},
    {"numtodsinterval", 2, NumToDsInterval, true},
    {"numtoyminterval", 2, NumToYmInterval, true},
};

} // namespace

// An INTERVAL literal's text for its fields: "Y", "Y-M", "M" for YEAR TO MONTH; "D", "D H", "D H:M",
// "D H:M:S", "H", "H:M", "H:M:S", "M", "M:S", "S" for DAY TO SECOND, with a sign in front.
bool ReadIntervalLiteral(const QString& text, const QString& leading, const QString& trailing, TInterval& value)
{
    static const QStringList ymFields = {"YEAR", "MONTH"};
    static const QStringList dsFields = {"DAY", "HOUR", "MINUTE", "SECOND"};
    const QString last = trailing.isEmpty() ? leading : trailing;
    QString body = text.trimmed();
    const bool negative = body.startsWith(u'-');
    if (negative || body.startsWith(u'+'))
        body = body.mid(1);
    if (ymFields.contains(leading)) {
        const int first = int(ymFields.indexOf(leading));
        const int end = int(ymFields.indexOf(last));
        if (end < first)
            return false;
        static const QRegularExpression pattern(QStringLiteral("^(\\d+)(?:-(\\d+))?$"));
        const auto match = pattern.match(body);
        if (!match.hasMatch() || (end > first) != match.hasCaptured(2))
            return false;
        qint64 months = first == 0 ? match.captured(1).toLongLong() * 12 : match.captured(1).toLongLong();
        if (match.hasCaptured(2)) {
            const qint64 extra = match.captured(2).toLongLong();
            if (extra > 11)
                return false;
            months += extra;
        }
        value.YearToMonth = true;
        value.Months = negative ? -months : months;
        return true;
    }
    const int first = int(dsFields.indexOf(leading));
    const int end = int(dsFields.indexOf(last));
    if (first < 0 || end < first)
        return false;
    // The fields from first to end, the day parted from the time by a blank, the rest by colons.
    QStringList parts;
    QString rest = body;
    if (first == 0 && end > 0) {
        const int blank = int(rest.indexOf(u' '));
        if (blank < 0)
            return false;
        parts << rest.left(blank);
        rest = rest.mid(blank + 1).trimmed();
    }
    parts += rest.split(u':');
    if (parts.size() != end - first + 1)
        return false;
    static const qint64 unitSeconds[] = {SecondsPerDay, 3600, 60, 1};
    static const int limits[] = {0, 23, 59, 59};
    qint64 nanoseconds = 0;
    for (int k = 0; k < parts.size(); ++k) {
        const int field = first + k;
        const QString part = parts[k].trimmed();
        const bool seconds = field == 3;
        static const QRegularExpression whole(QStringLiteral("^\\d+$"));
        static const QRegularExpression fraction(QStringLiteral("^\\d+(\\.\\d{0,9})?$"));
        if (!(seconds ? fraction : whole).match(part).hasMatch())
            return false;
        const qint64 number = part.section(u'.', 0, 0).toLongLong();
        if (k > 0 && number > limits[field])
            return false;
        nanoseconds += number * unitSeconds[field] * NanosecondsPerSecond;
        if (seconds && part.contains(u'.'))
            nanoseconds += part.section(u'.', 1).leftJustified(9, u'0').left(9).toLongLong();
    }
    value.YearToMonth = false;
    value.Nanoseconds = negative ? -nanoseconds : nanoseconds;
    return true;
}

bool ParseInterval(const QString& text, TInterval& value)
{
    static const QRegularExpression ym(QStringLiteral("^([+-])(\\d+)-(\\d{2})$"));
    static const QRegularExpression ds(QStringLiteral("^([+-])(\\d+) (\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?$"));
    if (const auto m = ym.match(text); m.hasMatch()) {
        value.YearToMonth = true;
        value.Months = m.captured(2).toLongLong() * 12 + m.captured(3).toLongLong();
        if (m.captured(1) == QLatin1String("-"))
            value.Months = -value.Months;
        return true;
    }
    const auto m = ds.match(text);
    if (!m.hasMatch())
        return false;
    value.YearToMonth = false;
    value.Nanoseconds = ((m.captured(2).toLongLong() * 24 + m.captured(3).toLongLong()) * 3600 + m.captured(4).toLongLong() * 60
                         + m.captured(5).toLongLong())
                            * NanosecondsPerSecond
                        + m.captured(6).leftJustified(9, u'0').toLongLong();
    if (m.captured(1) == QLatin1String("-"))
        value.Nanoseconds = -value.Nanoseconds;
    return true;
}

QString FormatInterval(const TInterval& value, int leadingDigits, int fractionDigits)
{
    if (value.YearToMonth) {
        const qint64 months = std::abs(value.Months);
        return QStringLiteral("%1%2-%3")
            .arg(QChar(value.Months < 0 ? u'-' : u'+'))
            .arg(months / 12, leadingDigits, 10, QLatin1Char('0'))
            .arg(months % 12, 2, 10, QLatin1Char('0'));
    }
    qint64 total = std::abs(value.Nanoseconds);
    qint64 unit = 1;
    for (int i = fractionDigits; i < 9; ++i)
        unit *= 10;
    total = (total + unit / 2) / unit * unit; // rounded to the fraction shown
    const qint64 seconds = total / NanosecondsPerSecond;
    QString text = QStringLiteral("%1%2 %3:%4:%5")
                       .arg(QChar(value.Nanoseconds < 0 ? u'-' : u'+'))
                       .arg(seconds / SecondsPerDay, leadingDigits, 10, QLatin1Char('0'))
                       .arg(seconds % SecondsPerDay / 3600, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (fractionDigits > 0)
        text += u'.' + QStringLiteral("%1").arg(total % NanosecondsPerSecond, 9, 10, QLatin1Char('0')).left(fractionDigits);
    return text;
}

bool AddInterval(const QDateTime& date, const TInterval& interval, int sign, QDateTime& result)
{
    if (!interval.YearToMonth) {
        result = date.addMSecs(sign * (interval.Nanoseconds / 1000000));
        return true;
    }
    const QDate moved = date.date().addMonths(int(sign * interval.Months));
    if (moved.day() != date.date().day())
        return false;
    result = QDateTime(moved, date.time(), date.timeSpec());
    return true;
}

void RegisterIntervalFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
