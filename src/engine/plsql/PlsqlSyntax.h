// The parsed form of a PL/SQL unit (an anonymous block, a stored procedure or function). Statements keep
// token ranges of their expressions and SQL text: those run through the engine's SQL pipeline
// when the statement executes, so every Oracle function works inside a block.
#pragma once

#include "engine/sql/SqlToken.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Tokens [Begin, End) of the unit.
struct TPlsqlRange
{
    int Begin = 0;
    int End = 0;
    bool IsEmpty() const { return End <= Begin; }
};

// A declared type, as far as assignments need it.
struct TPlsqlType
{
    enum TFamily { Any, Number, Integer, Text, Date, Boolean, Cursor }; // Cursor: SYS_REFCURSOR or a REF CURSOR type
    TFamily Family = Any;
    int Length = 0; // text types; 0 = unbounded
    QString Name;   // as the dictionary shows it: NUMBER, VARCHAR2, PL/SQL RECORD; empty for %TYPE
    QString RowTypeOf; // table%ROWTYPE: the table (upper-case); the variable is a record
    QString UserType;  // a declared TYPE (upper-case; package.name for a package's); its token
    int UserTypeToken = 0;
    bool NotNull = false; // NOT NULL: a Null value is refused with ORA-06502
};

enum class TPlsqlStatementKind {
    Null,
    Assign,    // Target := Expression
    If,        // Branches; an ELSE branch has an empty condition
    Case,      // Expression: the selector, empty for a searched CASE; Branches as for If
    Loop,      // Body
    While,     // Expression LOOP Body
    ForRange,  // Target IN [REVERSE] Low .. High LOOP Body
    ForQuery,  // Target IN (Expression) LOOP Body
    ForCursor, // Target IN Cursor [(Arguments)] LOOP Body
    Open,      // Cursor [(Arguments)]
    OpenFor,   // Cursor FOR Expression (a query, or a text with the USING Arguments and their modes in ArgumentNames)
    Fetch,     // Cursor INTO Into
    Close,     // Cursor
    Exit,      // Target: the loop's label, or empty for the innermost; Expression: optional WHEN condition
    Continue,  // as Exit
    Goto,      // Target: the label
    Return,    // Expression: the value a function returns; empty elsewhere
    Raise,     // Target: exception name; empty re-raises
    Commit,
    Rollback,
    Sql,       // Expression: the statement; Into: its INTO targets
    ExecuteImmediate, // Expression: the text; Into; Arguments of USING with their modes in ArgumentNames
    Call,      // Target: procedure name; Arguments, ArgumentNames
    Block,     // SubBlock
    ForAll,    // Target IN Low .. High | INDICES OF / VALUES OF Expression [BETWEEN Low AND High]: Body (one DML)
};

// How a FORALL walks its index.
enum class TPlsqlIteration { Range, IndicesOf, ValuesOf };

struct TPlsqlBlock;
struct TPlsqlStatement;
using TPlsqlStatements = QList<TPlsqlStatement>;

struct TPlsqlBranch
{
    TPlsqlRange Condition;
    TPlsqlStatements Body;
};

struct TPlsqlStatement
{
    TPlsqlStatementKind Kind = TPlsqlStatementKind::Null;
    int Start = 0; // token of the statement's first word, for error positions
    QStringList Labels; // <<name>> in front of it, upper-case
    QString Target;
    int TargetToken = 0;
    TPlsqlRange Subscript; // Assign to Target(Subscript) [.field]
    bool Bulk = false;     // SELECT or FETCH with BULK COLLECT INTO; a FETCH's LIMIT is Expression
    TPlsqlIteration Iteration = TPlsqlIteration::Range;
    TPlsqlRange Expression;
    TPlsqlRange Low;
    TPlsqlRange High;
    bool Reverse = false;
    QList<TPlsqlRange> Into;
    QList<TPlsqlRange> Arguments;
    QStringList ArgumentNames; // empty strings for positional arguments
    QString Cursor; // an explicit cursor's name, upper-case
    QList<TPlsqlBranch> Branches;
    TPlsqlStatements Body;
    std::shared_ptr<TPlsqlBlock> SubBlock;
};

struct TPlsqlParameter
{
    QString Name;
    bool In = true;
    bool Out = false;
    bool NoCopy = false; // OUT or IN OUT NOCOPY
    TPlsqlType Type;
    TPlsqlRange Default;
};

// TYPE name IS RECORD (...) | TABLE OF x [INDEX BY key] | VARRAY(n) OF x | REF CURSOR [RETURN x].
struct TPlsqlTypeDefinition
{
    enum TKind { Record, Associative, Nested, Varray, RefCursor };
    TKind Kind = Record;
    QList<TPlsqlParameter> Fields; // a record's fields with their defaults
    TPlsqlType Element;            // a collection's element: a scalar, %ROWTYPE or a record type; a strong
                                   // REF CURSOR's row (Family Any for a weak one)
    bool IndexByText = false;      // INDEX BY VARCHAR2(n): KeyLength is n
    int KeyLength = 0;
    qint64 Limit = 0;              // VARRAY(n)
    bool IsObject = false;         // a schema object type's record: atomically null until constructed
};

struct TPlsqlDeclaration
{
    QString Name;
    int Start = 0;
    TPlsqlType Type;
    bool Constant = false;
    bool IsException = false;
    int ExceptionCode = 0; // PRAGMA EXCEPTION_INIT; 0 for a user-defined exception
    TPlsqlRange Default;   // a cursor's query
    bool IsCursor = false;
    QList<TPlsqlParameter> CursorParameters;
    std::shared_ptr<const TPlsqlTypeDefinition> TypeDefinition; // TYPE Name IS ...
};

struct TPlsqlHandler
{
    QStringList Names; // upper-case; OTHERS matches everything
    TPlsqlStatements Body;
};

// A procedure or function declared in a package: its header, and in a package body its block.
struct TPlsqlSubprogram
{
    QString Name; // upper-case
    int Start = 0;
    bool IsFunction = false;
    TPlsqlType ReturnType;
    QList<TPlsqlParameter> Parameters;
    std::shared_ptr<TPlsqlBlock> Block; // null for a declaration without body (a header's)
};

struct TPlsqlBlock
{
    QList<TPlsqlDeclaration> Declarations;
    QList<TPlsqlSubprogram> Subprograms; // a package's members, or a block's local procedures and functions
    TPlsqlStatements Body;
    QList<TPlsqlHandler> Handlers;
};

struct TPlsqlUnit
{
    QString Text;
    TSqlTokens Tokens;
    QString Name; // stored units only, upper-case
    bool OrReplace = false;
    bool IsFunction = false;
    bool IsPackage = false;     // a package header or body: Block holds its declarations
    bool IsPackageBody = false; // and subprograms, and a body's Block.Body its initialisation
    TPlsqlType ReturnType; // functions only
    QList<TPlsqlParameter> Parameters;
    TPlsqlBlock Block;
};
