// Number format models: digits 9 and 0, decimal point "." or "D", group separator "," or "G",
// a leading "$", and the FM modifier.
#include "engine/functions/NumberFormat.h"

#include <QRegularExpression>

#include <cmath>

TNumericCharacters ParseNumericCharacters(const QString& parameter)
{
    TNumericCharacters characters;
    const int equals = int(parameter.indexOf(u'='));
    QString value = parameter.mid(equals + 1).trimmed();
    if (value.startsWith(u'\'') && value.size() >= 3) {
        value = value.mid(1);
        if (value.endsWith(u'\''))
            value.chop(1);
        value.replace(QLatin1String("''"), QLatin1String("'"));
    }
    if (value.size() >= 2) {
        characters.Decimal = value[0];
        characters.Group = value[1];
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

QString FormatNumber(const TExactDecimal& value, const QString& model, const TNumericCharacters& characters)
{
    QString pattern = model.trimmed();
    const bool fillMode = pattern.startsWith(QLatin1String("FM"), Qt::CaseInsensitive);
    if (fillMode)
        pattern = pattern.mid(2);
    const bool dollar = pattern.startsWith(u'$');
    if (dollar)
        pattern = pattern.mid(1);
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
        return QString(pattern.size() + 2, u'#');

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
    QString sign = negative ? QStringLiteral("-") : QStringLiteral(" ");
    if (dollar)
        sign += u'$';
    QString text = integerText.left(firstDigit) + sign + integerText.mid(firstDigit);
    if (point >= 0) {
        text += pattern[point] == u'.' ? QChar(u'.') : characters.Decimal;
        text += fraction;
    }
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

bool ParseNumber(const QString& text, const QString& model, const TNumericCharacters& characters, TExactDecimal& value)
{
    QString plain = text.trimmed();
    plain.remove(u'$');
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

bool IsSupportedNumberModel(const QString& model)
{
    QString pattern = model.trimmed();
    if (pattern.startsWith(QLatin1String("FM"), Qt::CaseInsensitive))
        pattern = pattern.mid(2);
    if (pattern.startsWith(u'$'))
        pattern = pattern.mid(1);
    for (const QChar c : pattern)
        if (!QStringLiteral("90.,DdGg").contains(c))
            return false;
    return true;
}

int NumberModelLength(const QString& model)
{
    if (!IsSupportedNumberModel(model))
        return 0;
    // One place for the sign ("-" or a blank) before the model's own characters; FM only drops
    // blanks.
    const QString pattern = model.trimmed();
    const bool fill = pattern.startsWith(QLatin1String("FM"), Qt::CaseInsensitive);
    return 1 + int(pattern.size()) - (fill ? 2 : 0);
}
