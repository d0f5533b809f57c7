// A value of one field or bind variable, tagged with its kind, as the access layer hands it
// out whatever driver produced it.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <variant>

class TOracleValue
{
public:
    // Decimal is a NUMBER with more significant digits than a double holds (up to Oracle's 38),
    // kept exactly as its decimal text.
    enum TKind { Null, Float, Integer, DateTime, Text, Binary, Decimal };

    TOracleValue() = default;
    TOracleValue(double value) : Data(value) {}
    TOracleValue(qint64 value) : Data(value) {}
    TOracleValue(int value) : Data(qint64(value)) {}
    TOracleValue(const QDateTime& value) : Data(TDateParts{value.date(), value.time()}) {}
    // A date-time without time zone, as Oracle's DATE is; ToDateTime gives it as local time.
    TOracleValue(const QDate& date, const QTime& time) : Data(TDateParts{date, time}) {}
    TOracleValue(const QString& value) : Data(value) {}
    TOracleValue(QString&& value) : Data(std::move(value)) {}
    TOracleValue(const char* value) : Data(QString::fromUtf8(value)) {}
    TOracleValue(const QByteArray& value) : Data(value) {}

    // A number from its decimal text ("-12345678901234567890.5": an optional sign, digits and
    // at most one "."): an Integer when it is a whole number that fits 64 bits, a Float when a
    // double holds it exactly enough to give the same text back (15 significant digits or
    // fewer), else a Decimal of the text with leading and trailing zeros dropped. Null when the
    // text is no such number.
    static TOracleValue FromNumberText(const QString& text);

    TKind Kind() const { return TKind(Data.index()); }
    bool IsNull() const { return Kind() == Null; }

    // Conversions between kinds follow Oracle's implicit conversions; a Null converts to
    // 0, an invalid date-time or an empty text.
    double ToDouble() const;
    qint64 ToInt64() const;
    QDateTime ToDateTime() const;
    // The day and the time of day of a date-time value, without building a QDateTime (which
    // costs a time zone lookup); invalid for other kinds.
    QDate DatePart() const;
    QTime TimePart() const;
    QString ToString() const;
    // The text of a Text value without copying it (the fetch path packs millions of them);
    // empty for other kinds.
    QStringView TextView() const
    {
        const QString* text = std::get_if<QString>(&Data);
        return text ? QStringView(*text) : QStringView();
    }
    QByteArray ToBytes() const;

    bool operator==(const TOracleValue& other) const = default;

private:
    // Kept as fields: building a QDateTime costs a time zone lookup, paid only when asked for.
    struct TDateParts
    {
        QDate Date;
        QTime Time;
        bool operator==(const TDateParts&) const = default;
    };
    struct TDecimalText
    {
        QString Digits;
        bool operator==(const TDecimalText&) const = default;
    };
    // The order of the alternatives is the order of TKind.
    std::variant<std::monostate, double, qint64, TDateParts, QString, QByteArray, TDecimalText> Data;
};
