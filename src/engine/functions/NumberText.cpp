// Oracle's implicit number-to-text conversion.
#include "engine/functions/NumberText.h"

#include "engine/functions/ExactDecimal.h"

#include <cmath>

namespace {

// Oracle writes a number in full up to 64 characters, and in scientific notation beyond.
constexpr int LongestPlainText = 64;

QString ScientificText(double value)
{
    return QString::number(value, 'g', 15).toUpper();
}

} // namespace

QString NumberToText(const TExactDecimal& value)
{
    const std::string text = value.ToText();
    if (int(text.size()) <= LongestPlainText)
        return QString::fromStdString(text);
    return ScientificText(value.ToDouble());
}

QString NumberToText(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen significant digits hide a double's binary noise; whole doubles past 2^63 are
    // the exact results of 64-bit overflows.
    const QString digits = IsBeyondInt64(value) ? QString::number(value, 'f', 0) : QString::number(value, 'g', 15);
    const std::optional<TExactDecimal> exact = TExactDecimal::Parse(digits.toStdString());
    return exact ? NumberToText(*exact) : ScientificText(value);
}

QString NumberToText(double value, QChar decimal)
{
    QString text = NumberToText(value);
    return decimal == u'.' ? text : text.replace(u'.', decimal);
}

bool IsBeyondInt64(double value)
{
    const double magnitude = std::fabs(value);
    return magnitude >= 0x1p63 && magnitude < 0x1p64 && value == std::floor(value);
}
