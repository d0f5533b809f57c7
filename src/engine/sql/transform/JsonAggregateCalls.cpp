// JSON_ARRAYAGG(value [FORMAT JSON] [ORDER BY keys] [NULL|ABSENT ON NULL] [RETURNING ...]) and
// JSON_OBJECTAGG([KEY] key VALUE value [NULL|ABSENT ON NULL] [RETURNING ...]) as the engine's
// aggregates ora_json_arrayagg(absent, format json, value, keys...) and ora_json_objectagg(absent,
// key, value). Oracle leaves Nulls out of the array by default and keeps them in the object.
// An OVER clause after the call stays, as both are window functions too.
#include "engine/sql/transform/TreeEdits.h"

#include "engine/sql/SqlExpression.h"

void EditJsonAggregateCalls(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits)
{
    ForEachExpression(query, [&](const TExpr& e) {
        if (e.Kind != TExprKind::Call || e.Parts.size() != 1 || e.Args.empty())
            return;
        const bool array = e.Parts[0] == QLatin1String("JSON_ARRAYAGG");
        if (!array && !(e.Parts[0] == QLatin1String("JSON_OBJECTAGG") && e.Args.size() == 2))
            return;
        const int close = MatchingClose(tokens, e.Begin + 1);
        if (close >= e.End)
            return;
        bool absent = array;
        bool formatJson = false;
        for (int k = e.Args.back().End; k + 2 < close; ++k) {
            if (tokens[k + 1].IsWord(QLatin1StringView("ON")) && tokens[k + 2].IsWord(QLatin1StringView("NULL"))) {
                if (tokens[k].IsWord(QLatin1StringView("ABSENT")))
                    absent = true;
                else if (tokens[k].IsWord(QLatin1StringView("NULL")))
                    absent = false;
            }
        }
        if (e.Args.back().End + 1 < close && tokens[e.Args.back().End].IsWord(QLatin1StringView("FORMAT"))
            && tokens[e.Args.back().End + 1].IsWord(QLatin1StringView("JSON")))
            formatJson = true;
        const int offset = tokens[e.Begin].Offset;
        TSqlTokens call;
        if (array) {
            call = GeneratedTokens(QStringLiteral("ora_json_arrayagg(%1, %2,").arg(absent ? 1 : 0).arg(formatJson ? 1 : 0), offset);
            call += NodeTokens(tokens, e.Args[0]);
            if (e.WithinGroup)
                call += OrderKeyTokens(tokens, *e.WithinGroup, offset);
        } else {
            call = GeneratedTokens(QStringLiteral("ora_json_objectagg(%1,").arg(absent ? 1 : 0), offset);
            call += NodeTokens(tokens, e.Args[0]);
            call += GeneratedTokens(QStringLiteral(","), offset);
            call += NodeTokens(tokens, e.Args[1]);
        }
        call += GeneratedTokens(QStringLiteral(")"), offset);
        edits.push_back({e.Begin, close + 1, call});
    });
}
