// What stored units depend on: the tables and views their static SQL names. Dropping, altering
// or renaming an object marks every procedure, function and package part whose text names it
// INVALID; such a unit is compiled again when it is next used, and runs when it compiles.
#pragma once

#include <QString>

class TEngineDatabase;
struct TPlsqlUnit;

// Oracle's compile error "PL/SQL: ORA-00942: table or view does not exist" at the first table
// the unit's SQL reads or changes that the schema lacks (ORA-06550 with the place).
void CheckReferencedTables(TEngineDatabase& database, const TPlsqlUnit& unit);

// Marks INVALID the stored procedures, functions and package parts whose text names object.
void InvalidateDependents(TEngineDatabase& database, const QString& object);

// Compiles an INVALID procedure or function again and stores the outcome (status and errors);
// true when it compiles.
bool RecompileProcedure(TEngineDatabase& database, const QString& name, const QString& source);
