// JSON_VALUE(document, 'path' [RETURNING type] [ERROR|NULL|DEFAULT literal ON ERROR]
// [... ON EMPTY]) as the engine's ora_json_value_of(document, 'shape'), which answers as a
// JSON_TABLE column of that type does (engine/functions/JsonTableFunction); a RETURNING type is
// the call's type through CAST, which the cursor describes.
#include "engine/sql/transform/TreeEdits.h"

#include "engine/sql/SqlExpression.h"
#include "engine/sql/parse/JsonTableParser.h"
#include "engine/sql/parse/SqlParser.h"
#include "engine/sql/resolve/SqlResolver.h"

#include <QJsonDocument>

void EditJsonValueCalls(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits)
{
    ForEachExpression(query, [&](const TExpr& e) {
        if (e.Kind != TExprKind::Call || e.Parts != QStringList{QStringLiteral("JSON_VALUE")} || e.Args.size() != 2 || e.Over)
            return;
        RefuseJsonPathNotLiteral(e, tokens);
        const int close = MatchingClose(tokens, e.Begin + 1);
        if (close >= tokens.size())
            return;
        TJsonColumn column;
        try {
            column = ReadJsonValueClauses(tokens, e.Args[1].End, close);
        } catch (const TParseFailure& failure) {
            throw TResolveError{failure.Code ? failure.Code : 907, failure.Code ? failure.Text : QStringLiteral("missing right parenthesis"),
                                failure.Offset};
        }
        column.Path = StringTokenValue(tokens[e.Args[1].Begin]);
        const bool typed = !column.Type.isEmpty();
        const int offset = tokens[e.Begin].Offset;
        TSqlTokens call = GeneratedTokens(typed ? QStringLiteral("CAST(ora_json_value_of(") : QStringLiteral("ora_json_value_of("), offset);
        call += NodeTokens(tokens, e.Args[0]);
        call << MakeOperator(QStringLiteral(","), offset)
             << MakeString(QString::fromUtf8(QJsonDocument(JsonColumnShape(column, TJsonFallback())).toJson(QJsonDocument::Compact)), offset)
             << MakeOperator(QStringLiteral(")"), offset);
        if (typed)
            call += GeneratedTokens(QStringLiteral(" AS %1)").arg(JsonColumnType(column)), offset);
        edits.push_back({e.Begin, close + 1, call});
    });
}
