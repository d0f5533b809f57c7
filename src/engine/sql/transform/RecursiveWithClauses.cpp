// A recursive WITH query's SEARCH and CYCLE clauses, which SQLite lacks. The recursion carries
// hidden columns: each row's sort key (joined to its ancestors' keys for depth first order), its
// depth, and for CYCLE the trail of its ancestors' cycle keys. A row whose cycle key is on its
// parent's trail gets the mark and is not expanded; a second WITH query of the written name
// numbers the rows in the chosen order and leaves the hidden columns out.
#include "engine/sql/transform/TreeEdits.h"

#include "engine/sql/resolve/SqlResolver.h"

#include <map>
#include <set>

namespace {

QString Quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

const TFromItem* SelfReference(const std::vector<TFromItem>& from, const QString& name)
{
    for (const TFromItem& item : from) {
        if (item.Kind == TFromKind::Table && item.Name == QStringList{name})
            return &item;
        if (item.Kind == TFromKind::Join)
            if (const TFromItem* found = SelfReference(item.Sides, name))
                return found;
    }
    return nullptr;
}

void CollectWithQueries(const TQuery& query, std::set<const TWithQuery*>& found);

void CollectFromQueries(const std::vector<TFromItem>& from, std::set<const TWithQuery*>& found)
{
    for (const TFromItem& item : from) {
        if (item.Query)
            CollectWithQueries(*item.Query, found);
        CollectFromQueries(item.Sides, found);
    }
}

void CollectWithQueries(const TQuery& query, std::set<const TWithQuery*>& found)
{
    for (const TWithQuery& w : query.With) {
        found.insert(&w);
        CollectWithQueries(*w.Query, found);
    }
    for (const std::shared_ptr<TQuery>& side : {query.Left, query.Right})
        if (side)
            CollectWithQueries(*side, found);
    if (query.Block)
        CollectFromQueries(query.Block->From, found);
}

class TRecursiveWithEdit
{
public:
    TRecursiveWithEdit(const TWithQuery& w, const TSqlTokens& tokens)
        : W(w)
        , T(tokens)
        , Offset(tokens[w.Begin].Offset)
    {
    }

    TTreeEdit Make()
    {
        const TQuery& body = *W.Query;
        if (W.Columns.isEmpty())
            throw TResolveError{32039, QStringLiteral("recursive WITH clause must have column alias list"), Offset};
        std::vector<const TQueryBlock*> anchors;
        if (body.SetOperator != QLatin1StringView("UNION ALL") || !body.Right->Block || !AnchorBlocks(*body.Left, anchors))
            throw TResolveError{32040, QStringLiteral("recursive WITH clause must use a UNION ALL operation"), Offset};
        const TQueryBlock& member = *body.Right->Block;
        const TFromItem* self = SelfReference(member.From, W.Name);
        if (!self)
            throw TResolveError{32039, QStringLiteral("recursive WITH clause must reference itself"), Offset};
        const QString inner = Quoted(W.Name + QStringLiteral("$R"));
        const QString parent = self->Alias.isEmpty() ? Quoted(W.Name) : Quoted(self->Alias);

        Replace(W.Begin, inner);
        Replace(self->Begin, self->Alias.isEmpty() ? inner + QLatin1Char(' ') + Quoted(W.Name) : inner);
        QString hidden = QStringLiteral(", \"ora$key\", \"ora$depth\"");
        if (W.Cycle)
            hidden += QStringLiteral(", \"ora$trail\", %1").arg(Quoted(W.Cycle->Column));
        Insert(W.AsAt - 1, hidden);

        for (const TQueryBlock* anchor : anchors) {
            QString anchorColumns = QStringLiteral(", %1, 0").arg(W.Search ? SearchKey(*anchor) : QStringLiteral("''"));
            if (W.Cycle)
                anchorColumns += QStringLiteral(", '/' || %1 || '/', %2").arg(CycleKey(*anchor), Text(W.Cycle->DefaultAt));
            Insert(anchor->Items.back().End, anchorColumns);
        }

        const QString memberKey = W.Search ? SearchKey(member) : QStringLiteral("''");
        QString memberColumns = QStringLiteral(", %1, %2.\"ora$depth\" + 1")
                                    .arg(W.Search && !W.Search->BreadthFirst ? QStringLiteral("%1.\"ora$key\" || %2").arg(parent, memberKey) : memberKey, parent);
        if (W.Cycle) {
            const QString key = CycleKey(member);
            memberColumns += QStringLiteral(", %1.\"ora$trail\" || %2 || '/', CASE WHEN instr(%1.\"ora$trail\", '/' || %2 || '/') > 0 THEN %3 ELSE %4 END")
                                 .arg(parent, key, Text(W.Cycle->MarkAt), Text(W.Cycle->DefaultAt));
            // A marked row is not expanded.
            const QString unmarked = QStringLiteral("%1.%2 = %3").arg(parent, Quoted(W.Cycle->Column), Text(W.Cycle->DefaultAt));
            if (member.Where.empty()) {
                Insert(member.From.back().End, QStringLiteral(" WHERE ") + unmarked);
            } else {
                Insert(member.Where[0].Begin, QStringLiteral("("));
                Insert(member.Where[0].End, QStringLiteral(") AND ") + unmarked);
            }
        }
        Insert(member.Items.back().End, memberColumns);

        // The clauses after the query's bracket give way to the numbering query.
        const int clauses = body.End + 1;
        QStringList columns, outer, values;
        for (const QString& column : W.Columns)
            columns << Quoted(column), values << Quoted(column);
        outer = columns;
        if (W.Search) {
            outer << Quoted(W.Search->Column);
            values << QStringLiteral("row_number() over (order by %1\"ora$key\")")
                          .arg(W.Search->BreadthFirst ? QStringLiteral("\"ora$depth\", ") : QString());
        }
        if (W.Cycle)
            outer << Quoted(W.Cycle->Column), values << Quoted(W.Cycle->Column);
        const QString numbering = QStringLiteral(", %1 (%2) AS (SELECT %3 FROM %4)")
                                      .arg(Quoted(W.Name), outer.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), inner);

        TSqlTokens result;
        for (int k = W.Begin; k < clauses; ++k) {
            if (const auto at = Insertions.find(k); at != Insertions.end())
                result += at->second;
            if (const auto at = Replacements.find(k); at != Replacements.end())
                result += at->second;
            else
                result += T[k];
        }
        result += GeneratedTokens(numbering, Offset);
        return {W.Begin, W.End, result};
    }

private:
    const TWithQuery& W;
    const TSqlTokens& T;
    const int Offset;
    std::map<int, TSqlTokens> Insertions;   // before the token
    std::map<int, TSqlTokens> Replacements; // of the token

    // The anchor members: the blocks UNION ALL joins in front of the recursive member.
    static bool AnchorBlocks(const TQuery& query, std::vector<const TQueryBlock*>& blocks)
    {
        if (query.Block) {
            blocks.push_back(query.Block.get());
            return true;
        }
        return query.SetOperator == QLatin1StringView("UNION ALL") && AnchorBlocks(*query.Left, blocks) && AnchorBlocks(*query.Right, blocks);
    }

    void Insert(int at, const QString& text) { Insertions[at] += GeneratedTokens(text, Offset); }
    void Replace(int at, const QString& text) { Replacements[at] = GeneratedTokens(text, Offset); }

    QString Text(int at) const { return T[at].Text; }

    // The select item of a block that gives the named column.
    QString ItemText(const TQueryBlock& block, const QString& column) const
    {
        const int index = W.Columns.indexOf(column);
        if (index < 0)
            throw TResolveError{904, QStringLiteral("\"%1\": invalid identifier").arg(column), Offset};
        if (index >= int(block.Items.size()) || block.Items[index].IsStar)
            throw TResolveError{1789, QStringLiteral("query block has incorrect number of result columns"), Offset};
        const TExpr& e = block.Items[index].Expr;
        QStringList words;
        for (int k = e.Begin; k < e.End; ++k)
            words << T[k].Text;
        return QLatin1Char('(') + words.join(QLatin1Char(' ')) + QLatin1Char(')');
    }

    QString SearchKey(const TQueryBlock& block) const
    {
        QStringList arguments;
        for (const TOrderItem& item : W.Search->By) {
            if (item.Expr.Kind != TExprKind::Name || item.Expr.Parts.size() != 1)
                throw TResolveError{904, QStringLiteral("invalid identifier"), T[item.Expr.Begin].Offset};
            arguments << QString::number((item.Descending ? 1 : 0) | (item.NullsFirst ? 2 : 0)) << ItemText(block, item.Expr.Parts[0]);
        }
        return QStringLiteral("ora_sort_key(%1)").arg(arguments.join(QStringLiteral(", ")));
    }

    QString CycleKey(const TQueryBlock& block) const
    {
        QStringList arguments;
        for (const QString& column : W.Cycle->Columns)
            arguments << QStringLiteral("0") << ItemText(block, column);
        return QStringLiteral("ora_sort_key(%1)").arg(arguments.join(QStringLiteral(", ")));
    }
};

} // namespace

void EditRecursiveWithClauses(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits)
{
    std::set<const TWithQuery*> found;
    CollectWithQueries(query, found);
    ForEachExpression(query, [&](const TExpr& e) {
        if (e.Query)
            CollectWithQueries(*e.Query, found);
    });
    for (const TWithQuery* w : found)
        if (w->Search || w->Cycle)
            edits.push_back(TRecursiveWithEdit(*w, tokens).Make());
}
