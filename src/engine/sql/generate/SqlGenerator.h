// The generator: SQLite's SQL written from a resolved query tree. Each Oracle form SQLite lacks
// is a rule here, applied where the tree holds it, and each piece of the text written keeps the
// position in the original text it came from.
#pragma once

#include "engine/sql/SqlRewrites.h"
#include "engine/sql/resolve/SqlResolver.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

struct TGeneratedSql
{
    QString Sql;
    // (position in Sql, offset in the original text), ascending by the first.
    QList<QPair<int, int>> Positions;
};

// The SQLite text of a query parsed from tokens and resolved. Nothing is returned while the
// query holds a form whose rule is still one of the token rewrites (ROWNUM counted
// as rows pass, PIVOT, grouping sets, WITH TIES, outer join marks, JSON functions, frames
// bounded by expressions): the translator then takes that road for the whole statement.
std::optional<TGeneratedSql> GenerateQuery(const TQuery& query, const TSqlTokens& tokens, const TResolution& resolution,
                                           const TRewriteContext& context);
