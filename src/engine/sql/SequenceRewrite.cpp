// seq.NEXTVAL and seq.CURRVAL become calls of the engine's sequence functions; standing alone
// in a select list, the call keeps Oracle's column name NEXTVAL or CURRVAL.
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"

namespace {

// True when the item [begin, end) is a whole item of a select list.
bool IsSelectItem(const TSqlTokens& tokens, int begin, int end)
{
    if (end < tokens.size() && !tokens[end].IsWord(QLatin1StringView("FROM")) && !tokens[end].IsOperator(QLatin1StringView(",")))
        return false;
    int depth = 0;
    for (int k = begin - 1; k >= 0; --k) {
        if (tokens[k].IsOperator(QLatin1StringView(")")))
            ++depth;
        else if (tokens[k].IsOperator(QLatin1StringView("(")) && depth-- == 0)
            return false;
        else if (depth == 0 && IsReservedWord(tokens[k]) && !tokens[k].IsWord(QLatin1StringView("AS")))
            return tokens[k].IsWord(QLatin1StringView("SELECT")) || tokens[k].IsWord(QLatin1StringView("DISTINCT"));
        else if (depth == 0 && k == begin - 1 && !tokens[k].IsOperator(QLatin1StringView(",")))
            return false;
    }
    return false;
}

} // namespace

void RewriteSequenceReferences(TSqlTokens& tokens)
{
    for (int i = 0; i + 2 < tokens.size(); ++i) {
        const bool next = tokens[i + 2].IsWord(QLatin1StringView("NEXTVAL"));
        if ((!next && !tokens[i + 2].IsWord(QLatin1StringView("CURRVAL"))) || !tokens[i + 1].IsOperator(QLatin1StringView("."))
            || (i > 0 && tokens[i - 1].IsOperator(QLatin1StringView("."))))
            continue;
        const int offset = tokens[i].Offset;
        const bool alone = IsSelectItem(tokens, i, i + 3);
        TSqlTokens call{MakeWord(next ? QStringLiteral("ora_nextval") : QStringLiteral("ora_currval"), offset),
                              MakeOperator(QStringLiteral("("), offset), MakeString(tokens[i].Name(), offset),
                              MakeOperator(QStringLiteral(")"), offset)};
        if (alone)
            call << MakeQuotedName(next ? QStringLiteral("NEXTVAL") : QStringLiteral("CURRVAL"), offset);
        tokens.remove(i, 3);
        for (int k = 0; k < call.size(); ++k)
            tokens.insert(i + k, call[k]);
    }
}
