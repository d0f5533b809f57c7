// ROWNUM in a condition no LIMIT can stand for ("ROWNUM <= 3 OR deptno = 10", "MOD(ROWNUM, 2) = 1"):
// Oracle gives a row the next number, tests the whole WHERE clause with it, and counts the row
// only when it passes. The clause becomes a call that does exactly that over a counter of its
// own, which the statement gets as a pointer parameter bound afresh for every execution.
#include "engine/sql/QueryLevel.h"
#include "engine/sql/SqlRewrites.h"

namespace {

bool IsRowNumAt(const TSqlTokens& tokens, int i)
{
    return tokens[i].IsWord(QLatin1StringView("ROWNUM")) && !(i > 0 && tokens[i - 1].IsOperator(QLatin1StringView(".")));
}

// The ROWNUM tokens of [begin, end) that belong to this level, not to a subquery within it.
QList<int> OwnRowNums(const TSqlTokens& tokens, int begin, int end)
{
    QList<int> found;
    QList<bool> subquery; // per open bracket: whether it holds a query
    for (int i = begin; i < end; ++i) {
        if (tokens[i].IsOperator(QLatin1StringView("("))) {
            subquery.append(i + 1 < end && (tokens[i + 1].IsWord(QLatin1StringView("SELECT")) || tokens[i + 1].IsWord(QLatin1StringView("WITH"))));
        } else if (tokens[i].IsOperator(QLatin1StringView(")"))) {
            if (!subquery.isEmpty())
                subquery.removeLast();
        } else if (IsRowNumAt(tokens, i) && !subquery.contains(true)) {
            found.append(i);
        }
    }
    return found;
}

// True when the level reads one table of the schema: a view or a join would let the database
// test the condition before all of a row's sources are joined, counting the wrong rows.
bool ReadsOneTable(const TSqlTokens& tokens, const TQueryLevel& level, const TRewriteContext& context)
{
    if (level.From < 0)
        return false;
    const int end = level.ClauseEnd(level.From);
    int at = level.From + 1;
    if (at + 2 < end && tokens[at + 1].IsOperator(QLatin1StringView(".")))
        at += 2; // user.table
    if (at >= end || tokens[at].Kind != TSqlTokenKind::Word)
        return false;
    const QString table = tokens[at].Name();
    if (!context.Tables.contains(table) || context.Views.contains(table))
        return false;
    const int rest = end - at - 1;
    if (rest == 0)
        return true;
    if (rest == 1)
        return tokens[at + 1].Kind == TSqlTokenKind::Word || tokens[at + 1].Kind == TSqlTokenKind::QuotedName;
    return rest == 2 && tokens[at + 1].IsWord(QLatin1StringView("AS"));
}

// Where the level stands: at the top of the statement (possibly one member of a set operation),
// or as an inline view, which the database may merge into the query around it, moving that
// query's conditions in front of the counting call, unless a LIMIT keeps it whole. Any other
// subquery may run once per row of its outer query, each run needing a fresh count.
enum class TPlace { Top, InlineView, Other };

TPlace PlaceOf(const TSqlTokens& tokens, const TQueryLevel& level)
{
    int depth = 0;
    for (int k = 0; k < level.Begin; ++k) {
        if (tokens[k].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[k].IsOperator(QLatin1StringView(")")))
            --depth;
    }
    if (depth == 0)
        return TPlace::Top;
    const bool bracketed = level.Begin >= 2 && tokens[level.Begin - 1].IsOperator(QLatin1StringView("("))
                           && level.End < tokens.size() && tokens[level.End].IsOperator(QLatin1StringView(")"));
    if (!bracketed || !(tokens[level.Begin - 2].IsWord(QLatin1StringView("FROM")) || tokens[level.Begin - 2].IsWord(QLatin1StringView("JOIN"))))
        return TPlace::Other;
    for (int k = level.Begin; k < level.End; ++k)
        if (tokens[k].IsWord(QLatin1StringView("FETCH")) || tokens[k].IsWord(QLatin1StringView("OFFSET"))
            || tokens[k].IsWord(QLatin1StringView("LIMIT")))
            return TPlace::Other; // limits itself already; a second LIMIT would not read
    return TPlace::InlineView;
}

void InsertTokens(TSqlTokens& tokens, int at, const TSqlTokens& inserted)
{
    for (int k = 0; k < inserted.size(); ++k)
        tokens.insert(at + k, inserted[k]);
}

// Rewrites the WHERE clause at where; false when its ROWNUM stays (and so is refused).
bool RewriteFilter(TSqlTokens& tokens, int where, int number, const TRewriteContext& context)
{
    const TQueryLevel level = FindQueryLevel(tokens, where);
    if (level.Where != where)
        return false;
    const QList<int> rowNums = OwnRowNums(tokens, where + 1, level.ClauseEnd(where));
    if (rowNums.isEmpty() || level.ConnectBy >= 0 || level.StartWith >= 0 || !ReadsOneTable(tokens, level, context))
        return false;
    const TPlace place = PlaceOf(tokens, level);
    if (place == TPlace::Other)
        return false;
    // The parameter's name is one token: the tokenizer would split it at its "@".
    const QString counter = QStringLiteral("@rownum_%1").arg(number);
    for (int k = int(rowNums.size()) - 1; k >= 0; --k) {
        const int at = rowNums[k];
        const int offset = tokens[at].Offset;
        tokens.remove(at);
        InsertTokens(tokens, at, GeneratedTokens(QStringLiteral("ora_rownum_next()"), offset));
        tokens.insert(at + 2, MakeWord(counter, offset));
    }
    const int offset = tokens[where].Offset;
    const int end = FindQueryLevel(tokens, where).ClauseEnd(where);
    InsertTokens(tokens, end, GeneratedTokens(QStringLiteral("))"), offset));
    InsertTokens(tokens, where + 1, GeneratedTokens(QStringLiteral("ora_rownum_count(, ("), offset));
    tokens.insert(where + 3, MakeWord(counter, offset));
    if (place == TPlace::InlineView) {
        const int levelEnd = FindQueryLevel(tokens, where).End;
        InsertTokens(tokens, levelEnd, GeneratedTokens(QStringLiteral("LIMIT -1"), tokens[levelEnd].Offset));
    }
    return true;
}

} // namespace

void RewriteRowNumFilters(TSqlTokens& tokens, const TRewriteContext& context)
{
    int number = 0;
    for (int i = 0; i < tokens.size(); ++i)
        if (tokens[i].IsWord(QLatin1StringView("WHERE")) && RewriteFilter(tokens, i, number + 1, context))
            ++number;
}
