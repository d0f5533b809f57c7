// Oracle's NUMBER arithmetic in decimal. Arithmetic on integers stays native, anything with a
// fraction is read as its shortest decimal form and computed exactly to Oracle's 40 digits, so
// 0.1 + 0.2 equals 0.3 and sums of amounts equal their totals. A result a double cannot hold
// (1/3, a 30-digit integer) is handed on in its stored form below, exactly.
#pragma once

#include "engine/functions/ExactDecimal.h"
#include "engine/functions/ValueFit.h"

#include <QString>

#include <optional>

#include <sqlite3.h>

// A NUMBER value stored in a table is an integer when it fits 64 bits, else a double when the
// double's shortest text is the number, else a blob of the number's OrderKey: every value has
// exactly one stored form, so SQLite's own = (keys, DISTINCT, GROUP BY, joins) is exact, and
// stored blobs order among themselves. Against integers and doubles SQLite orders any blob
// last, so <, ORDER BY, MIN and MAX of columns that may hold such blobs go through
// ora_number_key and the exact aggregates (generate/OperatorRules).
bool NeedsStoredBlob(const TExactDecimal& number);
// The number a stored blob stands for; empty for any other bytes (RAW data).
std::optional<TExactDecimal> StoredDecimal(const char* bytes, int size);
std::optional<TExactDecimal> StoredDecimal(sqlite3_value* value);
// Sets the stored form of number as the result.
void ResultStoredNumber(sqlite3_context* context, const TExactDecimal& number);

// Sets a NUMBER result in its stored form, which the next function, the table and the cursor
// read exactly; ORA-01426 from 1e126 on, zero below 1e-130.
void ResultDecimal(sqlite3_context* context, const TExactDecimal& number);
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
// and AVG (also as window functions), all in decimal; ora_number_stored (a number's stored
// form), ora_number_key (its OrderKey blob) and ora_number_min, ora_number_max (MIN and MAX in
// decimal) for the columns that may hold stored blobs.
class TEngineDatabase;
void RegisterDecimalFunctions(sqlite3* db, TEngineDatabase* database);
