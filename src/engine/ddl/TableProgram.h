// The program of a table: one SQLite trigger per event (ENGINE$INSERT$T, ENGINE$UPDATE$T,
// ENGINE$DELETE$T) that runs, for each row and in Oracle's order, the identity values, the
// table's BEFORE row triggers, its NOT NULL, CHECK and FOREIGN KEY constraints, the actions of
// the foreign keys that reference it, and its AFTER row triggers. Constraints read the stored
// row, so a BEFORE trigger may fill a column a constraint needs. A row's foreign keys are
// checked when its statement ends (TEngineDatabase::DeferCheck).
//
// A BEFORE trigger's changes to :NEW are written back by an UPDATE of the row inside the
// program; while that UPDATE runs the table's UPDATE program stands aside (ora_fixup).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TEngineDatabase;
struct sqlite3;

// Drops and recreates the program of the table (Oracle name) from the catalog; a table that
// no longer exists loses its program only, and a view gets its INSTEAD OF program.
void RebuildTableProgram(TEngineDatabase& database, const QString& table);

// The columns whose NULL the INSERT program of the table (Oracle name) refuses, when refusing
// them is all that runs for an inserted row: the file has no trigger on the table but the
// table's programs, and its INSERT program holds NOT NULL checks of the row as written and
// nothing else (no identity, row trigger, CHECK or FOREIGN KEY). A row without NULL in these
// columns goes through that program without effect. Empty for a table without programs;
// nullopt for any other table, whose rows need their program run.
std::optional<QStringList> InsertNullChecksAlone(TEngineDatabase& database, const QString& table);

// ora_fixup(n) and ora_raise(code, text); "{USER}" in text stands for the logon user.
void RegisterTableProgramFunctions(sqlite3* db, TEngineDatabase* database);
