// ROWNUM, which Oracle numbers as rows pass the WHERE clause, before grouping and ordering.
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"

#include <QHash>

#include <algorithm>
#include <cmath>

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

// The limit of "ROWNUM op n" for a number n, as LimitOf below gives it.
QString LiteralLimit(const QString& op, double n)
{
    const long long whole = static_cast<long long>(std::floor(n));
    const bool integral = double(whole) == n;
    long long limit = -1;
    if (op == QLatin1String("<="))
        limit = std::max(0LL, whole);
    else if (op == QLatin1String("<"))
        limit = std::max(0LL, integral ? whole - 1 : whole);
    else if (op == QLatin1String("="))
        limit = n == 1 ? 1 : 0;
    else if (op == QLatin1String(">"))
        limit = n < 1 ? -1 : 0;
    else if (op == QLatin1String(">="))
        limit = n <= 1 ? -1 : 0;
    else if (op == QLatin1String("<>") || op == QLatin1String("!=") || op == QLatin1String("^="))
        limit = n >= 1 && integral ? whole - 1 : -1;
    else
        return QString();
    return QString::number(limit);
}

// A ROWNUM condition joined by AND to the rest of a WHERE clause keeps a row while it holds for
// the next number; the first number for which it fails ends the query, since no later row can
// get another number. So each condition is a number of rows: the limit a comparison
// "ROWNUM op n", "n op ROWNUM" or "ROWNUM BETWEEN a AND b" at start sets ("-1" for none), with
// the number of tokens it spans in length; an empty text when there is no such condition.
QString LimitOf(const TSqlTokens& tokens, int start, int end, int& length)
{
    if (start + 2 >= end)
        return QString();
    if (IsRowNum(tokens, start) && tokens[start + 1].IsWord(QLatin1StringView("BETWEEN")) && start + 4 < end
        && IsCount(tokens[start + 2]) && tokens[start + 3].IsWord(QLatin1StringView("AND")) && IsCount(tokens[start + 4])) {
        length = 5;
        return QStringLiteral("(CASE WHEN %1 <= 1 THEN max(0, %2) ELSE 0 END)").arg(tokens[start + 2].Text, tokens[start + 4].Text);
    }
    const bool rowNumFirst = IsRowNum(tokens, start) && IsCount(tokens[start + 2]);
    const bool rowNumLast = IsCount(tokens[start]) && IsRowNum(tokens, start + 2);
    if (!rowNumFirst && !rowNumLast)
        return QString();
    length = 3;
    QString op = tokens[start + 1].Text;
    if (rowNumLast) { // n op ROWNUM is ROWNUM op' n
        static const QHash<QString, QString> mirrored = {{"<", ">"}, {">", "<"}, {"<=", ">="}, {">=", "<="}};
        op = mirrored.value(op, op);
    }
    const TSqlToken& count = tokens[rowNumFirst ? start + 2 : start];
    const QString n = count.Text;
    if (count.Kind == TSqlTokenKind::Number)
        return LiteralLimit(op, count.Text.toDouble());
    if (op == QLatin1String("<="))
        return QStringLiteral("max(0, %1)").arg(n);
    if (op == QLatin1String("<"))
        return QStringLiteral("max(0, %1 - 1)").arg(n);
    if (op == QLatin1String("="))
        return QStringLiteral("(CASE WHEN %1 = 1 THEN 1 ELSE 0 END)").arg(n);
    if (op == QLatin1String(">"))
        return QStringLiteral("(CASE WHEN %1 < 1 THEN -1 ELSE 0 END)").arg(n);
    if (op == QLatin1String(">="))
        return QStringLiteral("(CASE WHEN %1 <= 1 THEN -1 ELSE 0 END)").arg(n);
    if (op == QLatin1String("<>") || op == QLatin1String("!=") || op == QLatin1String("^="))
        return QStringLiteral("(CASE WHEN %1 >= 1 AND %1 = CAST(%1 AS INTEGER) THEN %1 - 1 ELSE -1 END)").arg(n);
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
    QStringList limits;
    int offset = tokens[where].Offset;
    for (int i = where + 1; i + 2 < end; ++i) {
        int length = 0;
        const QString limit = LimitOf(tokens, i, end, length);
        const bool afterWhere = tokens[i - 1].IsWord(QLatin1StringView("WHERE"));
        if (limit.isEmpty() || !(afterWhere || tokens[i - 1].IsWord(QLatin1StringView("AND"))))
            continue;
        const bool andFollows = i + length < end && tokens[i + length].IsWord(QLatin1StringView("AND"));
        offset = tokens[i].Offset;
        limits.append(limit);
        // The comparison goes with the AND that joins it, or with its WHERE when it stands alone.
        const int from = afterWhere && andFollows ? i : i - 1;
        tokens.remove(from, length + 1);
        end -= length + 1;
        i = from - 1;
    }
    if (limits.isEmpty())
        return;
    // Several conditions: the smallest of their limits, "-1" standing for none.
    QString limit = limits.front();
    for (int k = 1; k < limits.size(); ++k)
        limit = QStringLiteral("(CASE WHEN %1 < 0 THEN %2 WHEN %2 < 0 OR %1 < %2 THEN %1 ELSE %2 END)").arg(limit, limits[k]);
    TSqlTokens clause = TokenizeSql(QStringLiteral("LIMIT ") + limit);
    for (TSqlToken& t : clause)
        t.Offset = offset;
    for (int k = 0; k < clause.size(); ++k)
        tokens.insert(end + k, clause[k]);
}

} // namespace

void RewriteRowNum(TSqlTokens& tokens, const TRewriteContext& context)
{
    for (int i = 0; i < tokens.size(); ++i)
        if (tokens[i].IsWord(QLatin1StringView("WHERE")))
            RewriteRowNumCondition(tokens, i);
    RewriteRowNumFilters(tokens, context);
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
