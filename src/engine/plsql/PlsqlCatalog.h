// The engine's own catalog of stored procedures, functions and sequences: two tables in the database file
// that the dictionary views list as PROCEDURE and SEQUENCE objects.
#pragma once

#include <QString>
#include <QStringList>

class TEngineDatabase;

// The dictionary views of sequences, for this connection.
void InstallSequenceViews(TEngineDatabase& database);
QStringList SequenceViewNames();

// DBMS_OUTPUT, DBMS_LOCK, DBMS_SESSION and DBMS_STATS members and RAISE_APPLICATION_ERROR.
bool IsBuiltinProcedure(const QString& name);
// The catalog name of a procedure as a call names it: upper-case, without the user's schema.
QString ProcedureName(const TEngineDatabase& database, const QString& name);
bool ProcedureExists(TEngineDatabase& database, const QString& name);
// False when there is no such procedure.
bool ProcedureSource(TEngineDatabase& database, const QString& name, QString& source, bool& valid);

// PROCEDURE or FUNCTION: the kind of a stored unit, by the first of the two words in its text.
QString UnitKind(const QString& source);
// The kind of the stored unit of that name; empty when there is none.
QString StoredUnitKind(TEngineDatabase& database, const QString& name);

// CREATE [OR REPLACE] PROCEDURE or FUNCTION: stores the text; one that does not compile is
// stored INVALID and reported with ORA-24344. DROP PROCEDURE or FUNCTION name (kind).
void CreateProcedure(TEngineDatabase& database, const QString& text);
void DropProcedure(TEngineDatabase& database, const QString& name, const QString& kind);
