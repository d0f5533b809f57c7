// Comparisons with ANY, SOME and ALL. Against a list, Oracle defines them as the comparisons with
// each item joined by OR (ANY, SOME) or AND (ALL), which gives its Null semantics as they stand.
// Against a subquery, the rows' comparisons are counted into true, unknown or false: ANY is true
// when one row compares true, unknown when none does and one compares unknown, false otherwise
// (no rows: false); ALL is false when one row compares false, unknown when none does and one
// compares unknown, true otherwise (no rows: true).
#include "engine/sql/transform/TreeEdits.h"

namespace {

void Append(TSqlTokens& into, const QString& sql, int offset)
{
    into += GeneratedTokens(sql, offset);
}

// The left operand once more: in brackets unless it is a row of values.
TSqlTokens Operand(const TSqlTokens& tokens, const TExpr& e, int offset)
{
    TSqlTokens result = NodeTokens(tokens, e);
    if (e.Kind == TExprKind::List)
        return result;
    result.prepend(MakeOperator(QStringLiteral("("), offset));
    result.append(MakeOperator(QStringLiteral(")"), offset));
    return result;
}

TSqlTokens ListForm(const TSqlTokens& tokens, const TExpr& e, const QString& op, bool all)
{
    const int offset = tokens[e.Begin].Offset;
    TSqlTokens result;
    Append(result, QStringLiteral("("), offset);
    for (size_t k = 1; k < e.Args.size(); ++k) {
        if (k > 1)
            Append(result, all ? QStringLiteral("AND") : QStringLiteral("OR"), offset);
        result += Operand(tokens, e.Args[0], offset);
        Append(result, op, offset);
        result += Operand(tokens, e.Args[k], offset);
    }
    Append(result, QStringLiteral(")"), offset);
    return result;
}

TSqlTokens SubqueryForm(const TSqlTokens& tokens, const TExpr& e, const QString& op, bool all)
{
    const int offset = tokens[e.Begin].Offset;
    const TExpr& left = e.Args[0];
    const int width = left.Kind == TExprKind::List ? int(left.Args.size()) : 1;
    QStringList columns;
    for (int k = 1; k <= width; ++k)
        columns << QStringLiteral("\"ora$v%1\"").arg(k);
    const QString row = width == 1 ? columns[0] : u'(' + columns.join(QStringLiteral(", ")) + u')';
    const TSqlTokens operand = Operand(tokens, left, offset);
    // Each row scores 2 when it compares true, 0 when false, 1 when unknown.
    TSqlTokens result;
    Append(result, QStringLiteral("(WITH \"ora$q\"(%1) AS (").arg(columns.join(QStringLiteral(", "))), offset);
    result += tokens.mid(e.Query->Begin, e.Query->End - e.Query->Begin);
    Append(result, QStringLiteral(") SELECT CASE %1(CASE WHEN").arg(all ? QStringLiteral("MIN") : QStringLiteral("MAX")), offset);
    result += operand;
    Append(result, op + u' ' + row + QStringLiteral(" THEN 2 WHEN NOT ("), offset);
    result += operand;
    Append(result, op + u' ' + row + QStringLiteral(") THEN 0 ELSE 1 END)"), offset);
    Append(result,
           all ? QStringLiteral("WHEN 0 THEN 0 WHEN 1 THEN NULL ELSE 1 END FROM \"ora$q\")")
               : QStringLiteral("WHEN 2 THEN 1 WHEN 1 THEN NULL ELSE 0 END FROM \"ora$q\")"),
           offset);
    return result;
}

} // namespace

void EditQuantifiedComparisons(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits)
{
    ForEachExpression(query, [&](const TExpr& e) {
        if (e.Kind != TExprKind::InList && e.Kind != TExprKind::InQuery)
            return;
        const QStringList words = e.Text.split(u' ');
        if (words.size() != 2)
            return; // IN
        const bool all = words[1] == QLatin1String("ALL");
        if (e.Kind == TExprKind::InList)
            edits.push_back({e.Begin, e.End, ListForm(tokens, e, words[0], all)});
        else
            edits.push_back({e.Begin, e.End, SubqueryForm(tokens, e, words[0], all)});
    });
}
