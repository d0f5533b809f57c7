// Statements the engine runs itself instead of handing them to SQLite: PL/SQL blocks, CREATE and
// DROP of procedures and sequences, EXPLAIN PLAN and COMMENT ON.
#pragma once

#include "engine/EngineDatabase.h"

bool IsEngineStatement(const TSqlTokens& tokens);
std::unique_ptr<TEngineCursor> RunEngineStatement(TEngineDatabase& database, const QString& sql, TEngineBinds& binds);
