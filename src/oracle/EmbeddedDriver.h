// The driver over the embedded engine: "embedded:NAME" and database files.
#pragma once

#include "oracle/OracleDriver.h"

// True for "embedded:NAME" and paths ending in ".db", ".sqlite" or ".sqlite3".
bool IsEmbeddedDatabase(const QString& database);
// The file an embedded database string stands for. "embedded:NAME" is the file NAME.db in the
// Databases folder; a NAME that is empty or holds folders is refused (ORA-12154).
QString EmbeddedDatabasePath(const QString& database);
// True for "embedded:demo", which its first logon creates with the demo schema.
bool IsDemoDatabase(const QString& database);
// The NAME of an "embedded:NAME" other than the demo whose file does not exist yet, else empty.
// A logon creates the file; the program asks the user first, since a typo would otherwise
// give an empty database.
QString MissingEmbeddedDatabaseName(const QString& database);

std::shared_ptr<TOracleConnection> OpenEmbeddedConnection(const QString& user, const QString& database);
