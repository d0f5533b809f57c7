// DUMP and VSIZE name and measure a value as Oracle stores its type, which SQLite's values do not
// tell (a DATE is text to SQLite): where the query's static type of the argument is known, the
// call becomes ora_dump or ora_vsize with Oracle's type code first. A string literal is a CHAR.
#include "engine/sql/transform/TreeEdits.h"

namespace {

// Oracle's code of the type; 0 when not known.
int TypeCode(const TExpr& argument, const TStaticType& type)
{
    if (argument.Kind == TExprKind::Literal && argument.Text.startsWith(u'\''))
        return 96;
    switch (type.Kind) {
    case TValueKind::Number:
        return 2;
    case TValueKind::Text:
        return 1;
    case TValueKind::Date:
        return 12;
    case TValueKind::Timestamp:
        return 180;
    case TValueKind::Raw:
        return 23;
    default:
        return 0;
    }
}

} // namespace

void EditStoredSizeCalls(const TQuery& query, const TSqlTokens& tokens, const TTypeScope& types, std::vector<TTreeEdit>& edits)
{
    ForEachExpression(query, [&](const TExpr& e) {
        if (e.Kind != TExprKind::Call || e.Parts.size() != 1 || e.Args.empty() || e.Over)
            return;
        const bool dump = e.Parts[0] == QLatin1String("DUMP");
        if (!dump && !(e.Parts[0] == QLatin1String("VSIZE") && e.Args.size() == 1))
            return;
        const int code = TypeCode(e.Args[0], types.TypeOf(e.Args[0].Begin, e.Args[0].End));
        if (code == 0)
            return;
        // The name and its bracket: "ora_dump(12, " before the arguments.
        const QString call = QStringLiteral("%1(%2,").arg(dump ? QStringLiteral("ora_dump") : QStringLiteral("ora_vsize")).arg(code);
        edits.push_back({e.Begin, e.Begin + 2, GeneratedTokens(call, tokens[e.Begin].Offset)});
    });
}
