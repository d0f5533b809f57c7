// Conversions between value kinds.
#include "oracle/OracleValue.h"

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
