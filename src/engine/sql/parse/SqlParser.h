// The parser of Oracle queries: recursive descent over a statement's tokens into the tree of
// engine/sql/parse/SqlTree, expressions by operator precedence. Oracle's non-reserved keywords
// are names wherever a name may stand.
#pragma once

#include "engine/sql/SqlToken.h"
#include "engine/sql/parse/SqlTree.h"

#include <functional>

// A form the parser does not know (Code 0), or a syntax error Oracle reports with Code and
// Text. Offset is the position in the original text.
struct TParseFailure
{
    QString What;
    int Offset = 0;
    int Code = 0;
    QString Text;
    // An Oracle form the embedded engine refuses (What names it), rather than text it cannot read.
    bool Refused = false;
};

// Reads all of tokens as one query. Throws TParseFailure. With selectListAlone, the engine's
// own query of an expression's value: a select list that ends the text needs no FROM (Oracle's
// ORA-00923 otherwise).
std::shared_ptr<TQuery> ParseQuery(const TSqlTokens& tokens, bool selectListAlone = false);

// Reads all of tokens as expressions or conditions separated by commas, each as an ORDER BY
// item (an index's keys take ASC and DESC). Throws TParseFailure.
std::vector<TOrderItem> ParseExpressionList(const TSqlTokens& tokens);

// Reads all of tokens as one INSERT, UPDATE or DELETE on a table (DELETE with its FROM).
// Throws TParseFailure.
std::shared_ptr<TDml> ParseDml(const TSqlTokens& tokens);
// "INSERT INTO t [alias] [(columns)] VALUES" standing alone: the head of an INSERT whose rows are
// read apart (LiteralRows).
std::shared_ptr<TDml> ParseInsertHead(const TSqlTokens& tokens);

// Reads all of tokens as one MERGE or multitable INSERT (INSERT ALL, INSERT FIRST). Throws
// TParseFailure.
TCompoundDml ParseCompoundDml(const TSqlTokens& tokens);

// True for the words Oracle reserves: they are never names without quotes.
bool IsOracleReservedWord(const TSqlToken& token);

// Whether e or an expression within it (arguments, OVER and WITHIN GROUP), subqueries aside, is
// one test holds for.
bool ExpressionHolds(const TExpr& e, const std::function<bool(const TExpr&)>& test);
