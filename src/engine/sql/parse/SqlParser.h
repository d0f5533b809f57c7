// The parser of Oracle queries: recursive descent over a statement's tokens into the tree of
// engine/sql/parse/SqlTree, expressions by operator precedence. Oracle's non-reserved keywords
// are names wherever a name may stand.
#pragma once

#include "engine/sql/SqlToken.h"
#include "engine/sql/parse/SqlTree.h"

// A form the parser does not know (or text that is no query). Offset is the token's position in
// the original text.
struct TParseFailure
{
    QString What;
    int Offset = 0;
    // An Oracle form the embedded engine refuses (What names it), rather than text it cannot read.
    bool Refused = false;
};

// Reads all of tokens as one query. Throws TParseFailure.
std::shared_ptr<TQuery> ParseQuery(const TSqlTokens& tokens);

// True for the words Oracle reserves: they are never names without quotes.
bool IsOracleReservedWord(const TSqlToken& token);
