#include "execution/SelectionSummary.h"

#include "execution/CellText.h"

#include <cstdlib>
#include <string>

// Intel's decimal floating-point library (the engine's NUMBER arithmetic), in its configuration
// without global state.
#define DECIMAL_CALL_BY_REFERENCE 0
#define DECIMAL_GLOBAL_ROUNDING 0
#define DECIMAL_GLOBAL_EXCEPTION_FLAGS 0
extern "C" {
#include <bid_conf.h>
#include <bid_functions.h>
}

struct TSelectionSummary::TDecimals
{
    BID_UINT128 Sum = bid128_from_int64(0);
    BID_UINT128 Min {};
    BID_UINT128 Max {};
};

namespace {

BID_UINT128 FromText(const QString& text)
{
    _IDEC_flags flags = 0;
    std::string literal = text.toStdString();
    return bid128_from_string(literal.data(), BID_ROUNDING_TO_NEAREST, &flags);
}

BID_UINT128 DecimalOf(const TOracleValue& value)
{
    switch (value.Kind()) {
    case TOracleValue::Integer:
        return bid128_from_int64(value.ToInt64());
    case TOracleValue::Float:
        // The shortest text that reads back as the double: what the grid shows, not the
        // binary fraction behind it (0.1 is 0.1).
        return FromText(PlainNumberText(value.ToDouble()));
    default:
        return FromText(value.ToString());
    }
}

// The library writes "[-+]digitsE[-+]exponent"; the grid shows plain decimals.
QString PlainText(BID_UINT128 number)
{
    char buffer[64] = {};
    _IDEC_flags flags = 0;
    bid128_to_string(buffer, number, &flags);
    const std::string text(buffer);
    const size_t e = text.find('E');
    const bool negative = text[0] == '-';
    std::string digits = text.substr(1, e - 1);
    int exponent = std::atoi(text.c_str() + e + 1);
    // Trailing zeros of the coefficient move into the exponent.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    std::string plain;
    if (exponent >= 0) {
        plain = digits == "0" ? "0" : digits + std::string(size_t(exponent), '0');
    } else if (int(digits.size()) > -exponent) {
        plain = digits.substr(0, digits.size() - size_t(-exponent)) + '.' + digits.substr(digits.size() - size_t(-exponent));
    } else {
        plain = "0." + std::string(size_t(-exponent) - digits.size(), '0') + digits;
    }
    return QString::fromStdString((negative && plain != "0" ? "-" : "") + plain);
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
    const BID_UINT128 number = DecimalOf(value);
    _IDEC_flags flags = 0;
    Decimals->Sum = bid128_add(Decimals->Sum, number, BID_ROUNDING_TO_NEAREST, &flags);
    if (Numbers == 0 || bid128_quiet_less(number, Decimals->Min, &flags))
        Decimals->Min = number;
    if (Numbers == 0 || bid128_quiet_greater(number, Decimals->Max, &flags))
        Decimals->Max = number;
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
    _IDEC_flags flags = 0;
    const BID_UINT128 average = bid128_div(Decimals->Sum, bid128_from_int64(Numbers), BID_ROUNDING_TO_NEAREST, &flags);
    const BID_UINT128 scaled = bid128_scalbn(average, 12, BID_ROUNDING_TO_NEAREST, &flags);
    const BID_UINT128 rounded = bid128_round_integral_nearest_away(scaled, &flags);
    return PlainText(bid128_scalbn(rounded, -12, BID_ROUNDING_TO_NEAREST, &flags));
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
