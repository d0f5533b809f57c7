// GROUP BY with ROLLUP, CUBE, GROUPING SETS or "()", and the GROUPING, GROUPING_ID and GROUP_ID
// functions, which SQLite lacks. The block's grouping sets (the product of its elements' sets)
// each become one branch of a UNION ALL: the block grouped by that set alone, where a grouping
// expression outside the set reads Null (outside aggregate arguments), GROUPING and GROUPING_ID
// are the set's bits and GROUP_ID() counts the earlier branches of the same set. The query's
// ORDER BY orders the union: a key that is a select item names its column, any other key is a
// hidden column each branch computes and the union's select list leaves out.
#include "engine/sql/transform/TreeEdits.h"

#include "engine/sql/parse/SqlParser.h"

#include "engine/sql/generate/OperatorRules.h"
#include "engine/sql/resolve/SqlResolver.h"

#include <algorithm>
#include <set>

namespace {

using TGroupingSet = std::vector<int>; // indexes into the block's distinct grouping expressions

// Oracle builds far more; a union of more branches would not be prepared in reasonable time.
constexpr size_t MaxGroupingSets = 4096;

[[noreturn]] void Unimplemented(int offset)
{
    throw TResolveError{3001, QStringLiteral("unimplemented feature"), offset};
}

bool IsCallOf(const TExpr& e, const char* name)
{
    return e.Kind == TExprKind::Call && e.Parts.size() == 1 && !e.Quoted[0] && !e.Over && e.Parts[0] == QLatin1String(name);
}

bool IsGroupingFunction(const TExpr& e)
{
    return IsCallOf(e, "GROUPING") || IsCallOf(e, "GROUPING_ID") || IsCallOf(e, "GROUP_ID");
}


class TGroupingSetsEdit
{
public:
    TGroupingSetsEdit(const TQuery& query, const TSqlTokens& tokens, const TColumnSources& columns)
        : Q(query), B(*query.Block), Tokens(tokens), Sources(columns)
    {
    }

    TTreeEdit Edit()
    {
        Sets = Product(B.Grouping);
        const int offset = Tokens[B.Begin].Offset;
        // Analytic functions see the rows of every grouping set at once, which branches of a
        // union do not: refused rather than computed per branch.
        if (Sets.size() > 1)
            for (const TExpr* e : Expressions())
                if (ExpressionHolds(*e, [](const TExpr& x) { return bool(x.Over); }))
                    Unimplemented(Tokens[e->Begin].Offset);
        // The ORDER BY written right after the block orders the union.
        const bool ordered = !Q.OrderBy.empty() && B.End < Tokens.size() && Tokens[B.End].IsWord(QLatin1StringView("ORDER"));
        TSqlTokens keys;
        if (ordered)
            keys = OrderKeys();
        TTreeEdit edit;
        edit.Begin = B.Begin;
        edit.End = ordered ? OrderEnd() : B.End;
        TSqlTokens& out = edit.Tokens;
        out += GeneratedTokens(B.Distinct ? QStringLiteral("SELECT DISTINCT") : QStringLiteral("SELECT"), offset);
        if (Hidden.empty()) {
            out += GeneratedTokens(QStringLiteral("*"), offset);
        } else {
            for (size_t k = 0; k < B.Items.size(); ++k) {
                if (k > 0)
                    out += GeneratedTokens(QStringLiteral(","), offset);
                out.append(MakeQuotedName(ItemName(B.Items[k]), offset));
            }
        }
        out += GeneratedTokens(QStringLiteral("FROM ("), offset);
        std::vector<std::set<int>> earlier;
        for (size_t s = 0; s < Sets.size(); ++s) {
            const std::set<int> set(Sets[s].begin(), Sets[s].end());
            const int groupId = int(std::count(earlier.begin(), earlier.end(), set));
            earlier.push_back(set);
            if (s > 0)
                out += GeneratedTokens(QStringLiteral("UNION ALL"), offset);
            out += Branch(Sets[s], set, groupId);
        }
        out += GeneratedTokens(QStringLiteral(")"), offset);
        if (ordered)
            out += GeneratedTokens(QStringLiteral("ORDER BY"), Tokens[B.End].Offset) + keys;
        return edit;
    }

private:
    const TQuery& Q;
    const TQueryBlock& B;
    const TSqlTokens& Tokens;
    const TColumnSources& Sources; // the columns the resolver found names to be
    std::vector<const TExpr*> Grouped; // each distinct grouping expression
    QStringList Keys;                   // and its key
    std::vector<TGroupingSet> Sets;
    std::vector<const TExpr*> Hidden;   // ORDER BY keys the branches compute as "G$n"

    // The select items, HAVING and the ORDER BY keys: where grouping expressions read Null.
    std::vector<const TExpr*> Expressions() const
    {
        std::vector<const TExpr*> all;
        for (const TSelectItem& item : B.Items)
            all.push_back(&item.Expr);
        for (const TExpr& e : B.Having)
            all.push_back(&e);
        for (const TOrderItem& o : Q.OrderBy)
            all.push_back(&o.Expr);
        return all;
    }

    // A key comparing two expressions: their tokens, names as Oracle holds them, and a column
    // by its source, so that a qualified and a bare name of one column are one grouping
    // expression and same-named columns of two tables are two. A name the resolver did not take
    // for a column (an alias, a name the transformations wrote) is its name without qualifiers.
    QString Key(const TExpr& e) const
    {
        auto isName = [&](int i) { return Tokens[i].Kind == TSqlTokenKind::Word || Tokens[i].Kind == TSqlTokenKind::QuotedName; };
        QString key;
        for (int i = e.Begin; i < e.End; ++i) {
            if (!isName(i)) {
                key += Tokens[i].Text + u' ';
                continue;
            }
            int last = i; // qualifiers and their dots up to the name itself
            while (last + 2 < e.End && Tokens[last + 1].IsOperator(QLatin1StringView(".")) && isName(last + 2))
                last += 2;
            const QString name = Tokens[last].Name();
            const auto column = Sources.constFind(Tokens[i].Offset);
            if (column != Sources.constEnd() && column->Column.compare(name, Qt::CaseInsensitive) == 0)
                key += QStringLiteral("%1.%2 ").arg(column->FromOffset).arg(column->Column);
            else
                key += name + u' ';
            i = last;
        }
        return key;
    }

    int IndexOf(const TExpr& e)
    {
        const QString key = Key(e);
        const qsizetype found = Keys.indexOf(key);
        if (found >= 0)
            return int(found);
        Keys << key;
        Grouped.push_back(&e);
        return int(Keys.size()) - 1;
    }

    int Find(const TExpr& e) const { return int(Keys.indexOf(Key(e))); }

    TGroupingSet Columns(const TGroupingElement& element)
    {
        TGroupingSet set;
        for (const TExpr& e : element.Exprs)
            set.push_back(IndexOf(e));
        return set;
    }

    void CheckCount(size_t count, const TGroupingElement& element) const
    {
        if (count > MaxGroupingSets)
            Unimplemented(Tokens[element.Begin].Offset);
    }

    std::vector<TGroupingSet> ElementSets(const TGroupingElement& element)
    {
        std::vector<TGroupingSet> sets;
        switch (element.Kind) {
        case TGroupingElement::Expression:
        case TGroupingElement::Composite:
        case TGroupingElement::Empty:
            sets.push_back(Columns(element));
            break;
        case TGroupingElement::Rollup: {
            // (a, b, c), (a, b), (a), ()
            std::vector<TGroupingSet> columns;
            for (const TGroupingElement& c : element.Elements)
                columns.push_back(Columns(c));
            for (size_t n = columns.size() + 1; n-- > 0;) {
                TGroupingSet set;
                for (size_t k = 0; k < n; ++k)
                    set.insert(set.end(), columns[k].begin(), columns[k].end());
                sets.push_back(std::move(set));
            }
            break;
        }
        case TGroupingElement::Cube: {
            // every subset, the whole first
            std::vector<TGroupingSet> columns;
            for (const TGroupingElement& c : element.Elements)
                columns.push_back(Columns(c));
            if (columns.size() > 12)
                Unimplemented(Tokens[element.Begin].Offset);
            for (int mask = (1 << columns.size()) - 1; mask >= 0; --mask) {
                TGroupingSet set;
                for (size_t k = 0; k < columns.size(); ++k)
                    if (mask & (1 << (columns.size() - 1 - k)))
                        set.insert(set.end(), columns[k].begin(), columns[k].end());
                sets.push_back(std::move(set));
            }
            break;
        }
        case TGroupingElement::Sets:
            for (const TGroupingElement& e : element.Elements) {
                std::vector<TGroupingSet> inner = ElementSets(e);
                sets.insert(sets.end(), inner.begin(), inner.end());
                CheckCount(sets.size(), element);
            }
            break;
        }
        return sets;
    }

    // Elements written one after another group by every combination of their sets.
    std::vector<TGroupingSet> Product(const std::vector<TGroupingElement>& elements)
    {
        std::vector<TGroupingSet> product{{}};
        for (const TGroupingElement& element : elements) {
            const std::vector<TGroupingSet> sets = ElementSets(element);
            CheckCount(product.size() * sets.size(), element);
            std::vector<TGroupingSet> next;
            for (const TGroupingSet& left : product)
                for (const TGroupingSet& right : sets) {
                    TGroupingSet joined = left;
                    joined.insert(joined.end(), right.begin(), right.end());
                    next.push_back(std::move(joined));
                }
            product = std::move(next);
        }
        return product;
    }

    QString ItemName(const TSelectItem& item) const
    {
        if (item.IsStar)
            Unimplemented(Tokens[item.Begin].Offset);
        if (!item.Alias.isEmpty())
            return item.Alias;
        if (item.Expr.Kind == TExprKind::Name && !item.Expr.Parenthesised)
            return item.Expr.Parts.back();
        return OracleHeading(Tokens, item.Begin, item.End);
    }

    // The tokens of e for the branch of set: grouping expressions outside it are Null and the
    // grouping functions constants; aggregate arguments and subqueries stay as written.
    TSqlTokens ForSet(const TExpr& e, const std::set<int>& set, int groupId) const
    {
        std::vector<TTreeEdit> replaced;
        Replace(e, set, groupId, replaced);
        std::sort(replaced.begin(), replaced.end(), [](const TTreeEdit& a, const TTreeEdit& b) { return a.Begin < b.Begin; });
        TSqlTokens out;
        int copied = e.Begin;
        for (const TTreeEdit& r : replaced) {
            out += Tokens.mid(copied, r.Begin - copied);
            out += r.Tokens;
            copied = r.End;
        }
        out += Tokens.mid(copied, e.End - copied);
        return out;
    }

    void Replace(const TExpr& e, const std::set<int>& set, int groupId, std::vector<TTreeEdit>& replaced) const
    {
        const int offset = Tokens[e.Begin].Offset;
        auto constant = [&](long long value) { replaced.push_back({e.Begin, e.End, GeneratedTokens(QString::number(value), offset)}); };
        if (IsCallOf(e, "GROUP_ID")) {
            constant(groupId);
            return;
        }
        if (IsCallOf(e, "GROUPING") || IsCallOf(e, "GROUPING_ID")) {
            long long bits = 0;
            for (const TExpr& a : e.Args) {
                const int n = Find(a);
                if (n < 0)
                    throw TResolveError{979, QStringLiteral("not a GROUP BY expression"), Tokens[a.Begin].Offset};
                bits = bits * 2 + (set.count(n) ? 0 : 1);
            }
            constant(bits);
            return;
        }
        if (IsAggregateCall(e) || e.Kind == TExprKind::Keyword || e.Query)
            return;
        if (e.Kind != TExprKind::Literal) {
            const int n = Find(e);
            if (n >= 0) {
                if (!set.count(n))
                    replaced.push_back({e.Begin, e.End, GeneratedTokens(QStringLiteral("NULL"), offset)});
                return;
            }
        }
        for (const TExpr& a : e.Args)
            Replace(a, set, groupId, replaced);
        if (e.Over) {
            for (const TExpr& p : e.Over->Partition)
                Replace(p, set, groupId, replaced);
            for (const TOrderItem& o : e.Over->Order)
                Replace(o.Expr, set, groupId, replaced);
        }
    }

    // SELECT items AS names [, hidden keys] FROM ... WHERE ... GROUP BY the set HAVING ...
    TSqlTokens Branch(const TGroupingSet& columns, const std::set<int>& set, int groupId) const
    {
        const int offset = Tokens[B.Begin].Offset;
        TSqlTokens out{Tokens[B.Begin]};
        for (size_t k = 0; k < B.Items.size(); ++k) {
            if (k > 0)
                out += GeneratedTokens(QStringLiteral(","), offset);
            out += ForSet(B.Items[k].Expr, set, groupId);
            out += GeneratedTokens(QStringLiteral("AS"), offset);
            out.append(MakeQuotedName(ItemName(B.Items[k]), offset));
        }
        for (size_t k = 0; k < Hidden.size(); ++k) {
            out += GeneratedTokens(QStringLiteral(","), offset) + ForSet(*Hidden[k], set, groupId);
            out += GeneratedTokens(QStringLiteral("AS \"G$%1\"").arg(k + 1), offset);
        }
        const int groupBy = B.Grouping.empty() ? (B.Having.empty() ? B.End : B.Having[0].Begin - 1) : B.Grouping[0].Begin - 2;
        out += Tokens.mid(B.Items.back().End, groupBy - B.Items.back().End);
        std::set<int> written;
        for (const int n : columns) {
            if (!written.insert(n).second)
                continue;
            out += GeneratedTokens(written.size() == 1 ? QStringLiteral("GROUP BY") : QStringLiteral(","), offset);
            out += NodeTokens(Tokens, *Grouped[n]);
        }
        // The grand total is a group like any other: one row over the rows there are, none
        // over no rows, and never a row per row, which the block without GROUP BY would give.
        if (written.empty())
            out += GeneratedTokens(QStringLiteral("GROUP BY NULL"), offset);
        if (!B.Having.empty())
            out += GeneratedTokens(QStringLiteral("HAVING"), offset) + ForSet(B.Having[0], set, groupId);
        return out;
    }

    // Past the last ORDER BY key and its direction words.
    int OrderEnd() const
    {
        int end = Q.OrderBy.back().Expr.End;
        while (end < Tokens.size()
               && (Tokens[end].IsWord(QLatin1StringView("ASC")) || Tokens[end].IsWord(QLatin1StringView("DESC"))
                   || Tokens[end].IsWord(QLatin1StringView("NULLS")) || Tokens[end].IsWord(QLatin1StringView("FIRST"))
                   || Tokens[end].IsWord(QLatin1StringView("LAST"))))
            ++end;
        return end;
    }

    // The union's ORDER BY keys: a position as written, a select item by its name, any other key
    // a hidden column.
    TSqlTokens OrderKeys()
    {
        TSqlTokens out;
        for (size_t k = 0; k < Q.OrderBy.size(); ++k) {
            const TExpr& key = Q.OrderBy[k].Expr;
            const int offset = Tokens[key.Begin].Offset;
            if (k > 0)
                out += GeneratedTokens(QStringLiteral(","), offset);
            const int end = k + 1 < Q.OrderBy.size() ? Q.OrderBy[k + 1].Expr.Begin - 1 : OrderEnd();
            const bool position = key.Kind == TExprKind::Literal && Tokens[key.Begin].Kind == TSqlTokenKind::Number;
            int item = -1;
            for (size_t n = 0; n < B.Items.size() && item < 0 && !position; ++n) {
                const TSelectItem& s = B.Items[n];
                const bool alias = key.Kind == TExprKind::Name && key.Parts.size() == 1 && !s.Alias.isEmpty() && key.Parts[0] == s.Alias;
                if (alias || (!s.IsStar && Key(s.Expr) == Key(key)))
                    item = int(n);
            }
            if (position) {
                out += NodeTokens(Tokens, key);
            } else if (item >= 0) {
                out.append(MakeQuotedName(ItemName(B.Items[item]), offset));
            } else {
                Hidden.push_back(&key);
                out += GeneratedTokens(QStringLiteral("\"G$%1\"").arg(Hidden.size()), offset);
            }
            out += Tokens.mid(key.End, end - key.End); // ASC, DESC, NULLS FIRST|LAST
        }
        return out;
    }
};

// A block the rule rewrites: one grouping by more than plain expressions, or one reading a
// grouping function.
bool NeedsGroupingSets(const TQuery& query)
{
    const TQueryBlock& b = *query.Block;
    for (const TGroupingElement& element : b.Grouping)
        if (element.Kind != TGroupingElement::Expression && element.Kind != TGroupingElement::Composite)
            return true;
    if (b.Grouping.empty())
        return false;
    auto reads = [](const TExpr& e) { return ExpressionHolds(e, IsGroupingFunction); };
    for (const TSelectItem& item : b.Items)
        if (reads(item.Expr))
            return true;
    for (const TExpr& e : b.Having)
        if (reads(e))
            return true;
    for (const TOrderItem& o : query.OrderBy)
        if (reads(o.Expr))
            return true;
    return false;
}

} // namespace

void EditGroupingSets(const TQuery& query, const TSqlTokens& tokens, const TColumnSources& columns, std::vector<TTreeEdit>& edits)
{
    ForEachQuery(query, [&](const TQuery& q) {
        if (q.Block && NeedsGroupingSets(q))
            edits.push_back(TGroupingSetsEdit(q, tokens, columns).Edit());
    });
}
