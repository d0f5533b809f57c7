// The pieces of the statements that write a Run For Update grid's edits back: a cell value as a
// SQL literal of its column's kind, and a column name as the statement must spell it.
#pragma once

#include "execution/UserDataSource.h"

#include <QString>

// "NULL", a to_date(...) of a date column, a to_number(...) of a number column, or a quoted
// text with its single quotes doubled.
QString WriteBackLiteral(const TOracleValue& value, TColumnType type);

// A plain upper-case name as it is; any other name (mixed case, blanks, a reserved word) in
// double quotes, so the statement reaches the column the query returned.
QString WriteBackColumnName(const QString& name);
