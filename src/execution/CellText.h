// How a result cell reads as text (grid, clipboard, text exports) and how two cells compare when
// the grid sorts: on the stored values, numbers as numbers, dates as dates, Nulls together.
#pragma once

#include "oracle/OracleValue.h"

#include <QString>

// Dates read "yyyy-MM-dd", with " HH:mm:ss" unless the time is midnight; numbers in their
// shortest form with the locale's decimal point, every digit of an exact decimal; a Null is empty.
QString CellDisplayText(const TOracleValue& value);
// The shortest decimal text that reads back as the same double, without exponent:
// 1.2345678901234567e19 is "12345678901234567000", with "." as the decimal point.
QString PlainNumberText(double value);
// The same, written out between 1e-7 and 1e21 and in exponent form ("1.5E-30") beyond.
QString DisplayNumberText(double value);
// The date format CellDisplayText writes, which an edited cell also accepts.
QString CellDateTimeFormat();

// Negative, zero or positive. Nulls sort after every value; numbers of either kind compare by
// value, texts by their characters, and values of different kinds by kind.
int CompareCellValues(const TOracleValue& a, const TOracleValue& b);
