// Oracle's row limiting clause: [OFFSET n ROW[S]] [FETCH FIRST|NEXT [n [PERCENT]] ROW[S] ONLY]
// becomes LIMIT ... OFFSET ...; a PERCENT counts the rows of the query it limits.
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"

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
            if (k + 1 < tokens.size() && tokens[k].IsWord(QLatin1StringView("WITH")) && tokens[k + 1].IsWord(QLatin1StringView("TIES")))
                throw TEngineError::Oracle(3001, QStringLiteral("unimplemented feature"));
            if (k >= tokens.size() || !tokens[k].IsWord(QLatin1StringView("ONLY")))
                continue;
            ++k;
        }
        TSqlTokens limit = Tokens(QStringLiteral("LIMIT"), offset);
        if (!fetch) {
            limit += Tokens(QStringLiteral("-1"), offset);
        } else if (percent) {
            const int blockStart = BlockStart(tokens, clauseStart);
            const int orderBy = OrderByOf(tokens, blockStart, clauseStart);
            // Rounded up: a fraction of a row counts as a row.
            limit += Tokens(QStringLiteral("(SELECT CASE WHEN n > CAST(n AS INTEGER) THEN CAST(n AS INTEGER) + 1 ELSE CAST(n AS INTEGER) END"
                                           " FROM (SELECT count(*) * ("),
                            offset);
            limit += count;
            limit += Tokens(QStringLiteral(") / 100.0 AS n FROM ("), offset);
            limit += tokens.mid(blockStart, orderBy - blockStart);
            limit += Tokens(QStringLiteral(")))"), offset);
        } else {
            limit += Tokens(QStringLiteral("("), offset) + count + Tokens(QStringLiteral(")"), offset);
        }
        if (!skip.isEmpty())
            limit += Tokens(QStringLiteral("OFFSET ("), offset) + skip + Tokens(QStringLiteral(")"), offset);
        tokens.remove(clauseStart, k - clauseStart);
        for (int n = 0; n < limit.size(); ++n)
            tokens.insert(clauseStart + n, limit[n]);
        i = clauseStart + int(limit.size()) - 1;
    }
}
