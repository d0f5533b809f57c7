// One small rewrite per Oracle dialect feature, each over the tokens of one statement. The
// translator applies them in the order declared here.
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

// Names a result column as Oracle would: an expression without alias gets its own text,
// upper-case and without blanks, as alias; a selected ROWID is named ROWID and read as text.
void RewriteSelectListNames(TSqlTokens& tokens);
// Drops "user." and "SYS." in front of object names: the file holds one schema.
void RewriteSchemaPrefixes(TSqlTokens& tokens, const TRewriteContext& context);
// "a.x = b.y(+)": the conditions marking a table's columns join it with LEFT JOIN ... ON.
void RewriteOuterJoinMarks(TSqlTokens& tokens, const TRewriteContext& context);
// Package members and parameterless functions (SYSDATE, USER, ...) become function calls;
// another package.function(...) becomes a call of the function named "PACKAGE.FUNCTION".
void RewriteBuiltinNames(TSqlTokens& tokens, const TRewriteContext& context);
// EXTRACT(field FROM value), JSON_VALUE(... RETURNING ...) and "value IS [NOT] JSON" become calls.
void RewriteSpecialForms(TSqlTokens& tokens);
// LISTAGG(...) [WITHIN GROUP (ORDER BY ...)] becomes the aggregate ora_listagg.
void RewriteListagg(TSqlTokens& tokens);
// RATIO_TO_REPORT(x) OVER (...) becomes x / SUM(x) OVER (...).
void RewriteRatioToReport(TSqlTokens& tokens);
// DATE '...' and TIMESTAMP '...' literals become stored date text.
void RewriteDateLiterals(TSqlTokens& tokens);
// '' is Null.
void RewriteEmptyStrings(TSqlTokens& tokens);
// Text compared with a DATE is read, and a DATE concatenated with text is written, through
// the session's date format.
void RewriteDateConversions(TSqlTokens& tokens, const TRewriteContext& context);
// Comparisons, ORDER BY keys, MIN and MAX of numbers that may be stored blobs compare exactly.
void RewriteNumberComparisons(TSqlTokens& tokens, const TRewriteContext& context);
// date + n, date - n and date - date where an operand is a DATE column or date function.
void RewriteDateArithmetic(TSqlTokens& tokens, const TRewriteContext& context);
// 7/2 is 3.5: division is never integer division, and a zero divisor is an error.
void RewriteDivision(TSqlTokens& tokens);
// +, -, * and SUM, AVG compute in decimal unless every operand is an integer; integers of
// more digits than a 64-bit result surely holds compute exactly too.
void RewriteDecimalArithmetic(TSqlTokens& tokens, const TRewriteContext& context);
// CAST to DATE, TIMESTAMP, NUMBER and text types converts as Oracle does, sizes included.
void RewriteCasts(TSqlTokens& tokens, const TRewriteContext& context);
// Number literals of more digits than a double holds become ora_number('...'), read exactly.
void RewriteLongNumberLiterals(TSqlTokens& tokens);
// a || b treats Null as an empty text.
void RewriteConcatenation(TSqlTokens& tokens, const TRewriteContext& context);
// Nulls sort last ascending and first descending unless NULLS FIRST/LAST says otherwise.
void RewriteNullOrdering(TSqlTokens& tokens);
// MINUS is EXCEPT.
void RewriteSetOperators(TSqlTokens& tokens);
// Bind variable names are case-insensitive.
void RewriteBindNames(TSqlTokens& tokens);
// TRIM([LEADING|TRAILING|BOTH] [chars] FROM text).
void RewriteTrimSyntax(TSqlTokens& tokens);
// seq.NEXTVAL and seq.CURRVAL become sequence function calls.
void RewriteSequenceReferences(TSqlTokens& tokens);
// INSERT and UPDATE fit each value to its column's declared type: sizes, precision, scale,
// blank-padding and dates read through the session's format.
void RewriteColumnFit(TSqlTokens& tokens, const TRewriteContext& context);
// Removes a trailing FOR UPDATE clause; true when there was one.
bool RemoveForUpdate(TSqlTokens& tokens);
