// Aggregates ordered by a WITHIN GROUP or KEEP clause, as calls of the engine's own aggregates:
// - KEEP: agg(value) KEEP (DENSE_RANK FIRST|LAST ORDER BY keys) becomes
//   ora_keep_agg(distinct, value, 'FIRST'|'LAST', key, direction, ...); an OVER clause after it
//   stays, as the call is a window function too.
// - Hypothetical ranks: RANK|DENSE_RANK|PERCENT_RANK|CUME_DIST(args) WITHIN GROUP (ORDER BY
//   keys) becomes ora_hypothetical_rank(count, args..., key, direction, ...) and so on.
// - Inverse distributions: PERCENTILE_CONT|PERCENTILE_DISC(p) WITHIN GROUP (ORDER BY key)
//   becomes ora_percentile_cont(p, key, direction) or _disc; an OVER clause after it stays.
// A direction is bit 0 descending, bit 1 Nulls first, as ora_listagg takes it.
#include "engine/sql/transform/TreeEdits.h"

#include "engine/sql/SqlExpression.h"
#include "engine/sql/resolve/SqlResolver.h"

#include <QSet>

namespace {

bool IsKeepAggregate(const QString& name)
{
    static const QSet<QString> names = {"MIN", "MAX", "SUM", "AVG", "COUNT", "VARIANCE", "STDDEV"};
    return names.contains(name);
}

} // namespace

bool IsHypotheticalRankName(const QString& name)
{
    static const QSet<QString> names = {"RANK", "DENSE_RANK", "PERCENT_RANK", "CUME_DIST"};
    return names.contains(name);
}

TSqlTokens OrderKeyTokens(const TSqlTokens& tokens, const TWindow& group, int offset)
{
    TSqlTokens result;
    for (const TOrderItem& item : group.Order) {
        result += GeneratedTokens(QStringLiteral(","), offset);
        result += NodeTokens(tokens, item.Expr);
        result += GeneratedTokens(QStringLiteral(", %1").arg((item.Descending ? 1 : 0) | (item.NullsFirst ? 2 : 0)), offset);
    }
    return result;
}

void EditOrderedAggregates(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits)
{
    ForEachExpression(query, [&](const TExpr& e) {
        if (e.Kind != TExprKind::Call || !e.WithinGroup || e.Parts.size() != 1)
            return;
        const QString name = e.Parts[0];
        const TWindow& group = *e.WithinGroup;
        const int offset = tokens[e.Begin].Offset;
        const int close = MatchingClose(tokens, e.Begin + 1);
        const bool keep = !group.Keep.isEmpty();
        const int groupOpen = close + (keep ? 2 : 3);
        if (close >= e.End || groupOpen >= e.End)
            return;
        const int groupClose = MatchingClose(tokens, groupOpen);
        if (keep) {
            if (!IsKeepAggregate(name))
                throw TResolveError{
                    0, QStringLiteral("Tarnwick-020: KEEP with %1 is not supported by the embedded engine").arg(name), offset};
            if (e.Args.size() != 1)
                throw TResolveError{909, QStringLiteral("invalid number of arguments"), offset};
            TSqlTokens call = GeneratedTokens(QStringLiteral("ora_keep_%1(%2,").arg(name.toLower()).arg(e.Distinct ? 1 : 0), offset);
            call += e.Args[0].Kind == TExprKind::Star ? GeneratedTokens(QStringLiteral("1"), offset) : NodeTokens(tokens, e.Args[0]);
            call += GeneratedTokens(QStringLiteral(", '%1'").arg(group.Keep), offset);
            call += OrderKeyTokens(tokens, group, offset);
            call += GeneratedTokens(QStringLiteral(")"), offset);
            edits.push_back({e.Begin, groupClose + 1, call});
            return;
        }
        if (name == QLatin1String("PERCENTILE_CONT") || name == QLatin1String("PERCENTILE_DISC")) {
            if (e.Args.size() != 1 || group.Order.size() != 1)
                throw TResolveError{909, QStringLiteral("invalid number of arguments"), offset};
            TSqlTokens call = GeneratedTokens(QStringLiteral("ora_%1(").arg(name.toLower()), offset);
            call += NodeTokens(tokens, e.Args[0]);
            call += OrderKeyTokens(tokens, group, offset);
            call += GeneratedTokens(QStringLiteral(")"), offset);
            edits.push_back({e.Begin, groupClose + 1, call});
            return;
        }
        if (!IsHypotheticalRankName(name) || e.Over)
            return;
        if (e.Args.size() != group.Order.size())
            throw TResolveError{909, QStringLiteral("invalid number of arguments"), offset};
        TSqlTokens call = GeneratedTokens(QStringLiteral("ora_hypothetical_%1(%2").arg(name.toLower()).arg(e.Args.size()), offset);
        for (const TExpr& argument : e.Args) {
            call += GeneratedTokens(QStringLiteral(","), offset);
            call += NodeTokens(tokens, argument);
        }
        call += OrderKeyTokens(tokens, group, offset);
        call += GeneratedTokens(QStringLiteral(")"), offset);
        edits.push_back({e.Begin, groupClose + 1, call});
    });
}
