// Oracle's limits on the text of a statement, checked before it is translated: a NUL, a quote or
// comment left open, an identifier over 128 bytes, a list of more than 1000 expressions and a
// number literal beyond NUMBER's range are refused as Oracle refuses them.
#pragma once

#include "engine/sql/SqlToken.h"

#include <QString>

// Throws TEngineError (ORA-00911, 01756, 01740, 01742, 00972, 01795 or 01426), placed at the
// offending token. tokens are the statement's own, as TokenizeSql made them from sql.
void CheckStatementLimits(const QString& sql, const TSqlTokens& tokens);
