// Statements the engine runs itself instead of handing them to SQLite: PL/SQL blocks, CREATE and
// DROP of procedures, functions, packages, types and sequences, and EXPLAIN PLAN.
#pragma once

#include "engine/EngineDatabase.h"

bool IsEngineStatement(const TSqlTokens& tokens);
// tokens: the statement's tokens, as the translation holds them.
std::unique_ptr<TEngineCursor> RunEngineStatement(TEngineDatabase& database, const QString& sql, const TSqlTokens& tokens,
                                                  TEngineBinds& binds);
