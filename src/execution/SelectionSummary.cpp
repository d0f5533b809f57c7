#include "execution/SelectionSummary.h"

#include "engine/functions/ExactDecimal.h"

#include <optional>

struct TSelectionSummary::TDecimals
{
    TExactDecimal Sum;
    TExactDecimal Min;
    TExactDecimal Max;
};

namespace {

// The value as the grid shows it: a double as the shortest text that reads back as it (0.1 is
// 0.1, not the binary fraction behind it). Empty for text that is no number.
std::optional<TExactDecimal> DecimalOf(const TOracleValue& value)
{
    switch (value.Kind()) {
    case TOracleValue::Integer:
        return TExactDecimal(value.ToInt64());
    case TOracleValue::Float:
        return TExactDecimal::FromDouble(value.ToDouble());
    default:
        return TExactDecimal::Parse(value.ToString().toStdString());
    }
}

// Oracle writes ".5"; the grid's figures read better with the zero before the point.
QString PlainText(const TExactDecimal& number)
{
    QString text = QString::fromStdString(number.ToText());
    if (text.startsWith(u'.'))
        text.prepend(u'0');
    else if (text.startsWith(QLatin1StringView("-.")))
        text.insert(1, u'0');
    return text;
}

}

TSelectionSummary::TSelectionSummary() : Decimals(std::make_unique<TDecimals>()) {}
TSelectionSummary::~TSelectionSummary() = default;
TSelectionSummary::TSelectionSummary(TSelectionSummary&&) noexcept = default;
TSelectionSummary& TSelectionSummary::operator=(TSelectionSummary&&) noexcept = default;

void TSelectionSummary::Add(const TOracleValue& value)
{
    if (value.IsNull())
        return;
    ++Values;
    const auto kind = value.Kind();
    if (kind != TOracleValue::Integer && kind != TOracleValue::Float && kind != TOracleValue::Decimal)
        return;
    const std::optional<TExactDecimal> number = DecimalOf(value);
    if (!number)
        return;
    Decimals->Sum = Decimals->Sum + *number;
    if (Numbers == 0 || number->Compare(Decimals->Min) < 0)
        Decimals->Min = *number;
    if (Numbers == 0 || number->Compare(Decimals->Max) > 0)
        Decimals->Max = *number;
    ++Numbers;
}

QString TSelectionSummary::Sum() const
{
    return Numbers ? PlainText(Decimals->Sum) : QString();
}

QString TSelectionSummary::Average() const
{
    if (!Numbers)
        return QString();
    return PlainText((Decimals->Sum / TExactDecimal(Numbers)).Scaled(12, true));
}

QString TSelectionSummary::Min() const
{
    return Numbers ? PlainText(Decimals->Min) : QString();
}

QString TSelectionSummary::Max() const
{
    return Numbers ? PlainText(Decimals->Max) : QString();
}

QString TSelectionSummary::Text() const
{
    QString text = QStringLiteral("Count: %1").arg(Values);
    if (Numbers)
        text += QStringLiteral("  Sum: %1  Avg: %2  Min: %3  Max: %4").arg(Sum(), Average(), Min(), Max());
    return text;
}
