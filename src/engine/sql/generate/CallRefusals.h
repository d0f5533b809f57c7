// Oracle's errors for calls written in a shape Oracle refuses, or in one the embedded engine has
// no rule for, at the token that shows the fault; and LISTAGG's overflow clause, read as it is
// checked. The generator asks before writing a call.
#pragma once

#include "engine/sql/SqlToken.h"
#include "engine/sql/parse/SqlTree.h"

// WITHIN GROUP, KEEP or an ORDER BY within the brackets of a call other than LISTAGG's. A query's
// ordered aggregates are transformed before (transform/OrderedAggregates): what is left is
// aggregates where none may stand (ORA-00934), XMLAGG (ORA-03001), and words Oracle does not read
// there (ORA-00933, ORA-00907).
[[noreturn]] void RefuseOrderedCall(const TExpr& call, const TSqlTokens& tokens);

// CAST, EXTRACT and TRIM, which take words of their own: with OVER (ORA-00923), or with such a
// word where a value belongs (ORA-00936).
[[noreturn]] void RefuseKeywordCall(const TExpr& call, const TSqlTokens& tokens);

// Words between an argument and the next "," or ")": DEFAULT ... ON CONVERSION ERROR, which the
// engine does not run (ORA-03001), and any other (ORA-00907). Nothing for a plain argument.
void RefuseArgumentOptions(const TExpr& argument, const TSqlTokens& tokens);

// LISTAGG's ON OVERFLOW clause after its arguments: ERROR (the default) or TRUNCATE ['indicator']
// [WITH|WITHOUT COUNT], which cuts the list at VARCHAR2's limit.
struct TListaggOverflow
{
    bool Truncate = false;
    QString Indicator = QStringLiteral("'...'"); // the literal as written
    bool WithCount = true;
};

// Refuses more than two arguments (ORA-00909), words after the value (ORA-00907), ON OVERFLOW
// without ERROR or TRUNCATE (ORA-00905) and words after the clause (ORA-00907).
TListaggOverflow ReadListaggOverflow(const TExpr& call, const TSqlTokens& tokens);

// RATIO_TO_REPORT: DISTINCT (ORA-30482), other than one argument (ORA-00909), no OVER (ORA-30484),
// ORDER BY in its window (ORA-30487).
void RefuseRatioToReportShape(const TExpr& call, const TSqlTokens& tokens);

// TRIM: LEADING, TRAILING or BOTH without FROM (ORA-00905), two values without FROM between them
// (ORA-00907), FROM without the text after it (ORA-00936).
void RefuseTrimShape(const TExpr& call, const TSqlTokens& tokens);
