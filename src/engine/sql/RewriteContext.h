// What the translation of a statement knows of the session and its database file: the user,
// the tables and views with their columns, the session's formats and the schema types.
#pragma once

#include "engine/functions/ValueFit.h"
#include "engine/sql/SqlToken.h"
#include "engine/sql/StaticTypes.h"

#include <QHash>
#include <QSet>
#include <QString>

struct TRewriteContext
{
    QString User;             // upper-case logon user, the schema of every object
    QSet<QString> DateColumns; // upper-case names of DATE and TIMESTAMP columns of the file
    QSet<QString> LobColumns;  // upper-case names of CLOB, NCLOB and LONG columns of the file
    TSchemaTables Tables;      // declared columns of every table and view
    QSet<QString> Views;       // upper-case names of the views (synonyms' views included)
    // Synonyms made as views, by upper-case name: the upper-case name of the table they stand
    // for, which an INSERT, UPDATE or DELETE through them changes.
    QHash<QString, QString> Synonyms;
    QSet<QString> JsonColumns; // "TABLE.COLUMN" of columns with an IS JSON check, which dot notation reads
    QString DateFormat;        // the session's NLS_DATE_FORMAT; empty for the default
    // SYSDATE and the like read the statement's clock, once per run (ora_sysdate(0)); false for
    // an expression that stands alone, such as a column default, which calls sysdate() and
    // keeps that text in the dictionary.
    bool StatementClock = true;
    // The engine's own query of a PL/SQL expression's value, "SELECT expr" without FROM, which
    // a user's statement may not be (ORA-00923).
    bool ExpressionQuery = false;
    // Schema types (engine/plsql/ObjectTypes), by upper-case name: the columns TABLE() gives for
    // a collection type's elements (COLUMN_VALUE for scalars, else the object's attributes),
    // an object type's attributes, and the collection type a stored function returns.
    QHash<QString, QStringList> CollectionColumns;
    QHash<QString, QStringList> ObjectAttributes;
    QHash<QString, QString> FunctionTypes;
};
