// ROWNUM. A condition "ROWNUM <= n" (or "< n", "= 1") joined by AND to the WHERE of a query
// stops the query after n rows: a LIMIT when nothing in the query sorts or groups; otherwise
// the limit goes into a subquery over the single table, so that ORDER BY and aggregates see
// only the first n rows, as in Oracle. Elsewhere ROWNUM is the number of the row fetched.
#include "engine/EngineError.h"
#include "engine/QueryLevel.h"
#include "engine/SqlRewrites.h"

#include <QHash>

namespace {

TSqlTokens Generated(const QString& sql, int offset)
{
    TSqlTokens tokens = TokenizeSql(sql);
    for (TSqlToken& t : tokens)
        t.Offset = offset;
    return tokens;
}

bool IsRownum(const TSqlTokens& tokens, int i)
{
    return i >= 0 && i < tokens.size() && tokens[i].IsWord(QLatin1StringView("ROWNUM"))
           && !(i > 0 && tokens[i - 1].IsOperator(QLatin1StringView(".")));
}

void Replace(TSqlTokens& tokens, int begin, int end, const TSqlTokens& by)
{
    tokens.remove(begin, end - begin);
    for (int k = 0; k < by.size(); ++k)
        tokens.insert(begin + k, by[k]);
}

// The conjunct [begin, end) of the WHERE clause holding index, split at AND at depth 0.
bool Conjunct(const TSqlTokens& tokens, int whereBegin, int whereEnd, int index, int& begin, int& end)
{
    begin = whereBegin;
    int depth = 0;
    bool between = false;
    for (int k = whereBegin; k <= whereEnd; ++k) {
        if (k < whereEnd && tokens[k].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (k < whereEnd && tokens[k].IsOperator(QLatin1StringView(")")))
            --depth;
        else if (k < whereEnd && depth == 0 && tokens[k].IsWord(QLatin1StringView("BETWEEN")))
            between = true;
        else if (k == whereEnd || (depth == 0 && tokens[k].IsWord(QLatin1StringView("AND")))) {
            if (k < whereEnd && between) {
                between = false;
                continue;
            }
            if (index < k) {
                end = k;
                return true;
            }
            begin = k + 1;
        } else if (depth == 0 && tokens[k].IsWord(QLatin1StringView("OR"))) {
            return false;
        }
    }
    return false;
}

// The number of rows "ROWNUM op n" lets through; -1 when the condition is not a limit.
qint64 LimitOf(const TSqlTokens& tokens, int begin, int end)
{
    if (end - begin != 3)
        return -1;
    int rownum = begin;
    int number = begin + 2;
    QString op = tokens[begin + 1].Text;
    if (!IsRownum(tokens, begin)) {
        std::swap(rownum, number);
        static const QHash<QString, QString> flipped = {{"<", ">"}, {">", "<"}, {"<=", ">="}, {">=", "<="}, {"=", "="}};
        op = flipped.value(op);
    }
    if (!IsRownum(tokens, rownum) || tokens[number].Kind != TSqlTokenKind::Number)
        return -1;
    bool ok = false;
    const qint64 n = tokens[number].Text.toLongLong(&ok);
    if (!ok)
        return -1;
    if (op == QLatin1String("<="))
        return std::max<qint64>(n, 0);
    if (op == QLatin1String("<"))
        return std::max<qint64>(n - 1, 0);
    if (op == QLatin1String("="))
        return n == 1 ? 1 : 0;
    return -1;
}

// DISTINCT or an aggregate function in the select list [begin, end).
bool Aggregates(const TSqlTokens& tokens, int begin, int end)
{
    static const QStringList aggregates = {"COUNT", "SUM", "AVG", "MIN", "MAX"};
    int depth = 0;
    for (int k = begin; k < end; ++k) {
        if (tokens[k].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[k].IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && tokens[k].Kind == TSqlTokenKind::Word
                 && (tokens[k].IsWord(QLatin1StringView("DISTINCT")) || tokens[k].IsWord(QLatin1StringView("UNIQUE"))
                     || (aggregates.contains(tokens[k].Text.toUpper()) && k + 1 < end && tokens[k + 1].IsOperator(QLatin1StringView("(")))))
            return true;
    }
    return false;
}

// Turns the ROWNUM condition at index into a limit; false when it is not one.
bool RewriteLimit(TSqlTokens& tokens, int index)
{
    const TQueryLevel q = FindQueryLevel(tokens, index);
    if (q.Where < 0 || index < q.Where || index >= q.ClauseEnd(q.Where) || q.From < 0)
        return false;
    const int whereEnd = q.ClauseEnd(q.Where);
    int begin = 0;
    int end = 0;
    if (!Conjunct(tokens, q.Where + 1, whereEnd, index, begin, end))
        return false;
    const qint64 limit = LimitOf(tokens, begin, end);
    if (limit < 0)
        return false;
    const int offset = tokens[index].Offset;
    // The remaining WHERE, without the condition and one AND next to it.
    TSqlTokens rest = tokens.mid(q.Where + 1, whereEnd - q.Where - 1);
    const int b = begin - q.Where - 1;
    const int e = end - q.Where - 1;
    if (e < rest.size())
        rest.remove(b, e - b + 1);
    else if (b > 0)
        rest.remove(b - 1, e - b + 1);
    else
        rest.clear();
    TSqlTokens where = rest.isEmpty() ? TSqlTokens() : Generated(QStringLiteral("WHERE"), offset) + rest;
    const TSqlTokens limitTokens = Generated(QStringLiteral("LIMIT %1").arg(limit), offset);
    const bool sorts = q.OrderBy >= 0 || q.GroupBy >= 0 || Aggregates(tokens, q.Select, q.From);
    if (!sorts) {
        const int tailEnd = q.End;
        TSqlTokens tail = tokens.mid(whereEnd, tailEnd - whereEnd);
        Replace(tokens, q.Where, tailEnd, where + tail + limitTokens);
        return true;
    }
    const int fromEnd = q.ClauseEnd(q.From);
    if (fromEnd - q.From < 2 || fromEnd - q.From > 3 || tokens[q.From + 1].Kind == TSqlTokenKind::Operator)
        throw TEngineError::Oracle(3001, QStringLiteral("unimplemented feature: ROWNUM limit with ORDER BY over a join"));
    const TSqlToken alias = tokens[fromEnd - 1];
    // FROM ... WHERE ... becomes FROM (SELECT * FROM t alias WHERE rest ORDER BY rowid LIMIT n)
    // alias; without the ORDER BY, SQLite may take any n rows, such as the first n sorted.
    TSqlTokens inner = Generated(QStringLiteral("FROM (SELECT * FROM"), offset) + tokens.mid(q.From + 1, fromEnd - q.From - 1) + where
                       + Generated(QStringLiteral("ORDER BY"), offset) + TSqlTokens{alias}
                       + Generated(QStringLiteral(".rowid"), offset) + limitTokens + Generated(QStringLiteral(")"), offset)
                       + TSqlTokens{alias};
    Replace(tokens, q.From, whereEnd, inner);
    return true;
}

} // namespace

void RewriteRownum(TSqlTokens& tokens)
{
    for (int i = int(tokens.size()) - 1; i >= 0; --i) {
        if (!IsRownum(tokens, i) || RewriteLimit(tokens, i))
            continue;
        const int offset = tokens[i].Offset;
        Replace(tokens, i, i + 1, Generated(QStringLiteral("row_number() OVER ()"), offset));
        const bool alone = (i > 0 && (tokens[i - 1].IsWord(QLatin1StringView("SELECT")) || tokens[i - 1].IsOperator(QLatin1StringView(","))))
                           && i + 6 < tokens.size() && (tokens[i + 6].IsWord(QLatin1StringView("FROM")) || tokens[i + 6].IsOperator(QLatin1StringView(",")));
        if (alone)
            tokens.insert(i + 6, MakeQuotedName(QStringLiteral("ROWNUM"), offset));
    }
}
