// Database triggers: CREATE [OR REPLACE] TRIGGER, ALTER TRIGGER ENABLE/DISABLE, DROP TRIGGER,
// kept in ENGINE$TRIGGERS. Row triggers run inside the table program (ddl/TableProgram)
// through ora_fire_trigger; statement triggers run around the statement (FireStatementTriggers).
// The body is a PL/SQL block in which :NEW.col and :OLD.col are variables NEW$$COL and OLD$$COL,
// and INSERTING, UPDATING and DELETING tell the event.
#pragma once

#include "engine/sql/SqlToken.h"

#include <QString>

class TEngineDatabase;
struct sqlite3;

void CreateTrigger(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
void DropTrigger(TEngineDatabase& database, const QString& name);
void SetTriggerEnabled(TEngineDatabase& database, const QString& name, bool enabled);
// ALTER TABLE ... ENABLE|DISABLE ALL TRIGGERS.
void SetTableTriggersEnabled(TEngineDatabase& database, const QString& table, bool enabled);
// Forgets the triggers of a dropped table.
void ForgetTableTriggers(TEngineDatabase& database, const QString& table);

// Runs the statement triggers of table for event (INSERT, UPDATE, DELETE) at timing (BEFORE, AFTER).
void FireStatementTriggers(TEngineDatabase& database, const QString& table, const QString& event, const QString& timing);

void RegisterTriggerFunctions(sqlite3* db, TEngineDatabase* database);
