// Oracle's row limiting clause: [OFFSET n ROW[S]] [FETCH FIRST|NEXT [n [PERCENT]] ROW[S] ONLY|WITH TIES]
// becomes LIMIT ... OFFSET ...; a PERCENT counts the rows of the query it limits, and WITH TIES
// counts the rows whose rank by the ORDER BY keys is within the offset and count.
#include "engine/sql/QueryLevel.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"
#include "engine/sql/StaticTypes.h"

#include "engine/EngineError.h"

namespace {

bool IsRowWord(const TSqlToken& t)
{
    return t.IsWord(QLatin1StringView("ROW")) || t.IsWord(QLatin1StringView("ROWS"));
}

// The first ROW/ROWS/PERCENT at the depth of start, from start on; tokens.size() when none.
int FindAtDepth(const TSqlTokens& tokens, int start, bool percentToo)
{
    int depth = 0;
    for (int i = start; i < tokens.size(); ++i) {
        if (tokens[i].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[i].IsOperator(QLatin1StringView(")")) && --depth < 0)
            return int(tokens.size());
        else if (depth == 0 && (IsRowWord(tokens[i]) || (percentToo && tokens[i].IsWord(QLatin1StringView("PERCENT")))))
            return i;
    }
    return int(tokens.size());
}

// The start of the query block that ends at end: after the "(" that encloses it, or 0.
int BlockStart(const TSqlTokens& tokens, int end)
{
    int depth = 0;
    for (int i = end - 1; i >= 0; --i) {
        if (tokens[i].IsOperator(QLatin1StringView(")")))
            ++depth;
        else if (tokens[i].IsOperator(QLatin1StringView("(")) && --depth < 0)
            return i + 1;
    }
    return 0;
}

// The ORDER BY at the depth of the block [begin, end), or end.
int OrderByOf(const TSqlTokens& tokens, int begin, int end)
{
    int depth = 0;
    for (int i = begin; i + 1 < end; ++i) {
        if (tokens[i].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[i].IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && tokens[i].IsWord(QLatin1StringView("ORDER")) && tokens[i + 1].IsWord(QLatin1StringView("BY")))
            return i;
    }
    return end;
}

TSqlTokens Tokens(const QString& sql, int offset)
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

// The ORDER BY keys of the block [begin, end) whose ORDER BY is at orderBy, each with a select
// list alias or position replaced by the item's expression, so that they can be ranked over the
// block's own rows.
TSqlTokens RankKeys(const TSqlTokens& tokens, int begin, int orderBy, int end)
{
    const TQueryLevel level = FindQueryLevel(tokens, orderBy);
    if (level.Select < 0 || level.Select < begin)
        throw Unsupported(QStringLiteral("WITH TIES over a set operation"));
    if (level.Select + 1 < end
        && (tokens[level.Select + 1].IsWord(QLatin1StringView("DISTINCT")) || tokens[level.Select + 1].IsWord(QLatin1StringView("UNIQUE"))))
        throw Unsupported(QStringLiteral("WITH TIES with DISTINCT"));
    int listEnd = 0;
    const QList<QPair<int, int>> items = SelectItemRanges(tokens, level.Select, &listEnd);
    auto itemOf = [&](const TSqlToken& key) -> int {
        if (key.Kind == TSqlTokenKind::Number) {
            const int position = key.Text.toInt();
            if (position < 1 || position > items.size())
                throw TEngineError::Oracle(1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"));
            return position - 1;
        }
        if (key.Kind != TSqlTokenKind::Word && key.Kind != TSqlTokenKind::QuotedName)
            return -1;
        for (int n = 0; n < items.size(); ++n) {
            const int nameEnd = n + 1 < items.size() ? items[n + 1].first - 1 : listEnd;
            if (SelectItemName(tokens, items[n].first, nameEnd) == key.Name())
                return n;
        }
        return -1;
    };
    TSqlTokens keys;
    int depth = 0;
    bool keyStart = true;
    for (int i = orderBy + 2; i < end; ++i) {
        const TSqlToken& t = tokens[i];
        if (t.IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (t.IsOperator(QLatin1StringView(")")))
            --depth;
        const bool alone = keyStart && (i + 1 == end || tokens[i + 1].IsOperator(QLatin1StringView(",")) || tokens[i + 1].IsWord(QLatin1StringView("ASC"))
                                        || tokens[i + 1].IsWord(QLatin1StringView("DESC")) || tokens[i + 1].IsWord(QLatin1StringView("NULLS")));
        const int item = alone ? itemOf(t) : -1;
        if (item >= 0)
            keys += TSqlTokens(tokens.begin() + items[item].first, tokens.begin() + items[item].second);
        else
            keys.append(t);
        keyStart = depth == 0 && t.IsOperator(QLatin1StringView(","));
    }
    return keys;
}

// The number of rows FETCH ... WITH TIES keeps: those ranked within skip + count by the ORDER BY
// keys of the block [begin, clauseStart), less the skipped ones.
TSqlTokens TiesCount(const TSqlTokens& tokens, int begin, int clauseStart, const TSqlTokens& count, const TSqlTokens& skip, int offset)
{
    const int orderBy = OrderByOf(tokens, begin, clauseStart);
    if (orderBy >= clauseStart) // without an order there are no ties to add
        return Tokens(QStringLiteral("("), offset) + count + Tokens(QStringLiteral(")"), offset);
    const TQueryLevel level = FindQueryLevel(tokens, orderBy);
    if (level.From < 0)
        throw Unsupported(QStringLiteral("WITH TIES without FROM"));
    const TSqlTokens keys = RankKeys(tokens, begin, orderBy, clauseStart);
    const TSqlTokens skipped = skip.isEmpty() ? Tokens(QStringLiteral("0"), offset) : skip;
    TSqlTokens result = Tokens(QStringLiteral("(SELECT count(*) - ("), offset) + skipped
                        + Tokens(QStringLiteral(") FROM (SELECT rank() OVER (ORDER BY"), offset) + keys
                        + Tokens(QStringLiteral(") AS \"R$\""), offset);
    result += tokens.mid(level.From, orderBy - level.From);
    result += Tokens(QStringLiteral(") WHERE \"R$\" <= ("), offset) + skipped + Tokens(QStringLiteral(") + ("), offset) + count
              + Tokens(QStringLiteral("))"), offset);
    return result;
}

} // namespace

void RewriteRowLimits(TSqlTokens& tokens)
{
    for (int i = 0; i < tokens.size(); ++i) {
        const bool offsetClause = tokens[i].IsWord(QLatin1StringView("OFFSET"));
        const bool fetchClause = tokens[i].IsWord(QLatin1StringView("FETCH")) && i + 1 < tokens.size()
                                 && (tokens[i + 1].IsWord(QLatin1StringView("FIRST")) || tokens[i + 1].IsWord(QLatin1StringView("NEXT")));
        if (!offsetClause && !fetchClause)
            continue;
        const int offset = tokens[i].Offset;
        const int clauseStart = i;
        TSqlTokens skip;
        int k = i;
        if (offsetClause) {
            const int rows = FindAtDepth(tokens, i + 1, false);
            if (rows >= tokens.size() || rows == i + 1)
                continue; // SQLite's own OFFSET, or an error SQLite reports
            skip = tokens.mid(i + 1, rows - i - 1);
            k = rows + 1;
        }
        TSqlTokens count;
        bool percent = false;
        bool ties = false;
        const bool fetch = k + 1 < tokens.size() && tokens[k].IsWord(QLatin1StringView("FETCH"))
                           && (tokens[k + 1].IsWord(QLatin1StringView("FIRST")) || tokens[k + 1].IsWord(QLatin1StringView("NEXT")));
        if (fetch) {
            const int rows = FindAtDepth(tokens, k + 2, true);
            if (rows >= tokens.size())
                continue;
            count = tokens.mid(k + 2, rows - k - 2);
            if (count.isEmpty())
                count = Tokens(QStringLiteral("1"), offset);
            k = rows;
            if (tokens[k].IsWord(QLatin1StringView("PERCENT"))) {
                percent = true;
                ++k;
            }
            if (k >= tokens.size() || !IsRowWord(tokens[k]))
                continue;
            ++k;
            if (k + 1 < tokens.size() && tokens[k].IsWord(QLatin1StringView("WITH")) && tokens[k + 1].IsWord(QLatin1StringView("TIES"))) {
                ties = true;
                ++k;
            } else if (k >= tokens.size() || !tokens[k].IsWord(QLatin1StringView("ONLY"))) {
                continue;
            }
            ++k;
        }
        TSqlTokens limit = Tokens(QStringLiteral("LIMIT"), offset);
        const int blockStart = BlockStart(tokens, clauseStart);
        if (percent) {
            const int orderBy = OrderByOf(tokens, blockStart, clauseStart);
            // Rounded up: a fraction of a row counts as a row.
            TSqlTokens rows = Tokens(QStringLiteral("(SELECT CASE WHEN n > CAST(n AS INTEGER) THEN CAST(n AS INTEGER) + 1 ELSE CAST(n AS INTEGER) END"
                                           " FROM (SELECT count(*) * ("),
                            offset);
            rows += count;
            rows += Tokens(QStringLiteral(") / 100.0 AS n FROM ("), offset);
            rows += tokens.mid(blockStart, orderBy - blockStart);
            rows += Tokens(QStringLiteral(")))"), offset);
            count = rows;
        }
        if (!fetch)
            limit += Tokens(QStringLiteral("-1"), offset);
        else if (ties)
            limit += TiesCount(tokens, blockStart, clauseStart, count, skip, offset);
        else
            limit += Tokens(QStringLiteral("("), offset) + count + Tokens(QStringLiteral(")"), offset);
        if (!skip.isEmpty())
            limit += Tokens(QStringLiteral("OFFSET ("), offset) + skip + Tokens(QStringLiteral(")"), offset);
        tokens.remove(clauseStart, k - clauseStart);
        for (int n = 0; n < limit.size(); ++n)
            tokens.insert(clauseStart + n, limit[n]);
        i = clauseStart + int(limit.size()) - 1;
    }
}
