// The static type of an expression, read from the statement's tokens and the declared column
// types of its tables, as Oracle determines it: result columns take their type, precision and
// scale from it, never from their values, and the generator uses it to give operators
// and conversions Oracle's meaning (decimal arithmetic, dates meeting text).
#pragma once

#include "engine/catalog/OracleTypeNames.h"
#include "engine/sql/SqlToken.h"

#include <QHash>
#include <QList>
#include <QString>

enum class TValueKind { Unknown, Null, Number, Text, Date, Timestamp, Raw };

struct TStaticType
{
    TValueKind Kind = TValueKind::Unknown;
    bool Integral = false; // a NUMBER whose every value is an integer
    int Precision = 0;     // of a declared NUMBER column, else 0
    int Scale = 0;
    int Length = 0;        // of text and raw; 0 when not known
    bool Lob = false;      // text of a CLOB, NCLOB or LONG: bounded by memory, not like a VARCHAR2
    bool Star = false;     // a select item "*" or "alias.*" whose columns could not be told

    static TStaticType Of(TValueKind kind, bool integral = false)
    {
        TStaticType type;
        type.Kind = kind;
        type.Integral = integral;
        return type;
    }
    bool IsDateLike() const { return Kind == TValueKind::Date || Kind == TValueKind::Timestamp; }
};

// A declared column as the file's schema holds it.
struct TSchemaColumn
{
    QString Name;       // upper-case
    QString StoredName; // as the file holds it, which is as the statement that made it wrote it
    bool Quoted = false; // made under a quoted name: Oracle's name is StoredName, case and all
    QString Declared; // as written in CREATE TABLE: "VARCHAR2(10 CHAR)"
    TDeclaredType Type;
};
// The columns of each table and view, in order, by upper-case name.
using TSchemaTables = QHash<QString, QList<TSchemaColumn>>;

TStaticType TypeOfDeclared(const TDeclaredType& declared);

// The names and types visible in one statement: its tables with their aliases, inline views
// and WITH queries. A bare column name is looked up in all of them.
class TTypeScope
{
public:
    // dateFormat is the session's NLS_DATE_FORMAT, which sizes TO_CHAR of a date without model.
    TTypeScope(const TSqlTokens& tokens, const TSchemaTables& tables, const QString& dateFormat = QString());

    TStaticType TypeOf(int begin, int end) const;
    // The types of the result columns of the outermost query ("*" expanded where its sources
    // are known), merged over the branches of a set operation.
    QList<TStaticType> ResultTypes() const;
    // The declared columns of a table of the schema; null when the name is no table.
    const QList<TSchemaColumn>* TableColumns(const QString& table) const;

private:
    struct TSource
    {
        QList<QString> Names;
        QList<TStaticType> Types;
    };
    TStaticType Primary(int begin, int end) const;
    TStaticType Call(const QString& name, int open, int close) const;
    TStaticType CharacterCall(const QString& name, const QList<QPair<int, int>>& args) const;
    // The value of a literal argument: a string's text or a number's; null for anything else.
    QString LiteralArgument(const QPair<int, int>& arg) const;
    TStaticType Column(int begin, int end) const;
    TStaticType QueryType(int begin, int end) const; // first result column of a query range
    QList<TStaticType> QueryResultTypes(int begin, int end) const;
    TSource SourceOfQuery(int begin, int end) const;
    void Collect();

    const TSqlTokens& Tokens;
    const TSchemaTables& Tables;
    QString DateFormat;
    QHash<QString, TSource> Sources; // by upper-case alias or table name
    mutable int Depth = 0;           // guards against runaway recursion on odd input
};

// The select items [begin, end) of the query block whose SELECT is at select, with any alias
// left out; the end of the list (the FROM or the block's end) in listEnd.
QList<QPair<int, int>> SelectItemRanges(const TSqlTokens& tokens, int select, int* listEnd = nullptr);
// The name a select item gives its column: its alias, or the column's own name.
QString SelectItemName(const TSqlTokens& tokens, int begin, int end);

// Oracle's result type of values of two types meeting in one column (CASE, DECODE, UNION).
TStaticType MergeTypes(const TStaticType& a, const TStaticType& b);
