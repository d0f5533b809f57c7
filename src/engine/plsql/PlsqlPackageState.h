// What a session holds of a package it has used: the parsed header and body, and the
// package's variables and exceptions, made once per session by the package's declarations and
// initialisation section. A replaced package is made anew on its next use.
#pragma once

#include "engine/EngineCursor.h"
#include "engine/EngineValue.h"
#include "engine/plsql/PlsqlSyntax.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class TPlsqlCollection;
struct TPlsqlPackageState;

// An explicit cursor of a block or a package, or the work area of a cursor variable (no
// Declaration, RefId its number in the session); Rows is set while it is open.
struct TPlsqlCursor
{
    const TPlsqlDeclaration* Declaration = nullptr;
    qint64 RefId = 0;
    const TPlsqlUnit* DeclaredIn = nullptr; // whose tokens its query and defaults are
    TPlsqlPackageState* Package = nullptr;  // a package's cursor: the package
    std::unique_ptr<TEngineCursor> Rows;
    qint64 Count = 0; // %ROWCOUNT
    int Found = -1;   // %FOUND of the last FETCH; -1 before the first
};

// A variable of a block or a package.
struct TPlsqlVariable
{
    TEngineValue Value;
    TPlsqlType Type;
    bool Constant = false;
    bool IsRecord = false;
    QHash<QString, TEngineValue> Fields;
    QStringList FieldOrder; // the fields as SELECT * lists them
    QHash<QString, TPlsqlType> FieldTypes; // a declared RECORD type's fields
    std::shared_ptr<TPlsqlCollection> Collection; // a collection variable's value
    bool IsObject = false;   // a record of a schema object type, which
    bool AtomicNull = false; // is null until a constructor or an assignment gives it a value
};

struct TPlsqlPackageState
{
    QString Name;
    QString Source; // the header's and body's texts the state was made from
    std::shared_ptr<const TPlsqlUnit> Header;
    std::shared_ptr<const TPlsqlUnit> Body; // null for a header without subprograms
    QHash<QString, TPlsqlVariable> Variables;
    QHash<QString, int> Exceptions;
    QHash<QString, std::shared_ptr<const TPlsqlTypeDefinition>> Types;
    QHash<QString, std::shared_ptr<TPlsqlCursor>> Cursors; // open across calls, as in Oracle
    QSet<QString> Public; // the names the header declares
    // Members of the package running now: SQL reaches its private functions only then, since a
    // PL/SQL expression inside the package runs as SQL.
    int Running = 0;
};

// The subprogram with a block that name (upper-case) calls in the package; null when the
// package has none, or only a private one and privateToo is false.
const TPlsqlSubprogram* FindMember(const TPlsqlPackageState& package, const QString& name, bool privateToo);
// All of a name's overloads, as FindMember finds the first.
QList<const TPlsqlSubprogram*> FindMembers(const TPlsqlPackageState& package, const QString& name, bool privateToo);
// A unit that runs the member as a stored procedure or function runs: the body's text and
// tokens, the member's header and block.
TPlsqlUnit MemberUnit(const TPlsqlPackageState& package, const TPlsqlSubprogram& member);
