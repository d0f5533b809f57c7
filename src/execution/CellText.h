// How a result cell reads as text (grid, clipboard, text exports) and how two cells compare when
// the grid sorts: on the stored values, numbers as numbers, dates as dates, Nulls together.
#pragma once

#include "oracle/OracleValue.h"

#include <QString>

// Dates read "yyyy-MM-dd", with " HH:mm:ss" unless the time is midnight; numbers in their
// shortest form with the locale's decimal point; a Null is empty.
QString CellDisplayText(const TOracleValue& value);
// The date format CellDisplayText writes, which an edited cell also accepts.
QString CellDateTimeFormat();

// Negative, zero or positive. Nulls sort after every value; numbers of either kind compare by
// value, texts by their characters, and values of different kinds by kind.
int CompareCellValues(const TOracleValue& a, const TOracleValue& b);
