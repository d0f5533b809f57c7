// JSON_EXISTS(document, 'path' [FALSE ON ERROR]) as the engine's json_exists(document, path):
// the default answer on error is the function's own, so the clause goes. Other answers on error
// and PASSING are refused by name rather than answered otherwise.
#include "engine/sql/transform/TreeEdits.h"

#include "engine/sql/SqlExpression.h"
#include "engine/sql/resolve/SqlResolver.h"

void EditJsonExistsCalls(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits)
{
    ForEachExpression(query, [&](const TExpr& e) {
        if (e.Kind != TExprKind::Call || e.Parts != QStringList{QStringLiteral("JSON_EXISTS")} || e.Args.size() != 2)
            return;
        RefuseJsonPathNotLiteral(e, tokens);
        const int close = e.End - 1;
        const int clause = e.Args[1].End;
        if (clause == close)
            return;
        const bool falseOnError = clause + 3 == close && tokens[clause].IsWord(QLatin1StringView("FALSE"))
                                  && tokens[clause + 1].IsWord(QLatin1StringView("ON")) && tokens[clause + 2].IsWord(QLatin1StringView("ERROR"));
        if (!falseOnError)
            throw TResolveError{0, QStringLiteral("Tarnwick-020: %1 in JSON_EXISTS is not supported by the embedded engine").arg(tokens[clause].Text.toUpper()),
                                tokens[clause].Offset};
        TSqlTokens call = tokens.mid(e.Begin, clause - e.Begin);
        call << tokens[close];
        edits.push_back({e.Begin, e.End, call});
    });
}

void RefuseJsonPathNotLiteral(const TExpr& call, const TSqlTokens& tokens)
{
    const TExpr& path = call.Args[1];
    if (path.Kind != TExprKind::Literal || tokens[path.Begin].Kind != TSqlTokenKind::String)
        throw TResolveError{40454, QStringLiteral("path expression not a literal"), tokens[path.Begin].Offset};
}
