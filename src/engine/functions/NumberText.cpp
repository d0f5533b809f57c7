// Oracle's implicit number-to-text conversion.
#include "engine/functions/NumberText.h"

#include <cmath>

QString NumberToText(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    if (IsBeyondInt64(value))
        return QString::number(value, 'f', 0);
    QString text = QString::number(value, 'g', 15);
    if (text.contains(u'e'))
        return text.toUpper();
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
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
