// Hierarchical queries. SELECT list FROM t [alias] [WHERE w] START WITH s CONNECT BY c becomes
// a recursive query over the rowids of t: the start rows at level 1, then the rows meeting c
// for each row found, where PRIOR x reads x of that parent row. Each row carries the path of
// rowids from its root, and sorting by the path gives Oracle's depth-first order with
// siblings in table order. WHERE filters the rows of the hierarchy, after it is built.
// SELECT ... FROM DUAL CONNECT BY LEVEL <= n is the row generator: one row per level.
#include "engine/EngineError.h"
#include "engine/sql/QueryLevel.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"

#include <functional>

namespace {

const char* const Hierarchy = "\"H$\"";

TSqlTokens Generated(const QString& sql, int offset)
{
    TSqlTokens tokens = TokenizeSql(sql);
    for (TSqlToken& t : tokens)
        t.Offset = offset;
    return tokens;
}

TEngineError Unsupported(const QString& what)
{
    return TEngineError::Oracle(3001, QStringLiteral("unimplemented feature: %1").arg(what));
}

bool IsLevel(const TSqlTokens& tokens, int i)
{
    return tokens[i].IsWord(QLatin1StringView("LEVEL")) && !(i > 0 && tokens[i - 1].IsOperator(QLatin1StringView(".")))
           && !(i + 1 < tokens.size() && tokens[i + 1].IsOperator(QLatin1StringView("(")));
}

// The tokens [begin, end) with LEVEL replaced by level and PRIOR operand by prior(operand).
TSqlTokens Substituted(const TSqlTokens& tokens, int begin, int end, const TSqlTokens& level,
                       const std::function<TSqlTokens(const TSqlTokens&)>& prior = {})
{
    TSqlTokens result;
    for (int i = begin; i < end; ++i) {
        if (IsLevel(tokens, i)) {
            result += level;
        } else if (prior && tokens[i].IsWord(QLatin1StringView("PRIOR"))) {
            const int operandEnd = std::min(PrimaryEnd(tokens, i + 1), end);
            if (operandEnd <= i + 1)
                throw TEngineError::Oracle(936, QStringLiteral("missing expression"));
            result += prior(tokens.mid(i + 1, operandEnd - i - 1));
            i = operandEnd - 1;
        } else {
            result.append(tokens[i]);
        }
    }
    return result;
}

// A LEVEL standing alone as a select-list item keeps LEVEL as its name.
TSqlTokens SelectList(const TSqlTokens& tokens, int begin, int end, const TSqlTokens& level)
{
    TSqlTokens result;
    for (int i = begin; i < end; ++i) {
        const bool alone = IsLevel(tokens, i) && (i == begin || tokens[i - 1].IsOperator(QLatin1StringView(",")))
                           && (i + 1 == end || tokens[i + 1].IsOperator(QLatin1StringView(",")));
        result += Substituted(tokens, i, i + 1, level);
        if (alone)
            result.append(MakeQuotedName(QStringLiteral("LEVEL"), tokens[i].Offset));
    }
    return result;
}

void RewriteLevel(TSqlTokens& tokens, const TQueryLevel& q)
{
    const int offset = tokens[q.ConnectBy].Offset;
    auto g = [&](const QString& sql) { return Generated(sql, offset); };
    const int fromEnd = q.ClauseEnd(q.From);
    const int tail = std::max({q.GroupBy, q.Having, q.OrderBy}) >= 0
                         ? std::min({q.GroupBy < 0 ? q.End : q.GroupBy, q.Having < 0 ? q.End : q.Having, q.OrderBy < 0 ? q.End : q.OrderBy})
                         : q.End;
    if (q.OrderBy >= 0 && q.OrderBy + 1 < q.End && tokens[q.OrderBy + 1].IsWord(QLatin1StringView("SIBLINGS")))
        throw Unsupported(QStringLiteral("ORDER SIBLINGS BY"));
    if (q.From < 0 || fromEnd - q.From < 2 || fromEnd - q.From > 4)
        throw Unsupported(QStringLiteral("CONNECT BY over a join"));
    for (int i = q.From + 1; i < fromEnd; ++i)
        if (tokens[i].IsOperator(QLatin1StringView(",")) || tokens[i].IsWord(QLatin1StringView("JOIN")) || tokens[i].IsOperator(QLatin1StringView("(")))
            throw Unsupported(QStringLiteral("CONNECT BY over a join"));
    const TSqlToken table = tokens[q.From + 1];
    const TSqlToken alias = tokens[fromEnd - 1];
    const bool generator = fromEnd == q.From + 2 && table.Name() == QLatin1String("DUAL");
    const TSqlTokens condition = tokens.mid(q.ConnectBy + 2, q.ClauseEnd(q.ConnectBy) - q.ConnectBy - 2);
    int prior = -1;
    for (int i = 0; i < condition.size() && prior < 0; ++i)
        if (condition[i].IsWord(QLatin1StringView("PRIOR")))
            prior = i;
    TSqlTokens level = g(QStringLiteral("%1.\"H$LEVEL\"").arg(QLatin1String(Hierarchy)));
    // In CONNECT BY, LEVEL is the level of the row being joined: one below the parent's.
    const TSqlTokens childLevel = g(QStringLiteral("(%1.\"H$LEVEL\" + 1)").arg(QLatin1String(Hierarchy)));
    TSqlTokens with;
    TSqlTokens from;
    if (generator) {
        const TSqlTokens next = g(QStringLiteral("(\"H$LEVEL\" + 1)"));
        with = g(QStringLiteral("WITH RECURSIVE %1 (\"H$LEVEL\") AS (SELECT 1 UNION ALL SELECT \"H$LEVEL\" + 1 FROM %1 WHERE ")
                     .arg(QLatin1String(Hierarchy)))
               + Substituted(condition, 0, int(condition.size()), next) + g(QStringLiteral(")"));
        from = g(QStringLiteral("FROM %1").arg(QLatin1String(Hierarchy)));
    } else {
        if (prior < 0)
            throw Unsupported(QStringLiteral("CONNECT BY without PRIOR"));
        const TSqlTokens qualifier{alias};
        const TSqlTokens sourceAs = TSqlTokens{table, alias};
        auto rowid = [&](const QString& format) {
            return g(QStringLiteral("printf('%1', ").arg(format)) + qualifier + g(QStringLiteral(".rowid)"));
        };
        TSqlTokens start = g(QStringLiteral("1 = 1"));
        if (q.StartWith >= 0)
            start = Substituted(tokens, q.StartWith + 2, q.ClauseEnd(q.StartWith), g(QStringLiteral("1")));
        const auto priorValue = [&](const TSqlTokens& operand) {
            return g(QStringLiteral("(SELECT")) + operand + g(QStringLiteral("FROM")) + sourceAs + g(QStringLiteral("WHERE")) + qualifier
                   + g(QStringLiteral(".rowid = %1.\"H$ROWID\")").arg(QLatin1String(Hierarchy)));
        };
        with = g(QStringLiteral("WITH RECURSIVE %1 (\"H$ROWID\", \"H$LEVEL\", \"H$PATH\") AS (SELECT").arg(QLatin1String(Hierarchy)))
               + qualifier + g(QStringLiteral(".rowid, 1,")) + rowid(QStringLiteral("/%020d/")) + g(QStringLiteral("FROM")) + sourceAs
               + g(QStringLiteral("WHERE (")) + start + g(QStringLiteral(") UNION ALL SELECT")) + qualifier
               + g(QStringLiteral(".rowid, %1.\"H$LEVEL\" + 1, %1.\"H$PATH\" ||").arg(QLatin1String(Hierarchy))) + rowid(QStringLiteral("%020d/"))
               + g(QStringLiteral("FROM %1,").arg(QLatin1String(Hierarchy))) + sourceAs + g(QStringLiteral("WHERE ("))
               + Substituted(condition, 0, int(condition.size()), childLevel, priorValue)
               + g(QStringLiteral(") AND instr(%1.\"H$PATH\",").arg(QLatin1String(Hierarchy))) + rowid(QStringLiteral("/%020d/"))
               + g(QStringLiteral(") = 0)"));
        from = g(QStringLiteral("FROM %1,").arg(QLatin1String(Hierarchy))) + sourceAs + g(QStringLiteral("WHERE")) + qualifier
               + g(QStringLiteral(".rowid = %1.\"H$ROWID\"").arg(QLatin1String(Hierarchy)));
    }
    TSqlTokens rewritten = with + g(QStringLiteral("SELECT")) + SelectList(tokens, q.Select + 1, q.From, level) + from;
    if (q.Where >= 0) {
        rewritten += g(generator ? QStringLiteral("WHERE (") : QStringLiteral("AND ("));
        rewritten += Substituted(tokens, q.Where + 1, q.ClauseEnd(q.Where), level);
        rewritten += g(QStringLiteral(")"));
    }
    rewritten += Substituted(tokens, tail, q.End, level);
    if (q.OrderBy < 0 && q.GroupBy < 0 && !generator)
        rewritten += g(QStringLiteral("ORDER BY %1.\"H$PATH\"").arg(QLatin1String(Hierarchy)));
    tokens.remove(q.Select, q.End - q.Select);
    for (int k = 0; k < rewritten.size(); ++k)
        tokens.insert(q.Select + k, rewritten[k]);
}

} // namespace

void RewriteHierarchicalQueries(TSqlTokens& tokens)
{
    for (int i = int(tokens.size()) - 2; i >= 0; --i) {
        if (!IsWordPair(tokens, i, "CONNECT", "BY"))
            continue;
        const TQueryLevel level = FindQueryLevel(tokens, i);
        if (level.ConnectBy == i && level.Select >= 0)
            RewriteLevel(tokens, level);
    }
}
