// Oracle's outer join operator. In "FROM a, b WHERE a.x = b.y(+)" the conditions that mark a
// table's columns with (+) become the ON clause of a LEFT JOIN of that table; the FROM list is
// rebuilt as the tables without marks, then each marked table joined once every table its
// conditions name is already there. What Oracle refuses is refused with its errors.
#include "engine/EngineError.h"
#include "engine/sql/QueryLevel.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"

#include <QSet>

namespace {

bool IsMark(const TSqlTokens& tokens, int i)
{
    return i + 2 < tokens.size() && tokens[i].IsOperator(QLatin1StringView("(")) && tokens[i + 1].IsOperator(QLatin1StringView("+"))
           && tokens[i + 2].IsOperator(QLatin1StringView(")"));
}

bool IsName(const TSqlToken& t)
{
    return (t.Kind == TSqlTokenKind::Word && !IsReservedWord(t)) || t.Kind == TSqlTokenKind::QuotedName;
}

struct TFromItem
{
    TSqlTokens Tokens;
    QString Name;  // its alias, or the table's name
    QString Table; // the table's name; empty for an inline view
    TSqlTokens On; // the conditions that outer-join it
    QSet<int> After; // the items its conditions also name
};

// The FROM items [begin, end) separated by commas at depth 0.
QList<TFromItem> FromItems(const TSqlTokens& tokens, int begin, int end)
{
    QList<TFromItem> items;
    int depth = 0;
    int start = begin;
    for (int i = begin; i <= end; ++i) {
        if (i < end && tokens[i].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (i < end && tokens[i].IsOperator(QLatin1StringView(")")))
            --depth;
        else if (i < end && depth == 0 && (tokens[i].IsWord(QLatin1StringView("JOIN")) || tokens[i].IsWord(QLatin1StringView("ON"))))
            throw TEngineError::Oracle(25156, QStringLiteral("old style outer join (+) cannot be used with ANSI joins"));
        else if (i == end || (depth == 0 && tokens[i].IsOperator(QLatin1StringView(",")))) {
            TFromItem item;
            item.Tokens = tokens.mid(start, i - start);
            if (item.Tokens.isEmpty())
                throw TEngineError::Oracle(903, QStringLiteral("invalid table name"));
            item.Name = item.Tokens.back().Name();
            if (IsName(item.Tokens.front()) && item.Tokens.size() <= 3 && !item.Tokens.back().IsOperator(QLatin1StringView(")")))
                item.Table = item.Tokens.front().Name();
            items.append(item);
            start = i + 1;
        }
    }
    return items;
}

class TOuterJoinLevel
{
public:
    TOuterJoinLevel(const TSqlTokens& tokens, const TRewriteContext& context)
        : Tokens(tokens)
        , Context(context)
    {
    }

    // The item a column reference ending just before end belongs to; -1 when it names none.
    int ItemOfColumn(const TSqlTokens& tokens, int end) const
    {
        if (end < 1 || !IsName(tokens[end - 1]))
            return -1;
        if (end >= 3 && tokens[end - 2].IsOperator(QLatin1StringView(".")) && IsName(tokens[end - 3])) {
            const QString qualifier = tokens[end - 3].Name();
            for (int n = 0; n < Items.size(); ++n)
                if (Items[n].Name == qualifier)
                    return n;
            return -1;
        }
        if (end >= 2 && tokens[end - 2].IsOperator(QLatin1StringView(".")))
            return -1;
        const QString column = tokens[end - 1].Name();
        int found = -1;
        for (int n = 0; n < Items.size(); ++n) {
            const auto table = Context.Tables.constFind(Items[n].Table);
            if (table == Context.Tables.constEnd())
                continue;
            for (const TSchemaColumn& c : *table) {
                if (c.Name != column)
                    continue;
                if (found >= 0)
                    throw TEngineError::Oracle(918, QStringLiteral("column ambiguously defined"));
                found = n;
            }
        }
        return found;
    }

    // The FROM and WHERE of the level q rebuilt without marks.
    TSqlTokens Rewrite(const TQueryLevel& q)
    {
        const int fromEnd = q.ClauseEnd(q.From);
        const int whereEnd = q.ClauseEnd(q.Where);
        Items = FromItems(Tokens, q.From + 1, fromEnd);
        TSqlTokens where;
        for (TSqlTokens conjunct : Conjuncts(Tokens, q.Where + 1, whereEnd)) {
            int outer = -1;
            bool marked = false;
            for (int i = 0; i < conjunct.size(); ++i) {
                if (!IsMark(conjunct, i))
                    continue;
                marked = true;
                const int item = ItemOfColumn(conjunct, i);
                if (item < 0)
                    throw TEngineError::Oracle(3001, QStringLiteral("unimplemented feature: (+) on a column of no table of the FROM clause"));
                if (outer >= 0 && outer != item)
                    throw TEngineError::Oracle(1468, QStringLiteral("a predicate may reference only one outer-joined table"));
                outer = item;
                conjunct.remove(i, 3);
                --i;
            }
            if (!marked) {
                if (!where.isEmpty())
                    where.append(MakeWord(QStringLiteral("AND"), conjunct.isEmpty() ? -1 : conjunct.front().Offset));
                where += conjunct;
                continue;
            }
            for (int i = 0; i < conjunct.size(); ++i) {
                if (conjunct[i].IsWord(QLatin1StringView("OR")) || conjunct[i].IsWord(QLatin1StringView("IN")))
                    throw TEngineError::Oracle(1719, QStringLiteral("outer join operator (+) not allowed in operand of OR or IN"));
                if (conjunct[i].IsWord(QLatin1StringView("SELECT")))
                    throw TEngineError::Oracle(1799, QStringLiteral("a column may not be outer-joined to a subquery"));
                const bool column = IsName(conjunct[i]) && !(i + 1 < conjunct.size() && conjunct[i + 1].IsOperator(QLatin1StringView("(")))
                                    && !(i + 1 < conjunct.size() && conjunct[i + 1].IsOperator(QLatin1StringView(".")));
                const int item = column ? ItemOfColumn(conjunct, i + 1) : -1;
                if (item >= 0 && item != outer)
                    Items[outer].After.insert(item);
            }
            if (!Items[outer].On.isEmpty())
                Items[outer].On.append(MakeWord(QStringLiteral("AND"), conjunct.front().Offset));
            Items[outer].On += Bracketed(conjunct);
        }
        return Joined(where, Tokens[q.From].Offset);
    }

private:
    static TSqlTokens Bracketed(const TSqlTokens& conjunct)
    {
        const int offset = conjunct.isEmpty() ? -1 : conjunct.front().Offset;
        return TSqlTokens{MakeOperator(QStringLiteral("("), offset)} + conjunct + TSqlTokens{MakeOperator(QStringLiteral(")"), offset)};
    }

    TSqlTokens Joined(const TSqlTokens& where, int offset) const
    {
        TSqlTokens result{MakeWord(QStringLiteral("FROM"), offset)};
        QSet<int> placed;
        for (int n = 0; n < Items.size(); ++n) {
            if (!Items[n].On.isEmpty())
                continue;
            if (!placed.isEmpty())
                result.append(MakeOperator(QStringLiteral(","), offset));
            result += Items[n].Tokens;
            placed.insert(n);
        }
        if (placed.isEmpty())
            throw TEngineError::Oracle(1416, QStringLiteral("two tables cannot be outer-joined to each other"));
        while (placed.size() < Items.size()) {
            int next = -1;
            for (int n = 0; n < Items.size() && next < 0; ++n)
                if (!placed.contains(n) && placed.contains(Items[n].After))
                    next = n;
            if (next < 0)
                throw TEngineError::Oracle(1416, QStringLiteral("two tables cannot be outer-joined to each other"));
            result += TSqlTokens{MakeWord(QStringLiteral("LEFT"), offset), MakeWord(QStringLiteral("JOIN"), offset)};
            result += Items[next].Tokens;
            result.append(MakeWord(QStringLiteral("ON"), offset));
            result += Items[next].On;
            placed.insert(next);
        }
        if (!where.isEmpty()) {
            result.append(MakeWord(QStringLiteral("WHERE"), offset));
            result += where;
        }
        return result;
    }

    const TSqlTokens& Tokens;
    const TRewriteContext& Context;
    QList<TFromItem> Items;
};

} // namespace

void RewriteOuterJoinMarks(TSqlTokens& tokens, const TRewriteContext& context)
{
    for (int i = int(tokens.size()) - 3; i >= 0; --i) {
        if (!IsMark(tokens, i))
            continue;
        const TQueryLevel q = FindQueryLevel(tokens, i);
        if (q.From >= 0 && i > q.From && i < q.ClauseEnd(q.From))
            throw TEngineError::Oracle(25156, QStringLiteral("old style outer join (+) cannot be used with ANSI joins"));
        if (q.From < 0 || q.Where < 0 || i < q.Where || i >= q.ClauseEnd(q.Where))
            throw TEngineError::Oracle(3001, QStringLiteral("unimplemented feature: (+) outside a WHERE clause"));
        const TSqlTokens rebuilt = TOuterJoinLevel(tokens, context).Rewrite(q);
        const int end = q.ClauseEnd(q.Where);
        tokens.remove(q.From, end - q.From);
        for (int k = 0; k < rebuilt.size(); ++k)
            tokens.insert(q.From + k, rebuilt[k]);
        i = int(tokens.size()) - 2; // levels already rebuilt have no marks left

    }
}
