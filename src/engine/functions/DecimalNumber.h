// Oracle's NUMBER arithmetic in decimal. SQLite keeps a NUMBER as an integer or as the nearest
// double to its decimal value; arithmetic on integers stays native, anything with a fraction is
// read as its shortest decimal form, computed in decimal (Intel's decimal128 library) and handed back
// as the nearest double, so 0.1 + 0.2 equals 0.3 and sums of amounts equal their totals.
#pragma once

#include "engine/functions/ValueFit.h"

#include <QString>

#include <sqlite3.h>

enum class TArithmetic { Add, Subtract, Multiply, Divide, Modulo, Remainder };

// Sets the result of a op b: Null when either is Null, ORA-01722 for text that is no number,
// ORA-01476 for a zero divisor. Text reads as a number the way Oracle converts it implicitly.
void ResultArithmetic(sqlite3_context* context, TArithmetic op, sqlite3_value* a, sqlite3_value* b);

// ROUND (round true) or TRUNC of a number to places digits after the point (before it when
// negative), in decimal.
void ResultRounded(sqlite3_context* context, sqlite3_value* value, int places, bool round);

// A value stored into NUMBER(precision, scale), in place: rounded to the scale, and refused when
// its integer part needs more digits than precision - scale leaves. precision < 0 is NUMBER
// without precision. Null stays Null. Text is read with decimal as its decimal character.
enum class TNumberFit { Fits, NotANumber, TooLarge, Overflow };
TNumberFit FitNumber(TFitValue& value, int precision, int scale, QChar decimal);

// The text of a number in the shortest decimal form that reads back as the same value.
QString ShortestNumberText(double value);

// ora_add, ora_sub, ora_mul, ora_div for the arithmetic operators, and ora_sum, ora_avg for SUM
// and AVG (also as window functions), all in decimal.
class TEngineDatabase;
void RegisterDecimalFunctions(sqlite3* db, TEngineDatabase* database);
