// Schema collection types in SQL, whose values are JSON text (engine/plsql/ObjectTypes.h):
// TABLE(collection) in FROM reads the elements through json_each, CAST(MULTISET(query) AS type)
// gathers the query's rows into one value, CAST(value AS type) of a schema type leaves the value
// as it is, and an object column's attribute is read from its JSON.
#pragma once

#include "engine/sql/RewriteContext.h"

// Before the statement is parsed, the forms its parser does not read: CAST(MULTISET(...)), and
// alias.column.attribute of a column of a schema object type (its JSON's attribute).
void RewriteTypeFormsBeforeParse(TSqlTokens& tokens, const TRewriteContext& context);
