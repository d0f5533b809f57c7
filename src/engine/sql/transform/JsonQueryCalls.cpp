// JSON_QUERY with its options (WITH [CONDITIONAL|UNCONDITIONAL] [ARRAY] WRAPPER, ERROR ON ERROR,
// RETURNING a character type) becomes ora_json_query(document, path, wrapper, error on error):
// the words after the path are read here, as SQLite takes none. PRETTY is refused by name rather
// than answered in another layout.
#include "engine/sql/transform/TreeEdits.h"

#include "engine/sql/resolve/SqlResolver.h"

void EditJsonQueryCalls(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits)
{
    ForEachExpression(query, [&](const TExpr& e) {
        if (e.Kind != TExprKind::Call || e.Parts != QStringList{QStringLiteral("JSON_QUERY")} || e.Args.size() != 2 || e.Over)
            return;
        RefuseJsonPathNotLiteral(e, tokens);
        // The options run from the path to the call's closing bracket.
        int close = e.Args[1].End;
        int depth = 0;
        while (close < e.End && !(depth == 0 && tokens[close].IsOperator(QLatin1StringView(")")))) {
            if (tokens[close].IsOperator(QLatin1StringView("(")))
                ++depth;
            else if (tokens[close].IsOperator(QLatin1StringView(")")))
                --depth;
            ++close;
        }
        int wrapper = 0;
        bool errorOnError = false;
        for (int k = e.Args[1].End; k < close; ++k) {
            if (tokens[k].IsWord(QLatin1StringView("WITH")) && k + 1 < close)
                wrapper = tokens[k + 1].IsWord(QLatin1StringView("CONDITIONAL")) ? 2 : 1;
            if (tokens[k].IsWord(QLatin1StringView("ERROR")) && k + 2 < close && tokens[k + 1].IsWord(QLatin1StringView("ON")))
                errorOnError = true;
            if (tokens[k].IsWord(QLatin1StringView("PRETTY")))
                throw TResolveError{0, QStringLiteral("Tarnwick-020: PRETTY in JSON_QUERY is not supported by the embedded engine"), tokens[k].Offset};
        }
        const int offset = tokens[e.Begin].Offset;
        TSqlTokens call = GeneratedTokens(QStringLiteral("ora_json_query("), offset);
        call += NodeTokens(tokens, e.Args[0]);
        call += GeneratedTokens(QStringLiteral(","), offset);
        call += NodeTokens(tokens, e.Args[1]);
        call += GeneratedTokens(QStringLiteral(", %1, %2)").arg(wrapper).arg(errorOnError ? 1 : 0), offset);
        edits.push_back({e.Begin, close + 1, call});
    });
}
