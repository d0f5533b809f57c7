// The dictionary views over the schema catalog: constraints and their columns, indexes and
// their columns, triggers, source, procedures, comments, errors, users, database properties,
// and SYS_CONTEXT('USERENV', ...). Temporary views per connection, like the rest of the
// dictionary (catalog/EngineDictionary).
#pragma once

#include <QStringList>

class TEngineDatabase;
struct sqlite3;

// A view already there stays as it is.
void InstallSchemaDictionary(TEngineDatabase& database);
QStringList SchemaDictionaryViewNames();

// sys_context(namespace, parameter) and ora_row_count(table).
void RegisterSchemaDictionaryFunctions(sqlite3* db, TEngineDatabase* database);
