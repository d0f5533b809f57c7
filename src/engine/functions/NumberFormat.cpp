// Number format models: digits 9 and 0, decimal point "." or "D", group separator "," or "G",
// V, EEEE, B, a leading or trailing S, a currency element ($, L, C, U), the whole-model elements
// TM, TM9, TME and RN, hexadecimal X (after zeros), and the FM modifier.
#include "engine/functions/NumberFormat.h"

#include "engine/functions/NumberText.h"

#include <QRegularExpression>

#include <cmath>

TNumericCharacters ParseNumericCharacters(const QString& parameter)
{
    // NAME = 'value' pairs; a value runs to the quote before the next pair or the end, so it may
    // hold a quote itself (NLS_NUMERIC_CHARACTERS = ','').
    TNumericCharacters characters;
    static const QRegularExpression pair(QStringLiteral("(\\w+)\\s*=\\s*(?:'(.*?)'(?=\\s*$|\\s+\\w+\\s*=)|(\\S+))"));
    for (auto match = pair.globalMatch(parameter); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        QString value = m.captured(2).isNull() ? m.captured(3) : m.captured(2);
        value.replace(QLatin1String("''"), QLatin1String("'"));
        if (value.startsWith(u'\'') && value.endsWith(u'\'') && value.size() >= 2)
            value = value.mid(1, value.size() - 2);
        const QString name = m.captured(1).toUpper();
        if (name == QLatin1String("NLS_NUMERIC_CHARACTERS") && value.size() >= 2) {
            characters.Decimal = value[0];
            characters.Group = value[1];
        } else if (name == QLatin1String("NLS_CURRENCY")) {
            characters.Currency = value;
        } else if (name == QLatin1String("NLS_DUAL_CURRENCY")) {
            characters.DualCurrency = value;
        }
    }
    return characters;
}

bool ValidNumericCharacters(const QString& value, TNumericCharacters& characters)
{
    if (value.size() != 2 || value[0] == value[1])
        return false;
    for (const QChar c : value)
        if (c.unicode() > 0x7f || c.isDigit() || QStringLiteral("+-<>").contains(c))
            return false;
    characters.Decimal = value[0];
    characters.Group = value[1];
    return true;
}

QString WithDecimalPoint(const QString& text, const TNumericCharacters& characters)
{
    if (characters.Decimal == u'.')
        return text;
    if (text.contains(u'.'))
        return QStringLiteral("?"); // reads as no number
    QString plain = text;
    return plain.replace(characters.Decimal, u'.');
}

namespace {

QString RomanNumeral(long long value)
{
    static const struct
    {
        int Value;
        const char* Letters;
    } steps[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                 {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
    QString text;
    for (const auto& step : steps) {
        for (; value >= step.Value; value -= step.Value)
            text += QLatin1String(step.Letters);
    }
    return text;
}

// d.ddd with fractionDigits digits (all the value's significant digits when negative), then
// E, the exponent's sign and at least two digits: 1.2E+03.
QString ScientificText(const TExactDecimal& value, int fractionDigits, QChar decimal)
{
    if (value.IsZero())
        return QStringLiteral("0") + (fractionDigits > 0 ? decimal + QString(fractionDigits, u'0') : QString()) + QStringLiteral("E+00");
    int exponent = value.Magnitude();
    // The mantissa's digits: the value's own, or rounded to the asked count.
    std::string digits;
    if (fractionDigits < 0) {
        digits = value.ScaledDigits(39 - exponent);
        while (digits.size() > 1 && digits.back() == '0')
            digits.pop_back();
    } else {
        digits = value.ScaledDigits(fractionDigits - exponent);
        if (int(digits.size()) > fractionDigits + 1) { // 9.99 rounded up to 10.0
            ++exponent;
            digits.pop_back();
        }
    }
    QString text = value.Sign() < 0 ? QStringLiteral("-") : QString();
    text += QChar(u'0' + (digits[0] - '0'));
    if (digits.size() > 1)
        text += decimal + QString::fromStdString(digits.substr(1));
    text += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    text += QString::number(std::abs(exponent)).rightJustified(2, u'0');
    return text;
}

// The model without its FM prefix, and whether it was there.
QString WithoutFillMode(const QString& model, bool& fillMode)
{
    QString pattern = model.trimmed();
    fillMode = pattern.startsWith(QLatin1String("FM"), Qt::CaseInsensitive);
    return fillMode ? pattern.mid(2) : pattern;
}

// Where the sign goes: a blank or "-" before the digits, or an S element's "+" or "-" before
// or after them.
enum class TSignPlace { Default, Leading, Trailing };

// The digits elements 9, 0, ".", D, ",", G, V and EEEE, after a currency symbol.
QString FormatDigits(const TExactDecimal& input, const QString& model, const TNumericCharacters& characters, const QString& currency,
                     TSignPlace signPlace, bool blankZero, bool fillMode, int overflowWidth)
{
    QString pattern = model;
    // V: the value times ten to the number of digits after it, shown as a whole number.
    TExactDecimal value = input;
    const int v = int(pattern.indexOf(u'V', 0, Qt::CaseInsensitive));
    if (v >= 0) {
        const int shift = int(pattern.size()) - v - 1;
        value = value * TExactDecimal(10).Power(shift);
        pattern.remove(v, 1);
    }
    // EEEE: scientific notation with as many fraction digits as the model has.
    if (pattern.endsWith(QLatin1String("EEEE"), Qt::CaseInsensitive)) {
        pattern.chop(4);
        const int point = int(pattern.indexOf(u'.') >= 0 ? pattern.indexOf(u'.') : pattern.indexOf(u'D', 0, Qt::CaseInsensitive));
        const int fraction = point < 0 ? 0 : int(pattern.size()) - point - 1;
        const QString text = ScientificText(value.Abs(), fraction, point >= 0 && pattern[point] != u'.' ? characters.Decimal : QChar(u'.'));
        const QString sign = value.Sign() < 0 ? QStringLiteral("-") : signPlace == TSignPlace::Default ? QStringLiteral(" ") : QStringLiteral("+");
        const QString shown = signPlace == TSignPlace::Trailing ? currency + text + sign : sign + currency + text;
        return fillMode ? shown.trimmed() : shown;
    }
    int point = int(pattern.indexOf(u'.'));
    if (point < 0)
        point = int(pattern.indexOf(u'D', 0, Qt::CaseInsensitive));
    const QString integerPattern = point < 0 ? pattern : pattern.left(point);
    const QString fractionPattern = point < 0 ? QString() : pattern.mid(point + 1);
    const int fractionDigits = int(fractionPattern.count(u'9') + fractionPattern.count(u'0'));
    int integerSlots = int(integerPattern.count(u'9') + integerPattern.count(u'0'));

    const QString digits = QString::fromStdString(value.ScaledDigits(fractionDigits)).rightJustified(fractionDigits + 1, u'0');
    QString integerDigits = digits.left(digits.size() - fractionDigits);
    const QString fraction = digits.right(fractionDigits);
    if (integerDigits == QLatin1String("0") && (fractionDigits > 0 || integerSlots == 0))
        integerDigits.clear();
    if (integerDigits.isEmpty() && fractionDigits == 0)
        integerDigits = QStringLiteral("0");
    if (integerDigits.size() > integerSlots)
        return QString(overflowWidth, u'#');

    // Integer part, right to left: missing digits are zeros from the leftmost "0" of the model
    // on, blanks before it.
    const int firstZero = int(integerPattern.indexOf(u'0'));
    QString integerText;
    int digit = int(integerDigits.size()) - 1;
    for (int k = int(integerPattern.size()) - 1; k >= 0; --k) {
        const QChar slot = integerPattern[k];
        if (slot == u'9' || slot == u'0') {
            if (digit >= 0)
                integerText.prepend(integerDigits[digit--]);
            else if (firstZero >= 0 && k >= firstZero)
                integerText.prepend(u'0');
            else
                integerText.prepend(u' ');
        } else if (slot == u',' || slot.toUpper() == u'G') {
            const bool digitsLeft = digit >= 0 || (firstZero >= 0 && k > firstZero);
            integerText.prepend(digitsLeft ? (slot == u',' ? QChar(u',') : characters.Group) : QChar(u' '));
        }
    }
    const int firstDigit = int(std::distance(integerText.begin(), std::find_if(integerText.begin(), integerText.end(),
                                                                                [](QChar c) { return c != u' '; })));
    const bool negative = value.Sign() < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString sign;
    if (signPlace == TSignPlace::Default)
        sign = negative ? QStringLiteral("-") : QStringLiteral(" ");
    else if (signPlace == TSignPlace::Leading)
        sign = negative ? QStringLiteral("-") : QStringLiteral("+");
    QString text = integerText.left(firstDigit) + sign + currency + integerText.mid(firstDigit);
    if (point >= 0) {
        text += pattern[point] == u'.' ? QChar(u'.') : characters.Decimal;
        text += fraction;
    }
    if (signPlace == TSignPlace::Trailing)
        text += negative ? u'-' : u'+';
    if (blankZero && !digits.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        text = QString(text.size(), u' ');
    if (fillMode) {
        text = text.trimmed();
        // Trailing zeros go only where the model has a 9 after its last 0.
        int removable = 0;
        for (int k = int(fractionPattern.size()) - 1; k >= 0 && fractionPattern[k] != u'0'; --k)
            removable += fractionPattern[k] == u'9' ? 1 : 0;
        while (point >= 0 && removable-- > 0 && text.endsWith(u'0'))
            text.chop(1);
    }
    return text;
}

// A hexadecimal model: X elements, upper or lower case for the digits, after zeros only.
bool IsHexModel(const QString& pattern)
{
    static const QRegularExpression hex(QStringLiteral("^0*[Xx]+$"));
    return hex.match(pattern).hasMatch();
}

// The whole value in hexadecimal in as many places as the model has: zeros fill them where the
// model starts with 0, blanks otherwise with one more in front (unless FM); a negative value or
// one with more digits than places shows '#' in every place and the sign's.
QString HexText(const TExactDecimal& value, const QString& pattern, bool fillMode)
{
    const int places = int(pattern.size());
    const TExactDecimal whole = value.Scaled(0, true);
    QString hex = QString::fromStdString(mpz_class(whole.Abs().ScaledDigits(0)).get_str(16));
    if (whole.Sign() < 0 || hex.size() > places)
        return QString(places + 1, u'#');
    if (pattern.contains(u'X'))
        hex = hex.toUpper();
    if (pattern.startsWith(u'0'))
        return hex.rightJustified(places, u'0');
    return fillMode ? hex : u' ' + hex.rightJustified(places);
}

} // namespace

QString FormatNumber(const TExactDecimal& value, const QString& model, const TNumericCharacters& characters)
{
    bool fillMode = false;
    QString pattern = WithoutFillMode(model, fillMode);
    const QString upper = pattern.toUpper();
    if (IsHexModel(pattern))
        return HexText(value, pattern, fillMode);
    // The text minimum elements: the number as plain text (TM, TM9) or in scientific notation
    // (TME), never padded.
    if (upper == QLatin1String("TM") || upper == QLatin1String("TM9")) {
        QString text = NumberToText(value);
        return characters.Decimal == u'.' ? text : text.replace(u'.', characters.Decimal);
    }
    if (upper == QLatin1String("TME"))
        return ScientificText(value, -1, characters.Decimal);
    // Roman numerals of 1 to 3999, right-aligned in 15 places.
    if (upper == QLatin1String("RN")) {
        const TExactDecimal whole = value.Scaled(0, true);
        if (whole.Sign() <= 0 || whole.Compare(TExactDecimal(3999)) > 0)
            return QString(15, u'#');
        QString roman = RomanNumeral(whole.ToInt64());
        if (pattern == QLatin1String("rn"))
            roman = roman.toLower();
        return fillMode ? roman : roman.rightJustified(15);
    }
    // S first or last: the sign, + or -, takes the place of the blank or "-" before the number.
    TSignPlace signPlace = TSignPlace::Default;
    if (upper.startsWith(u'S')) {
        signPlace = TSignPlace::Leading;
        pattern = pattern.mid(1);
    } else if (upper.endsWith(u'S')) {
        signPlace = TSignPlace::Trailing;
        pattern.chop(1);
    }
    // B: blanks for a value whose shown digits are all zero.
    const bool blankZero = pattern.startsWith(u'B', Qt::CaseInsensitive);
    if (blankZero)
        pattern = pattern.mid(1);
    // A leading currency element: $, L (local), C (ISO) or U (dual).
    QString currency;
    if (!pattern.isEmpty()) {
        const QChar first = pattern[0].toUpper();
        if (first == u'$')
            currency = QStringLiteral("$");
        else if (first == u'L')
            currency = characters.Currency;
        else if (first == u'C')
            currency = characters.IsoCurrency;
        else if (first == u'U')
            currency = characters.DualCurrency;
        if (!currency.isEmpty())
            pattern = pattern.mid(1);
    }
    // A value with more digits than the model's places shows as many '#' as the model (FM aside)
    // has characters, and one for the sign.
    return FormatDigits(value, pattern, characters, currency, signPlace, blankZero, fillMode, int(upper.size()) + 1);
}

bool ParseNumber(const QString& text, const QString& model, const TNumericCharacters& characters, TExactDecimal& value)
{
    QString plain = text.trimmed();
    const QString upper = model.trimmed().toUpper();
    bool fillMode = false;
    const QString hexPattern = WithoutFillMode(model, fillMode);
    if (IsHexModel(hexPattern)) {
        static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]+$"));
        if (!digits.match(plain).hasMatch() || plain.size() > hexPattern.size())
            return false;
        const std::optional<TExactDecimal> number = TExactDecimal::Parse(mpz_class(plain.toStdString(), 16).get_str(10));
        if (number)
            value = *number;
        return number.has_value();
    }
    // Currency symbols the model names, and a sign written after the digits (S, MI).
    plain.remove(u'$');
    if (upper.contains(u'L') && !characters.Currency.isEmpty())
        plain.remove(characters.Currency);
    if (upper.contains(u'C') && !characters.IsoCurrency.isEmpty())
        plain.remove(characters.IsoCurrency);
    if (upper.contains(u'U') && !characters.DualCurrency.isEmpty())
        plain.remove(characters.DualCurrency);
    plain = plain.trimmed();
    if (plain.endsWith(u'-') || plain.endsWith(u'+'))
        plain = plain.right(1) + plain.chopped(1);
    const bool modelGroups = model.contains(u',') || model.contains(u'G', Qt::CaseInsensitive);
    const bool modelDecimal = model.contains(u'D', Qt::CaseInsensitive);
    if (modelGroups)
        plain.remove(modelDecimal ? characters.Group : QChar(u','));
    if (modelDecimal || characters.Decimal != u'.')
        plain.replace(characters.Decimal, u'.');
    const std::optional<TExactDecimal> number = TExactDecimal::Parse(plain.toStdString());
    if (number)
        value = *number;
    return number.has_value();
}

namespace {

// The digits part of a model, once FM, S, B, a currency element and EEEE are taken off; empty
// for the whole-model elements TM, TM9, TME and RN.
bool SplitNumberModel(const QString& model, QString& digits, bool& wholeElement)
{
    bool fillMode = false;
    QString pattern = WithoutFillMode(model, fillMode);
    const QString upper = pattern.toUpper();
    wholeElement = upper == QLatin1String("TM") || upper == QLatin1String("TM9") || upper == QLatin1String("TME") || upper == QLatin1String("RN");
    if (wholeElement)
        return true;
    if (IsHexModel(pattern)) {
        digits = pattern;
        return true;
    }
    if (upper.startsWith(u'S'))
        pattern = pattern.mid(1);
    else if (upper.endsWith(u'S'))
        pattern.chop(1);
    if (pattern.startsWith(u'B', Qt::CaseInsensitive))
        pattern = pattern.mid(1);
    if (!pattern.isEmpty() && QStringLiteral("$LCU").contains(pattern[0].toUpper()))
        pattern = pattern.mid(1);
    if (pattern.endsWith(QLatin1String("EEEE"), Qt::CaseInsensitive))
        pattern.chop(4);
    digits = pattern;
    int points = 0;
    int vs = 0;
    for (const QChar c : pattern) {
        if (!QStringLiteral("90.,DdGgVv").contains(c))
            return false;
        points += c == u'.' || c.toUpper() == u'D' ? 1 : 0;
        vs += c.toUpper() == u'V' ? 1 : 0;
    }
    return points <= 1 && vs <= 1 && !(points && vs);
}

} // namespace

bool IsSupportedNumberModel(const QString& model)
{
    QString digits;
    bool wholeElement = false;
    return SplitNumberModel(model, digits, wholeElement);
}

int NumberModelLength(const QString& model)
{
    QString digits;
    bool wholeElement = false;
    if (!SplitNumberModel(model, digits, wholeElement))
        return 0;
    const QString upper = model.trimmed().toUpper();
    if (wholeElement)
        return upper.endsWith(QLatin1String("RN")) ? 15 : 64;
    // One place for the sign before the model's own characters (S takes its own), the currency
    // symbol's length for L, C or U; FM only drops blanks.
    const bool fill = upper.startsWith(QLatin1String("FM"));
    int length = 1 + int(upper.size()) - (fill ? 2 : 0);
    if (upper.contains(u'S') || upper.contains(u'V') || upper.contains(u'B'))
        length -= 1;
    if (upper.contains(u'C'))
        length += 2; // a three-letter ISO code
    return length;
}
