// ROWNUM, which Oracle numbers as rows pass the WHERE clause, before grouping and ordering.
#include "engine/sql/FromTables.h"
#include "engine/sql/QueryLevel.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"
#include "engine/sql/generate/OperatorRules.h"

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
        return RowNumBetweenLimit(tokens[start + 2].Text, tokens[start + 4].Text);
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
    return RowNumLimit(op, count.Text, count.Kind == TSqlTokenKind::Number);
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
    // Conditions joined by OR at the WHERE's own depth keep their ROWNUM condition among them.
    if (!BlockEnd(tokens, where, end) || FindTopLevelWord(tokens, where + 1, end, {"OR"}) < end || Aggregates(tokens, where))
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
    TSqlTokens clause = TokenizeSql(QStringLiteral("LIMIT ") + SmallestRowNumLimit(limits));
    for (TSqlToken& t : clause)
        t.Offset = offset;
    for (int k = 0; k < clause.size(); ++k)
        tokens.insert(end + k, clause[k]);
}

// True when condition reads ROWNUM outside any subquery within it.
bool ReadsOwnRowNum(const TSqlTokens& condition)
{
    QList<bool> subquery; // per open bracket: whether it holds a query
    for (int i = 0; i < condition.size(); ++i) {
        if (condition[i].IsOperator(QLatin1StringView("(")))
            subquery.append(i + 1 < condition.size()
                            && (condition[i + 1].IsWord(QLatin1StringView("SELECT")) || condition[i + 1].IsWord(QLatin1StringView("WITH"))));
        else if (condition[i].IsOperator(QLatin1StringView(")")) && !subquery.isEmpty())
            subquery.removeLast();
        else if (IsRowNum(condition, i) && !subquery.contains(true))
            return true;
    }
    return false;
}

// ROWNUM conditions joined by AND where no LIMIT can end the block, because it groups, orders
// or aggregates, and no counter can number its rows, because it joins tables or is a subquery
// run once per outer row: the rows the block numbers are the first ones its other conditions
// pass, so the conditions become "(rowids) IN (SELECT rowids FROM ... WHERE others LIMIT n)"
// over the rowids of the block's tables.
void RewriteRowIdLimit(TSqlTokens& tokens, int where, const TRewriteContext& context)
{
    const TQueryLevel q = FindQueryLevel(tokens, where);
    if (q.Where != where || q.From < 0 || q.ConnectBy >= 0 || q.StartWith >= 0)
        return;
    const int end = q.ClauseEnd(where);
    QList<TFromTable> tables;
    if (FindTopLevelWord(tokens, where + 1, end, {"OR"}) < end || !ReadFromTables(tokens, q.From + 1, q.ClauseEnd(q.From), tables))
        return;
    for (const TFromTable& table : tables)
        if (context.Views.contains(table.Table.Name()) || !context.Tables.contains(table.Table.Name()))
            return;
    QStringList limits;
    TSqlTokens others;
    const int offset = tokens[where].Offset;
    for (const TSqlTokens& condition : Conjuncts(tokens, where + 1, end)) {
        int length = 0;
        const QString limit = LimitOf(condition, 0, int(condition.size()), length);
        if (!limit.isEmpty() && length == condition.size()) {
            limits.append(limit);
            continue;
        }
        if (ReadsOwnRowNum(condition))
            return;
        if (!others.isEmpty())
            others += GeneratedTokens(QStringLiteral("AND"), offset);
        others += condition;
    }
    if (limits.isEmpty())
        return;
    // An outer join's missing row has no rowid, and SQLite would take "rowid IN ..." to drop it:
    // there each rowid is matched with IS.
    bool outer = false;
    for (int i = q.From; i < end; ++i)
        outer = outer || tokens[i].IsWord(QLatin1StringView("LEFT")) || tokens[i].IsWord(QLatin1StringView("RIGHT"))
                || tokens[i].IsWord(QLatin1StringView("FULL")) || tokens[i].IsOperator(QLatin1StringView("+"));
    auto g = [offset](const QString& sql) { return GeneratedTokens(sql, offset); };
    TSqlTokens rowIds;
    TSqlTokens matches;
    for (int n = 0; n < tables.size(); ++n) {
        const TSqlTokens rowId = TSqlTokens{tables[n].Qualifier} + g(QStringLiteral(".rowid"));
        rowIds += (n > 0 ? g(QStringLiteral(",")) : TSqlTokens{}) + rowId + g(QStringLiteral("AS \"R$%1\"").arg(n + 1));
        matches += (n > 0 ? g(QStringLiteral("AND")) : TSqlTokens{}) + g(QStringLiteral("\"R$\".\"R$%1\" IS").arg(n + 1)) + rowId;
    }
    TSqlTokens first = g(QStringLiteral("SELECT")) + rowIds + g(QStringLiteral("FROM")) + tokens.mid(q.From + 1, q.ClauseEnd(q.From) - q.From - 1);
    if (!others.isEmpty())
        first += g(QStringLiteral("WHERE")) + others;
    first += g(QStringLiteral("LIMIT ") + SmallestRowNumLimit(limits));
    TSqlTokens condition = others;
    if (!condition.isEmpty())
        condition += g(QStringLiteral("AND"));
    if (outer) {
        condition += g(QStringLiteral("EXISTS (SELECT 1 FROM (")) + first + g(QStringLiteral(") \"R$\" WHERE")) + matches + g(QStringLiteral(")"));
    } else {
        TSqlTokens own;
        for (int n = 0; n < tables.size(); ++n)
            own += (n > 0 ? g(QStringLiteral(",")) : TSqlTokens{}) + TSqlTokens{tables[n].Qualifier} + g(QStringLiteral(".rowid"));
        condition += g(QStringLiteral("(")) + own + g(QStringLiteral(") IN (SELECT * FROM (")) + first + g(QStringLiteral("))"));
    }
    tokens.remove(where + 1, end - where - 1);
    for (int k = 0; k < condition.size(); ++k)
        tokens.insert(where + 1 + k, condition[k]);
}

} // namespace

void RewriteRowNum(TSqlTokens& tokens, const TRewriteContext& context)
{
    for (int i = 0; i < tokens.size(); ++i)
        if (tokens[i].IsWord(QLatin1StringView("WHERE")))
            RewriteRowNumCondition(tokens, i);
    RewriteRowNumFilters(tokens, context);
    for (int i = 0; i < tokens.size(); ++i)
        if (tokens[i].IsWord(QLatin1StringView("WHERE")))
            RewriteRowIdLimit(tokens, i, context);
    RewriteRowNumFilters(tokens, context, true);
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
