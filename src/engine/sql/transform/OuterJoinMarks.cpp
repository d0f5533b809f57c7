// The (+) outer join of a query block as a LEFT JOIN of the tree: "FROM a, b WHERE a.x = b.y(+)
// AND b.z(+) = 5" becomes "FROM a LEFT JOIN b ON b.y = a.x AND b.z = 5" as the generator writes it.
#include "engine/sql/transform/OuterJoinMarks.h"

#include <QSet>

namespace {

const TExpr* FirstMark(const TExpr& e)
{
    if (e.OuterJoin)
        return &e;
    for (const TExpr& a : e.Args)
        if (const TExpr* mark = FirstMark(a))
            return mark;
    return nullptr;
}

// The first node of e, subqueries aside, that test holds for.
template <typename TTest>
const TExpr* FirstNode(const TExpr& e, TTest test)
{
    if (test(e))
        return &e;
    for (const TExpr& a : e.Args)
        if (const TExpr* found = FirstNode(a, test))
            return found;
    return nullptr;
}

void ClearMarks(TExpr& e)
{
    e.OuterJoin = false;
    for (TExpr& a : e.Args)
        ClearMarks(a);
}

// The conditions joined by AND, as Oracle reads each one against the outer join.
void Conjuncts(TExpr& e, std::vector<TExpr>& into)
{
    if (e.Kind == TExprKind::Binary && e.Text == QLatin1String("AND") && !e.Parenthesised) {
        Conjuncts(e.Args[0], into);
        Conjuncts(e.Args[1], into);
    } else {
        into.push_back(std::move(e));
    }
}

TExpr JoinedByAnd(std::vector<TExpr> conditions)
{
    TExpr joined = std::move(conditions[0]);
    for (size_t k = 1; k < conditions.size(); ++k) {
        TExpr both;
        both.Kind = TExprKind::Binary;
        both.Text = QStringLiteral("AND");
        both.Begin = joined.Begin;
        both.End = conditions[k].End;
        both.Args.push_back(std::move(joined));
        both.Args.push_back(std::move(conditions[k]));
        joined = std::move(both);
    }
    return joined;
}

class TOuterJoins
{
public:
    TOuterJoins(const TSqlTokens& tokens, const TResolution& resolution)
        : Tokens(tokens)
        , Sources(resolution.ColumnSources)
    {
    }

    void Query(TQuery& query)
    {
        for (TWithQuery& w : query.With)
            Query(*w.Query);
        if (query.Block)
            Block(*query.Block);
        for (const std::shared_ptr<TQuery>& side : {query.Left, query.Right})
            if (side)
                Query(*side);
        for (TOrderItem& o : query.OrderBy)
            NotHere(o.Expr);
        for (TExpr& e : query.RowLimit)
            NotHere(e);
    }

    // A statement changing one table: the queries within it are queries of their own, and its
    // WHERE reads the target alone, where marks filter as plain conditions do.
    void Dml(TDml& dml)
    {
        if (dml.Query)
            Query(*dml.Query);
        for (std::vector<TExpr>& row : dml.Rows)
            for (TExpr& e : row)
                NotHere(e);
        for (TSetItem& item : dml.Set)
            NotHere(item.Value);
        for (TExpr& e : dml.Returning)
            NotHere(e);
        if (dml.Where.empty())
            return;
        TQueryBlock block;
        block.From.push_back(dml.Target);
        block.Where = std::move(dml.Where);
        Block(block);
        dml.Where = std::move(block.Where);
    }

private:
    const TSqlTokens& Tokens;
    const QHash<int, TResolution::TColumnSource>& Sources;

    [[noreturn]] void Fail(int code, const QString& text, int token) const
    {
        throw TResolveError{code, text, Tokens.isEmpty() ? 0 : Tokens[qBound(0, token, int(Tokens.size()) - 1)].Offset};
    }

    // The subqueries of e, each a query of its own.
    void Subqueries(TExpr& e)
    {
        if (e.Query)
            Query(*e.Query);
        for (TExpr& a : e.Args)
            Subqueries(a);
        for (const std::shared_ptr<TWindow>& w : {e.Over, e.WithinGroup}) {
            if (!w)
                continue;
            for (TExpr& p : w->Partition)
                Subqueries(p);
            for (TOrderItem& o : w->Order)
                Subqueries(o.Expr);
        }
    }

    // A clause where Oracle takes no mark: the select list, ORDER BY, START WITH, CONNECT BY,
    // GROUP BY and HAVING.
    void NotHere(TExpr& e)
    {
        if (const TExpr* mark = FirstMark(e))
            Fail(30563, QStringLiteral("outer join operator (+) is not allowed here"), mark->End - 3);
        Subqueries(e);
    }

    void FromItem(TFromItem& item)
    {
        if (item.Query)
            Query(*item.Query);
        for (TFromItem& side : item.Sides)
            FromItem(side);
        for (TExpr& on : item.On) {
            if (const TExpr* mark = FirstMark(on))
                Fail(25156, QStringLiteral("old style outer join (+) cannot be used with ANSI joins"), mark->End - 3);
            Subqueries(on);
        }
    }

    void Block(TQueryBlock& block)
    {
        for (TFromItem& item : block.From)
            FromItem(item);
        for (TSelectItem& item : block.Items)
            NotHere(item.Expr);
        for (std::vector<TExpr>* clause : {&block.StartWith, &block.ConnectBy, &block.GroupBy, &block.Having})
            for (TExpr& e : *clause)
                NotHere(e);
        if (block.Where.empty())
            return;
        if (!FirstMark(block.Where[0])) {
            Subqueries(block.Where[0]);
            return;
        }
        std::vector<TExpr> conditions;
        Conjuncts(block.Where[0], conditions);
        block.Where.clear();
        Join(block, std::move(conditions));
    }

    // The index in block.From of the item a column name reads; -1 for a column of an outer
    // query, or of no item known.
    int ItemOf(const TQueryBlock& block, const TExpr& name) const
    {
        const auto source = Sources.constFind(Tokens[name.Begin].Offset);
        if (source != Sources.constEnd()) {
            if (source->Depth > 0)
                return -1;
            for (size_t k = 0; k < block.From.size(); ++k)
                if (Tokens[block.From[k].Begin].Offset == source->FromOffset)
                    return int(k);
            return -1;
        }
        // A source whose columns the resolver does not know (a pivot, a collection): its alias.
        if (name.Parts.size() != 2)
            return -1;
        for (size_t k = 0; k < block.From.size(); ++k) {
            const TFromItem& item = block.From[k];
            const QString alias = item.Alias.isEmpty() ? item.Name.value(item.Name.size() - 1) : item.Alias;
            if (name.Quoted[0] ? alias == name.Parts[0] : alias.compare(name.Parts[0], Qt::CaseInsensitive) == 0)
                return int(k);
        }
        return -1;
    }

    // The marked table of a condition holding marks, and the other tables it reads into after.
    int MarkedItem(const TQueryBlock& block, const TExpr& condition, QSet<int>& after) const
    {
        if (const TExpr* either = FirstNode(condition, [](const TExpr& e) { return e.Kind == TExprKind::Binary && e.Text == QLatin1String("OR"); }))
            Fail(1719, QStringLiteral("outer join operator (+) not allowed in operand of OR or IN"), either->Args[0].End);
        const TExpr* in = FirstNode(condition, [](const TExpr& e) {
            return (e.Kind == TExprKind::InList || e.Kind == TExprKind::InQuery) && FirstMark(e.Args[0]);
        });
        if (in)
            Fail(1719, QStringLiteral("outer join operator (+) not allowed in operand of OR or IN"), in->Args[0].End);
        const TExpr* subquery = FirstNode(condition, [](const TExpr& e) { return e.Query != nullptr; });
        if (subquery)
            Fail(1799, QStringLiteral("a column may not be outer-joined to a subquery"), subquery->Begin);
        int marked = -1;
        std::vector<const TExpr*> names;
        FirstNode(condition, [&](const TExpr& e) {
            if (e.Kind == TExprKind::Name)
                names.push_back(&e);
            return false;
        });
        for (const TExpr* name : names) {
            const int item = ItemOf(block, *name);
            if (!name->OuterJoin) {
                if (item >= 0)
                    after.insert(item);
                continue;
            }
            const int mark = name->End - 3;
            if (item < 0 && Sources.value(Tokens[name->Begin].Offset).Depth > 0)
                Fail(1705, QStringLiteral("an outer join cannot be specified on a correlation column"), mark);
            if (item < 0) // a column of a source whose columns are not known here
                Fail(0, QStringLiteral("Tarnwick-020: (+) on %1 is not supported by the embedded engine").arg(name->Parts.join(u'.')), mark);
            if (marked >= 0 && marked != item)
                Fail(1468, QStringLiteral("a predicate may reference only one outer-joined table"), mark);
            marked = item;
        }
        after.remove(marked);
        return marked;
    }

    void Join(TQueryBlock& block, std::vector<TExpr> conditions)
    {
        for (const TFromItem& item : block.From)
            if (item.Kind == TFromKind::Join)
                Fail(25156, QStringLiteral("old style outer join (+) cannot be used with ANSI joins"), FirstMark(conditions[0])->End - 3);
        struct TOuter
        {
            std::vector<TExpr> On;
            QSet<int> After;
            int Mark = 0; // the first mark, where a join that cannot be made fails
        };
        std::vector<TOuter> outer(block.From.size());
        std::vector<TExpr> kept;
        for (TExpr& condition : conditions) {
            Subqueries(condition);
            const TExpr* mark = FirstMark(condition);
            if (!mark) {
                kept.push_back(std::move(condition));
                continue;
            }
            QSet<int> after;
            const int item = MarkedItem(block, condition, after);
            TOuter& joined = outer[item];
            if (joined.On.empty())
                joined.Mark = mark->End - 3;
            joined.After.unite(after);
            ClearMarks(condition);
            joined.On.push_back(std::move(condition));
        }
        // Tables without marks stand first, as written; a block whose every table is marked
        // starts from its first table whose conditions read no other, whose marks then filter
        // as plain conditions do (so also a block of one table).
        std::vector<TFromItem> from;
        std::vector<bool> placed(block.From.size(), false);
        for (size_t k = 0; k < block.From.size(); ++k)
            if (outer[k].On.empty()) {
                from.push_back(block.From[k]);
                placed[k] = true;
            }
        if (from.empty()) {
            for (size_t k = 0; k < block.From.size() && from.empty(); ++k)
                if (outer[k].After.isEmpty()) {
                    from.push_back(block.From[k]);
                    placed[k] = true;
                    for (TExpr& on : outer[k].On)
                        kept.push_back(std::move(on));
                    outer[k].On.clear();
                }
            if (from.empty())
                Fail(1416, QStringLiteral("two tables cannot be outer-joined to each other"), outer[0].Mark);
        }
        for (size_t joinedCount = from.size(); joinedCount < block.From.size(); ++joinedCount) {
            int next = -1;
            for (size_t k = 0; k < block.From.size() && next < 0; ++k) {
                bool ready = !placed[k];
                for (const int before : std::as_const(outer[k].After))
                    ready = ready && placed[before];
                if (ready)
                    next = int(k);
            }
            if (next < 0) {
                for (size_t k = 0; k < block.From.size(); ++k)
                    if (!placed[k])
                        Fail(1416, QStringLiteral("two tables cannot be outer-joined to each other"), outer[k].Mark);
            }
            // "a, b LEFT JOIN c ON ...": SQLite joins the comma list and the joins from the
            // left, so the condition sees every table placed before.
            TFromItem join;
            join.Kind = TFromKind::Join;
            join.JoinType = QStringLiteral("LEFT");
            join.Begin = from.back().Begin;
            join.End = block.From[next].End;
            join.Sides.push_back(std::move(from.back()));
            join.Sides.push_back(block.From[next]);
            join.On.push_back(JoinedByAnd(std::move(outer[next].On)));
            from.back() = std::move(join);
            placed[next] = true;
        }
        block.From = std::move(from);
        if (!kept.empty())
            block.Where.push_back(JoinedByAnd(std::move(kept)));
    }
};

} // namespace

void JoinOuterJoinMarks(TQuery& query, const TSqlTokens& tokens, const TResolution& resolution)
{
    if (resolution.OuterJoinMarks)
        TOuterJoins(tokens, resolution).Query(query);
}

void JoinOuterJoinMarks(TDml& dml, const TSqlTokens& tokens, const TResolution& resolution)
{
    if (resolution.OuterJoinMarks)
        TOuterJoins(tokens, resolution).Dml(dml);
}
