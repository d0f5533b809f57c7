// SQLite's INSERT, UPDATE and DELETE written from a resolved tree: the generator's expressions
// and queries, with every value stored through its column's fit.
#pragma once

#include "engine/sql/generate/SqlGenerator.h"

// The SQLite text of an INSERT, UPDATE or DELETE; nothing while it holds a form the generator
// has no rule for yet. An INSERT read without its rows (ParseInsertHead) is written up to its
// VALUES.
std::optional<TGeneratedSql> GenerateDml(const TDml& dml, const TSqlTokens& tokens, const TResolution& resolution,
                                         const TRewriteContext& context);

// How each column an INSERT fills takes its value, in the order of the values; false when the
// target's columns are not known.
bool InsertColumnFits(const TDml& dml, const TSqlTokens& tokens, const TRewriteContext& context, QList<TColumnFit>& fits);
