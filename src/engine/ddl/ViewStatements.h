// CREATE [OR REPLACE] [[NO]FORCE] VIEW name [(columns)] AS query [WITH READ ONLY | WITH CHECK
// OPTION] and DROP VIEW. The query is stored as written for the dictionary; a read-only view
// refuses DML with Oracle's ORA-42399.
#pragma once

#include "engine/sql/SqlToken.h"

#include <QString>

class TEngineDatabase;

void CreateView(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
void DropView(TEngineDatabase& database, const QString& name);
