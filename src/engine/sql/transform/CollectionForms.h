// Schema collection types in SQL, whose values are JSON text (engine/plsql/ObjectTypes.h):
// TABLE(collection) in FROM reads the elements through json_each, CAST(MULTISET(query) AS type)
// gathers the query's rows into one value, and CAST(value AS type) of a schema type leaves the
// value as it is.
#pragma once

#include "engine/sql/SqlRewrites.h"

// CAST(MULTISET(...)) alone, before the query is parsed: the parser does not read MULTISET.
void RewriteMultisetCasts(TSqlTokens& tokens, const TRewriteContext& context);
void RewriteCollectionForms(TSqlTokens& tokens, const TRewriteContext& context);
