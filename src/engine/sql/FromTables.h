// The tables of a FROM clause made of tables only, joined by commas or by JOIN ... ON, for
// rewrites that rebuild a query over the rowids of its rows.
#pragma once

#include "engine/sql/SqlToken.h"

#include <QList>

struct TFromTable
{
    TSqlToken Table;
    TSqlToken Qualifier; // the name its columns go by: its alias, or the table's name
    bool InlineView = false; // "(SELECT ...) alias", Table being its bracket
};

// The tables of "t1 [a1] {, | [INNER|LEFT [OUTER]|RIGHT [OUTER]|FULL [OUTER]|CROSS] JOIN} t2
// [a2] [ON ...] ..." in [begin, end), one table alone included; false for anything else (USING,
// NATURAL, a schema prefix, and an inline view unless inlineViews is set, which then takes
// "(SELECT ...) alias" as a table).
bool ReadFromTables(const TSqlTokens& tokens, int begin, int end, QList<TFromTable>& tables, bool inlineViews = false);
