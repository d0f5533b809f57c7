// JSON_TABLE's own grammar, read for the query parser: the document, the row path, the
// error and empty clauses and the COLUMNS clause with its NESTED PATH levels.
#pragma once

#include "engine/sql/SqlToken.h"
#include "engine/sql/parse/SqlTree.h"

#include <functional>

// Reads from the "(" after JSON_TABLE to past its ")", moving position; expression reads one
// expression at position (the document). Throws TParseFailure.
std::shared_ptr<TJsonTable> ReadJsonTable(const TSqlTokens& tokens, int& position, const std::function<TExpr()>& expression);
