// PIVOT and UNPIVOT in a FROM clause become inline views.
//   source PIVOT (agg(x) [AS a], ... FOR c IN (v [AS n], ...)) [alias]
// is (SELECT the source's other columns, agg(CASE WHEN c = v THEN x END) AS "N_A", ... FROM
// source GROUP BY the other columns) alias, where the other columns are those neither pivoted
// nor aggregated; and
//   source UNPIVOT [INCLUDE|EXCLUDE NULLS] (value FOR name IN (c [AS 'n'], ...)) [alias]
// is (SELECT the other columns, 'C' AS name, c AS value FROM source [WHERE c IS NOT NULL]
// UNION ALL ...) alias. The source's columns come from its declared table or its select list.
#include "engine/EngineError.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"

#include <QSet>

namespace {

using TRange = QPair<int, int>;

TEngineError Unsupported(const QString& what)
{
    return TEngineError::Oracle(3001, QStringLiteral("unimplemented feature: %1").arg(what));
}

bool IsName(const TSqlToken& t)
{
    return (t.Kind == TSqlTokenKind::Word && !IsReservedWord(t)) || t.Kind == TSqlTokenKind::QuotedName;
}

// An item "expression [[AS] alias]": the expression's end, and the alias in name.
int WithoutAlias(const TSqlTokens& tokens, int begin, int end, QString& name, bool literalAlias = false)
{
    if (end - begin >= 2 && tokens[end - 2].IsWord(QLatin1StringView("AS"))) {
        name = tokens[end - 1].Kind == TSqlTokenKind::String ? StringTokenValue(tokens[end - 1]) : tokens[end - 1].Name();
        if (literalAlias && tokens[end - 1].Kind == TSqlTokenKind::String)
            name = tokens[end - 1].Text;
        return end - 2;
    }
    if (end - begin >= 2 && IsName(tokens[end - 1]) && EndsOperand(tokens, end - 2)) {
        name = tokens[end - 1].Name();
        return end - 1;
    }
    name.clear();
    return end;
}

// The start of the table reference that ends just before end: "name", "name alias",
// "schema.name [alias]" or "(query) [alias]".
int SourceStart(const TSqlTokens& tokens, int end)
{
    int i = end - 1;
    if (i >= 0 && IsName(tokens[i]) && i > 0 && (tokens[i - 1].IsOperator(QLatin1StringView(")")) || IsName(tokens[i - 1])))
        --i; // an alias
    if (i >= 0 && tokens[i].IsOperator(QLatin1StringView(")")))
        return MatchingOpen(tokens, i);
    if (i >= 2 && tokens[i - 1].IsOperator(QLatin1StringView(".")))
        return i - 2;
    return i;
}

// The column names of the table reference [begin, end).
QStringList SourceColumns(const TSqlTokens& tokens, int begin, int end, const TRewriteContext& context)
{
    QStringList names;
    if (tokens[begin].IsOperator(QLatin1StringView("("))) {
        int select = begin + 1;
        if (select >= end || !tokens[select].IsWord(QLatin1StringView("SELECT")))
            throw Unsupported(QStringLiteral("PIVOT over this source"));
        int listEnd = 0;
        const QList<TRange> items = SelectItemRanges(tokens, select, &listEnd);
        for (int n = 0; n < items.size(); ++n) {
            const int next = n + 1 < items.size() ? items[n + 1].first - 1 : listEnd;
            if (tokens[items[n].second - 1].IsOperator(QLatin1StringView("*")))
                throw Unsupported(QStringLiteral("PIVOT over a query selecting *"));
            names.append(SelectItemName(tokens, items[n].first, next));
        }
        return names;
    }
    int table = begin;
    if (begin + 2 < end && tokens[begin + 1].IsOperator(QLatin1StringView(".")))
        table = begin + 2;
    const auto columns = context.Tables.constFind(tokens[table].Name());
    if (columns == context.Tables.constEnd())
        throw TEngineError::Oracle(942, QStringLiteral("table or view does not exist"));
    for (const TSchemaColumn& c : *columns)
        names.append(c.Name);
    return names;
}

TSqlTokens Pivot(const TSqlTokens& tokens, int sourceBegin, int sourceEnd, int open, int close, const QStringList& columns)
{
    const int offset = tokens[open].Offset;
    auto g = [&](const QString& sql) { return GeneratedTokens(sql, offset); };
    const int forAt = [&] {
        int depth = 0;
        for (int i = open + 1; i < close; ++i) {
            if (tokens[i].IsOperator(QLatin1StringView("(")))
                ++depth;
            else if (tokens[i].IsOperator(QLatin1StringView(")")))
                --depth;
            else if (depth == 0 && tokens[i].IsWord(QLatin1StringView("FOR")))
                return i;
        }
        throw TEngineError::Oracle(905, QStringLiteral("missing keyword"));
    }();
    if (forAt + 3 >= close || !IsName(tokens[forAt + 1]) || !tokens[forAt + 2].IsWord(QLatin1StringView("IN"))
        || !tokens[forAt + 3].IsOperator(QLatin1StringView("(")))
        throw Unsupported(QStringLiteral("PIVOT over several columns or an IN other than a list"));
    const QString pivotColumn = tokens[forAt + 1].Name();
    const int inClose = MatchingClose(tokens, forAt + 3);
    struct TAggregate
    {
        int Name;  // the function's name token
        int Open;  // its "("
        int Close; // its ")"
        QString Alias;
    };
    QList<TAggregate> aggregates;
    QSet<QString> used{pivotColumn};
    for (const TRange& item : SplitTopLevelList(tokens, open + 1, forAt)) {
        TAggregate a;
        const int end = WithoutAlias(tokens, item.first, item.second, a.Alias);
        if (end - item.first < 3 || !tokens[item.first + 1].IsOperator(QLatin1StringView("(")) || MatchingClose(tokens, item.first + 1) != end - 1)
            throw TEngineError::Oracle(56902, QStringLiteral("expect aggregate function inside pivot operation"));
        a.Name = item.first;
        a.Open = item.first + 1;
        a.Close = end - 1;
        for (int i = a.Open + 1; i < a.Close; ++i)
            if (IsName(tokens[i]))
                used.insert(tokens[i].Name());
        aggregates.append(a);
    }
    int unnamed = 0;
    for (const TAggregate& a : aggregates)
        unnamed += a.Alias.isEmpty() ? 1 : 0;
    if (aggregates.size() > 1 && unnamed > 0)
        throw TEngineError::Oracle(918, QStringLiteral("column ambiguously defined"));
    QStringList groups;
    for (const QString& c : columns)
        if (!used.contains(c))
            groups.append(c);
    TSqlTokens select = g(QStringLiteral("(SELECT"));
    for (const QString& c : groups)
        select += TSqlTokens{MakeQuotedName(c, offset)} + g(QStringLiteral(","));
    bool firstColumn = true;
    for (const TRange& value : SplitTopLevelList(tokens, forAt + 4, inClose)) {
        QString valueName;
        const int valueEnd = WithoutAlias(tokens, value.first, value.second, valueName);
        if (valueEnd <= value.first)
            throw TEngineError::Oracle(936, QStringLiteral("missing expression"));
        if (valueName.isEmpty()) {
            for (int i = value.first; i < valueEnd; ++i)
                valueName += tokens[i].Kind == TSqlTokenKind::Word ? tokens[i].Text.toUpper() : tokens[i].Text;
        }
        const TSqlTokens valueTokens = tokens.mid(value.first, valueEnd - value.first);
        for (const TAggregate& a : aggregates) {
            if (!firstColumn)
                select += g(QStringLiteral(","));
            firstColumn = false;
            select += tokens.mid(a.Name, 2);
            int argument = a.Open + 1;
            if (tokens[argument].IsWord(QLatin1StringView("DISTINCT")) || tokens[argument].IsWord(QLatin1StringView("ALL")))
                select.append(tokens[argument++]);
            const bool star = a.Close - argument == 1 && tokens[argument].IsOperator(QLatin1StringView("*"));
            select += g(QStringLiteral("CASE WHEN")) + TSqlTokens{MakeQuotedName(pivotColumn, offset)} + g(QStringLiteral("=")) + valueTokens
                      + g(QStringLiteral("THEN"));
            select += star ? g(QStringLiteral("1")) : tokens.mid(argument, a.Close - argument);
            select += g(QStringLiteral("END )"));
            select.append(MakeQuotedName(a.Alias.isEmpty() ? valueName : valueName + u'_' + a.Alias, offset));
        }
    }
    select += g(QStringLiteral("FROM")) + tokens.mid(sourceBegin, sourceEnd - sourceBegin);
    if (!groups.isEmpty()) {
        select += g(QStringLiteral("GROUP BY"));
        for (int n = 0; n < groups.size(); ++n)
            select += (n > 0 ? g(QStringLiteral(",")) : TSqlTokens()) + TSqlTokens{MakeQuotedName(groups[n], offset)};
    }
    select += g(QStringLiteral(")"));
    return select;
}

TSqlTokens Unpivot(const TSqlTokens& tokens, int sourceBegin, int sourceEnd, int open, int close, bool includeNulls,
                   const QStringList& columns)
{
    const int offset = tokens[open].Offset;
    auto g = [&](const QString& sql) { return GeneratedTokens(sql, offset); };
    if (open + 5 >= close || !IsName(tokens[open + 1]) || !tokens[open + 2].IsWord(QLatin1StringView("FOR")) || !IsName(tokens[open + 3])
        || !tokens[open + 4].IsWord(QLatin1StringView("IN")) || !tokens[open + 5].IsOperator(QLatin1StringView("(")))
        throw Unsupported(QStringLiteral("UNPIVOT of several columns"));
    const QString valueColumn = tokens[open + 1].Name();
    const QString nameColumn = tokens[open + 3].Name();
    const int inClose = MatchingClose(tokens, open + 5);
    QList<QPair<QString, TSqlTokens>> unpivoted; // column and the value naming it
    QSet<QString> used;
    for (const TRange& item : SplitTopLevelList(tokens, open + 6, inClose)) {
        QString literal;
        const int end = WithoutAlias(tokens, item.first, item.second, literal, true);
        if (end - item.first != 1 || !IsName(tokens[item.first]))
            throw Unsupported(QStringLiteral("UNPIVOT of several columns"));
        const QString column = tokens[item.first].Name();
        used.insert(column);
        const TSqlTokens label = literal.isEmpty() ? TSqlTokens{MakeString(column, offset)}
                                                   : (end < item.second ? tokens.mid(item.second - 1, 1) : TSqlTokens());
        unpivoted.append({column, label});
    }
    TSqlTokens others;
    for (const QString& c : columns)
        if (!used.contains(c))
            others += TSqlTokens{MakeQuotedName(c, offset)} + g(QStringLiteral(","));
    TSqlTokens result = g(QStringLiteral("("));
    for (int n = 0; n < unpivoted.size(); ++n) {
        if (n > 0)
            result += g(QStringLiteral("UNION ALL"));
        const TSqlTokens column{MakeQuotedName(unpivoted[n].first, offset)};
        result += g(QStringLiteral("SELECT")) + others + unpivoted[n].second + TSqlTokens{MakeQuotedName(nameColumn, offset)}
                  + g(QStringLiteral(",")) + column + TSqlTokens{MakeQuotedName(valueColumn, offset)} + g(QStringLiteral("FROM"))
                  + tokens.mid(sourceBegin, sourceEnd - sourceBegin);
        if (!includeNulls)
            result += g(QStringLiteral("WHERE")) + column + g(QStringLiteral("IS NOT NULL"));
    }
    result += g(QStringLiteral(")"));
    return result;
}

} // namespace

void RewritePivots(TSqlTokens& tokens, const TRewriteContext& context)
{
    for (int i = int(tokens.size()) - 2; i > 0; --i) {
        const bool pivot = tokens[i].IsWord(QLatin1StringView("PIVOT"));
        if (!pivot && !tokens[i].IsWord(QLatin1StringView("UNPIVOT")))
            continue;
        int open = i + 1;
        bool includeNulls = false;
        if (pivot && tokens[open].IsWord(QLatin1StringView("XML")))
            throw Unsupported(QStringLiteral("PIVOT XML"));
        if (!pivot && open + 1 < tokens.size() && tokens[open + 1].IsWord(QLatin1StringView("NULLS"))) {
            includeNulls = tokens[open].IsWord(QLatin1StringView("INCLUDE"));
            open += 2;
        }
        if (open >= tokens.size() || !tokens[open].IsOperator(QLatin1StringView("(")))
            continue; // a name PIVOT, not the operator
        const int close = MatchingClose(tokens, open);
        if (close >= tokens.size())
            throw TEngineError::Oracle(907, QStringLiteral("missing right parenthesis"));
        const int sourceBegin = SourceStart(tokens, i);
        if (sourceBegin < 1 || !(tokens[sourceBegin - 1].IsWord(QLatin1StringView("FROM")) || tokens[sourceBegin - 1].IsOperator(QLatin1StringView(",")))
            || (sourceBegin < i && tokens[sourceBegin].IsOperator(QLatin1StringView(")"))))
            throw Unsupported(QStringLiteral("PIVOT over a join"));
        const QStringList columns = SourceColumns(tokens, sourceBegin, i, context);
        const TSqlTokens view = pivot ? Pivot(tokens, sourceBegin, i, open, close, columns)
                                      : Unpivot(tokens, sourceBegin, i, open, close, includeNulls, columns);
        tokens.remove(sourceBegin, close + 1 - sourceBegin);
        for (int k = 0; k < view.size(); ++k)
            tokens.insert(sourceBegin + k, view[k]);
        i = int(tokens.size()) - 1;
    }
}
