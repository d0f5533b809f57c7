// Tree transformations of the query front end: forms SQLite lacks, found on the parsed tree and
// rewritten as token edits of the node's range into forms SQLite runs.
#pragma once

#include "engine/sql/SqlToken.h"
#include "engine/sql/StaticTypes.h"
#include "engine/sql/parse/SqlTree.h"
#include "engine/sql/resolve/SqlResolver.h"

#include <QJsonObject>
#include <QSet>

#include <functional>
#include <vector>

// Tokens [Begin, End) become Tokens.
struct TTreeEdit
{
    int Begin = 0;
    int End = 0;
    TSqlTokens Tokens;
};

// Calls visit for every expression of the query, its subqueries included, outer before inner.
void ForEachExpression(const TQuery& query, const std::function<void(const TExpr&)>& visit);

// Calls visit for the query and every query within it: WITH queries, set operators' sides, inline
// views (pivoted ones too) and subqueries of expressions, outer before inner.
void ForEachQuery(const TQuery& query, const std::function<void(const TQuery&)>& visit);

// The tokens of a node, to be copied into an edit.
TSqlTokens NodeTokens(const TSqlTokens& tokens, const TExpr& e);

// Each transformation adds the edits its forms call for (throws TResolveError for a form Oracle
// refuses too).
void EditQuantifiedComparisons(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits);
void EditOrderedAggregates(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits);
void EditJsonObjectCalls(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits);
void EditJsonArrayCalls(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits);
void EditJsonQueryCalls(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits);
// JSON_TABLE, one block at a time (its column references change with it); false when no block
// holds one.
bool EditJsonTables(const TQuery& query, const TSqlTokens& tokens, const TSchemaTables& tables, std::vector<TTreeEdit>& edits);
void EditStoredSizeCalls(const TQuery& query, const TSqlTokens& tokens, const TTypeScope& types, std::vector<TTreeEdit>& edits);

void EditJsonValueCalls(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits);
void EditJsonAggregateCalls(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits);
void EditJsonExistsCalls(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits);

// JSON_VALUE, JSON_QUERY and JSON_EXISTS read their path from a literal (ORA-40454 otherwise).
void RefuseJsonPathNotLiteral(const TExpr& call, const TSqlTokens& tokens);
void EditRecursiveWithClauses(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits);
// CONNECT BY, over the file's tables and views (views have no rowids).
void EditHierarchicalQueries(const TQuery& query, const TSqlTokens& tokens, const TSchemaTables& tables, const QSet<QString>& views,
                             std::vector<TTreeEdit>& edits);
// Grouping expressions are told apart by the columns the resolver found their names to be
// (columns), by their text where it found none.
void EditGroupingSets(const TQuery& query, const TSqlTokens& tokens, const TColumnSources& columns, std::vector<TTreeEdit>& edits);
void EditPivots(const TQuery& query, const TSqlTokens& tokens, const TSchemaTables& tables, std::vector<TTreeEdit>& edits);

// The columns of a PIVOT or UNPIVOT over a source of the given columns, as Oracle names them:
// those of the source it keeps (PIVOT: neither pivoted nor read by an aggregate; UNPIVOT: not
// unpivoted), then its own. Throws TResolveError for a clause Oracle refuses.
struct TPivotColumns
{
    QStringList Kept;
    QStringList Made;
};
TPivotColumns PivotColumns(const TPivot& pivot, const QStringList& sourceColumns, const TSqlTokens& tokens);

// A JSON_TABLE column (or JSON_VALUE's clauses) as the engine's JSON functions read it, errors
// answered by defaultError unless the column gives its own; the SQL type of its values.
QJsonObject JsonColumnShape(const TJsonColumn& column, const TJsonFallback& defaultError);
QString JsonColumnType(const TJsonColumn& column);

// The keys of an ORDER BY as the engine's ordered aggregates take them: ", key, direction" for
// each, the direction bit 0 descending, bit 1 Nulls first.
TSqlTokens OrderKeyTokens(const TSqlTokens& tokens, const TWindow& group, int offset);

// RANK, DENSE_RANK, PERCENT_RANK, CUME_DIST: with WITHIN GROUP, hypothetical ranks.
bool IsHypotheticalRankName(const QString& name);

// Whether a transformation rewrites e or a node within it (subqueries aside): the heading of a
// select item without alias is then taken from its text as written.
bool HoldsTransformedForm(const TExpr& e);

// Runs the transformations until no form is left: each round edits the nodes that hold no other
// edited node and parses the result again, so that an outer node sees its inner ones rewritten.
// selectListAlone: the engine's own query of an expression, without FROM (see ParseQuery);
// columns: the resolution's sources of the statement's column names.
void TransformQueryForms(TSqlTokens& tokens, const TSchemaTables& tables, const QSet<QString>& views, const TColumnSources& columns,
                         bool selectListAlone = false);
// The same for an INSERT, UPDATE or DELETE: its conditions, values and INSERT's query.
void TransformDmlForms(TSqlTokens& tokens, const TSchemaTables& tables, const QSet<QString>& views, const TColumnSources& columns);
