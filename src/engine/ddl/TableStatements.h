// CREATE TABLE, ALTER TABLE, DROP TABLE, RENAME and CREATE and DROP INDEX with Oracle's meaning: named
// constraints in the catalog, checked against existing rows when added; identity columns over
// a sequence; physical clauses read over. Each runs inside the caller's transaction.
#pragma once

#include "engine/sql/SqlToken.h"

#include <QString>

class TEngineDatabase;

void CreateTable(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
void AlterTable(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
void DropTable(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
// RENAME old TO new.
void RenameTable(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
void CreateIndex(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
// DROP INDEX name: ORA-01418 when there is none, ORA-02429 for the index of a key constraint.
void DropIndex(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
// ALTER INDEX name REBUILD (SQLite's REINDEX) or a physical option.
void AlterIndex(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
// ANALYZE TABLE|INDEX name ... STATISTICS: SQLite's ANALYZE of it.
void Analyze(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens);
