// The rows of an INSERT of literal rows read from its text alone, for a statement whose text up
// to its rows is known already (a load script repeats the same INSERT INTO ... VALUES).
#pragma once

#include "engine/sql/LiteralRows.h"

// The rows part of ScanLiteralRows: the rows from offset (the first row's "(") to the end of the
// text, with the same values and the same refusals.
bool ScanLiteralRowValues(const QString& text, qsizetype offset, TLiteralRows& rows);
