// VARNUM as the OCI documentation describes the NUMBER format: a length byte, then an exponent
// byte (base 100, biased by 65 with the sign in the top bit, complemented for negative numbers)
// and up to 20 mantissa bytes, each a base-100 digit plus 1 (101 minus the digit for negative
// numbers, which end with the byte 102 when shorter than 20 digits).
#include "Standin.h"

#include <QString>

namespace {

// Writes the number whose decimal digits are digits (no leading zeros) and whose value is
// 0.digits * 10^exponent.
void WriteDigits(bool negative, QString digits, int exponent, standin::u8* out)
{
    while (digits.endsWith(u'0'))
        digits.chop(1);
    if (digits.isEmpty()) {
        out[0] = 1;
        out[1] = 0x80;
        return;
    }
    if (exponent % 2 != 0) {
        digits.prepend(u'0');
        exponent += 1;
    }
    if (digits.size() % 2 != 0)
        digits.append(u'0');
    const int pairs = std::min<int>(int(digits.size()) / 2, 20);
    const int base100Exponent = exponent / 2 - 1;
    int length = 1;
    out[1] = negative ? standin::u8(62 - base100Exponent) : standin::u8(193 + base100Exponent);
    for (int i = 0; i < pairs; ++i) {
        const int pair = digits.mid(2 * i, 2).toInt();
        out[++length] = negative ? standin::u8(101 - pair) : standin::u8(pair + 1);
    }
    if (negative && pairs < 20)
        out[++length] = 102;
    out[0] = standin::u8(length);
}

} // namespace

namespace standin {

void WriteVarnum(qint64 value, u8* out)
{
    const bool negative = value < 0;
    QString digits = QString::number(value);
    if (negative)
        digits.remove(0, 1);
    WriteDigits(negative, digits, int(digits.size()), out);
}

void WriteVarnum(double value, u8* out)
{
    // 15 significant digits, as the engine keeps its numbers: d.dddddddddddddde+XX.
    const QString text = QString::number(std::abs(value), 'e', 14);
    const qsizetype e = text.indexOf(u'e');
    QString digits = text.left(e).remove(u'.');
    const int exponent = text.mid(e + 1).toInt() + 1;
    WriteDigits(value < 0, value == 0 ? QString() : digits, exponent, out);
}

} // namespace standin
