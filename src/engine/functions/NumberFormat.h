// Oracle number format models ("999,990.99", "FM0000", "9D99") for TO_CHAR and TO_NUMBER,
// with the decimal and group characters of NLS_NUMERIC_CHARACTERS.
#pragma once

#include "engine/functions/ExactDecimal.h"

#include <QChar>
#include <QString>

struct TNumericCharacters
{
    QChar Decimal = u'.';
    QChar Group = u',';
    // The symbols of the format elements L, C and U (the AMERICA territory's by default).
    QString Currency = QStringLiteral("$");
    QString IsoCurrency = QStringLiteral("USD");
    QString DualCurrency = QStringLiteral("$");
};

// Reads an NLS parameter argument: "NLS_NUMERIC_CHARACTERS = ',.'" (decimal character first),
// NLS_CURRENCY, NLS_ISO_CURRENCY and NLS_DUAL_CURRENCY, in any order.
TNumericCharacters ParseNumericCharacters(const QString& parameter);
// The value of NLS_NUMERIC_CHARACTERS (",." and the like) as Oracle accepts it: two different
// single-byte characters, neither a digit nor "+", "-", "<" or ">".
bool ValidNumericCharacters(const QString& value, TNumericCharacters& characters);
// Text turned into a number without a model (TO_NUMBER of one argument, implicit conversion):
// the decimal character of the session stands for the point, and the point is then no longer
// part of a number. The text comes back as it is for the default characters.
QString WithDecimalPoint(const QString& text, const TNumericCharacters& characters);

// A value that does not fit the model comes out as '#' characters, as in Oracle.
QString FormatNumber(const TExactDecimal& value, const QString& model, const TNumericCharacters& characters);
// False for text that is not a number under the model.
bool ParseNumber(const QString& text, const QString& model, const TNumericCharacters& characters, TExactDecimal& value);

// True for a model made only of the elements FormatNumber and ParseNumber implement (see
// NumberFormat.cpp); any other model is ORA-01481 rather than read wrongly.
bool IsSupportedNumberModel(const QString& model);
// The longest text FormatNumber can write under a supported model, as Oracle sizes TO_CHAR's
// result: the sign's place and one character per element; 0 for a model it does not support.
int NumberModelLength(const QString& model);
