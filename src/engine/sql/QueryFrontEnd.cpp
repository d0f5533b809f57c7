// The query front end inside the statement pipeline: the tree's checks and the token edits the
// resolved tree calls for.
#include "engine/sql/QueryFrontEnd.h"

#include "engine/catalog/DictionaryViews.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/parse/SqlParser.h"
#include "engine/sql/transform/OuterJoinMarks.h"
#include "engine/sql/transform/TreeEdits.h"

#include <QSet>

#include <algorithm>

namespace {

// The tree of a statement by parse; a syntax error is Oracle's. A form the parser does not read
// yet gives no tree, or, where unreadRefused, fails as a feature the engine lacks: it is never
// translated without the tree's checks.
template <typename TParse>
auto ParsedOrNone(TParse parse, const TSqlTokens& tokens, bool unreadRefused) -> decltype(parse(tokens))
{
    try {
        return parse(tokens);
    } catch (const TParseFailure& failure) {
        if (failure.Refused)
            throw TResolveError{0, QStringLiteral("Tarnwick-020: %1 is not supported by the embedded engine").arg(failure.What), failure.Offset};
        if (failure.Code != 0)
            throw TResolveError{failure.Code, failure.Text, failure.Offset};
        if (unreadRefused)
            throw TResolveError{3001, QStringLiteral("unimplemented feature"), failure.Offset};
        return nullptr;
    }
}

// Whether a table or view is there to be read: the file's own (synonyms are views of their name
// or share a table's), a view the engine makes for the session, or one of SQLite's own tables
// and pragmas, whose names SQLite reserves. A context that knows no table (one made for a test
// of the rewrites, or a file without any) leaves names to SQLite.
TObjectExists ObjectsOf(const TRewriteContext& context)
{
    if (context.Tables.isEmpty())
        return {};
    return [&context](const QString& name) {
        return context.Tables.contains(name) || context.Views.contains(name) || IsSessionView(name)
               || name.startsWith(QLatin1String("SQLITE_")) || name.startsWith(QLatin1String("PRAGMA_"));
    };
}

// Makes the token edits the resolution calls for, before any rewrite moves a token, and hands
// the resolution on.
TResolution ApplyResolution(TSqlTokens& tokens, TResolution resolution)
{
    struct TInsertion
    {
        int At;
        // At one place, a higher order goes in later and so stands in front: a heading stands
        // after the brackets that close there (inner ones first), and calls opening there
        // stand outer first.
        int Order;
        TSqlTokens Tokens;
    };
    enum : int { HeadingOrder = 0, CloseOrder = 1, BareCallOrder = 1 << 20, OpenOrder = 1 << 21 };
    std::vector<TInsertion> insertions;
    for (const TResolution::TBareCall& call : resolution.BareCalls) {
        const int offset = tokens[call.Begin].Offset;
        insertions.push_back({call.End, BareCallOrder, {MakeOperator(QStringLiteral("("), offset), MakeOperator(QStringLiteral(")"), offset)}});
    }
    for (const TResolution::THeading& heading : resolution.Headings) {
        const int offset = tokens[heading.AliasAt - 1].Offset;
        insertions.push_back({heading.AliasAt, HeadingOrder, {MakeWord(QStringLiteral("AS"), offset), MakeQuotedName(heading.Heading, offset)}});
    }
    // A DATE or TIMESTAMP literal is text to SQLite: the sum or difference it takes part in
    // becomes the call the date arithmetic of columns becomes, typed as the operator is.
    // Sums nest to the left, so an outer one starts where its inner one does and ends later.
    QSet<int> operators;
    for (const TResolution::TDateArithmetic& sum : resolution.DateArithmetic) {
        if (operators.contains(sum.Operator))
            continue;
        operators.insert(sum.Operator);
        const int offset = tokens[sum.Operator].Offset;
        const int depth = sum.End - sum.Begin; // wider is outer
        tokens[sum.Operator] = MakeOperator(QStringLiteral(","), offset);
        insertions.push_back({sum.Begin, OpenOrder + depth,
                              {MakeWord(sum.Plus ? QStringLiteral("ora_date_add") : QStringLiteral("ora_date_sub"), offset),
                               MakeOperator(QStringLiteral("("), offset)}});
        insertions.push_back({sum.End, CloseOrder + (BareCallOrder - 1 - depth), {MakeOperator(QStringLiteral(")"), offset)}});
    }
    std::sort(insertions.begin(), insertions.end(),
              [](const TInsertion& a, const TInsertion& b) { return a.At != b.At ? a.At > b.At : a.Order < b.Order; });
    for (const TInsertion& insertion : insertions)
        for (int k = int(insertion.Tokens.size()) - 1; k >= 0; --k)
            tokens.insert(insertion.At, insertion.Tokens[k]);
    return resolution;
}

// SQLite names a target column bare: "e.sal" in SET or INSERT's column list loses its
// qualifier, which must name the target (by its alias when it has one). The token indices the
// resolution holds move with the tokens taken out.
// A target column's qualifier names the target, by its alias when it has one.
void CheckTargetQualifiers(const TSqlTokens& tokens, const TDml& dml)
{
    const QString& target = dml.Target.Alias.isEmpty() ? dml.Target.Name.back() : dml.Target.Alias;
    for (const TDml::TQualified& q : dml.Qualified)
        if (q.Quoted ? q.Qualifier != target : q.Qualifier.compare(target, Qt::CaseInsensitive) != 0)
            throw TResolveError{904, QStringLiteral("\"%1\".\"%2\": invalid identifier").arg(q.Qualifier, tokens[q.End].Name()),
                                tokens[q.Begin].Offset};
}

void UnqualifyTargetColumns(TSqlTokens& tokens, const TDml& dml, TResolution& resolution)
{
    if (dml.Qualified.empty())
        return;
    CheckTargetQualifiers(tokens, dml);
    auto moved = [&](int index) {
        int shift = 0;
        for (const TDml::TQualified& q : dml.Qualified)
            if (q.End <= index)
                shift += q.End - q.Begin;
        return index - shift;
    };
    for (TResolution::TBareCall& call : resolution.BareCalls)
        call = {moved(call.Begin), moved(call.End)};
    for (TResolution::THeading& heading : resolution.Headings)
        heading.AliasAt = moved(heading.AliasAt);
    for (TResolution::TDateArithmetic& sum : resolution.DateArithmetic)
        sum = {moved(sum.Begin), moved(sum.Operator), moved(sum.End), sum.Plus};
    for (auto q = dml.Qualified.rbegin(); q != dml.Qualified.rend(); ++q)
        tokens.remove(q->Begin, q->End - q->Begin);
}

// JSON dot notation becomes ora_json_dot(alias.column, '$.field[n]...'): field names keep the
// case they were written in, as Oracle matches them as if quoted. A column without an IS JSON
// check is no JSON to Oracle (ORA-00904). The result columns take their headings here too, as
// the query read again sees the calls. Edits go from the last, so earlier indices hold.
void EditJsonDots(TSqlTokens& tokens, const TResolution& resolution, const TRewriteContext& context)
{
    struct TEdit
    {
        int At;
        int Removed;
        TSqlTokens Tokens;
    };
    std::vector<TEdit> edits;
    for (const TResolution::THeading& heading : resolution.Headings) {
        const int offset = tokens[heading.AliasAt - 1].Offset;
        edits.push_back({heading.AliasAt, 0, {MakeWord(QStringLiteral("AS"), offset), MakeQuotedName(heading.Heading, offset)}});
    }
    for (const TResolution::TJsonDot& dot : resolution.JsonDots) {
        if (!context.JsonColumns.contains(dot.Table + u'.' + dot.Column))
            throw TResolveError{904, QStringLiteral("\"%1\": invalid identifier").arg(dot.Parts.join(QLatin1String("\".\""))), tokens[dot.Begin].Offset};
        QString path = QStringLiteral("$");
        for (int k = dot.PathAt; k < dot.End; ++k) {
            const TSqlToken& t = tokens[k];
            const bool spaced = k > dot.PathAt && t.Kind != TSqlTokenKind::Operator && tokens[k - 1].Kind != TSqlTokenKind::Operator;
            path += (spaced ? QStringLiteral(" ") : QString()) + t.Text;
        }
        const int offset = tokens[dot.Begin].Offset;
        TSqlTokens call = GeneratedTokens(QStringLiteral("ora_json_dot("), offset);
        for (int k = dot.Begin; k < dot.PathAt; ++k)
            call << tokens[k];
        call << MakeOperator(QStringLiteral(","), offset) << MakeString(path, offset) << MakeOperator(QStringLiteral(")"), offset);
        edits.push_back({dot.Begin, dot.End - dot.Begin, call});
    }
    std::sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) { return a.At > b.At; });
    for (const TEdit& edit : edits) {
        tokens.remove(edit.At, edit.Removed);
        for (int k = int(edit.Tokens.size()) - 1; k >= 0; --k)
            tokens.insert(edit.At, edit.Tokens[k]);
    }
}

} // namespace

std::optional<TResolvedQuery> ResolveQueryTokens(TSqlTokens& tokens, const TRewriteContext& context)
{
    const auto parse = [&context](const TSqlTokens& t) { return ParseQuery(t, context.ExpressionQuery); };
    std::shared_ptr<TQuery> tree = ParsedOrNone(parse, tokens, true);
    if (!tree)
        return std::nullopt;
    TResolution found = ResolveQuery(*tree, tokens, context.Tables, ObjectsOf(context));
    if (!found.JsonDots.empty()) {
        // The calls dot notation becomes are resolved as any other: the query is read again.
        EditJsonDots(tokens, found, context);
        return ResolveQueryTokens(tokens, context);
    }
    const TSqlTokens parsed = tokens; // shares the tokens' storage until an edit writes to them
    TResolution resolution = ApplyResolution(tokens, std::move(found));
    TransformQueryForms(tokens, context.Tables, context.Views, resolution.ColumnSources, context.ExpressionQuery);
    // The edits moved the tokens the tree points at: the tree is read again from them.
    if (tokens.constData() != parsed.constData())
        tree = ParsedOrNone(parse, tokens, false);
    if (tree)
        JoinOuterJoinMarks(*tree, tokens, resolution);
    return TResolvedQuery{std::move(resolution), std::move(tree)};
}

std::optional<TResolution> ResolveDmlTokens(TSqlTokens& tokens, const TRewriteContext& context)
{
    const std::shared_ptr<TDml> tree = ParsedOrNone(ParseDml, tokens, false);
    if (!tree)
        return std::nullopt;
    TResolution found = ResolveDml(*tree, tokens, context.Tables, ObjectsOf(context));
    UnqualifyTargetColumns(tokens, *tree, found);
    TResolution resolution = ApplyResolution(tokens, std::move(found));
    // SQLite takes a table's alias only after AS (a view's statement is the engine's to make);
    // INSERT's alias, which only qualified its column list, goes. The edits above all stand
    // after it.
    const int alias = tree->Target.End - 1;
    if (!tree->Target.Alias.isEmpty() && !context.Views.contains(tree->Target.Name.back())) {
        if (tree->Kind == TDmlKind::Insert)
            tokens.remove(alias);
        else if (!tokens[alias - 1].IsWord(QLatin1StringView("AS")))
            tokens.insert(alias, MakeWord(QStringLiteral("AS"), tokens[alias].Offset));
    }
    TransformDmlForms(tokens, context.Tables, context.Views, resolution.ColumnSources);
    return resolution;
}

std::optional<TResolvedDml> ResolveDmlTree(TSqlTokens& tokens, const TRewriteContext& context, bool head)
{
    // A form the parser does not read is refused, never translated without the tree.
    const auto read = head ? ParseInsertHead : ParseDml;
    std::shared_ptr<TDml> tree = ParsedOrNone(read, tokens, true);
    if (!tree)
        return std::nullopt;
    TResolution found = ResolveDml(*tree, tokens, context.Tables, ObjectsOf(context));
    CheckTargetQualifiers(tokens, *tree);
    const TSqlTokens parsed = tokens; // shares the tokens' storage until an edit writes to them
    TResolution resolution = ApplyResolution(tokens, std::move(found));
    TransformDmlForms(tokens, context.Tables, context.Views, resolution.ColumnSources);
    // The edits moved the tokens the tree points at: the tree is read again from them.
    if (tokens.constData() != parsed.constData())
        tree = ParsedOrNone(read, tokens, false);
    if (!tree)
        return std::nullopt;
    return TResolvedDml{std::move(resolution), std::move(tree)};
}

void GuardScalarSubqueries(TSqlTokens& tokens, const std::vector<TResolution::TScalar>& scalars)
{
    const QString value = QStringLiteral("ora$value");
    for (const TResolution::TScalar& scalar : scalars) {
        int open = 0;
        while (open + 1 < tokens.size()
               && !(tokens[open].Offset == scalar.OpenOffset && tokens[open].IsOperator(QLatin1StringView("("))
                    && tokens[open + 1].IsWord(QLatin1StringView("SELECT"))))
            ++open;
        if (open + 1 >= tokens.size())
            continue;
        const int close = MatchingClose(tokens, open);
        const int from = FindTopLevelWord(tokens, open + 2, close, {"FROM"});
        if (close >= tokens.size() || from >= close)
            continue;
        const int offset = tokens[open].Offset;
        // The item's alias, the user's or a rewrite's, gives way to the one the wrapper reads.
        const TSqlToken& last = tokens[from - 1];
        const bool aliased = from - 2 > open + 1
                             && ((last.Kind == TSqlTokenKind::Word && !IsReservedWord(last)) || last.Kind == TSqlTokenKind::QuotedName)
                             && (tokens[from - 2].IsWord(QLatin1StringView("AS")) || EndsOperand(tokens, from - 2));
        if (aliased) {
            tokens[from - 1] = MakeQuotedName(value, last.Offset);
        } else {
            tokens.insert(from, MakeQuotedName(value, offset));
            tokens.insert(from, MakeWord(QStringLiteral("AS"), offset));
        }
        tokens.insert(close + (aliased ? 0 : 2), MakeOperator(QStringLiteral(")"), offset));
        const TSqlTokens wrapper = GeneratedTokens(QStringLiteral("SELECT ora_single_row(\"%1\") FROM (").arg(value), offset);
        for (int k = int(wrapper.size()) - 1; k >= 0; --k)
            tokens.insert(open + 1, wrapper[k]);
    }
}
