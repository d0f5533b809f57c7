#include "CellText.h"

#include <QLocale>

QString CellDateTimeFormat()
{
    return QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QString CellDisplayText(const TOracleValue& value)
{
    switch (value.Kind()) {
    case TOracleValue::Null:
        return QString();
    case TOracleValue::Float:
        return QString::number(value.ToDouble(), 'g', 15).replace('.', QLocale().decimalPoint());
    case TOracleValue::Integer:
        return QString::number(value.ToInt64());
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
    case TOracleValue::Integer: return 0;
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
