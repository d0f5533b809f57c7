// INSERT, UPDATE and DELETE whose target is a view. A view with an INSTEAD OF trigger for the
// event runs the trigger for each row (ddl/InsteadOfTriggers). Otherwise the rows change in the
// view's base table, under Oracle's rules: a modifiable query (ddl/ViewShape), no expression
// column changed (ORA-01733), in a join view one key-preserved table only (ORA-01776, ORA-01779,
// ORA-01752), and WITH CHECK OPTION (ORA-01402). The base table's triggers and constraints
// act as for DML on the table itself.
//
// An INSERT becomes an INSERT into the base table, so that the columns it leaves out take their
// defaults. UPDATE and DELETE run on a companion temporary view that also shows the rowid of each
// base table; its INSTEAD OF triggers change the base rows by rowid, while SQLite evaluates the
// statement's SET and WHERE over the view's own rows.
#pragma once

#include "engine/EngineDatabase.h"

#include <memory>

struct sqlite3;

// Null when the statement's target is no view of the catalog.
std::unique_ptr<TEngineCursor> RunViewDml(TEngineDatabase& database, const QString& original, TEngineBinds& binds);

// ora_view_row(), which counts the rows a view's INSTEAD OF triggers handle, and ora_view_target().
void RegisterViewDmlFunctions(sqlite3* db, TEngineDatabase* database);
