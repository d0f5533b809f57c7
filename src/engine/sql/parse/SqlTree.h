// The syntax tree of an Oracle query: plain data, each node holding the token range it was read
// from, so that later passes report errors at the original position and edit the statement's
// tokens at exactly the node's place.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct TQuery;

enum class TExprKind {
    Literal,   // number or string; Text as written
    Name,      // column, pseudo-column or bare function: Parts as Oracle names them
    Bind,      // :name
    Star,      // the * of COUNT(*)
    Unary,     // Text: "-", "+", "NOT", "PRIOR", "CONNECT_BY_ROOT"; Args[0]
    Binary,    // Text: operator or AND, OR, ||; Args[0], Args[1]
    Call,      // Parts: the function's name; Args; Over and WithinGroup when given
    Case,      // Args: [operand,] when, then, ..., [else]; HasOperand, HasElse
    Scalar,    // a subquery standing for one value: Query
    Exists,    // EXISTS (Query)
    InQuery,   // Args[0] [NOT] IN (Query); also comparisons with ANY/SOME/ALL (Text the operator)
    InList,    // Args[0] [NOT] IN (Args[1..])
    Between,   // Args[0] [NOT] BETWEEN Args[1] AND Args[2]
    Like,      // Args[0] [NOT] LIKE Args[1] [ESCAPE Args[2]]
    IsTest,    // Args[0] IS [NOT] NULL / JSON / ...; Text the tested word
    List,      // (a, b, ...) in front of IN or on either side of a comparison
    Typed,     // DATE '...', TIMESTAMP '...', INTERVAL '...' ...: Text the literal's words
    Keyword,   // a word a function's own syntax takes: EXTRACT's field, TRIM's LEADING, CAST's type
    Multiset,  // MULTISET (Query): the rows of a query as one collection, CAST's first argument
};

struct TOrderItem;

struct TWindow
{
    std::vector<struct TExpr> Partition;
    std::vector<TOrderItem> Order;
    QString Keep; // FIRST or LAST for KEEP (DENSE_RANK FIRST|LAST ORDER BY ...); empty for WITHIN GROUP
};

struct TExpr
{
    TExprKind Kind = TExprKind::Literal;
    QString Text;
    QStringList Parts;      // names as Oracle holds them: upper-case unless quoted
    QList<bool> Quoted;     // per part
    std::vector<TExpr> Args;
    std::shared_ptr<TQuery> Query;
    std::shared_ptr<TWindow> Over;        // analytic call
    std::shared_ptr<TWindow> WithinGroup; // WITHIN GROUP (ORDER BY ...) or KEEP (... ORDER BY ...)
    bool Negated = false;   // NOT IN, NOT LIKE, IS NOT, NOT BETWEEN
    bool Distinct = false;  // COUNT(DISTINCT x)
    bool OuterJoin = false; // a column marked (+)
    bool HasOperand = false;
    bool HasElse = false;
    bool Parenthesised = false; // a call written with brackets, even empty ones
    bool ArraySteps = false; // a Name with "[n]" after a part: JSON dot notation ("t.doc.items[0]")
    int Begin = 0;          // token range [Begin, End)
    int End = 0;
};

struct TOrderItem
{
    TExpr Expr;
    bool Descending = false;
    bool NullsFirst = false; // as written, or Oracle's default: Nulls are the largest values
};

struct TSelectItem
{
    TExpr Expr;              // Kind Star with Parts the qualifier for "*" and "t.*"
    bool IsStar = false;
    QString Alias;           // as Oracle holds it; empty when none
    bool AliasQuoted = false;
    int Begin = 0;           // the item's tokens, alias included
    int End = 0;
};

enum class TFromKind { Table, Subquery, Join, Opaque };

// What a JSON function answers where it finds nothing (ON EMPTY) or fails (ON ERROR): Oracle's
// words (NULL, ERROR, DEFAULT, TRUE, FALSE, EMPTY ARRAY, EMPTY OBJECT), and DEFAULT's literal.
struct TJsonFallback
{
    QString Answer = QStringLiteral("NULL");
    QString Default;         // the literal's value
    bool DefaultText = true; // a string literal rather than a number
};

// One column of JSON_TABLE's COLUMNS clause, or a NESTED PATH with columns of its own.
struct TJsonColumn
{
    enum TKind { Value, Query, Exists, Ordinality, Nested };
    TKind Kind = Value;
    QString Name;        // as Oracle holds it
    QString WrittenName; // as written, for the path taken when PATH is left out
    QString Type;        // VARCHAR2, NUMBER, DATE, TIMESTAMP, CLOB, ...; empty when none is given
    int Size = -1;       // length or precision; -1 when none is given
    int Scale = 0;
    bool Truncate = false;
    QString Path;
    int Wrapper = 0; // Query: 1 WITH [UNCONDITIONAL] WRAPPER, 2 WITH CONDITIONAL WRAPPER
    TJsonFallback OnError;
    TJsonFallback OnEmpty;
    bool HasOnError = false;
    std::vector<TJsonColumn> Columns; // Nested
};

// JSON_TABLE(document, 'row path' ... COLUMNS (...)).
struct TJsonTable
{
    std::shared_ptr<struct TExpr> Document;
    QString Path = QStringLiteral("$");
    TJsonFallback OnError;
    std::vector<TJsonColumn> Columns;
};

struct TFromItem
{
    TFromKind Kind = TFromKind::Table;
    QStringList Name;        // Table: [schema.]name as Oracle holds it
    QString Alias;
    std::shared_ptr<TQuery> Query;             // Subquery
    std::vector<TFromItem> Sides;              // Join: left and right
    QString JoinType;                          // INNER, LEFT, RIGHT, FULL, CROSS, NATURAL
    std::vector<TExpr> On;                     // Join: the ON condition, when given
    QStringList Using;                         // Join: USING columns
    std::shared_ptr<TJsonTable> Json;          // Opaque: a JSON_TABLE, with its columns
    std::vector<TExpr> Arguments;              // Opaque: ora_json_table's document and shape, or TABLE()'s collection
    std::shared_ptr<struct TPivot> Pivot;      // Opaque: a PIVOT or UNPIVOT of a source
    int Begin = 0;
    int End = 0;
};

// source PIVOT (aggregate [AS alias], ... FOR column | (columns) IN (value [AS alias], ...)), or
// source UNPIVOT [INCLUDE|EXCLUDE NULLS] (measure | (measures) FOR name | (names) IN
// (column | (columns) [AS label | (labels)], ...)).
struct TPivot
{
    struct TAggregate
    {
        TExpr Call;
        QString Alias; // as Oracle holds it; empty when none
    };
    // One entry of IN: PIVOT's values (one per FOR column) or UNPIVOT's columns, and its alias
    // (PIVOT) or labels (UNPIVOT, one per name column; none when not given).
    struct TInItem
    {
        std::vector<TExpr> Values;
        QStringList Columns;
        QString Alias;
        std::vector<TExpr> Labels;
        int Begin = 0;
        int End = 0;
    };
    bool Unpivot = false;
    bool IncludeNulls = false;
    TFromItem Source;                  // the table or inline view pivoted
    std::vector<TAggregate> Aggregates; // PIVOT
    QStringList Measures;              // UNPIVOT: the columns the values go to
    QStringList For;                   // PIVOT: the pivoted columns; UNPIVOT: the columns naming the value's origin
    std::vector<TInItem> In;
    int Begin = 0; // the PIVOT or UNPIVOT keyword
    int End = 0;   // past the clause's ")"
};

// One element of GROUP BY as written: an expression, a composite "(a, b)", ROLLUP (...),
// CUBE (...), GROUPING SETS (...), or "()", the grand total.
struct TGroupingElement
{
    enum TKind { Expression, Composite, Rollup, Cube, Sets, Empty };
    TKind Kind = Expression;
    std::vector<TExpr> Exprs;                // Expression (one) and Composite
    std::vector<TGroupingElement> Elements;  // Rollup, Cube, Sets
    int Begin = 0;
    int End = 0;
};

// One SELECT ... FROM ... block.
struct TQueryBlock
{
    bool Distinct = false;
    std::vector<TSelectItem> Items;
    std::vector<TFromItem> From;
    std::vector<TExpr> Where;     // zero or one
    std::vector<TExpr> StartWith;
    std::vector<TExpr> ConnectBy;
    bool Grouped = false;         // GROUP BY present, even GROUP BY ()
    std::vector<TExpr> GroupBy;   // every expression of GROUP BY, grouping sets flattened
    std::vector<TGroupingElement> Grouping; // GROUP BY's elements as written, nesting kept
    std::vector<TExpr> Having;
    int Begin = 0;                // the SELECT keyword
    int End = 0;
};

// A recursive WITH query's SEARCH clause: the order its SET column numbers the rows in.
struct TRecursiveSearch
{
    bool BreadthFirst = false;
    std::vector<TOrderItem> By; // names of the query's columns
    QString Column;
};

// A recursive WITH query's CYCLE clause: a row whose Columns match an ancestor's gets the TO
// value in Column (others the DEFAULT value) and is not expanded further.
struct TRecursiveCycle
{
    QStringList Columns;
    QString Column;
    int MarkAt = 0;    // the token of the TO value
    int DefaultAt = 0; // the token of the DEFAULT value
};

struct TWithQuery
{
    QString Name;
    QStringList Columns;
    std::shared_ptr<TQuery> Query;
    std::shared_ptr<TRecursiveSearch> Search;
    std::shared_ptr<TRecursiveCycle> Cycle;
    int Begin = 0;      // the name
    int AsAt = 0;       // the AS keyword
    int End = 0;        // past the query's bracket and the clauses after it
};

// A query expression: a block, or two queries joined by a set operator, with the WITH list,
// ORDER BY and row limit that apply to the whole.
struct TQuery
{
    std::vector<TWithQuery> With;
    std::shared_ptr<TQueryBlock> Block;  // a plain block, or
    QString SetOperator;                  // UNION, UNION ALL, INTERSECT, MINUS, EXCEPT with
    std::shared_ptr<TQuery> Left;
    std::shared_ptr<TQuery> Right;
    std::vector<TOrderItem> OrderBy;
    std::vector<TExpr> RowLimit;          // OFFSET and FETCH counts
    bool Offset = false;                  // OFFSET given: RowLimit[0] is its count
    bool Fetch = false;                   // FETCH given: its count, when written, ends RowLimit
    bool FetchCount = false;              // FETCH's count written (else one row)
    bool FetchPercent = false;            // FETCH ... PERCENT
    bool WithTies = false;                // FETCH ... WITH TIES
    int Begin = 0;
    int End = 0;
};

// One assignment of UPDATE's SET: a column, or bracketed columns set from one subquery.
struct TSetItem
{
    QStringList Columns;     // as Oracle holds them, the last part of each
    QList<int> ColumnsAt;    // the token of each column's name
    TExpr Value;
    int Begin = 0;           // the first token of the item
};

enum class TDmlKind { Insert, Update, Delete };

// An INSERT, UPDATE or DELETE on one table.
struct TDml
{
    TDmlKind Kind = TDmlKind::Update;
    TFromItem Target;               // the table and its alias
    QStringList Columns;            // INSERT's column list
    QList<int> ColumnsAt;           // the token of each one's name
    std::vector<std::vector<TExpr>> Rows; // INSERT ... VALUES (...)[, (...)]
    std::shared_ptr<TQuery> Query;  // INSERT ... query
    int ValuesAt = 0;               // INSERT: the token of VALUES or the query's first
    std::vector<TSetItem> Set;      // UPDATE
    std::vector<TExpr> Where;       // UPDATE and DELETE: zero or one
    std::vector<TExpr> Returning;   // RETURNING's expressions (INTO is PL/SQL's)
    // Target columns written with their table's name or alias ("e.sal"): tokens [Begin, End)
    // are the qualifier and its dot, Qualifier the name just before the column.
    struct TQualified
    {
        int Begin = 0;
        int End = 0;
        QString Qualifier;
        bool Quoted = false;
    };
    std::vector<TQualified> Qualified;
};

// MERGE INTO target USING source ON (condition), then WHEN MATCHED THEN UPDATE SET ... [WHERE
// ...] [DELETE WHERE ...] and WHEN NOT MATCHED THEN INSERT [(columns)] VALUES (...) [WHERE ...],
// either or both, in either order.
struct TMerge
{
    TFromItem Target;               // a table and its alias
    TFromItem Source;               // a table or an inline view, and its alias
    TExpr On;
    bool Matched = false;           // WHEN MATCHED given
    std::vector<TSetItem> Set;
    std::vector<TExpr> UpdateWhere; // zero or one
    std::vector<TExpr> DeleteWhere; // zero or one
    bool NotMatched = false;        // WHEN NOT MATCHED given
    QStringList Columns;            // INSERT's column list, the last part of each
    QList<int> ColumnsAt;           // the token of each one's name
    std::vector<TExpr> Values;
    int ValuesAt = 0;               // the VALUES keyword
    std::vector<TExpr> InsertWhere; // zero or one
};

// One INTO of a multitable INSERT: INTO table [alias] [(columns)] [VALUES (...)].
struct TInsertInto
{
    TFromItem Target;
    QStringList Columns;
    QList<int> ColumnsAt;
    std::vector<TExpr> Values; // none: the query's row as it stands
    bool HasValues = false;
    int Begin = 0;             // the INTO keyword
};

// INSERT ALL INTO ... INTO ... query, or INSERT ALL|FIRST WHEN condition THEN INTO ... [...]
// [ELSE INTO ...] query.
struct TMultitableInsert
{
    struct TBranch
    {
        std::vector<TExpr> When; // zero (unconditional, or ELSE) or one
        bool Else = false;
        std::vector<TInsertInto> Into;
    };
    bool First = false;
    bool Conditional = false;
    std::vector<TBranch> Branches;
    std::shared_ptr<TQuery> Query;
};

// A statement that changes several tables, or one table in several ways: one of the two set.
struct TCompoundDml
{
    std::shared_ptr<TMerge> Merge;
    std::shared_ptr<TMultitableInsert> Insert;
};
