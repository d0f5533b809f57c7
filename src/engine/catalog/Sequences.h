// Sequences: CREATE and DROP SEQUENCE over the catalog table ENGINE$SEQUENCES, and the functions
// that seq.NEXTVAL and seq.CURRVAL become. CURRVAL is the session's own last NEXTVAL.
#pragma once

#include "engine/sql/SqlToken.h"

#include <QString>

struct sqlite3;
class TEngineDatabase;

// tokens: the whole statement; the options follow the name (START WITH, INCREMENT BY,
// MINVALUE, MAXVALUE, CYCLE; others such as CACHE and ORDER are accepted). Both run in the
// caller's transaction.
void CreateSequence(TEngineDatabase& database, const QString& name, const TSqlTokens& tokens);
void DropSequence(TEngineDatabase& database, const QString& name);

void RegisterSequenceFunctions(sqlite3* db, TEngineDatabase* database);
