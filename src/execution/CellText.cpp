#include "CellText.h"

#include <QLocale>

#include <charconv>
#include <cmath>

QString CellDateTimeFormat()
{
    return QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

namespace {

// The shortest decimal digits that read back as the same double, and the power of ten of the
// first one: 1250.5 is "12505" and 3.
std::pair<QString, int> ShortestDigits(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const QString scientific = QString::fromLatin1(buffer, int(result.ptr - buffer));
    const qsizetype e = scientific.indexOf(u'e');
    QString digits = scientific.left(e).remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    return {digits, scientific.mid(e + 1).toInt()};
}

}

QString PlainNumberText(double value)
{
    const auto [digits, exponent] = ShortestDigits(value);
    const int wholeDigits = exponent + 1;
    QString text;
    if (wholeDigits <= 0)
        text = "0." + QString(-wholeDigits, u'0') + digits;
    else if (wholeDigits >= digits.size())
        text = digits + QString(wholeDigits - digits.size(), u'0');
    else
        text = digits.left(wholeDigits) + u'.' + digits.mid(wholeDigits);
    return value < 0 ? u'-' + text : text;
}

QString DisplayNumberText(double value)
{
    const auto [digits, exponent] = ShortestDigits(value);
    if (exponent >= -7 && exponent < 21)
        return PlainNumberText(value);
    const QString mantissa = digits.size() > 1 ? digits.left(1) + u'.' + digits.mid(1) : digits;
    return (value < 0 ? QStringLiteral("-") : QString()) + mantissa + u'E' + (exponent < 0 ? u'-' : u'+')
           + QString::number(std::abs(exponent));
}

QString CellDisplayText(const TOracleValue& value)
{
    switch (value.Kind()) {
    case TOracleValue::Null:
        return QString();
    case TOracleValue::Float:
        return DisplayNumberText(value.ToDouble()).replace('.', QLocale().decimalPoint());
    case TOracleValue::Integer:
        return QString::number(value.ToInt64());
    case TOracleValue::Decimal:
        return value.ToString().replace('.', QLocale().decimalPoint());
    case TOracleValue::DateTime: {
        const QString date = value.DatePart().toString(QStringLiteral("yyyy-MM-dd"));
        const QTime time = value.TimePart();
        return time == QTime(0, 0) ? date : date + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
    }
    case TOracleValue::Text:
        return value.ToString();
    case TOracleValue::Binary:
        return QString::fromLatin1(value.ToBytes().toHex()).toUpper();
    }
    return QString();
}

namespace {

// Kinds that compare with each other share a rank; Nulls rank last.
int Rank(TOracleValue::TKind kind)
{
    switch (kind) {
    case TOracleValue::Float:
    case TOracleValue::Integer:
    case TOracleValue::Decimal: return 0;
    case TOracleValue::DateTime: return 1;
    case TOracleValue::Text: return 2;
    case TOracleValue::Binary: return 3;
    case TOracleValue::Null: break;
    }
    return 4;
}

template <class T>
int Sign(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

}

int CompareCellValues(const TOracleValue& a, const TOracleValue& b)
{
    const int rankA = Rank(a.Kind());
    const int rankB = Rank(b.Kind());
    if (rankA != rankB)
        return rankA - rankB;
    switch (rankA) {
    case 0:
        if (a.Kind() == TOracleValue::Integer && b.Kind() == TOracleValue::Integer)
            return Sign(a.ToInt64(), b.ToInt64());
        return Sign(a.ToDouble(), b.ToDouble());
    case 1: {
        const int byDate = Sign(a.DatePart(), b.DatePart());
        return byDate != 0 ? byDate : Sign(a.TimePart(), b.TimePart());
    }
    case 2:
        return a.ToString().compare(b.ToString());
    case 3:
        return Sign(a.ToBytes(), b.ToBytes());
    default:
        return 0;
    }
}
