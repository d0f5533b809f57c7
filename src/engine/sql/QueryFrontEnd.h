// A query's or DML statement's way through the front end (engine/sql/parse, engine/sql/resolve)
// within the statement pipeline of SqlTranslator, up to the tree the generator writes from.
#pragma once

#include "engine/sql/RewriteContext.h"
#include "engine/sql/resolve/SqlResolver.h"

#include <optional>

// A query resolved, with the tree of its tokens as the edits below left them.
struct TResolvedQuery
{
    TResolution Resolution;
    std::shared_ptr<TQuery> Tree;
};

// Parses and resolves a query, which runs Oracle's checks (throws TResolveError, syntax errors
// included), then makes the token edits the resolved tree calls for, by token index: bare
// function calls get their brackets, pseudo-columns their heading, and the tree transformations
// run. A form the parser does not read is refused (ORA-03001); nothing is returned only where
// the transformations' text no longer parses.
std::optional<TResolvedQuery> ResolveQueryTokens(TSqlTokens& tokens, const TRewriteContext& context);

// An INSERT, UPDATE or DELETE resolved, with the tree of its tokens as the edits left them.
struct TResolvedDml
{
    TResolution Resolution;
    std::shared_ptr<TDml> Tree;
};

// The same for an INSERT, UPDATE or DELETE (DELETE with its FROM), which the generator writes
// (generate/DmlGenerator): Oracle's checks, then the token edits the resolved tree calls for,
// and the tree read again from the edited tokens. head: an INSERT standing up to its VALUES
// (ParseInsertHead). A form the parser does not read is refused (ORA-03001).
std::optional<TResolvedDml> ResolveDmlTree(TSqlTokens& tokens, const TRewriteContext& context, bool head = false);

// A MERGE or multitable INSERT read and checked (throws TResolveError, syntax errors included;
// a form the parser does not read is refused), with the tables its source reads.
struct TResolvedCompoundDml
{
    TCompoundDml Tree;
    QSet<QString> SourceTables;
};
TResolvedCompoundDml ResolveCompoundDmlTree(const TSqlTokens& tokens, const TRewriteContext& context);

// Removes a trailing FOR UPDATE clause; true when there was one.
bool RemoveForUpdate(TSqlTokens& tokens);
