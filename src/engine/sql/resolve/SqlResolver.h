// Resolution of a parsed query: the scopes of its blocks (tables, views, inline views and WITH
// queries, through correlated subqueries), what every name stands for, and the rules Oracle
// checks before it runs a query, each failing with Oracle's code, text and position.
#pragma once

#include "engine/sql/SqlToken.h"
#include "engine/sql/StaticTypes.h"
#include "engine/sql/parse/SqlTree.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <vector>

// A rule of Oracle's the query breaks, at a position of the original text.
struct TResolveError
{
    int Code = 0;
    QString Text;
    int Offset = 0;
};

// What the resolver learned that the translation acts on.
struct TResolution
{
    // A name that is no column: a stored or package function without arguments, called
    // without brackets. Tokens [Begin, End) name it.
    struct TBareCall
    {
        int Begin = 0;
        int End = 0;
    };
    std::vector<TBareCall> BareCalls;

    // A result column of the query Oracle names by its text, where SQLite would name it
    // otherwise: AliasAt is the token index to put "AS heading" before.
    struct THeading
    {
        int AliasAt = 0;
        QString Heading;
    };
    std::vector<THeading> Headings;

    // A subquery standing for one value whose body starts with its one-item SELECT: the
    // original position of its "(".
    struct TScalar
    {
        int OpenOffset = 0;
    };
    std::vector<TScalar> Scalars;

    // A sum or difference with a DATE or TIMESTAMP literal on one side (or a sum of one): tokens
    // [Begin, End), the operator at Operator. SQLite would read the literal as text.
    struct TDateArithmetic
    {
        int Begin = 0;
        int Operator = 0;
        int End = 0;
        bool Plus = false;
    };
    std::vector<TDateArithmetic> DateArithmetic;

    // JSON dot notation, "alias.column.field[n]...": tokens [Begin, End) read Column of Table
    // (upper-case names), and the field and array steps start at token PathAt. Whether the
    // column holds JSON is the caller's to check.
    struct TJsonDot
    {
        int Begin = 0;
        int PathAt = 0;
        int End = 0;
        QString Table;
        QString Column;
        QStringList Parts; // the names as Oracle holds them, for the error of a column that is no JSON
    };
    std::vector<TJsonDot> JsonDots;

    // "alias.column.attribute" of a column of a schema object type, whose value is the object's
    // JSON: the attribute read (as Oracle holds it), by the original offset of the name's first
    // token.
    QHash<int, QString> Attributes;

    // Whether the statement holds (+) marks. For each name of a column, by the name's original
    // offset: how many blocks outward its table is, the original offset of the FROM item that
    // gives it and the column's upper-case name; two names with the same source and column are
    // one column however they are qualified.
    struct TColumnSource
    {
        int Depth = 0;
        int FromOffset = 0;
        QString Column;
    };
    bool OuterJoinMarks = false;
    QHash<int, TColumnSource> ColumnSources;

    // Result columns that come from "*" with names SQLite must not upper-case.
    QSet<QString> CasedColumns;
};

using TColumnSources = QHash<int, TResolution::TColumnSource>;

// Whether e is a call of an aggregate function (not used as an analytic one).
bool IsAggregateCall(const TExpr& e);

// Whether a table or view of the upper-case name is there to be read.
using TObjectExists = std::function<bool(const QString&)>;
// The attributes of each schema object type, by upper-case name: what "alias.column.attribute"
// reads of a column declared of the type. Another name there fails with ORA-00904, and a method
// called there (alias.column.method(...)) is refused, methods running in PL/SQL only.
using TObjectTypes = QHash<QString, QStringList>;

// A table name that is no WITH query and of no object there is (exists) fails with ORA-00942 at
// its place; without exists, a name not in tables is left for SQLite to find. Throws
// TResolveError.
TResolution ResolveQuery(const TQuery& query, const TSqlTokens& tokens, const TSchemaTables& tables,
                         const TObjectExists& exists = {}, const TObjectTypes& objectTypes = {});
// The names and subqueries of an INSERT, UPDATE or DELETE: its conditions and values see the
// table it changes. Throws TResolveError.
TResolution ResolveDml(const TDml& dml, const TSqlTokens& tokens, const TSchemaTables& tables, const TObjectExists& exists = {},
                       const TObjectTypes& objectTypes = {});
// The names and rules of a MERGE or multitable INSERT (INSERT ALL, INSERT FIRST). Answers the
// tables, by name as Oracle holds it, that its source reads: MERGE's USING, the multitable
// insert's query. Throws TResolveError.
QSet<QString> ResolveCompoundDml(const TCompoundDml& dml, const TSqlTokens& tokens, const TSchemaTables& tables,
                                 const TObjectExists& exists = {}, const TObjectTypes& objectTypes = {});
