// INSERT and UPDATE store every value through the function that fits it to its column's
// declared type (engine/ColumnFit), so that sizes, precision and scale hold as in Oracle.
#include "engine/EngineError.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"
#include "engine/sql/StaticTypes.h"
#include "engine/sql/generate/ColumnFitRule.h"

#include <algorithm>

namespace {

bool IsNameToken(const TSqlToken& t)
{
    return (t.Kind == TSqlTokenKind::Word && !IsReservedWord(t)) || t.Kind == TSqlTokenKind::QuotedName;
}

// The call that fits values to a column: the function and the arguments after the value.
struct TFit
{
    QString Function; // empty when the column takes values as they are
    TSqlTokens Arguments;
};

TFit FitFor(const TSchemaColumn& column, const QString& user, const QString& table, int offset)
{
    const TFitCall call = FitCallOf(ColumnFitOf(column, user, table));
    if (call.Function.isEmpty())
        return {};
    TSqlTokens arguments = TokenizeSql(call.Arguments);
    for (TSqlToken& t : arguments)
        t.Offset = offset;
    return {call.Function, arguments};
}

void AppendFitted(TSqlTokens& out, const TSqlTokens& tokens, int begin, int end, const TFit& fit)
{
    const bool plain = fit.Function.isEmpty() || (end - begin == 1 && tokens[begin].IsWord(QLatin1StringView("DEFAULT")));
    if (plain) {
        out += tokens.mid(begin, end - begin);
        return;
    }
    const int offset = tokens[begin].Offset;
    out << MakeWord(fit.Function, offset) << MakeOperator(QStringLiteral("("), offset);
    out += tokens.mid(begin, end - begin);
    out += fit.Arguments;
    out << MakeOperator(QStringLiteral(")"), offset);
}

// The ranges of a parenthesised list of expressions at open.
QList<QPair<int, int>> ListItems(const TSqlTokens& tokens, int open, int close)
{
    QList<QPair<int, int>> items;
    int depth = 0;
    int begin = open + 1;
    for (int i = open + 1; i < close; ++i) {
        if (tokens[i].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[i].IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && tokens[i].IsOperator(QLatin1StringView(","))) {
            items.append({begin, i});
            begin = i + 1;
        }
    }
    items.append({begin, close});
    return items;
}

// Reads "[schema.]table" at i; the table's columns, or null.
const QList<TSchemaColumn>* TableAt(const TSqlTokens& tokens, int& i, const TRewriteContext& context, QString& table)
{
    if (i + 2 < tokens.size() && tokens[i + 1].IsOperator(QLatin1StringView(".")))
        i += 2;
    if (i >= tokens.size() || !IsNameToken(tokens[i]))
        return nullptr;
    table = tokens[i].Name();
    auto it = context.Tables.constFind(table);
    ++i;
    return it == context.Tables.constEnd() ? nullptr : &*it;
}

// The target columns of "INSERT INTO [schema.]table [alias] [(columns)]", i left after them;
// false when the table or a column is not in the catalog.
bool InsertTargets(const TSqlTokens& tokens, const TRewriteContext& context, int& i, QString& table, QList<const TSchemaColumn*>& targets)
{
    if (tokens.size() < 4 || !tokens[1].IsWord(QLatin1StringView("INTO")))
        return false;
    i = 2;
    const QList<TSchemaColumn>* columns = TableAt(tokens, i, context, table);
    if (!columns)
        return false;
    if (i < tokens.size() && IsNameToken(tokens[i]) && !tokens[i].IsWord(QLatin1StringView("VALUES")))
        ++i; // alias
    if (i < tokens.size() && tokens[i].IsOperator(QLatin1StringView("(")) && !(i + 1 < tokens.size() && (tokens[i + 1].IsWord(QLatin1StringView("SELECT")) || tokens[i + 1].IsWord(QLatin1StringView("WITH"))))) {
        const int close = MatchingClose(tokens, i);
        for (const auto& [b, e] : ListItems(tokens, i, close)) {
            const TSchemaColumn* found = nullptr;
            const QString name = e > b ? tokens[e - 1].Name() : QString();
            for (const TSchemaColumn& c : *columns)
                if (c.Name == name)
                    found = &c;
            if (!found)
                return false; // SQLite names the unknown column
            targets.append(found);
        }
        i = close + 1;
    } else {
        for (const TSchemaColumn& c : *columns)
            targets.append(&c);
    }
    return true;
}

// Each VALUES row from k on gives a value to every target column, as Oracle requires of each.
void RefuseValueCounts(const TSqlTokens& tokens, int k, int targets)
{
    while (k < tokens.size() && tokens[k].IsOperator(QLatin1StringView("("))) {
        const int close = MatchingClose(tokens, k);
        if (close >= tokens.size())
            return; // SQLite reports the unclosed row
        const int values = int(ListItems(tokens, k, close).size());
        if (values < targets)
            throw TEngineError::Oracle(947, QStringLiteral("not enough values"));
        if (values > targets)
            throw TEngineError::Oracle(913, QStringLiteral("too many values"));
        k = close + 1;
        if (k >= tokens.size() || !tokens[k].IsOperator(QLatin1StringView(",")))
            return;
        ++k;
    }
}

void FitInsert(TSqlTokens& tokens, const TRewriteContext& context)
{
    int i = 0;
    QString table;
    QList<const TSchemaColumn*> targets;
    if (!InsertTargets(tokens, context, i, table, targets))
        return;
    if (i >= tokens.size())
        return;
    if (tokens[i].IsWord(QLatin1StringView("VALUES")))
        RefuseValueCounts(tokens, i + 1, int(targets.size()));
    QList<TFit> fits;
    bool any = false;
    for (const TSchemaColumn* c : targets) {
        fits.append(FitFor(*c, context.User, table, tokens[i].Offset));
        any = any || !fits.back().Function.isEmpty();
    }
    if (!any)
        return;
    TSqlTokens out = tokens.mid(0, i);
    if (tokens[i].IsWord(QLatin1StringView("VALUES"))) {
        out << tokens[i];
        int k = i + 1;
        while (k < tokens.size() && tokens[k].IsOperator(QLatin1StringView("("))) {
            const int close = MatchingClose(tokens, k);
            if (close >= tokens.size())
                return;
            const QList<QPair<int, int>> items = ListItems(tokens, k, close);
            out << tokens[k];
            for (int n = 0; n < items.size(); ++n) {
                if (n > 0)
                    out << MakeOperator(QStringLiteral(","), tokens[items[n].first - 1].Offset);
                if (items.size() == fits.size())
                    AppendFitted(out, tokens, items[n].first, items[n].second, fits[n]);
                else
                    out += tokens.mid(items[n].first, items[n].second - items[n].first);
            }
            out << tokens[close];
            k = close + 1;
            if (k < tokens.size() && tokens[k].IsOperator(QLatin1StringView(",")))
                out << tokens[k++];
            else
                break;
        }
        out += tokens.mid(k);
    } else {
        // INSERT ... query: the query's columns get names of their own, and the fitted values
        // are selected from them.
        const int offset = tokens[i].Offset;
        TSqlTokens names;
        out << MakeWord(QStringLiteral("SELECT"), offset);
        for (int n = 0; n < fits.size(); ++n) {
            const QString name = QStringLiteral("ORA$%1").arg(n + 1);
            if (n > 0) {
                out << MakeOperator(QStringLiteral(","), offset);
                names << MakeOperator(QStringLiteral(","), offset);
            }
            const TSqlTokens value{MakeQuotedName(name, offset)};
            AppendFitted(out, value, 0, 1, fits[n]);
            names << MakeQuotedName(name, offset);
        }
        out << MakeWord(QStringLiteral("FROM"), offset) << MakeOperator(QStringLiteral("("), offset) << MakeWord(QStringLiteral("WITH"), offset)
            << MakeQuotedName(QStringLiteral("ORA$SOURCE"), offset) << MakeOperator(QStringLiteral("("), offset);
        out += names;
        out << MakeOperator(QStringLiteral(")"), offset) << MakeWord(QStringLiteral("AS"), offset) << MakeOperator(QStringLiteral("("), offset);
        out += tokens.mid(i);
        out << MakeOperator(QStringLiteral(")"), offset) << MakeWord(QStringLiteral("SELECT"), offset) << MakeOperator(QStringLiteral("*"), offset)
            << MakeWord(QStringLiteral("FROM"), offset) << MakeQuotedName(QStringLiteral("ORA$SOURCE"), offset)
            << MakeOperator(QStringLiteral(")"), offset);
    }
    tokens = out;
}

void FitUpdate(TSqlTokens& tokens, const TRewriteContext& context)
{
    int i = 1;
    QString table;
    const QList<TSchemaColumn>* columns = TableAt(tokens, i, context, table);
    if (!columns)
        return;
    if (i < tokens.size() && IsNameToken(tokens[i]))
        ++i; // alias
    if (i >= tokens.size() || !tokens[i].IsWord(QLatin1StringView("SET")))
        return;
    int k = i + 1;
    int depth = 0;
    QList<QPair<int, int>> items;
    int begin = k;
    for (; k < tokens.size(); ++k) {
        const TSqlToken& t = tokens[k];
        if (t.IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (t.IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && t.IsOperator(QLatin1StringView(","))) {
            items.append({begin, k});
            begin = k + 1;
        } else if (depth == 0 && (t.IsWord(QLatin1StringView("WHERE")) || t.IsWord(QLatin1StringView("RETURNING"))))
            break;
    }
    items.append({begin, k});
    for (int n = int(items.size()) - 1; n >= 0; --n) {
        const auto [b, e] = items[n];
        // column = value, the column perhaps qualified by the alias; (a, b) = (query) stays.
        int eq = b;
        while (eq < e && !tokens[eq].IsOperator(QLatin1StringView("=")))
            ++eq;
        if (eq == b || eq >= e - 1 || !IsNameToken(tokens[eq - 1]))
            continue;
        const QString name = tokens[eq - 1].Name();
        const TSchemaColumn* column = nullptr;
        for (const TSchemaColumn& c : *columns)
            if (c.Name == name)
                column = &c;
        if (!column)
            continue;
        const TFit fit = FitFor(*column, context.User, table, tokens[eq].Offset);
        if (fit.Function.isEmpty())
            continue;
        TSqlTokens out;
        AppendFitted(out, tokens, eq + 1, e, fit);
        tokens.remove(eq + 1, e - eq - 1);
        for (int m = 0; m < out.size(); ++m)
            tokens.insert(eq + 1 + m, out[m]);
    }
}

} // namespace

void RewriteColumnFit(TSqlTokens& tokens, const TRewriteContext& context)
{
    if (tokens.isEmpty())
        return;
    if (tokens[0].IsWord(QLatin1StringView("INSERT")))
        FitInsert(tokens, context);
    else if (tokens[0].IsWord(QLatin1StringView("UPDATE")))
        FitUpdate(tokens, context);
}
