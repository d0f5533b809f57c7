// The generator: SQLite's SQL written from a resolved query tree. Each Oracle form SQLite lacks
// is a rule here, applied where the tree holds it, and each piece of the text written keeps the
// position in the original text it came from.
#pragma once

#include "engine/sql/RewriteContext.h"
#include "engine/sql/resolve/SqlResolver.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

struct TGeneratedSql
{
    QString Sql;
    // (position in Sql, offset in the original text), ascending by the first.
    QList<QPair<int, int>> Positions;
};

// The SQLite text of a query parsed from tokens and resolved; a form the engine does not run
// fails naming it (TResolveError). Nothing is returned for a form the generator has no rule
// for: the translator refuses the statement (ORA-03001).
std::optional<TGeneratedSql> GenerateQuery(const TQuery& query, const TSqlTokens& tokens, const TResolution& resolution,
                                           const TRewriteContext& context);

// The SQLite text of an expression or condition standing alone, outside any statement (a
// column's DEFAULT, a CHECK condition, a virtual column), or of an index's keys with their
// ASC and DESC: its names are the table's columns as written. Throws TResolveError with
// Oracle's error for text that is no such expression or holds a form none may hold there, and
// ORA-03001 for a form the parser does not read.
QString GenerateExpression(const TSqlTokens& tokens, const TRewriteContext& context);

// Thrown by TSqlWriter where the statement holds a form the generator has no rule for.
struct TFormNotGenerated
{
};

// The generator's writing of names, expressions and queries for the writers of other statement
// kinds (generate/DmlGenerator): pieces go in order into one text, each keeping its position in
// the original. Throws TFormNotGenerated where the statement holds a form the generator has no
// rule for.
class TSqlWriter
{
public:
    TSqlWriter(const TSqlTokens& tokens, const TResolution& resolution, const TRewriteContext& context);
    ~TSqlWriter();

    // Text of the writer's own, standing for the original at token.
    void Put(const QString& text, int token);
    void Expression(const TExpr& e);
    // A WHERE clause, counting the rows that pass it when it reads ROWNUM.
    void Condition(const TExpr& e);
    // A subquery or INSERT's query: no headings, as no result columns are shown.
    void Query(const TQuery& query);
    // A table's [schema.]name as SQLite names it.
    void TableName(const TFromItem& table);
    TGeneratedSql Take();

private:
    class TState;
    std::unique_ptr<TState> State;
};
