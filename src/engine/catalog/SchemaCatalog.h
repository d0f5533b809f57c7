// Access to the engine's catalog of what SQLite's schema cannot hold: named constraints,
// triggers, view options, identity columns and comments, each a table ENGINE$... (CatalogStore
// says when the tables are made).
#pragma once

#include <QString>
#include <QStringList>

class TEngineDatabase;

// Runs sql (text parameters ?1, ?2, ...) and returns the first field of every row.
QStringList CatalogColumn(TEngineDatabase& database, const char* sql, const QStringList& parameters);
// Runs sql for its effect.
void CatalogExec(TEngineDatabase& database, const char* sql, const QStringList& parameters);

// Keeps the compile errors of a unit for USER_ERRORS (failure: the message of the error that
// stopped it; empty clears the unit's errors). type is PROCEDURE, TRIGGER, VIEW, ...
void RecordCompileErrors(TEngineDatabase& database, const QString& name, const QString& type, const QString& failure);

// A name as SQLite's schema writes it, in double quotes.
QString QuotedName(const QString& name);
// The name SQLite's schema has for an object whose Oracle name (upper-case) is given; empty when
// there is none. Tables keep the case they were created with.
QString SchemaName(TEngineDatabase& database, const QString& oracleName, const char* type);
