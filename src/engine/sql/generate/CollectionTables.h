// Schema collections in SQL: a collection's value is JSON text (engine/plsql/ObjectTypes.h), an
// array whose elements json_each reads as the rows of TABLE(collection) in FROM, and which
// CAST(MULTISET(query) AS type) gathers from the query's rows.
#pragma once

#include "engine/sql/RewriteContext.h"
#include "engine/sql/parse/SqlTree.h"

// The select list over json_each's rows that gives the collection's columns: COLUMN_VALUE for a
// collection of scalars, the attributes of an object type's elements by name. The type comes
// from the expression: a CAST to it, its constructor, or a stored function returning it; any
// other collection is taken as one of scalars. Throws TResolveError (ORA-22905) where the
// schema holds no collection type for the expression to be.
QString CollectionTableColumns(const TExpr& collection, const TSqlTokens& tokens, const TRewriteContext& context, int offset);

// CAST(MULTISET(query) AS type): the text that goes before and after the query's, making a
// subquery that names the query's rows (rows, a name of the statement's own) with the type's
// columns and gathers them into one JSON array with json_group_array; no rows give an empty
// collection. Throws TResolveError (ORA-22907) where type is no schema collection type.
struct TMultisetText
{
    QString Before;
    QString After;
};
TMultisetText MultisetText(const QString& type, const QString& rows, const TRewriteContext& context, int offset);
