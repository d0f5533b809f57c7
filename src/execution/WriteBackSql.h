// The pieces of the statements that write a Run For Update grid's edits back: a cell value as a
// SQL literal of its column's kind, a column name as the statement must spell it, and the
// condition that a column still holds the value the grid read.
#pragma once

#include "execution/UserDataSource.h"

#include <QString>

// "NULL", a to_date(...) of a date column, a to_number(...) of a number column, or a quoted
// text with its single quotes doubled.
QString WriteBackLiteral(const TOracleValue& value, TColumnType type);

// A plain upper-case name as it is; any other name (mixed case, blanks, a reserved word) in
// double quotes, so the statement reaches the column the query returned.
QString WriteBackColumnName(const QString& name);

// The condition that the column spelled name still holds asRead, the value the grid read from
// it: "NAME IS NULL" or "NAME=" and a literal of the value's own kind, exact for numbers and
// dates; a TIMESTAMP (fieldType otTimestamp) to the millisecond the grid keeps. Empty for a
// column that is not compared: LOB, LONG and LONG RAW.
QString WriteBackCondition(const QString& name, const TOracleValue& asRead, int fieldType);
