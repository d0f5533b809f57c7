// How INSERT and UPDATE store a value into a column: through the function that fits it to the
// column's declared type (engine/functions/ColumnFit), so that sizes, precision, scale and
// CHAR's blank-padding hold as in Oracle (ORA-12899, ORA-01438).
#pragma once

#include "engine/functions/ValueFit.h"
#include "engine/sql/StaticTypes.h"

#include <QString>

// How column of the user's table takes its values.
TColumnFit ColumnFitOf(const TSchemaColumn& column, const QString& user, const QString& table);

// The call that fits a value: the function's name, and the text of the arguments after the
// value (", 10, 2, '\"U\".\"T\".\"C\"'"). No name when the column takes values as they are.
struct TFitCall
{
    QString Function;
    QString Arguments;
};
TFitCall FitCallOf(const TColumnFit& fit);
