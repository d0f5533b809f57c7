// JSON_OBJECT and JSON_ARRAY as Oracle builds them.
//
// JSON_OBJECT('key' VALUE value, ...) becomes SQLite's json_object(key, value, ...), which writes
// text as JSON strings, numbers as numbers, a Null as null (Oracle's default NULL ON NULL) and a
// nested JSON_OBJECT as an object; under ABSENT ON NULL the engine's ora_json_object_absent
// leaves the Null members out.
#include "engine/sql/transform/TreeEdits.h"

#include "engine/sql/resolve/SqlResolver.h"

namespace {

// function(arguments of e), the arguments' tokens as written.
TSqlTokens CallOf(const QString& function, const TExpr& e, const TSqlTokens& tokens, int offset)
{
    TSqlTokens call = GeneratedTokens(function + u'(', offset);
    for (size_t k = 0; k < e.Args.size(); ++k) {
        if (k > 0)
            call += GeneratedTokens(QStringLiteral(","), offset);
        call += NodeTokens(tokens, e.Args[k]);
    }
    call += GeneratedTokens(QStringLiteral(")"), offset);
    return call;
}

} // namespace

void EditJsonObjectCalls(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits)
{
    ForEachExpression(query, [&](const TExpr& e) {
        if (e.Kind != TExprKind::Call || e.Parts != QStringList{QStringLiteral("JSON_OBJECT")} || e.Text.isEmpty() || e.Over)
            return;
        const int offset = tokens[e.Begin].Offset;
        const bool absent = e.Text == QLatin1String("ABSENT");
        edits.push_back({e.Begin, e.End, CallOf(absent ? QStringLiteral("ora_json_object_absent") : QStringLiteral("json_object"), e, tokens, offset)});
    });
}

// JSON_ARRAY(value, ...) leaves Nulls out, as Oracle's default ABSENT ON NULL does: it becomes
// the engine's ora_json_array (SQLite's json_array would write them as null).
void EditJsonArrayCalls(const TQuery& query, const TSqlTokens& tokens, std::vector<TTreeEdit>& edits)
{
    ForEachExpression(query, [&](const TExpr& e) {
        if (e.Kind != TExprKind::Call || e.Parts != QStringList{QStringLiteral("JSON_ARRAY")} || e.Over)
            return;
        const int offset = tokens[e.Begin].Offset;
        edits.push_back({e.Begin, e.End, CallOf(QStringLiteral("ora_json_array"), e, tokens, offset)});
    });
}
