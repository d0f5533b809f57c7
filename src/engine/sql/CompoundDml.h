// Statements that change several tables, or one table in several ways, as a series of plain
// Oracle statements the engine runs in order under one savepoint: MERGE, and the multitable
// INSERT ALL / INSERT FIRST.
#pragma once

#include "engine/sql/RewriteContext.h"
#include "engine/sql/SqlToken.h"

#include <QList>
#include <QString>

enum class TCompoundRole {
    Change,      // DML whose rows count towards the statement's
    QuietChange, // DML whose rows Oracle does not count (MERGE's DELETE WHERE)
    Unstable,    // a query: a first value above 0 is ORA-30926
    Bound,       // a query: its first value is bound as :COMPOUND$BOUND in the later steps
};

struct TCompoundStep
{
    QString Sql;
    TCompoundRole Role = TCompoundRole::Change;
};

// True when tokens are a MERGE or a multitable INSERT, by their first words.
bool IsCompoundDml(const TSqlTokens& tokens);
// The steps of such a statement, read into its tree and resolved first; throws TResolveError
// for what Oracle refuses, and for what the steps cannot run as Oracle would.
QList<TCompoundStep> CompoundSteps(const TSqlTokens& tokens, const TRewriteContext& context);
