// The walk over a parsed query and the rounds that apply the transformations' edits.
#include "engine/sql/transform/TreeEdits.h"

#include "engine/sql/parse/SqlParser.h"

#include <algorithm>

namespace {

void VisitQuery(const TQuery& query, const std::function<void(const TExpr&)>& visit);

void VisitExpression(const TExpr& e, const std::function<void(const TExpr&)>& visit)
{
    visit(e);
    for (const TExpr& a : e.Args)
        VisitExpression(a, visit);
    for (const std::shared_ptr<TWindow>& w : {e.Over, e.WithinGroup}) {
        if (!w)
            continue;
        for (const TExpr& p : w->Partition)
            VisitExpression(p, visit);
        for (const TOrderItem& o : w->Order)
            VisitExpression(o.Expr, visit);
    }
    if (e.Query)
        VisitQuery(*e.Query, visit);
}

void VisitFrom(const TFromItem& item, const std::function<void(const TExpr&)>& visit)
{
    if (item.Query)
        VisitQuery(*item.Query, visit);
    if (item.Pivot)
        VisitFrom(item.Pivot->Source, visit);
    for (const TFromItem& side : item.Sides)
        VisitFrom(side, visit);
    for (const TExpr& on : item.On)
        VisitExpression(on, visit);
}

void VisitQuery(const TQuery& query, const std::function<void(const TExpr&)>& visit)
{
    for (const TWithQuery& w : query.With)
        VisitQuery(*w.Query, visit);
    if (query.Block) {
        const TQueryBlock& b = *query.Block;
        for (const TSelectItem& item : b.Items)
            VisitExpression(item.Expr, visit);
        for (const TFromItem& from : b.From)
            VisitFrom(from, visit);
        for (const std::vector<TExpr>* list : {&b.Where, &b.StartWith, &b.ConnectBy, &b.GroupBy, &b.Having})
            for (const TExpr& e : *list)
                VisitExpression(e, visit);
    }
    for (const std::shared_ptr<TQuery>& side : {query.Left, query.Right})
        if (side)
            VisitQuery(*side, visit);
    for (const TOrderItem& o : query.OrderBy)
        VisitExpression(o.Expr, visit);
    for (const TExpr& e : query.RowLimit)
        VisitExpression(e, visit);
}

void VisitQueries(const TQuery& query, const std::function<void(const TQuery&)>& visit);

void VisitExpressionQueries(const TExpr& e, const std::function<void(const TQuery&)>& visit)
{
    if (e.Query)
        VisitQueries(*e.Query, visit);
    for (const TExpr& a : e.Args)
        VisitExpressionQueries(a, visit);
}

void VisitFromQueries(const TFromItem& item, const std::function<void(const TQuery&)>& visit)
{
    if (item.Query)
        VisitQueries(*item.Query, visit);
    if (item.Pivot)
        VisitFromQueries(item.Pivot->Source, visit);
    for (const TFromItem& side : item.Sides)
        VisitFromQueries(side, visit);
    for (const TExpr& on : item.On)
        VisitExpressionQueries(on, visit);
}

void VisitQueries(const TQuery& query, const std::function<void(const TQuery&)>& visit)
{
    visit(query);
    for (const TWithQuery& w : query.With)
        VisitQueries(*w.Query, visit);
    for (const std::shared_ptr<TQuery>& side : {query.Left, query.Right})
        if (side)
            VisitQueries(*side, visit);
    if (!query.Block)
        return;
    const TQueryBlock& b = *query.Block;
    for (const TSelectItem& item : b.Items)
        VisitExpressionQueries(item.Expr, visit);
    for (const TFromItem& from : b.From)
        VisitFromQueries(from, visit);
    for (const std::vector<TExpr>* list : {&b.Where, &b.StartWith, &b.ConnectBy, &b.GroupBy, &b.Having})
        for (const TExpr& e : *list)
            VisitExpressionQueries(e, visit);
    for (const TOrderItem& o : query.OrderBy)
        VisitExpressionQueries(o.Expr, visit);
}

// Whether GROUP BY () stands in the tokens: a grouping set of its own.
bool HoldsEmptyGroupBy(const TSqlTokens& tokens)
{
    for (int i = 0; i + 3 < tokens.size(); ++i)
        if (tokens[i].IsWord(QLatin1StringView("GROUP")) && tokens[i + 1].IsWord(QLatin1StringView("BY"))
            && tokens[i + 2].IsOperator(QLatin1StringView("(")) && tokens[i + 3].IsOperator(QLatin1StringView(")")))
            return true;
    return false;
}

// Words without which no transformation has work: most queries are not parsed a second time.
bool MayHoldForms(const TSqlTokens& tokens)
{
    for (int i = 0; i < tokens.size(); ++i) {
        const TSqlToken& t = tokens[i];
        // ANY, SOME and ALL after a comparison (not UNION ALL, SELECT ALL).
        const bool quantifier = (t.IsWord(QLatin1StringView("ANY")) || t.IsWord(QLatin1StringView("SOME")) || t.IsWord(QLatin1StringView("ALL")))
                                && i > 0 && tokens[i - 1].Kind == TSqlTokenKind::Operator;
        if (quantifier
            || t.IsWord(QLatin1StringView("KEEP")) || t.IsWord(QLatin1StringView("WITHIN")) || t.IsWord(QLatin1StringView("DUMP"))
            || t.IsWord(QLatin1StringView("VSIZE")) || t.IsWord(QLatin1StringView("JSON_QUERY"))
            || t.IsWord(QLatin1StringView("JSON_OBJECT")) || t.IsWord(QLatin1StringView("JSON_ARRAY"))
            || t.IsWord(QLatin1StringView("JSON_TABLE")) || t.IsWord(QLatin1StringView("JSON_ARRAYAGG"))
            || t.IsWord(QLatin1StringView("JSON_OBJECTAGG")) || t.IsWord(QLatin1StringView("JSON_VALUE"))
            || t.IsWord(QLatin1StringView("JSON_EXISTS"))
            || t.IsWord(QLatin1StringView("SEARCH")) || t.IsWord(QLatin1StringView("CYCLE"))
            || t.IsWord(QLatin1StringView("ROLLUP")) || t.IsWord(QLatin1StringView("CUBE")) || t.IsWord(QLatin1StringView("GROUPING"))
            || t.IsWord(QLatin1StringView("GROUPING_ID")) || t.IsWord(QLatin1StringView("GROUP_ID"))
            || t.IsWord(QLatin1StringView("PIVOT")) || t.IsWord(QLatin1StringView("UNPIVOT"))
            || t.IsWord(QLatin1StringView("CONNECT")) || t.IsWord(QLatin1StringView("LEVEL")) || t.IsWord(QLatin1StringView("PRIOR"))
            || t.IsWord(QLatin1StringView("SIBLINGS")) || t.IsWord(QLatin1StringView("CONNECT_BY_ROOT"))
            || t.IsWord(QLatin1StringView("SYS_CONNECT_BY_PATH")) || t.IsWord(QLatin1StringView("CONNECT_BY_ISLEAF"))
            || t.IsWord(QLatin1StringView("CONNECT_BY_ISCYCLE")))
            return true;
    }
    return HoldsEmptyGroupBy(tokens);
}

} // namespace

void ForEachExpression(const TQuery& query, const std::function<void(const TExpr&)>& visit)
{
    VisitQuery(query, visit);
}

void ForEachQuery(const TQuery& query, const std::function<void(const TQuery&)>& visit)
{
    VisitQueries(query, visit);
}

bool HoldsTransformedForm(const TExpr& e)
{
    if ((e.Kind == TExprKind::InList || e.Kind == TExprKind::InQuery) && e.Text.contains(u' '))
        return true; // a comparison with ANY, SOME or ALL
    if (e.Kind == TExprKind::Call && e.WithinGroup && e.Parts.size() == 1
        && (!e.WithinGroup->Keep.isEmpty() || IsHypotheticalRankName(e.Parts[0])))
        return true;
    static const QStringList rewritten = {"JSON_OBJECT", "JSON_ARRAY", "JSON_QUERY", "JSON_ARRAYAGG", "JSON_OBJECTAGG", "JSON_VALUE", "DUMP", "VSIZE"};
    if (e.Kind == TExprKind::Call && e.Parts.size() == 1 && rewritten.contains(e.Parts[0]))
        return true;
    for (const TExpr& a : e.Args)
        if (HoldsTransformedForm(a))
            return true;
    return false;
}

TSqlTokens NodeTokens(const TSqlTokens& tokens, const TExpr& e)
{
    return tokens.mid(e.Begin, e.End - e.Begin);
}

namespace {

void ApplyEdits(TSqlTokens& tokens, std::vector<TTreeEdit>& edits)
{
    // Inner nodes first (they start later, or end sooner at the same start); a node holding
    // an edited one waits for the next round.
    std::sort(edits.begin(), edits.end(),
              [](const TTreeEdit& a, const TTreeEdit& b) { return a.Begin != b.Begin ? a.Begin > b.Begin : a.End < b.End; });
    int editedFrom = tokens.size() + 1; // the lowest token an applied edit began at
    for (const TTreeEdit& edit : edits) {
        if (edit.End > editedFrom)
            continue;
        tokens.remove(edit.Begin, edit.End - edit.Begin);
        for (int k = int(edit.Tokens.size()) - 1; k >= 0; --k)
            tokens.insert(edit.Begin, edit.Tokens[k]);
        editedFrom = edit.Begin;
    }
}

using TTreeReader = std::shared_ptr<TQuery> (*)(const TSqlTokens&);

// An INSERT, UPDATE or DELETE as a query the transformations walk: its SET, VALUES and
// RETURNING expressions as select items, its WHERE, and INSERT's query under it.
std::shared_ptr<TQuery> ParseDmlAsQuery(const TSqlTokens& tokens)
{
    const std::shared_ptr<TDml> dml = ParseDml(tokens);
    auto block = std::make_shared<TQueryBlock>();
    for (const TSetItem& item : dml->Set)
        block->Items.push_back({item.Value});
    for (const std::vector<TExpr>& row : dml->Rows)
        for (const TExpr& value : row)
            block->Items.push_back({value});
    for (const TExpr& value : dml->Returning)
        block->Items.push_back({value});
    block->Where = dml->Where;
    auto query = std::make_shared<TQuery>();
    query->Block = block;
    query->Left = dml->Query;
    return query;
}

// JSON_TABLEs go first, a block at a time, as the names of their columns change with them.
void TransformJsonTables(TSqlTokens& tokens, const TSchemaTables& tables, TTreeReader read)
{
    // Without the word there is no JSON_TABLE to read, and the statement no parse to spend on it.
    if (std::none_of(tokens.begin(), tokens.end(), [](const TSqlToken& t) { return t.IsWord(QLatin1StringView("JSON_TABLE")); }))
        return;
    for (;;) {
        std::shared_ptr<TQuery> tree;
        try {
            tree = read(tokens);
        } catch (const TParseFailure&) {
            return;
        }
        std::vector<TTreeEdit> edits;
        if (!EditJsonTables(*tree, tokens, tables, edits))
            return;
        ApplyEdits(tokens, edits);
    }
}

void TransformForms(TSqlTokens& tokens, const TSchemaTables& tables, const QSet<QString>& views, const TColumnSources& columns,
                    TTreeReader read)
{
    if (!MayHoldForms(tokens))
        return;
    TransformJsonTables(tokens, tables, read);
    for (;;) {
        std::shared_ptr<TQuery> tree;
        try {
            tree = read(tokens);
        } catch (const TParseFailure&) {
            return;
        }
        std::vector<TTreeEdit> edits;
        EditQuantifiedComparisons(*tree, tokens, edits);
        EditOrderedAggregates(*tree, tokens, edits);
        EditJsonQueryCalls(*tree, tokens, edits);
        EditJsonValueCalls(*tree, tokens, edits);
        EditJsonObjectCalls(*tree, tokens, edits);
        EditJsonArrayCalls(*tree, tokens, edits);
        EditJsonAggregateCalls(*tree, tokens, edits);
        EditJsonExistsCalls(*tree, tokens, edits);
        EditRecursiveWithClauses(*tree, tokens, edits);
        EditPivots(*tree, tokens, tables, edits);
        EditGroupingSets(*tree, tokens, columns, edits);
        EditStoredSizeCalls(*tree, tokens, TTypeScope(tokens, tables), edits);
        EditHierarchicalQueries(*tree, tokens, tables, views, edits);
        if (edits.empty())
            return;
        ApplyEdits(tokens, edits);
        if (!MayHoldForms(tokens))
            return;
    }
}

} // namespace

void TransformQueryForms(TSqlTokens& tokens, const TSchemaTables& tables, const QSet<QString>& views, const TColumnSources& columns,
                         bool selectListAlone)
{
    if (selectListAlone)
        TransformForms(tokens, tables, views, columns, [](const TSqlTokens& t) { return ParseQuery(t, true); });
    else
        TransformForms(tokens, tables, views, columns, [](const TSqlTokens& t) { return ParseQuery(t); });
}

void TransformDmlForms(TSqlTokens& tokens, const TSchemaTables& tables, const QSet<QString>& views, const TColumnSources& columns)
{
    TransformForms(tokens, tables, views, columns, ParseDmlAsQuery);
}
