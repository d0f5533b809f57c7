// Oracle number format models ("999,990.99", "FM0000", "9D99") for TO_CHAR and TO_NUMBER,
// with the decimal and group characters of NLS_NUMERIC_CHARACTERS.
#pragma once

#include <QChar>
#include <QString>

struct TNumericCharacters
{
    QChar Decimal = u'.';
    QChar Group = u',';
};

// Reads "NLS_NUMERIC_CHARACTERS = ',.'" (decimal character first).
TNumericCharacters ParseNumericCharacters(const QString& parameter);

// A value that does not fit the model comes out as '#' characters, as in Oracle.
QString FormatNumber(double value, const QString& model, const TNumericCharacters& characters);
// False for text that is not a number under the model.
bool ParseNumber(const QString& text, const QString& model, const TNumericCharacters& characters, double& value);

// True for a model made only of the elements FormatNumber and ParseNumber implement (FM, a
// leading $, 9, 0, "." or D, "," or G); any other model is ORA-01481 rather than read wrongly.
bool IsSupportedNumberModel(const QString& model);
