// TABLE(collection) in FROM: a schema collection's value is JSON text (engine/plsql/ObjectTypes.h)
// whose elements json_each reads as the rows.
#pragma once

#include "engine/sql/RewriteContext.h"
#include "engine/sql/parse/SqlTree.h"

// The select list over json_each's rows that gives the collection's columns: COLUMN_VALUE for a
// collection of scalars, the attributes of an object type's elements by name. The type comes
// from the expression: a CAST to it, its constructor, or a stored function returning it; any
// other collection is taken as one of scalars. Throws TResolveError (ORA-22905) where the
// schema holds no collection type for the expression to be.
QString CollectionTableColumns(const TExpr& collection, const TSqlTokens& tokens, const TRewriteContext& context, int offset);
