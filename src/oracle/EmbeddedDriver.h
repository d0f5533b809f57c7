// The driver over the embedded engine: "embedded:NAME" and database files.
#pragma once

#include "oracle/OracleDriver.h"

// True for "embedded:NAME" and paths ending in ".db", ".sqlite" or ".sqlite3".
bool IsEmbeddedDatabase(const QString& database);
// The file an embedded database string stands for.
QString EmbeddedDatabasePath(const QString& database);

std::shared_ptr<TOracleConnection> OpenEmbeddedConnection(const QString& user, const QString& database);
