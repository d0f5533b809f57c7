// Oracle's NUMBER arithmetic in decimal. SQLite keeps a NUMBER as an integer or as the nearest
// double to its decimal value; arithmetic on integers stays native, anything with a fraction is
// read as its shortest decimal form and computed exactly to Oracle's 40 digits, so 0.1 + 0.2
// equals 0.3 and sums of amounts equal their totals. A result a double cannot hold (1/3, a
// 30-digit integer) reaches the next function exactly: see ResultDecimal.
#pragma once

#include "engine/functions/ExactDecimal.h"
#include "engine/functions/ValueFit.h"

#include <QString>

#include <optional>

#include <sqlite3.h>

// Sets a NUMBER result: an integer when it fits 64 bits, else the nearest double, which a
// function taking it as an argument reads back exactly (CarriedDecimal); ORA-01426 from 1e126 on.
void ResultDecimal(sqlite3_context* context, const TExactDecimal& number);
// The exact value behind a double another function's ResultDecimal handed on; empty for any
// other value.
std::optional<TExactDecimal> CarriedDecimal(sqlite3_value* value);
// A number argument exactly, text read with the session's decimal character; false when it is
// no number. Null is the caller's to handle.
bool ReadDecimal(sqlite3_context* context, sqlite3_value* value, TExactDecimal& number);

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

// ora_add, ora_sub, ora_mul, ora_div, ora_neg for the arithmetic operators, and ora_sum, ora_avg for SUM
// and AVG (also as window functions), all in decimal.
class TEngineDatabase;
void RegisterDecimalFunctions(sqlite3* db, TEngineDatabase* database);
