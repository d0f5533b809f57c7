// Reading datetime and interval literals, and refusing text Oracle refuses.
#include "engine/sql/generate/DatetimeLiterals.h"

#include "engine/EngineDate.h"
#include "engine/functions/IntervalValue.h"
#include "engine/sql/resolve/SqlResolver.h"

#include <QDate>
#include <QRegularExpression>

namespace {

[[noreturn]] void Refuse(int code, const char* text, int offset)
{
    throw TResolveError{code, QString::fromLatin1(text), offset};
}

} // namespace

QString StoredDatetimeLiteral(const QString& text, bool timestamp, int offset)
{
    const QString trimmed = text.trimmed();
    QDateTime value;
    if (ParseStoredDate(trimmed, value))
        return FormatStoredDate(value, timestamp);
    static const QRegularExpression shape(QStringLiteral("^(\\d+)-(\\d+)-(\\d+)(?:\\s+(\\d+):(\\d+):(\\d+)(\\.\\d+)?)?(\\s+\\S.*)?$"));
    const QRegularExpressionMatch m = shape.match(trimmed);
    if (!m.hasMatch())
        Refuse(1861, "literal does not match format string", offset);
    // A time zone after the time makes a TIMESTAMP WITH TIME ZONE, which values do not keep.
    if (m.hasCaptured(8)) {
        if (timestamp && m.hasCaptured(6))
            Refuse(3001, "unimplemented feature", offset);
        Refuse(1861, "literal does not match format string", offset);
    }
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    if (year < 1 || year > 9999)
        Refuse(1841, "(full) year must be between -4713 and +9999, and not be 0", offset);
    if (month < 1 || month > 12)
        Refuse(1843, "not a valid month", offset);
    if (day < 1 || day > QDate(year, month, 1).daysInMonth())
        Refuse(1847, "day of month must be between 1 and last day of month", offset);
    if (m.captured(4).toInt() > 23)
        Refuse(1850, "hour must be between 0 and 23", offset);
    if (m.captured(5).toInt() > 59)
        Refuse(1851, "minutes must be between 0 and 59", offset);
    if (m.captured(6).toInt() > 59)
        Refuse(1852, "seconds must be between 0 and 59", offset);
    // Fields of one digit, written out as the stored form has them.
    QString stored = QStringLiteral("%1-%2-%3 %4:%5:%6")
                         .arg(year, 4, 10, QLatin1Char('0'))
                         .arg(month, 2, 10, QLatin1Char('0'))
                         .arg(day, 2, 10, QLatin1Char('0'))
                         .arg(m.captured(4).toInt(), 2, 10, QLatin1Char('0'))
                         .arg(m.captured(5).toInt(), 2, 10, QLatin1Char('0'))
                         .arg(m.captured(6).toInt(), 2, 10, QLatin1Char('0'));
    stored += m.captured(7).left(10);
    if (!ParseStoredDate(stored, value))
        Refuse(1861, "literal does not match format string", offset);
    return FormatStoredDate(value, timestamp);
}

QStringList IntervalFields(const QStringList& words, const QList<int>& offsets, int offset)
{
    static const QStringList known = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
    for (qsizetype k = 0; k < words.size(); ++k)
        if (!known.contains(words[k]))
            Refuse(30089, "missing or invalid <datetime field>", offsets[k]);
    if (words.isEmpty() || words.size() > 2)
        Refuse(30089, "missing or invalid <datetime field>", words.size() > 2 ? offsets[2] : offset);
    return words;
}

double IntervalDays(const QString& text, const QStringList& fields, int offset)
{
    TInterval interval;
    if (!ReadIntervalLiteral(text, fields[0], fields.value(1), interval) || interval.YearToMonth)
        Refuse(1867, "the interval is invalid", offset);
    return double(interval.Nanoseconds) / (86400.0 * 1e9);
}
