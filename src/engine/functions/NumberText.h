// Numbers as Oracle writes them when it turns them into text: shortest form, no trailing
// zeros, no leading zero before the decimal point (0.5 is ".5").
#pragma once

#include <QString>

QString NumberToText(double value);
// An exact decimal the same way, every digit kept.
class TExactDecimal;
QString NumberToText(const TExactDecimal& value);
// The same with the session's decimal character in place of the point.
QString NumberToText(double value, QChar decimal);

// An integral value from 2^63 up to 2^64: where 64-bit integer arithmetic overflows into a
// double, which holds each such value exactly. They read and write as their exact digits rather
// than their shortest form (9223372036854775807 + 1 is 9223372036854775808, not ...776000).
bool IsBeyondInt64(double value);
