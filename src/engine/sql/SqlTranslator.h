// Translation of one Oracle statement into what the engine runs: the kind of statement and,
// for SQLite, its SQL text, with the map back to the positions of the original text.
#pragma once

#include "engine/sql/AlterSession.h"
#include "engine/sql/CompoundDml.h"
#include "engine/sql/LiteralRows.h"
#include "engine/sql/RewriteContext.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

enum class TStatementKind {
    Query,     // rows for SQLite
    Dml,       // begins a transaction first
    Ddl,       // commits before and after
    Commit,
    Rollback,
    NoOp,      // accepted and ignored (SET TRANSACTION)
    Engine,    // run by the engine itself: PL/SQL, procedures, sequences, EXPLAIN PLAN, COMMENT
    CreateSynonym,
    DropSynonym,
    Session,   // ALTER SESSION: the session's settings, no commit
    Compound,  // MERGE, INSERT ALL/FIRST: steps of plain statements under one savepoint
};

struct TSynonymDefinition
{
    bool Public = false;
    bool OrReplace = false;
    QString Name;        // upper-case
    QString TableOwner;  // upper-case; the user when not given
    QString TableName;   // upper-case
};

struct TTranslation
{
    TStatementKind Kind = TStatementKind::Query;
    bool ForUpdate = false;
    QString Sql;
    // Pairs (position in Sql, position in the original text), ascending.
    QList<QPair<int, int>> Positions;
    // Names the statement gave in double quotes; other result names come back upper-case.
    QSet<QString> QuotedNames;
    // The static types of a query's result columns, for those SQLite gives no declared type.
    QList<TStaticType> ColumnTypes;
    TSynonymDefinition Synonym;
    // Engine statements: the statement's tokens without a closing ";" or "/", for its runner.
    TSqlTokens Tokens;
    // DML on a table: its Oracle name and the event (INSERT, UPDATE, DELETE), for its triggers;
    // TRUNCATE for TRUNCATE TABLE, which passes them by.
    QString DmlTable;
    QString DmlEvent;
    TSessionParameters SessionParameters;
    QList<TCompoundStep> Steps;
    // An INSERT of literal rows, when translated for running them: the rows and the statement
    // for one row (also in Sql), which the engine binds row by row. Positions stay empty.
    std::shared_ptr<const TLiteralRows> LiteralRows;

    // The original position of a position in Sql.
    int OriginalPosition(int sqlPosition) const;
};

// Translations of INSERTs of literal rows without their rows, by the number of values per row
// and the statement's text up to the rows: load scripts repeat the same INSERT INTO ... VALUES
// statement after statement.
using TLiteralShapes = QHash<QString, std::shared_ptr<const TTranslation>>;

// Throws TEngineError for statements the dialect does not know (ORA-00900). With literalRows,
// an INSERT whose VALUES rows are all literals becomes LiteralRows (its shape taken from and
// kept in shapes, when given); without, every statement is whole SQL text.
TTranslation TranslateStatement(const QString& text, const TRewriteContext& context, bool literalRows = false,
                                TLiteralShapes* shapes = nullptr);

// An Oracle expression or condition with the dialect rewrites applied, as SQL text.
QString TranslateSqlExpression(const QString& text, const TRewriteContext& context);

// Joins tokens into SQL text, recording where each token came from.
QString RenderTokens(const TSqlTokens& tokens, QList<QPair<int, int>>* positions = nullptr);
