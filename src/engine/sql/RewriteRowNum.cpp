// ROWNUM, which Oracle numbers as rows pass the WHERE clause, before grouping and ordering.
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"

namespace {

bool IsRowNum(const TSqlTokens& tokens, int i)
{
    return i >= 0 && i < tokens.size() && tokens[i].IsWord(QLatin1StringView("ROWNUM"))
           && !(i > 0 && tokens[i - 1].IsOperator(QLatin1StringView(".")));
}

bool IsCount(const TSqlToken& token)
{
    return token.Kind == TSqlTokenKind::Number || token.Kind == TSqlTokenKind::Bind;
}

// The limit a comparison "ROWNUM op n" or "n op ROWNUM" at start sets, or an empty text.
QString LimitOf(const TSqlTokens& tokens, int start)
{
    if (start + 2 >= tokens.size())
        return QString();
    const bool rowNumFirst = IsRowNum(tokens, start) && IsCount(tokens[start + 2]);
    const bool rowNumLast = IsCount(tokens[start]) && IsRowNum(tokens, start + 2);
    if (!rowNumFirst && !rowNumLast)
        return QString();
    const QString op = tokens[start + 1].Text;
    const QString count = tokens[rowNumFirst ? start + 2 : start].Text;
    if (op == QLatin1String("=") && count == QLatin1String("1"))
        return count;
    if ((rowNumFirst && op == QLatin1String("<=")) || (rowNumLast && op == QLatin1String(">=")))
        return count;
    if ((rowNumFirst && op == QLatin1String("<")) || (rowNumLast && op == QLatin1String(">")))
        return QStringLiteral("(%1 - 1)").arg(count);
    return QString();
}

// The end of the query block whose WHERE is at where: the close of its parenthesis, a set
// operator at its depth, or the end; false when the block groups or orders.
bool BlockEnd(const TSqlTokens& tokens, int where, int& end)
{
    int depth = 0;
    for (end = where; end < tokens.size(); ++end) {
        const TSqlToken& t = tokens[end];
        if (t.IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (t.IsOperator(QLatin1StringView(")")) && --depth < 0)
            return true;
        else if (depth == 0 && (t.IsWord(QLatin1StringView("GROUP")) || t.IsWord(QLatin1StringView("ORDER"))))
            return false;
        else if (depth == 0 && (t.IsWord(QLatin1StringView("UNION")) || t.IsWord(QLatin1StringView("MINUS"))
                                || t.IsWord(QLatin1StringView("INTERSECT")) || t.IsWord(QLatin1StringView("EXCEPT"))))
            return true;
    }
    return true;
}

// True when the WHERE clause [where, end) joins its conditions with OR at its own depth: then
// a ROWNUM condition cannot be taken out of it.
bool HasOr(const TSqlTokens& tokens, int where, int end)
{
    int depth = 0;
    for (int i = where + 1; i < end; ++i) {
        if (tokens[i].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[i].IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && tokens[i].IsWord(QLatin1StringView("OR")))
            return true;
    }
    return false;
}

// True when the select list of the block whose WHERE is at where aggregates or removes
// duplicates: a LIMIT would then cut the result instead of the rows read.
bool Aggregates(const TSqlTokens& tokens, int where)
{
    static const QStringList aggregates = {"COUNT", "SUM", "AVG", "MIN", "MAX"};
    int depth = 0;
    for (int i = where - 1; i >= 0; --i) {
        const TSqlToken& t = tokens[i];
        if (t.IsOperator(QLatin1StringView(")")))
            ++depth;
        else if (t.IsOperator(QLatin1StringView("(")) && --depth < 0)
            return false;
        else if (depth == 0 && t.IsWord(QLatin1StringView("SELECT")))
            return false;
        else if (depth == 0 && (t.IsWord(QLatin1StringView("DISTINCT")) || t.IsWord(QLatin1StringView("UNIQUE"))
                                || (t.Kind == TSqlTokenKind::Word && aggregates.contains(t.Text.toUpper())
                                    && i + 1 < tokens.size() && tokens[i + 1].IsOperator(QLatin1StringView("(")))))
            return true;
    }
    return false;
}

void RewriteRowNumCondition(TSqlTokens& tokens, int where)
{
    int end = 0;
    if (!BlockEnd(tokens, where, end) || HasOr(tokens, where, end) || Aggregates(tokens, where))
        return;
    for (int i = where + 1; i + 2 < end; ++i) {
        const QString limit = LimitOf(tokens, i);
        const bool afterWhere = tokens[i - 1].IsWord(QLatin1StringView("WHERE"));
        if (limit.isEmpty() || !(afterWhere || tokens[i - 1].IsWord(QLatin1StringView("AND"))))
            continue;
        const bool andFollows = i + 3 < end && tokens[i + 3].IsWord(QLatin1StringView("AND"));
        const int offset = tokens[i].Offset;
        // The comparison goes with the AND that joins it, or with its WHERE when it stands alone.
        tokens.remove(afterWhere && andFollows ? i : i - 1, 4);
        end -= 4;
        TSqlTokens clause = TokenizeSql(QStringLiteral("LIMIT ") + limit);
        for (TSqlToken& t : clause)
            t.Offset = offset;
        for (int k = 0; k < clause.size(); ++k)
            tokens.insert(end + k, clause[k]);
        return;
    }
}

} // namespace

void RewriteRowNum(TSqlTokens& tokens)
{
    for (int i = 0; i < tokens.size(); ++i)
        if (tokens[i].IsWord(QLatin1StringView("WHERE")))
            RewriteRowNumCondition(tokens, i);
    // Elsewhere ROWNUM stays, and reads as an invalid identifier.
    for (int i = 1; i < tokens.size(); ++i) {
        const bool listItem = tokens[i - 1].IsWord(QLatin1StringView("SELECT")) || tokens[i - 1].IsOperator(QLatin1StringView(","));
        if (!IsRowNum(tokens, i) || !listItem)
            continue;
        const int offset = tokens[i].Offset;
        TSqlTokens call = TokenizeSql(QStringLiteral("row_number() OVER ()"));
        for (TSqlToken& t : call)
            t.Offset = offset;
        tokens.remove(i);
        for (int k = 0; k < call.size(); ++k)
            tokens.insert(i + k, call[k]);
    }
}
