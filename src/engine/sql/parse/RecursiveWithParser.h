// The clauses a recursive WITH query takes after its bracketed query, read for the query parser:
// SEARCH DEPTH|BREADTH FIRST BY ... SET column and CYCLE columns SET column TO value DEFAULT value.
#pragma once

#include "engine/sql/SqlToken.h"
#include "engine/sql/parse/SqlTree.h"

#include <functional>

// Reads the clauses at position, if any, into query, moving position past them; orderItems reads
// an ORDER BY list at position (SEARCH's BY list). Throws TParseFailure.
void ReadRecursiveWithClauses(const TSqlTokens& tokens, int& position, TWithQuery& query,
                              const std::function<std::vector<TOrderItem>()>& orderItems);
