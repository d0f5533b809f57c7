// CREATE [OR REPLACE] [[NO]FORCE] VIEW name [(columns)] AS query [WITH READ ONLY | WITH CHECK
// OPTION] and DROP VIEW. The query is stored as written for the dictionary and for DML through
// the view (ddl/ViewDml).
#pragma once

#include "engine/sql/SqlToken.h"

#include <QString>

class TEngineDatabase;
struct sqlite3;

void CreateView(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
void DropView(TEngineDatabase& database, const QString& name);

// A view whose query no longer compiles (a table it reads was dropped or changed) is INVALID in
// the dictionary (ora_view_valid) and fails its queries with ORA-04063.
bool ViewCompiles(TEngineDatabase& database, const QString& view);
// Throws ORA-04063 for the first view that sql names whose query no longer compiles.
void RefuseBrokenViews(TEngineDatabase& database, const QString& sql);
// Compiles again each view kept invalid (FORCE over a missing table) that sql names, as Oracle
// does on a view's next use: true when one became valid. One that still does not compile
// fails with ORA-04063.
bool RevalidateViews(TEngineDatabase& database, const QString& sql);
// ALTER VIEW name COMPILE: a view kept invalid that still does not compile fails with
// ORA-24344 (kept, with its errors).
void AlterView(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
void RegisterViewFunctions(sqlite3* db, TEngineDatabase* database);
