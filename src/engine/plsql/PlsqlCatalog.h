// The engine's own catalog of stored procedures and sequences: two tables in the database file
// that the dictionary views list as PROCEDURE and SEQUENCE objects.
#pragma once

#include <QString>

class TEngineDatabase;

// The dictionary views of sequences, for this connection.
void InstallSequenceViews(TEngineDatabase& database);

// DBMS_OUTPUT, DBMS_LOCK, DBMS_SESSION members and RAISE_APPLICATION_ERROR.
bool IsBuiltinProcedure(const QString& name);
// The catalog name of a procedure as a call names it: upper-case, without the user's schema.
QString ProcedureName(const TEngineDatabase& database, const QString& name);
bool ProcedureExists(TEngineDatabase& database, const QString& name);
// False when there is no such procedure.
bool ProcedureSource(TEngineDatabase& database, const QString& name, QString& source, bool& valid);

// CREATE [OR REPLACE] PROCEDURE: stores the text; one that does not compile is stored INVALID
// and reported with ORA-24344. DROP PROCEDURE name.
void CreateProcedure(TEngineDatabase& database, const QString& text);
void DropProcedure(TEngineDatabase& database, const QString& name);
