// Decoding VARNUM bytes through their decimal text, so that every digit of Oracle's 38 arrives:
// whole numbers of 64 bits as integers, numbers a double holds exactly as doubles, longer ones
// as exact decimals.
#include "oracle/OciNumber.h"

#include <QString>

TOracleValue DecodeVarnum(const unsigned char* bytes)
{
    const int length = bytes[0];
    if (length < 1 || length > 21)
        return {};
    const unsigned char exponentByte = bytes[1];
    if (length == 1)
        return exponentByte == 0x80 ? TOracleValue(qint64(0)) : TOracleValue();
    const bool negative = (exponentByte & 0x80) == 0;
    // The position of the first base-100 digit: value = sum(digit[i] * 100^(exponent - i)).
    const int exponent = negative ? 62 - exponentByte : exponentByte - 193;
    QString digits;
    for (int i = 2; i <= length; ++i) {
        const int byte = bytes[i];
        if (negative && byte == 102)
            break;
        const int digit = negative ? 101 - byte : byte - 1;
        if (digit < 0 || digit > 99)
            return {};
        digits += QChar(u'0' + digit / 10);
        digits += QChar(u'0' + digit % 10);
    }
    if (digits.isEmpty())
        return {};
    // digits is the mantissa of pairs; the point sits after 2 * (exponent + 1) of its digits.
    const int point = 2 * (exponent + 1);
    QString text;
    if (point <= 0)
        text = QStringLiteral("0.") + QString(-point, u'0') + digits;
    else if (point >= digits.size())
        text = digits + QString(point - digits.size(), u'0');
    else
        text = digits.left(point) + u'.' + digits.mid(point);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    while (text.size() > 1 && text.startsWith(u'0') && text[1] != u'.')
        text.remove(0, 1);
    if (negative)
        text.prepend(u'-');
    return TOracleValue::FromNumberText(text);
}
