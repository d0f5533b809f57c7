// The Oracle data dictionary of an embedded file: DUAL and the ALL_/USER_ views, built per
// connection as temporary views over SQLite's schema and the engine's own catalog tables.
#pragma once

#include <QSet>
#include <QString>

class TEngineDatabase;
struct TSynonymDefinition;

void InstallDataDictionary(TEngineDatabase& database);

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
