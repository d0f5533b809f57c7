// Conversions between value kinds.
#include "oracle/OracleValue.h"

#include <QRegularExpression>

#include <cmath>

double TOracleValue::ToDouble() const
{
    switch (Kind()) {
    case Float:
        return std::get<double>(Data);
    case Integer:
        return double(std::get<qint64>(Data));
    case Text:
        return std::get<QString>(Data).trimmed().toDouble();
    case Decimal:
        return std::get<TDecimalText>(Data).Digits.toDouble();
    default:
        return 0;
    }
}

qint64 TOracleValue::ToInt64() const
{
    switch (Kind()) {
    case Float:
        return std::llround(std::get<double>(Data));
    case Integer:
        return std::get<qint64>(Data);
    case Text:
        return std::llround(std::get<QString>(Data).trimmed().toDouble());
    case Decimal:
        return std::llround(std::get<TDecimalText>(Data).Digits.toDouble());
    default:
        return 0;
    }
}

QDateTime TOracleValue::ToDateTime() const
{
    switch (Kind()) {
    case DateTime: {
        const TDateParts& parts = std::get<TDateParts>(Data);
        return QDateTime(parts.Date, parts.Time);
    }
    case Text:
        return QDateTime::fromString(std::get<QString>(Data), Qt::ISODate);
    default:
        return QDateTime();
    }
}

QDate TOracleValue::DatePart() const
{
    return Kind() == DateTime ? std::get<TDateParts>(Data).Date : QDate();
}

QTime TOracleValue::TimePart() const
{
    return Kind() == DateTime ? std::get<TDateParts>(Data).Time : QTime();
}

QString TOracleValue::ToString() const
{
    switch (Kind()) {
    case Float: {
        const double value = std::get<double>(Data);
        if (value == std::floor(value) && std::fabs(value) < 1e15)
            return QString::number(qint64(value));
        return QString::number(value, 'g', 15);
    }
    case Integer:
        return QString::number(std::get<qint64>(Data));
    case DateTime: {
        const TDateParts& parts = std::get<TDateParts>(Data);
        return parts.Date.toString(Qt::ISODate) + u' ' + parts.Time.toString(QStringLiteral("HH:mm:ss"));
    }
    case Text:
        return std::get<QString>(Data);
    case Binary:
        return QString::fromLatin1(std::get<QByteArray>(Data).toHex().toUpper());
    case Decimal:
        return std::get<TDecimalText>(Data).Digits;
    default:
        return QString();
    }
}

QByteArray TOracleValue::ToBytes() const
{
    switch (Kind()) {
    case Binary:
        return std::get<QByteArray>(Data);
    case Null:
        return QByteArray();
    default:
        return ToString().toUtf8();
    }
}

TOracleValue TOracleValue::FromNumberText(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^([-+]?)0*(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch match = number.match(text.trimmed());
    if (!match.hasMatch() || (match.capturedLength(2) == 0 && match.capturedLength(3) == 0
                              && !text.trimmed().contains(u'0')))
        return TOracleValue();
    const bool negative = match.captured(1) == u"-";
    QString whole = match.captured(2);
    QString fraction = match.captured(3);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (whole.isEmpty() && fraction.isEmpty())
        return TOracleValue(qint64(0));
    if (fraction.isEmpty()) {
        bool fits = false;
        const qint64 value = (negative ? u'-' + whole : whole).toLongLong(&fits);
        if (fits)
            return TOracleValue(value);
    }
    QString significant = whole + fraction;
    while (significant.startsWith(u'0'))
        significant.remove(0, 1);
    while (significant.endsWith(u'0'))
        significant.chop(1);
    QString canonical = (negative ? QStringLiteral("-") : QString()) + (whole.isEmpty() ? QStringLiteral("0") : whole);
    if (!fraction.isEmpty())
        canonical += u'.' + fraction;
    if (significant.size() <= 15)
        return TOracleValue(canonical.toDouble());
    TOracleValue value;
    value.Data = TDecimalText{canonical};
    return value;
}
