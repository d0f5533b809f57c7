// ROWNUM in a condition no LIMIT can stand for ("ROWNUM <= 3 OR deptno = 10", "MOD(ROWNUM, 2) = 1"):
// Oracle gives a row the next number, tests the whole WHERE clause with it, and counts the row
// only when it passes. The clause becomes a call that does exactly that over a counter of its
// own, which the statement gets as a pointer parameter bound afresh for every execution. A
// query joining tables first becomes a query over one source of its joined rows.
#include "engine/sql/FromTables.h"
#include "engine/sql/QueryLevel.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"

#include <algorithm>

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

void InsertTokens(TSqlTokens& tokens, int at, const TSqlTokens& inserted)
{
    for (int k = 0; k < inserted.size(); ++k)
        tokens.insert(at + k, inserted[k]);
}

// True when the level reads one table or view of the schema, its name at source: a join
// would let the database test the condition before all of a row's sources are joined,
// counting the wrong rows.
bool ReadsOneTable(const TSqlTokens& tokens, const TQueryLevel& level, const TRewriteContext& context, int& source)
{
    if (level.From < 0)
        return false;
    const int end = level.ClauseEnd(level.From);
    int at = level.From + 1;
    if (at + 2 < end && tokens[at + 1].IsOperator(QLatin1StringView(".")))
        at += 2; // user.table
    if (at >= end || tokens[at].Kind != TSqlTokenKind::Word)
        return false;
    source = at;
    if (!context.Tables.contains(tokens[at].Name()))
        return false;
    const int rest = end - at - 1;
    if (rest == 0)
        return true;
    if (rest == 1)
        return tokens[at + 1].Kind == TSqlTokenKind::Word || tokens[at + 1].Kind == TSqlTokenKind::QuotedName;
    return rest == 2 && tokens[at + 1].IsWord(QLatin1StringView("AS"));
}

// A view read by a counted level becomes "(SELECT * FROM view LIMIT -1) name": SQLite would
// otherwise merge the view's query into the level, testing the counted condition before the
// view's own conditions.
void KeepViewWhole(TSqlTokens& tokens, const TQueryLevel& level, int source)
{
    const int offset = tokens[source].Offset;
    const bool named = source + 1 < level.ClauseEnd(level.From);
    TSqlTokens view = GeneratedTokens(QStringLiteral("(SELECT * FROM"), offset) + tokens.mid(level.From + 1, source - level.From)
                      + GeneratedTokens(QStringLiteral("LIMIT -1)"), offset);
    if (!named)
        view.append(tokens[source]);
    tokens.remove(level.From + 1, source - level.From);
    InsertTokens(tokens, level.From + 1, view);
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
    if (!bracketed)
        return TPlace::Other;
    // The view follows FROM, JOIN, or a comma of a FROM list (not one of a select list).
    const TSqlToken& before = tokens[level.Begin - 2];
    const TQueryLevel outer = FindQueryLevel(tokens, level.Begin - 1);
    const bool listed = before.IsOperator(QLatin1StringView(",")) && outer.From >= 0 && level.Begin - 2 > outer.From
                        && level.Begin - 2 < outer.ClauseEnd(outer.From);
    if (!before.IsWord(QLatin1StringView("FROM")) && !before.IsWord(QLatin1StringView("JOIN")) && !listed)
        return TPlace::Other;
    for (int k = level.Begin; k < level.End; ++k)
        if (tokens[k].IsWord(QLatin1StringView("FETCH")) || tokens[k].IsWord(QLatin1StringView("OFFSET"))
            || tokens[k].IsWord(QLatin1StringView("LIMIT")))
            return TPlace::Other; // limits itself already; a second LIMIT would not read
    return TPlace::InlineView;
}

// A level joining tables becomes a level over one source: its joined rows, known by the rowids
// of its tables in a derived table that the conditions without ROWNUM filter, with the tables
// joined back by rowid, so that the aliases keep working and the counter meets each joined row
// once, after everything else has decided whether the row is there. One view or inline view of
// the join has no rowid: the derived table carries its columns instead, under its own name. A
// "*" item becomes each source's columns, leaving the rowids out. False for other FROM clauses.
bool JoinIntoOneSource(TSqlTokens& tokens, const TQueryLevel& level, const TRewriteContext& context)
{
    QList<TFromTable> tables;
    const int fromEnd = level.ClauseEnd(level.From);
    if (!ReadFromTables(tokens, level.From + 1, fromEnd, tables, true) || tables.size() < 2)
        return false;
    int view = -1;
    for (int n = 0; n < tables.size(); ++n) {
        const bool inlineView = tables[n].InlineView;
        if (!inlineView && !context.Tables.contains(tables[n].Table.Name()))
            return false;
        if (inlineView || context.Views.contains(tables[n].Table.Name())) {
            if (view >= 0)
                return false;
            view = n;
        }
    }
    const int offset = tokens[level.From].Offset;
    auto g = [offset](const QString& sql) { return GeneratedTokens(sql, offset); };
    const int whereEnd = level.ClauseEnd(level.Where);
    TSqlTokens numbered;
    TSqlTokens others;
    const QList<TSqlTokens> conditions = FindTopLevelWord(tokens, level.Where + 1, whereEnd, {"OR"}) < whereEnd
                                             ? QList<TSqlTokens>{tokens.mid(level.Where + 1, whereEnd - level.Where - 1)}
                                             : Conjuncts(tokens, level.Where + 1, whereEnd);
    for (const TSqlTokens& condition : conditions) {
        TSqlTokens& target = OwnRowNums(condition, 0, int(condition.size())).isEmpty() ? others : numbered;
        if (!target.isEmpty())
            target += g(QStringLiteral("AND"));
        target += condition;
    }
    // The columns a "*" stands for, per source: a view's by name, since its derived table also
    // holds the rowids.
    QList<TSqlTokens> columns;
    for (int n = 0; n < tables.size(); ++n) {
        const TSqlTokens qualifier{tables[n].Qualifier};
        if (n != view) {
            columns.append(qualifier + g(QStringLiteral(". *")));
            continue;
        }
        TSqlTokens named;
        if (!tables[n].InlineView)
            for (const TSchemaColumn& column : context.Tables.value(tables[n].Table.Name()))
                named += (named.isEmpty() ? TSqlTokens{} : g(QStringLiteral(","))) + qualifier + g(QStringLiteral("."))
                         + TSqlTokens{MakeQuotedName(column.Name, offset)};
        // An inline view's columns are not known here: a "*" over it stays refused.
        for (int i = level.Select + 1; i < level.From && named.isEmpty(); ++i)
            if (tokens[i].IsOperator(QLatin1StringView("*")) && !EndsOperand(tokens, i - 1) && !tokens[i - 1].IsOperator(QLatin1StringView("("))
                && (i + 1 == level.From || tokens[i + 1].IsOperator(QLatin1StringView(","))))
                return false;
        columns.append(named);
    }
    TSqlTokens source = g(QStringLiteral("(SELECT"));
    TSqlTokens joinedBack;
    TSqlTokens allColumns;
    for (int n = 0; n < tables.size(); ++n) {
        const TFromTable& table = tables[n];
        allColumns += (n > 0 ? g(QStringLiteral(",")) : TSqlTokens{}) + columns[n];
        if (n > 0)
            source += g(QStringLiteral(","));
        if (n == view) {
            source += TSqlTokens{table.Qualifier} + g(QStringLiteral(". *"));
            continue;
        }
        source += TSqlTokens{table.Qualifier} + g(QStringLiteral(".rowid AS \"R$%1\"").arg(n + 1));
        joinedBack += g(QStringLiteral("LEFT JOIN")) + TSqlTokens{table.Table};
        if (table.Qualifier.Text != table.Table.Text)
            joinedBack.append(table.Qualifier);
        joinedBack += g(QStringLiteral("ON")) + TSqlTokens{table.Qualifier} + g(QStringLiteral(".rowid = \"R$\".\"R$%1\"").arg(n + 1));
    }
    const TSqlTokens name = view >= 0 ? TSqlTokens{tables[view].Qualifier} : g(QStringLiteral("\"R$\""));
    source += g(QStringLiteral("FROM")) + tokens.mid(level.From + 1, fromEnd - level.From - 1);
    if (!others.isEmpty())
        source += g(QStringLiteral("WHERE")) + others;
    source += g(QStringLiteral("LIMIT -1)")) + name;
    // The joined-back tables read the rowids through the derived table's name.
    if (view >= 0) {
        for (TSqlToken& t : joinedBack)
            if (t.Kind == TSqlTokenKind::QuotedName && t.Text == QLatin1String("\"R$\""))
                t = name.front();
    }
    source += joinedBack + g(QStringLiteral("WHERE")) + numbered;
    tokens.remove(level.From + 1, whereEnd - level.From - 1);
    InsertTokens(tokens, level.From + 1, source);
    for (int i = level.From - 1; i > level.Select; --i) {
        const bool item = tokens[i].IsOperator(QLatin1StringView("*"))
                          && (tokens[i - 1].IsOperator(QLatin1StringView(",")) || tokens[i - 1].IsWord(QLatin1StringView("SELECT"))
                              || tokens[i - 1].IsWord(QLatin1StringView("DISTINCT")) || tokens[i - 1].IsWord(QLatin1StringView("UNIQUE")))
                          && (tokens[i + 1].IsOperator(QLatin1StringView(",")) || i + 1 == level.From);
        // "view.*" stands for the view's columns alone.
        const bool viewItem = view >= 0 && tokens[i].IsOperator(QLatin1StringView("*")) && tokens[i - 1].IsOperator(QLatin1StringView("."))
                              && i >= 2 && tokens[i - 2].Name() == tables[view].Qualifier.Name();
        if (item) {
            tokens.remove(i);
            InsertTokens(tokens, i, allColumns);
        } else if (viewItem) {
            tokens.remove(i - 2, 3);
            InsertTokens(tokens, i - 2, columns[view]);
            i -= 2;
        }
    }
    return true;
}

// Rewrites the WHERE clause at where; false when its ROWNUM stays (and so is refused). Levels
// joining tables are taken only when joined is set.
bool RewriteFilter(TSqlTokens& tokens, int where, int number, const TRewriteContext& context, bool joined)
{
    TQueryLevel level = FindQueryLevel(tokens, where);
    if (level.Where != where)
        return false;
    QList<int> rowNums = OwnRowNums(tokens, where + 1, level.ClauseEnd(where));
    if (rowNums.isEmpty() || level.ConnectBy >= 0 || level.StartWith >= 0 || level.Select < 0)
        return false;
    const TPlace place = PlaceOf(tokens, level);
    if (place == TPlace::Other)
        return false;
    if (joined) {
        if (level.From < 0 || !JoinIntoOneSource(tokens, level, context))
            return false;
        level = FindQueryLevel(tokens, level.Select);
        where = level.Where;
        rowNums = OwnRowNums(tokens, where + 1, level.ClauseEnd(where));
    } else {
        int source = -1;
        if (!ReadsOneTable(tokens, level, context, source))
            return false;
        if (context.Views.contains(tokens[source].Name())) {
            KeepViewWhole(tokens, level, source);
            level = FindQueryLevel(tokens, level.Select);
            where = level.Where;
            rowNums = OwnRowNums(tokens, where + 1, level.ClauseEnd(where));
        }
    }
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

void RewriteRowNumFilters(TSqlTokens& tokens, const TRewriteContext& context, bool joined)
{
    // Counters already named by an earlier pass keep their numbers.
    int number = 0;
    for (const TSqlToken& t : tokens)
        if (t.Kind == TSqlTokenKind::Word && t.Text.startsWith(QLatin1String("@rownum_")))
            number = std::max(number, t.Text.mid(8).toInt());
    for (int i = 0; i < tokens.size(); ++i)
        if (tokens[i].IsWord(QLatin1StringView("WHERE")) && RewriteFilter(tokens, i, number + 1, context, joined))
            ++number;
}
