// PIVOT and UNPIVOT in FROM, which SQLite lacks, become inline views:
//   source PIVOT (agg(x) [AS a], ... FOR c IN (v [AS n], ...))
// is (SELECT the kept columns, agg(CASE WHEN c = v THEN x END) AS "N_A", ... FROM source GROUP BY
// the kept columns), the kept columns being those neither pivoted nor read by an aggregate; and
//   source UNPIVOT [INCLUDE|EXCLUDE NULLS] (m FOR n IN (c [AS 'label'], ...))
// is (SELECT the kept columns, 'C' AS n, c AS m FROM source [WHERE c IS NOT NULL] UNION ALL ...).
// Several FOR columns compare (or label) each of them; several measures read a column each.
#include "engine/sql/transform/TreeEdits.h"

#include "engine/sql/generate/OperatorRules.h"
#include "engine/sql/resolve/SqlResolver.h"

#include <QHash>

namespace {

[[noreturn]] void Fail(int code, const QString& text, const TSqlTokens& tokens, int at)
{
    throw TResolveError{code, text, tokens[std::min(at, int(tokens.size()) - 1)].Offset};
}

// A value of PIVOT's IN list as Oracle heads its column: the text as written, words upper-case.
QString ValueText(const TSqlTokens& tokens, const TExpr& e)
{
    QString text;
    for (int i = e.Begin; i < e.End; ++i)
        text += tokens[i].Kind == TSqlTokenKind::Word ? tokens[i].Text.toUpper() : tokens[i].Text;
    return text;
}

// The names of columns the expression reads, subqueries aside.
void ReadNames(const TExpr& e, QSet<QString>& into)
{
    if (e.Kind == TExprKind::Name)
        into.insert(e.Parts.back());
    for (const TExpr& a : e.Args)
        ReadNames(a, into);
    if (e.WithinGroup)
        for (const TOrderItem& o : e.WithinGroup->Order)
            ReadNames(o.Expr, into);
}

// Each name of names must be a column of the source (ORA-00904).
void CheckColumns(const QStringList& names, const QStringList& sourceColumns, const TSqlTokens& tokens, int at)
{
    for (const QString& name : names)
        if (!sourceColumns.contains(name))
            Fail(904, QStringLiteral("\"%1\": invalid identifier").arg(name), tokens, at);
}

// A list that must have as many entries as the FOR (or measure) columns.
void CheckCount(qsizetype count, qsizetype expected, const TSqlTokens& tokens, int at)
{
    if (count > expected)
        Fail(913, QStringLiteral("too many values"), tokens, at);
    if (count < expected)
        Fail(947, QStringLiteral("not enough values"), tokens, at);
}

QString Quoted(const QString& name)
{
    return MakeQuotedName(name).Text;
}

// The columns of the query's result, as far as the schema and its select lists tell; false
// when a "*" meets a source whose columns are not known.
bool QueryColumns(const TQuery& query, const TSqlTokens& tokens, const TSchemaTables& tables,
                  const QHash<QString, const TWithQuery*>& with, QStringList& columns);

bool SourceColumns(const TFromItem& item, const TSqlTokens& tokens, const TSchemaTables& tables,
                   const QHash<QString, const TWithQuery*>& with, QStringList& columns)
{
    if (item.Kind == TFromKind::Subquery)
        return QueryColumns(*item.Query, tokens, tables, with, columns);
    if (item.Kind != TFromKind::Table)
        return false;
    if (const TWithQuery* w = item.Name.size() == 1 ? with.value(item.Name[0]) : nullptr) {
        if (!w->Columns.isEmpty()) {
            columns += w->Columns;
            return true;
        }
        return QueryColumns(*w->Query, tokens, tables, with, columns);
    }
    const auto table = tables.constFind(item.Name.back().toUpper());
    if (table == tables.constEnd())
        return false;
    for (const TSchemaColumn& c : *table)
        columns << (c.Quoted ? c.StoredName : c.Name);
    return true;
}

bool QueryColumns(const TQuery& query, const TSqlTokens& tokens, const TSchemaTables& tables,
                  const QHash<QString, const TWithQuery*>& with, QStringList& columns)
{
    const TQuery* leftmost = &query;
    while (!leftmost->Block && leftmost->Left)
        leftmost = leftmost->Left.get();
    if (!leftmost->Block)
        return false;
    const TQueryBlock& b = *leftmost->Block;
    for (const TSelectItem& item : b.Items) {
        if (!item.IsStar) {
            if (!item.Alias.isEmpty())
                columns << item.Alias;
            else if (item.Expr.Kind == TExprKind::Name)
                columns << item.Expr.Parts.back();
            else
                columns << OracleHeading(tokens, item.Begin, item.End);
            continue;
        }
        const QString qualifier = item.Expr.Parts.isEmpty() ? QString() : item.Expr.Parts.back();
        for (const TFromItem& from : b.From) {
            const QString name = from.Alias.isEmpty() && !from.Name.isEmpty() ? from.Name.back() : from.Alias;
            if (!qualifier.isEmpty() && name.compare(qualifier, Qt::CaseInsensitive) != 0)
                continue;
            if (!SourceColumns(from, tokens, tables, with, columns))
                return false;
        }
    }
    return true;
}

class TPivotEdit
{
public:
    TPivotEdit(const TFromItem& item, const TSqlTokens& tokens, const QStringList& sourceColumns)
        : P(*item.Pivot), Item(item), Tokens(tokens), Columns(PivotColumns(P, sourceColumns, tokens))
    {
    }

    TTreeEdit Edit() const
    {
        const int offset = Tokens[P.Begin].Offset;
        TTreeEdit edit{Item.Begin, P.End, GeneratedTokens(QStringLiteral("("), offset)};
        edit.Tokens += P.Unpivot ? Unpivot() : Pivot();
        edit.Tokens += GeneratedTokens(QStringLiteral(")"), Tokens[P.End - 1].Offset);
        return edit;
    }

private:
    const TPivot& P;
    const TFromItem& Item;
    const TSqlTokens& Tokens;
    TPivotColumns Columns;

    TSqlTokens Source() const { return Tokens.mid(P.Source.Begin, P.Source.End - P.Source.Begin); }

    TSqlTokens Kept(int offset) const
    {
        TSqlTokens out;
        for (const QString& c : Columns.Kept)
            out += TSqlTokens{MakeQuotedName(c, offset)} + GeneratedTokens(QStringLiteral(","), offset);
        return out;
    }

    TSqlTokens Pivot() const
    {
        const int offset = Tokens[P.Begin].Offset;
        TSqlTokens out = GeneratedTokens(QStringLiteral("SELECT"), offset) + Kept(offset);
        int made = 0;
        for (const TPivot::TInItem& in : P.In) {
            TSqlTokens match;
            for (size_t k = 0; k < in.Values.size(); ++k) {
                if (k > 0)
                    match += GeneratedTokens(QStringLiteral("AND"), offset);
                match += TSqlTokens{MakeQuotedName(P.For[int(k)], offset)} + GeneratedTokens(QStringLiteral("="), offset)
                         + NodeTokens(Tokens, in.Values[k]);
            }
            for (const TPivot::TAggregate& a : P.Aggregates) {
                if (made > 0)
                    out += GeneratedTokens(QStringLiteral(","), offset);
                // agg([DISTINCT] CASE WHEN match THEN x END [, other arguments]) [WITHIN GROUP ...]
                const TExpr& call = a.Call;
                const TExpr& x = call.Args[0];
                out += Tokens.mid(call.Begin, x.Begin - call.Begin);
                out += GeneratedTokens(QStringLiteral("CASE WHEN"), offset) + match + GeneratedTokens(QStringLiteral("THEN"), offset);
                out += x.Kind == TExprKind::Star ? GeneratedTokens(QStringLiteral("1"), offset) : NodeTokens(Tokens, x);
                out += GeneratedTokens(QStringLiteral("END"), offset);
                out += Tokens.mid(x.End, call.End - x.End);
                out += GeneratedTokens(QStringLiteral("AS"), offset);
                out.append(MakeQuotedName(Columns.Made[made++], offset));
            }
        }
        out += GeneratedTokens(QStringLiteral("FROM"), offset) + Source();
        for (qsizetype k = 0; k < Columns.Kept.size(); ++k)
            out += GeneratedTokens(k == 0 ? QStringLiteral("GROUP BY") : QStringLiteral(","), offset)
                   + TSqlTokens{MakeQuotedName(Columns.Kept[k], offset)};
        return out;
    }

    TSqlTokens Unpivot() const
    {
        const int offset = Tokens[P.Begin].Offset;
        TSqlTokens out;
        for (size_t n = 0; n < P.In.size(); ++n) {
            const TPivot::TInItem& in = P.In[n];
            if (n > 0)
                out += GeneratedTokens(QStringLiteral("UNION ALL"), offset);
            out += GeneratedTokens(QStringLiteral("SELECT"), offset) + Kept(offset);
            for (qsizetype k = 0; k < P.For.size(); ++k) {
                // Without labels, the value names its columns: 'Q1', or 'A_B' for (a, b).
                if (in.Labels.empty())
                    out.append(MakeString(in.Columns.join(u'_'), offset));
                else
                    out += NodeTokens(Tokens, in.Labels[k]);
                out += GeneratedTokens(QStringLiteral("AS"), offset) + TSqlTokens{MakeQuotedName(P.For[k], offset)}
                       + GeneratedTokens(QStringLiteral(","), offset);
            }
            for (qsizetype k = 0; k < P.Measures.size(); ++k) {
                if (k > 0)
                    out += GeneratedTokens(QStringLiteral(","), offset);
                out += TSqlTokens{MakeQuotedName(in.Columns[k], offset)} + GeneratedTokens(QStringLiteral("AS"), offset)
                       + TSqlTokens{MakeQuotedName(P.Measures[k], offset)};
            }
            out += GeneratedTokens(QStringLiteral("FROM"), offset) + Source();
            if (!P.IncludeNulls) {
                // A row whose measures are all Null is left out.
                QStringList nulls;
                for (const QString& c : in.Columns)
                    nulls << Quoted(c) + QStringLiteral(" IS NULL");
                out += GeneratedTokens(QStringLiteral("WHERE NOT (%1)").arg(nulls.join(QStringLiteral(" AND "))), offset);
            }
        }
        return out;
    }
};

void CollectWith(const TQuery& query, QHash<QString, const TWithQuery*>& with)
{
    ForEachQuery(query, [&](const TQuery& q) {
        for (const TWithQuery& w : q.With)
            with.insert(w.Name, &w);
    });
}

void EditFromItem(const TFromItem& item, const TSqlTokens& tokens, const TSchemaTables& tables,
                  const QHash<QString, const TWithQuery*>& with, std::vector<TTreeEdit>& edits)
{
    for (const TFromItem& side : item.Sides)
        EditFromItem(side, tokens, tables, with, edits);
    if (!item.Pivot)
        return;
    QStringList columns;
    if (!SourceColumns(item.Pivot->Source, tokens, tables, with, columns))
        throw TResolveError{3001, QStringLiteral("unimplemented feature"), tokens[item.Pivot->Begin].Offset};
    edits.push_back(TPivotEdit(item, tokens, columns).Edit());
}

} // namespace

TPivotColumns PivotColumns(const TPivot& pivot, const QStringList& sourceColumns, const TSqlTokens& tokens)
{
    TPivotColumns columns;
    if (pivot.Unpivot) {
        QStringList unpivoted;
        for (const TPivot::TInItem& in : pivot.In) {
            CheckCount(in.Columns.size(), pivot.Measures.size(), tokens, in.Begin);
            if (!in.Labels.empty())
                CheckCount(qsizetype(in.Labels.size()), pivot.For.size(), tokens, in.Begin);
            CheckColumns(in.Columns, sourceColumns, tokens, in.Begin);
            unpivoted += in.Columns;
        }
        for (const QString& c : sourceColumns)
            if (!unpivoted.contains(c))
                columns.Kept << c;
        columns.Made = pivot.For + pivot.Measures;
        return columns;
    }
    CheckColumns(pivot.For, sourceColumns, tokens, pivot.Begin);
    QSet<QString> read(pivot.For.begin(), pivot.For.end());
    int unnamed = 0;
    for (const TPivot::TAggregate& a : pivot.Aggregates) {
        if (!IsAggregateCall(a.Call) || a.Call.Args.empty())
            Fail(56902, QStringLiteral("expect aggregate function inside pivot operation"), tokens, a.Call.Begin);
        ReadNames(a.Call, read);
        unnamed += a.Alias.isEmpty() ? 1 : 0;
    }
    if (pivot.Aggregates.size() > 1 && unnamed > 0)
        Fail(918, QStringLiteral("column ambiguously defined"), tokens, pivot.Begin);
    for (const QString& c : sourceColumns)
        if (!read.contains(c))
            columns.Kept << c;
    for (const TPivot::TInItem& in : pivot.In) {
        CheckCount(qsizetype(in.Values.size()), pivot.For.size(), tokens, in.Begin);
        QString name = in.Alias;
        if (name.isEmpty()) {
            QStringList values;
            for (const TExpr& v : in.Values)
                values << ValueText(tokens, v);
            name = values.join(u'_');
        }
        for (const TPivot::TAggregate& a : pivot.Aggregates)
            columns.Made << (a.Alias.isEmpty() ? name : name + u'_' + a.Alias);
    }
    return columns;
}

void EditPivots(const TQuery& query, const TSqlTokens& tokens, const TSchemaTables& tables, std::vector<TTreeEdit>& edits)
{
    QHash<QString, const TWithQuery*> with;
    CollectWith(query, with);
    ForEachQuery(query, [&](const TQuery& q) {
        if (q.Block)
            for (const TFromItem& item : q.Block->From)
                EditFromItem(item, tokens, tables, with, edits);
    });
}
