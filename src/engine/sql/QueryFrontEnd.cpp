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
// of the translation alone, or a file without any) leaves names to SQLite.
TObjectExists ObjectsOf(const TRewriteContext& context)
{
    if (context.Tables.isEmpty())
        return {};
    return [&context](const QString& name) {
        return context.Tables.contains(name) || context.Views.contains(name) || IsSessionView(name)
               || name.startsWith(QLatin1String("SQLITE_")) || name.startsWith(QLatin1String("PRAGMA_"));
    };
}

// Makes the token edits the resolution calls for, before any transformation moves a token, and
// hands the resolution on.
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

// A target column's qualifier names the target, by its alias when it has one.
void CheckTargetQualifiers(const TSqlTokens& tokens, const TDml& dml)
{
    const QString& target = dml.Target.Alias.isEmpty() ? dml.Target.Name.back() : dml.Target.Alias;
    for (const TDml::TQualified& q : dml.Qualified)
        if (q.Quoted ? q.Qualifier != target : q.Qualifier.compare(target, Qt::CaseInsensitive) != 0)
            throw TResolveError{904, QStringLiteral("\"%1\".\"%2\": invalid identifier").arg(q.Qualifier, tokens[q.End].Name()),
                                tokens[q.Begin].Offset};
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
    TResolution found = ResolveQuery(*tree, tokens, context.Tables, ObjectsOf(context), context.ObjectAttributes);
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

std::optional<TResolvedDml> ResolveDmlTree(TSqlTokens& tokens, const TRewriteContext& context, bool head)
{
    // A form the parser does not read is refused, never translated without the tree.
    const auto read = head ? ParseInsertHead : ParseDml;
    std::shared_ptr<TDml> tree = ParsedOrNone(read, tokens, true);
    if (!tree)
        return std::nullopt;
    TResolution found = ResolveDml(*tree, tokens, context.Tables, ObjectsOf(context), context.ObjectAttributes);
    CheckTargetQualifiers(tokens, *tree);
    const TSqlTokens parsed = tokens; // shares the tokens' storage until an edit writes to them
    TResolution resolution = ApplyResolution(tokens, std::move(found));
    TransformDmlForms(tokens, context.Tables, context.Views, resolution.ColumnSources);
    // The edits moved the tokens the tree points at: the tree is read again from them.
    if (tokens.constData() != parsed.constData())
        tree = ParsedOrNone(read, tokens, false);
    if (!tree)
        return std::nullopt;
    JoinOuterJoinMarks(*tree, tokens, resolution);
    return TResolvedDml{std::move(resolution), std::move(tree)};
}

TResolvedCompoundDml ResolveCompoundDmlTree(const TSqlTokens& tokens, const TRewriteContext& context)
{
    const auto parse = [](const TSqlTokens& t) { return std::make_shared<TCompoundDml>(ParseCompoundDml(t)); };
    const std::shared_ptr<TCompoundDml> tree = ParsedOrNone(parse, tokens, true);
    QSet<QString> sourceTables = ResolveCompoundDml(*tree, tokens, context.Tables, ObjectsOf(context), context.ObjectAttributes);
    return {*tree, std::move(sourceTables)};
}

bool RemoveForUpdate(TSqlTokens& tokens)
{
    int depth = 0;
    for (int i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[i].IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && tokens[i].IsWord(QLatin1StringView("FOR")) && tokens[i + 1].IsWord(QLatin1StringView("UPDATE"))) {
            tokens.remove(i, tokens.size() - i);
            return true;
        }
    }
    return false;
}
