// Oracle's SQL functions, registered on a connection as SQLite functions.
#pragma once

struct sqlite3;
class TEngineDatabase;

void RegisterOracleFunctions(sqlite3* db, TEngineDatabase* database);
