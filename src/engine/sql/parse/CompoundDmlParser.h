// The grammar of MERGE and of the multitable INSERT ALL / INSERT FIRST, read for the statement
// parser: their clauses are this reader's, the expressions, queries, tables and assignments
// within them the parser's own.
#pragma once

#include "engine/sql/SqlToken.h"
#include "engine/sql/parse/SqlTree.h"

#include <functional>

// The parser's readers of the parts a compound statement is made of, each reading at the
// position the compound reader shares with it.
struct TCompoundPartReaders
{
    std::function<TExpr()> Expression;
    std::function<std::shared_ptr<TQuery>()> Query;
    std::function<TFromItem()> TableReference;
    std::function<TSetItem()> SetItem;
    std::function<QString()> ColumnName; // a column, qualified or not: its last part
};

// Reads a MERGE or multitable INSERT from position (its first word) up to where the statement's
// grammar ends. Throws TParseFailure with Oracle's code for a syntax error.
TCompoundDml ReadCompoundDml(const TSqlTokens& tokens, int& position, const TCompoundPartReaders& parts);
