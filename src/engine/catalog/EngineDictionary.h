// The Oracle data dictionary of an embedded file: DUAL and the ALL_/USER_ views, built per
// connection as temporary views over SQLite's schema and the engine's own catalog tables.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class TEngineDatabase;
struct TSynonymDefinition;
struct sqlite3_stmt;

// Runs sql on the engine's own catalog with text parameters ?1, ?2, ...; calls row for every
// result row. Throws TEngineError.
void RunCatalogSql(TEngineDatabase& database, const char* sql, const QStringList& parameters,
                   const std::function<void(sqlite3_stmt*)>& row = {});

// DUAL, made when a connection opens.
void InstallDual(TEngineDatabase& database);
// The ALL_ and USER_ views over objects, tables, views, columns and synonyms; a view already
// there stays as it is.
void InstallDataDictionary(TEngineDatabase& database);
QStringList DataDictionaryViewNames();

// The name a "CREATE TEMP VIEW name AS ..." text makes, and the text that makes the view only
// when it is missing.
QString TempViewName(const char* createView);
QString MissingTempView(const char* createView);

// Notes the creation time of objects that appeared since the last call and forgets dropped ones.
void RecordObjectTimes(TEngineDatabase& database);

// Upper-case names of the file's DATE and TIMESTAMP columns.
QSet<QString> DateColumnNames(TEngineDatabase& database);

// True when the file holds a table, view, index or trigger of that name.
bool ObjectExists(TEngineDatabase& database, const QString& name);
bool SynonymExists(TEngineDatabase& database, const QString& owner, const QString& name);
// Both run inside the caller's transaction.
void CreateSynonym(TEngineDatabase& database, const QString& owner, const TSynonymDefinition& synonym);
void DropSynonym(TEngineDatabase& database, const QString& owner, const QString& name);
