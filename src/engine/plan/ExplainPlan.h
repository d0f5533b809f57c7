// EXPLAIN PLAN: the engine's real query plan of a statement (SQLite's EXPLAIN QUERY PLAN), told
// in Oracle's vocabulary with estimated cost, cardinality and bytes, written to a plan table.
#pragma once

#include "engine/EngineDatabase.h"

#include <QList>
#include <QString>

struct TPlanRow
{
    int Id = 0;
    int ParentId = -1; // -1 for the root
    int Depth = 0;
    int Position = 0;
    QString Operation;
    QString Options;
    QString ObjectName;
    QString ObjectType;
    qint64 Cost = 0;
    qint64 Cardinality = 0;
    qint64 Bytes = 0;
};

// The plan rows of a translated statement, root first, in Oracle's depth-first id order.
QList<TPlanRow> MapQueryPlan(TEngineDatabase& database, const TTranslation& translation, const QString& original);

// EXPLAIN PLAN [SET STATEMENT_ID = 'id'] [INTO table] FOR statement.
void RunExplainPlan(TEngineDatabase& database, const QString& sql, TEngineBinds& binds);
