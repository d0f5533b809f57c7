// Stored functions called from SQL. SQLite knows a function only once it is registered on the
// connection, so a statement that names an unknown function looks it up in the catalog and
// registers it there and then; PL/SQL expressions reach stored functions the same way, since
// they run as SQL.
#pragma once

#include "engine/EngineValue.h"

struct sqlite3;
struct sqlite3_value;
class TEngineDatabase;

// An argument of a SQL function as the engine's value.
TEngineValue ArgumentValue(sqlite3_value* value);

// After a prepare failed: when SQLite's message names a function that is missing and a stored
// function of that name exists, registers it and returns true (prepare again).
bool RegisterMissingFunction(TEngineDatabase& database);

// ora_unit_kind(source): PROCEDURE or FUNCTION; ora_unit_arguments(source): the arguments as
// a JSON array; ora_package_members(source): a package header's subprograms with their
// arguments. All for the dictionary views.
void RegisterStoredUnitFunctions(sqlite3* db, TEngineDatabase* database);
