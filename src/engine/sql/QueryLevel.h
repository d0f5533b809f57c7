// The clauses of one query level (one SELECT, without its subqueries) within a statement's
// tokens, for rewrites that restructure a whole query, such as hierarchical queries.
#pragma once

#include "engine/sql/SqlToken.h"

struct TQueryLevel
{
    int Begin = 0; // first token of the level (its SELECT)
    int End = 0;   // one past its last token
    int Select = -1;
    int From = -1;
    int Where = -1;
    int StartWith = -1;
    int ConnectBy = -1;
    int GroupBy = -1;
    int Having = -1;
    int OrderBy = -1;
    int Limit = -1; // SQLite's LIMIT, which rewrites put where a query's rows are cut

    // The end of the clause starting at position: the next clause's start, or End.
    int ClauseEnd(int position) const;
};

// The level that token index belongs to.
TQueryLevel FindQueryLevel(const TSqlTokens& tokens, int index);

// "CONNECT BY", "START WITH", "GROUP BY", "ORDER BY" at position.
bool IsWordPair(const TSqlTokens& tokens, int position, const char* first, const char* second);
