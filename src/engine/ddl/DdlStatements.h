// DDL the engine runs itself because SQLite lacks it or reads it differently: CREATE TABLE with
// Oracle's constraints, identity columns and physical clauses, ALTER TABLE, DROP TABLE, RENAME,
// CREATE INDEX, views with their options, triggers, COMMENT, and the account and session
// statements (GRANT, REVOKE, USER, ROLE). Each runs in one transaction and
// commits, as DDL does.
#pragma once

#include "engine/sql/SqlToken.h"

#include <QString>

class TEngineDatabase;

bool IsDdlStatement(const TSqlTokens& tokens);
// tokens: the statement's tokens, without a closing ";" or "/".
void RunDdlStatement(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
