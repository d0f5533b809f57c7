// CREATE [OR REPLACE] [[NO]FORCE] VIEW name [(columns)] AS query [WITH READ ONLY | WITH CHECK
// OPTION] and DROP VIEW. The query is stored as written for the dictionary and for DML through
// the view (ddl/ViewDml).
#pragma once

#include "engine/sql/SqlToken.h"

#include <QString>

class TEngineDatabase;

void CreateView(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
void DropView(TEngineDatabase& database, const QString& name);
