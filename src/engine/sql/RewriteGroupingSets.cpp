// GROUP BY with ROLLUP, CUBE and GROUPING SETS. The grouping sets of the clause (the product of
// its elements' sets) each become one branch of a UNION ALL: the same query grouped by that
// set, where every grouping expression outside the set reads Null (outside aggregate
// arguments) and GROUPING(x), GROUPING_ID(x, ...) and GROUP_ID() are constants, GROUP_ID()
// counting the earlier sets with the same expressions. An ORDER BY orders the
// union, its keys naming the select items or hidden items the branches compute.
#include "engine/EngineError.h"
#include "engine/sql/QueryLevel.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"
#include "engine/sql/StaticTypes.h"

#include <QSet>

namespace {

using TRange = QPair<int, int>;
using TGroupingSet = QList<int>; // indexes into the level's grouping expressions

TEngineError Unsupported(const QString& what)
{
    return TEngineError::Oracle(3001, QStringLiteral("unimplemented feature: %1").arg(what));
}

// The elements of a list; an empty range holds none.
QList<TRange> SplitList(const TSqlTokens& tokens, int begin, int end)
{
    return begin < end ? SplitTopLevelList(tokens, begin, end) : QList<TRange>();
}

// A key comparing two expressions: a column reference by its column name alone (a qualifier
// names the same column in a grouped query), anything else by its tokens.
QString ExpressionKey(const TSqlTokens& tokens, int begin, int end)
{
    auto isName = [&](int i) { return tokens[i].Kind == TSqlTokenKind::Word || tokens[i].Kind == TSqlTokenKind::QuotedName; };
    if (end - begin == 1 && isName(begin))
        return tokens[begin].Name();
    if (end - begin == 3 && isName(begin) && tokens[begin + 1].IsOperator(QLatin1StringView(".")) && isName(begin + 2))
        return tokens[begin + 2].Name();
    QString key;
    for (int i = begin; i < end; ++i)
        key += (tokens[i].Kind == TSqlTokenKind::Word ? tokens[i].Text.toUpper() : tokens[i].Text) + u' ';
    return key;
}

class TGroupingLevel
{
public:
    explicit TGroupingLevel(const TSqlTokens& tokens)
        : Tokens(tokens)
    {
    }

    // The grouping sets of the GROUP BY elements [begin, end).
    QList<TGroupingSet> Sets(int begin, int end)
    {
        QList<TGroupingSet> product{{}};
        for (const TRange& element : SplitList(Tokens, begin, end)) {
            const QList<TGroupingSet> sets = ElementSets(element.first, element.second);
            QList<TGroupingSet> next;
            for (const TGroupingSet& left : product)
                for (const TGroupingSet& right : sets)
                    next.append(left + right);
            product = next;
        }
        return product;
    }

    QList<TRange> Expressions; // each distinct grouping expression, as a range of the tokens
    QStringList Keys;          // and its key

private:
    bool IsCall(int i, const char* name) const
    {
        return i + 1 < Tokens.size() && Tokens[i].IsWord(QLatin1StringView(name)) && Tokens[i + 1].IsOperator(QLatin1StringView("("));
    }

    int ExpressionIndex(int begin, int end)
    {
        if (end <= begin)
            throw TEngineError::Oracle(936, QStringLiteral("missing expression"));
        const QString key = ExpressionKey(Tokens, begin, end);
        const int found = int(Keys.indexOf(key));
        if (found >= 0)
            return found;
        Keys.append(key);
        Expressions.append({begin, end});
        return int(Keys.size()) - 1;
    }

    // "(a, b)" or "a": the expressions of a composite column.
    TGroupingSet Composite(int begin, int end)
    {
        TGroupingSet set;
        if (Tokens[begin].IsOperator(QLatin1StringView("(")) && MatchingClose(Tokens, begin) == end - 1) {
            for (const TRange& part : SplitList(Tokens, begin + 1, end - 1))
                set.append(ExpressionIndex(part.first, part.second));
            return set;
        }
        set.append(ExpressionIndex(begin, end));
        return set;
    }

    QList<TGroupingSet> ElementSets(int begin, int end)
    {
        const int close = begin + 1 < end ? MatchingClose(Tokens, begin + 1) : end;
        if ((IsCall(begin, "ROLLUP") || IsCall(begin, "CUBE")) && close == end - 1) {
            QList<TGroupingSet> columns;
            for (const TRange& part : SplitList(Tokens, begin + 2, close))
                columns.append(Composite(part.first, part.second));
            QList<TGroupingSet> sets;
            if (Tokens[begin].IsWord(QLatin1StringView("ROLLUP"))) {
                for (qsizetype n = columns.size(); n >= 0; --n) {
                    TGroupingSet set;
                    for (qsizetype k = 0; k < n; ++k)
                        set += columns[k];
                    sets.append(set);
                }
            } else {
                if (columns.size() > 12)
                    throw Unsupported(QStringLiteral("CUBE of more than 12 columns"));
                for (int mask = (1 << columns.size()) - 1; mask >= 0; --mask) {
                    TGroupingSet set;
                    for (qsizetype k = 0; k < columns.size(); ++k)
                        if (mask & (1 << (columns.size() - 1 - k)))
                            set += columns[k];
                    sets.append(set);
                }
            }
            return sets;
        }
        if (begin + 2 < end && Tokens[begin].IsWord(QLatin1StringView("GROUPING")) && Tokens[begin + 1].IsWord(QLatin1StringView("SETS"))
            && Tokens[begin + 2].IsOperator(QLatin1StringView("(")) && MatchingClose(Tokens, begin + 2) == end - 1) {
            QList<TGroupingSet> sets;
            for (const TRange& part : SplitList(Tokens, begin + 3, end - 1)) {
                if (part.second - part.first == 2 && Tokens[part.first].IsOperator(QLatin1StringView("(")))
                    sets.append(TGroupingSet()); // ()
                else
                    sets += ElementSets(part.first, part.second);
            }
            return sets;
        }
        if (end - begin == 2 && Tokens[begin].IsOperator(QLatin1StringView("(")) && Tokens[begin + 1].IsOperator(QLatin1StringView(")")))
            return {TGroupingSet()};
        return {Composite(begin, end)};
    }

    const TSqlTokens& Tokens;
};

bool IsAggregateCall(const TSqlTokens& tokens, int i)
{
    static const QSet<QString> aggregates = {"COUNT", "SUM", "AVG", "MIN", "MAX", "ORA_SUM", "ORA_AVG", "ORA_LISTAGG", "LISTAGG",
                                             "STDDEV", "VARIANCE", "MEDIAN", "GROUP_CONCAT", "TOTAL"};
    return i + 1 < tokens.size() && tokens[i].Kind == TSqlTokenKind::Word && aggregates.contains(tokens[i].Text.toUpper())
           && tokens[i + 1].IsOperator(QLatin1StringView("("));
}

// The tokens [begin, end) for the grouping set: grouping expressions outside the set read Null,
// GROUPING, GROUPING_ID and GROUP_ID (as groupId) are constants; aggregate arguments stay as
// they are.
TSqlTokens ForSet(const TSqlTokens& tokens, int begin, int end, const TGroupingLevel& level, const QSet<int>& set, int groupId)
{
    TSqlTokens result;
    auto groupingOf = [&](int from, int to) {
        const int found = int(level.Keys.indexOf(ExpressionKey(tokens, from, to)));
        if (found < 0)
            throw TEngineError::Oracle(979, QStringLiteral("not a GROUP BY expression"));
        return set.contains(found) ? 0 : 1;
    };
    for (int i = begin; i < end; ++i) {
        const TSqlToken& t = tokens[i];
        const int offset = t.Offset;
        if (IsAggregateCall(tokens, i)) {
            const int close = std::min(MatchingClose(tokens, i + 1), end - 1);
            result += tokens.mid(i, close - i + 1);
            i = close;
            continue;
        }
        if ((t.IsWord(QLatin1StringView("GROUPING")) || t.IsWord(QLatin1StringView("GROUPING_ID"))) && i + 1 < end
            && tokens[i + 1].IsOperator(QLatin1StringView("("))) {
            const int close = MatchingClose(tokens, i + 1);
            const QList<TRange> arguments = SplitList(tokens, i + 2, close);
            if (arguments.isEmpty() || (t.IsWord(QLatin1StringView("GROUPING")) && arguments.size() != 1))
                throw TEngineError::Oracle(909, QStringLiteral("invalid number of arguments"));
            long long bits = 0;
            for (const TRange& argument : arguments)
                bits = bits * 2 + groupingOf(argument.first, argument.second);
            result += GeneratedTokens(QString::number(bits), offset);
            i = close;
            continue;
        }
        if (t.IsWord(QLatin1StringView("GROUP_ID")) && i + 1 < end && tokens[i + 1].IsOperator(QLatin1StringView("("))) {
            if (i + 2 >= end || !tokens[i + 2].IsOperator(QLatin1StringView(")")))
                throw TEngineError::Oracle(909, QStringLiteral("invalid number of arguments"));
            result += GeneratedTokens(QString::number(groupId), offset);
            i += 2;
            continue;
        }
        // A grouping expression starting here, outside the set, is Null.
        int matched = -1;
        const bool preceded = i > begin && tokens[i - 1].IsOperator(QLatin1StringView("."));
        const bool qualified = i + 2 < end && tokens[i + 1].IsOperator(QLatin1StringView("."));
        const int last = qualified ? i + 2 : i;
        const bool column = !preceded && (tokens[last].Kind == TSqlTokenKind::Word || tokens[last].Kind == TSqlTokenKind::QuotedName)
                            && !(last + 1 < end && (tokens[last + 1].IsOperator(QLatin1StringView("(")) || tokens[last + 1].IsOperator(QLatin1StringView("."))));
        for (int n = 0; n < level.Expressions.size() && matched < 0; ++n) {
            if (set.contains(n))
                continue;
            if (!level.Keys[n].endsWith(u' ')) {
                if (column && tokens[last].Name() == level.Keys[n])
                    matched = last + 1;
            } else {
                const int length = level.Expressions[n].second - level.Expressions[n].first;
                if (i + length <= end && ExpressionKey(tokens, i, i + length) == level.Keys[n])
                    matched = i + length;
            }
        }
        if (matched > i) {
            result += GeneratedTokens(QStringLiteral("NULL"), offset);
            i = matched - 1;
            continue;
        }
        result.append(t);
    }
    return result;
}

// The SELECT ... FROM ... WHERE of the level for the set: select items as ForSet gives them,
// their names and the rest as they are.
TSqlTokens SelectListForSet(const TSqlTokens& tokens, const TQueryLevel& q, const TGroupingLevel& level, const QSet<int>& set,
                            int groupId)
{
    int listEnd = 0;
    const QList<TRange> items = SelectItemRanges(tokens, q.Select, &listEnd);
    TSqlTokens result;
    int copied = q.Select;
    for (const TRange& item : items) {
        result += tokens.mid(copied, item.first - copied);
        result += ForSet(tokens, item.first, item.second, level, set, groupId);
        copied = item.second;
    }
    result += tokens.mid(copied, q.GroupBy - copied);
    return result;
}

// Every select item gets a name, so that the union's columns keep the first branch's names
// even where that branch reads Null.
void NameSelectItems(TSqlTokens& tokens, int select)
{
    int listEnd = 0;
    const QList<TRange> items = SelectItemRanges(tokens, select, &listEnd);
    for (qsizetype n = items.size() - 1; n >= 0; --n) {
        const int next = n + 1 < items.size() ? items[n + 1].first - 1 : listEnd;
        if (items[n].second != next)
            continue; // it has an alias
        if (tokens[items[n].second - 1].IsOperator(QLatin1StringView("*")))
            throw Unsupported(QStringLiteral("* with grouping sets"));
        tokens.insert(items[n].second, MakeQuotedName(SelectItemName(tokens, items[n].first, items[n].second), tokens[items[n].first].Offset));
    }
}

// ORDER BY keys [begin, end) for the union: a key that is a select item's expression, alias or
// position names the item; any other key becomes a hidden item of every branch, in hidden.
TSqlTokens UnionOrderKeys(const TSqlTokens& tokens, int select, int begin, int end, QList<TRange>& hidden)
{
    int listEnd = 0;
    const QList<TRange> items = SelectItemRanges(tokens, select, &listEnd);
    auto nameOf = [&](int n) {
        const int next = n + 1 < items.size() ? items[n + 1].first - 1 : listEnd;
        return SelectItemName(tokens, items[n].first, next);
    };
    TSqlTokens result;
    for (const TRange& key : SplitList(tokens, begin, end)) {
        int keyEnd = key.second;
        while (keyEnd > key.first
               && (tokens[keyEnd - 1].IsWord(QLatin1StringView("ASC")) || tokens[keyEnd - 1].IsWord(QLatin1StringView("DESC"))
                   || tokens[keyEnd - 1].IsWord(QLatin1StringView("NULLS")) || tokens[keyEnd - 1].IsWord(QLatin1StringView("FIRST"))
                   || tokens[keyEnd - 1].IsWord(QLatin1StringView("LAST"))))
            --keyEnd;
        const int offset = tokens[key.first].Offset;
        if (!result.isEmpty())
            result.append(MakeOperator(QStringLiteral(","), offset));
        const QString keyText = ExpressionKey(tokens, key.first, keyEnd);
        const bool single = keyEnd - key.first == 1;
        int item = -1;
        for (int n = 0; n < items.size() && item < 0; ++n)
            if (ExpressionKey(tokens, items[n].first, items[n].second) == keyText
                || (single && tokens[key.first].Kind != TSqlTokenKind::Number && nameOf(n) == tokens[key.first].Name()))
                item = n;
        if (item >= 0) {
            result.append(MakeQuotedName(nameOf(item), offset));
        } else if (single && tokens[key.first].Kind == TSqlTokenKind::Number) {
            result.append(tokens[key.first]);
        } else {
            hidden.append({key.first, keyEnd});
            result.append(MakeQuotedName(QStringLiteral("G$%1").arg(hidden.size()), offset));
        }
        result += tokens.mid(keyEnd, key.second - keyEnd);
    }
    return result;
}

// The names of the select items, which the union's outer query selects when it has hidden items.
TSqlTokens ItemNames(const TSqlTokens& tokens, int select, int offset)
{
    int listEnd = 0;
    const QList<TRange> items = SelectItemRanges(tokens, select, &listEnd);
    TSqlTokens names;
    for (int n = 0; n < items.size(); ++n) {
        const int next = n + 1 < items.size() ? items[n + 1].first - 1 : listEnd;
        if (n > 0)
            names.append(MakeOperator(QStringLiteral(","), offset));
        names.append(MakeQuotedName(SelectItemName(tokens, items[n].first, next), offset));
    }
    return names;
}

// A plain GROUP BY is one grouping set, rewritten only for a GROUP_ID() of its query.
bool HasGroupId(const TSqlTokens& tokens, const TQueryLevel& q)
{
    for (int i = q.Select; i + 1 < q.End; ++i)
        if (tokens[i].IsWord(QLatin1StringView("GROUP_ID")) && tokens[i + 1].IsOperator(QLatin1StringView("(")))
            return true;
    return false;
}

bool HasGroupingElement(const TSqlTokens& tokens, int begin, int end)
{
    for (int i = begin; i + 1 < end; ++i)
        if ((tokens[i].IsWord(QLatin1StringView("ROLLUP")) || tokens[i].IsWord(QLatin1StringView("CUBE")))
            && tokens[i + 1].IsOperator(QLatin1StringView("(")))
            return true;
        else if (tokens[i].IsWord(QLatin1StringView("GROUPING")) && tokens[i + 1].IsWord(QLatin1StringView("SETS")))
            return true;
    return false;
}

void RewriteLevel(TSqlTokens& tokens, int groupBy)
{
    TQueryLevel q = FindQueryLevel(tokens, groupBy);
    NameSelectItems(tokens, q.Select);
    q = FindQueryLevel(tokens, q.Select);
    const int offset = tokens[q.GroupBy].Offset;
    TGroupingLevel level(tokens);
    const QList<TGroupingSet> sets = level.Sets(q.GroupBy + 2, q.ClauseEnd(q.GroupBy));
    if (sets.size() > 4096)
        throw Unsupported(QStringLiteral("more than 4096 grouping sets"));
    // The ORDER BY keys run to a row limiting clause, if any.
    int keysEnd = q.OrderBy >= 0 ? q.OrderBy + 2 : q.End;
    while (q.OrderBy >= 0 && keysEnd < q.End && !tokens[keysEnd].IsWord(QLatin1StringView("OFFSET"))
           && !tokens[keysEnd].IsWord(QLatin1StringView("FETCH")))
        ++keysEnd;
    QList<TRange> hidden;
    const TSqlTokens keys = q.OrderBy >= 0 ? UnionOrderKeys(tokens, q.Select, q.OrderBy + 2, keysEnd, hidden) : TSqlTokens();
    TSqlTokens rewritten = GeneratedTokens(QStringLiteral("SELECT"), offset);
    rewritten += hidden.isEmpty() ? GeneratedTokens(QStringLiteral("*"), offset) : ItemNames(tokens, q.Select, offset);
    rewritten += GeneratedTokens(QStringLiteral("FROM ("), offset);
    QList<QSet<int>> earlier;
    for (int s = 0; s < sets.size(); ++s) {
        const QSet<int> set(sets[s].begin(), sets[s].end());
        const int groupId = int(earlier.count(set));
        earlier.append(set);
        if (s > 0)
            rewritten += GeneratedTokens(QStringLiteral("UNION ALL"), offset);
        TSqlTokens branch = SelectListForSet(tokens, q, level, set, groupId);
        TSqlTokens extra;
        for (int n = 0; n < hidden.size(); ++n)
            extra += GeneratedTokens(QStringLiteral(","), offset) + ForSet(tokens, hidden[n].first, hidden[n].second, level, set, groupId)
                     + TSqlTokens{MakeQuotedName(QStringLiteral("G$%1").arg(n + 1), offset)};
        // The hidden items go before the FROM.
        branch = branch.mid(0, branch.size() - (q.GroupBy - q.From)) + extra + branch.mid(branch.size() - (q.GroupBy - q.From));
        rewritten += branch;
        TSqlTokens groupBy;
        QSet<int> seen;
        for (int n : sets[s]) {
            if (seen.contains(n))
                continue;
            seen.insert(n);
            groupBy += GeneratedTokens(groupBy.isEmpty() ? QStringLiteral("GROUP BY") : QStringLiteral(","), offset);
            groupBy += tokens.mid(level.Expressions[n].first, level.Expressions[n].second - level.Expressions[n].first);
        }
        rewritten += groupBy;
        if (q.Having >= 0)
            rewritten += ForSet(tokens, q.Having, q.ClauseEnd(q.Having), level, set, groupId);
    }
    rewritten += GeneratedTokens(QStringLiteral(")"), offset);
    if (q.OrderBy >= 0)
        rewritten += GeneratedTokens(QStringLiteral("ORDER BY"), offset) + keys;
    rewritten += tokens.mid(keysEnd, q.End - keysEnd);
    tokens.remove(q.Select, q.End - q.Select);
    for (int k = 0; k < rewritten.size(); ++k)
        tokens.insert(q.Select + k, rewritten[k]);
}

} // namespace

void RewriteGroupingSets(TSqlTokens& tokens)
{
    for (int i = int(tokens.size()) - 2; i >= 0; --i) {
        if (!IsWordPair(tokens, i, "GROUP", "BY"))
            continue;
        const TQueryLevel q = FindQueryLevel(tokens, i);
        if (q.GroupBy == i && q.Select >= 0 && (HasGroupingElement(tokens, i + 2, q.ClauseEnd(i)) || HasGroupId(tokens, q)))
            RewriteLevel(tokens, i);
    }
}
