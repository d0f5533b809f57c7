// Oracle's meaning of operators, literals and headings where SQLite's differs: the rules the
// generator writes SQLite text by, shared with the tree transformations and the literal rows.
#pragma once

#include "engine/sql/SqlToken.h"
#include "engine/sql/StaticTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

// A call of one of these yields a date or an interval: date + n and date - n around it are date
// arithmetic.
bool IsDateFunctionName(const QString& name);

// SQLite's own integer arithmetic turns a result past 64 bits into a floating-point number; it
// is kept where the operands' digits rule that out (18 digits fit), and the rest goes to the
// exact functions, which compute in 64 bits while they can and in decimal past them.
constexpr int SafeIntegerDigits = 18;

// The most digits the integral operand in tokens [begin, end) may have: an integer literal's
// own, a NUMBER(p) column's precision, else Oracle's 38.
int IntegerDigits(const TTypeScope& scope, const TSqlTokens& tokens, int begin, int end);

// A number literal of more significant digits than a double keeps: it reaches the engine as
// ora_number('...'), read exactly.
bool NeedsExactDecimal(const QString& literal);

// A number literal as SQLite reads it: a BINARY_DOUBLE or BINARY_FLOAT literal (1.5d, 2F) becomes
// a real (1.5, 2.0); any other literal is its own text.
QString SqliteNumberLiteral(const QString& literal);

// A NUMBER too long for an integer or a double is stored as a blob (functions/DecimalNumber.h),
// which SQLite orders after every number. The operand in tokens [begin, end) may be such a value:
// a number literal of more digits than a double keeps, or an expression of type NUMBER whose
// declared digits do not rule it out (NUMBER(p) up to 18 digits, NUMBER(p,s) up to 15 do).
bool MayHoldStoredBlob(const TTypeScope& scope, const TSqlTokens& tokens, int begin, int end);
// The same for a value of the given static type (a table's column read through "*").
bool TypeMayHoldStoredBlob(const TStaticType& type);

// How a comparison whose operands may hold stored blobs is written. Every number has one stored
// form, so = and <> compare stored forms natively: a column holds its stored form already and
// keeps its index, anything else goes through ora_number_stored. <, <=, >, >= and BETWEEN
// compare ora_number_key of each operand, which orders all numbers exactly.
enum class TNumberComparison { Native, StoredForms, OrderKeys };
// op as Oracle writes it ("=", "<>", "!=", "^=", "<", ">", "<=", ">=", "BETWEEN", "IN"); a
// side that is a date keeps the comparison native (Oracle refuses it anyway).
TNumberComparison NumberComparison(const QString& op, bool leftMayHoldBlob, bool rightMayHoldBlob, bool dateSide);
// The function an operand of the comparison is wrapped in; empty for none.
QString NumberOperandFunction(TNumberComparison rule, bool plainColumn);
// The tokens [begin, end) name a column (name or qualifier.name), not a call or expression.
bool IsPlainColumn(const TSqlTokens& tokens, int begin, int end);
// The function an ORDER BY key that may hold stored blobs is sorted by.
inline constexpr char NumberOrderKeyFunction[] = "ora_number_key";
// The exact form of MIN or MAX (upper-case name) over numbers that may hold stored blobs; empty
// for any other function.
QString ExactExtremeFunction(const QString& upperName);

// Oracle's heading of an unnamed select item: its text without blanks, upper-case outside
// quoted names.
QString OracleHeading(const TSqlTokens& tokens, int begin, int end);

// Words that are keywords of SQLite's clauses but names to Oracle, so a select item may use them
// as its alias ("nulls", "rows"): SQLite takes them quoted.
bool IsClauseWordAlias(const TSqlToken& token);

// How CAST(x AS declared) converts as Oracle does, sizes included: the engine's Function, called
// as Function(x, Arguments..., ''); no function for a type SQLite's own CAST reads as Oracle
// means it. To text, a date is first written in the session's format (ToText).
struct TCastRule
{
    QString Function;
    QList<int> Arguments;
    bool ToText = false;
};
TCastRule CastRule(const QString& declared);

// "ROWNUM op count" joined by AND to a block's other conditions keeps a row while it holds for
// the next number; the first number for which it fails ends the query, since no later row can
// get another number. So the condition is a number of rows, as SQL text ("-1" for no limit):
// count is a number literal or a bind as SQLite reads it (op as Oracle's tree holds it, "<>" for
// all its spellings, with ROWNUM on the left). Empty for an operator that sets no limit.
QString RowNumLimit(const QString& op, const QString& count, bool literal);
// ROWNUM BETWEEN low AND high.
QString RowNumBetweenLimit(const QString& low, const QString& high);
// Several conditions: the smallest of their limits, "-1" standing for none.
QString SmallestRowNumLimit(const QStringList& limits);

// The engine's function a package member Oracle provides stands for ("DBMS_RANDOM.VALUE":
// ora_random_value); empty for any other name.
QString PackageMemberFunction(const QString& name);
// The function SYSDATE, SYSTIMESTAMP, CURRENT_DATE, CURRENT_TIMESTAMP, LOCALTIMESTAMP or USER,
// written without brackets, calls ("sysdate", "systimestamp", "user"); empty for another name.
QString ParameterlessFunction(const QString& name);

// The CLOB form of a character function whose result is a CLOB when its text argument is one
// (any argument of CONCAT, the first of the others), which no VARCHAR2 bound stops; empty for
// any other name.
QString LobFormOfFunction(const QString& upperName);
