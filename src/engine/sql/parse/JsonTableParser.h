// JSON_TABLE's own grammar, read for the query parser: the document, the row path, the
// error and empty clauses and the COLUMNS clause with its NESTED PATH levels; and JSON_VALUE's
// clauses, which are those of a JSON_TABLE column.
#pragma once

#include "engine/sql/SqlToken.h"
#include "engine/sql/parse/SqlTree.h"

#include <functional>

// Reads from the "(" after JSON_TABLE to past its ")", moving position; expression reads one
// expression at position (the document). Throws TParseFailure.
std::shared_ptr<TJsonTable> ReadJsonTable(const TSqlTokens& tokens, int& position, const std::function<TExpr()>& expression);

// JSON_VALUE's clauses after its path, tokens [begin, end): RETURNING type, ON ERROR and ON EMPTY,
// read as a JSON_TABLE column's. Throws TParseFailure.
TJsonColumn ReadJsonValueClauses(const TSqlTokens& tokens, int begin, int end);
