// Account and comment statements. The embedded database has no accounts: the file's
// permissions govern access and the logon user owns every object. GRANT, REVOKE and the ROLE
// statements succeed and change nothing; CREATE and DROP USER keep the user names the dictionary
// lists (ALL_USERS) and ALTER SESSION SET CURRENT_SCHEMA accepts. COMMENT ON TABLE and COLUMN
// store the comment for the comment views.
#pragma once

#include "engine/sql/SqlToken.h"

#include <QString>

class TEngineDatabase;

void AccountStatement(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
// The logon user, or a user CREATE USER made.
bool IsKnownUser(TEngineDatabase& database, const QString& user);
void Comment(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
