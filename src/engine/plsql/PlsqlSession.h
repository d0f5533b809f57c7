// What a connection remembers between statements for PL/SQL, sequences and triggers: the text
// a DBMS_OUTPUT.PUT left pending, the state of the packages it used, the CURRVAL of every
// sequence used in the session, the trigger bodies parsed so far and the session's ALTER
// SESSION settings.
#pragma once

#include "engine/EngineValue.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct TPlsqlUnit;
struct TPlsqlPackageState;
struct TPlsqlCursor;

// The longest VARCHAR2 in SQL and in PL/SQL, in bytes.
constexpr int MaxSqlVarchar = 4000;
constexpr int MaxPlsqlVarchar = 32767;

// The room of a character bind variable the caller declared with a size (VARIABLE v
// VARCHAR2(10)), in bytes, or in characters when Characters.
struct TBindRoom
{
    int Length = 0;
    bool Characters = false;
};

struct TPlsqlSession
{
    QString PendingOutput;
    QHash<QString, qint64> SequenceValues; // by upper-case sequence name
    // Parsed trigger bodies by trigger name; cleared when the schema changes.
    QHash<QString, std::shared_ptr<const TPlsqlUnit>> TriggerUnits;
    // Statement triggers by "TABLE|EVENT|TIMING", read once per schema state.
    QHash<QString, QStringList> StatementTriggers;
    bool StatementTriggersRead = false;
    // Above 0 while a table program writes back a BEFORE trigger's :NEW (ddl/TableProgram).
    int FixupDepth = 0;
    // Names of the stored functions, read once per schema state (plsql/PlsqlValues).
    QSet<QString> StoredFunctions;
    bool StoredFunctionsRead = false;
    // Names of the packages, read with the stored functions.
    QSet<QString> PackageNames;
    // The packages this session has used, by name (plsql/PlsqlPackages).
    QHash<QString, std::shared_ptr<TPlsqlPackageState>> Packages;
    // Stored functions running inside SQL that a stored function runs (plsql/StoredFunctions).
    int SqlCallDepth = 0;
    // The longest VARCHAR2 the character functions of the running expression may return:
    // MaxSqlVarchar in SQL, MaxPlsqlVarchar while a PL/SQL unit evaluates an expression, 0 while
    // that expression holds a CLOB variable (SQLite's longest value bounds it then).
    int TextLimit = MaxSqlVarchar;
    // The bind variables of the running call that hold at most so much text, by upper-case
    // name; a block assigning more to one fails with ORA-06502, as Oracle does.
    QHash<QString, TBindRoom> BindRooms;
    bool InPlsqlExpression() const { return TextLimit != MaxSqlVarchar; }
    // Stored functions running inside SQL statements (not PL/SQL expressions), which Oracle
    // counts as recursive SQL.
    int RecursiveSqlDepth = 0;
    // The :NEW row the last BEFORE row trigger left, for the program to write back.
    QList<TEngineValue> TriggerRow;
    // Above 0 while a query fetches rows: a function it calls may not change data (ORA-14551).
    int QueryDepth = 0;
    // DML through views (ddl/ViewDml): the rows its INSTEAD OF triggers handled, the base
    // table they change, and the definitions of the companion views made in this connection.
    qint64 ViewRows = 0;
    int ViewTarget = -1;
    QHash<QString, QString> ViewCompanions;
    // ALTER SESSION SET name = value, by upper-case name.
    QHash<QString, QString> Parameters;
    // Local functions that SQL of a running unit may call, by handle (plsql/PlsqlLocalUnits).
    QHash<qint64, std::function<TEngineValue(const QList<TEngineValue>&)>> LocalFunctions;
    qint64 LastLocalHandle = 0;
    // The open cursor variables, by the number their values carry (plsql/RefCursors); an
    // outermost block closes those it leaves in no bind variable.
    QHash<qint64, std::shared_ptr<TPlsqlCursor>> RefCursors;
    qint64 LastRefCursor = 0;
    int BlockDepth = 0; // anonymous blocks running, nested ones (dynamic SQL) included
};
