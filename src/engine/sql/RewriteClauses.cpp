// Rewrites of clauses: ORDER BY, TRIM(... FROM ...), FOR UPDATE.
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"

void RewriteNullOrdering(TSqlTokens& tokens)
{
    static const QSet<QString> clauseEnds = {"LIMIT", "OFFSET", "FETCH", "FOR", "ROWS", "RANGE", "GROUPS",
                                             "UNION", "MINUS", "INTERSECT", "EXCEPT"};
    for (int i = 0; i + 1 < tokens.size(); ++i) {
        if (!tokens[i].IsWord(QLatin1StringView("ORDER")) || !tokens[i + 1].IsWord(QLatin1StringView("BY")))
            continue;
        QList<QPair<int, int>> items;
        int begin = i + 2;
        int depth = 0;
        int k = begin;
        for (; k < tokens.size(); ++k) {
            const TSqlToken& t = tokens[k];
            if (t.IsOperator(QLatin1StringView("(")))
                ++depth;
            else if (t.IsOperator(QLatin1StringView(")")) && --depth < 0)
                break;
            else if (depth == 0 && t.IsOperator(QLatin1StringView(","))) {
                items.append({begin, k});
                begin = k + 1;
            } else if (depth == 0 && t.Kind == TSqlTokenKind::Word && clauseEnds.contains(t.Text.toUpper()))
                break;
        }
        items.append({begin, k});
        for (int n = int(items.size()) - 1; n >= 0; --n) {
            const auto [itemBegin, itemEnd] = items[n];
            bool explicitNulls = false;
            for (int m = itemBegin; m < itemEnd; ++m)
                explicitNulls = explicitNulls || tokens[m].IsWord(QLatin1StringView("NULLS"));
            if (itemEnd <= itemBegin || explicitNulls)
                continue;
            const int offset = tokens[itemEnd - 1].Offset;
            const bool descending = tokens[itemEnd - 1].IsWord(QLatin1StringView("DESC"));
            tokens.insert(itemEnd, MakeWord(descending ? QStringLiteral("FIRST") : QStringLiteral("LAST"), offset));
            tokens.insert(itemEnd, MakeWord(QStringLiteral("NULLS"), offset));
        }
    }
}

void RewriteTrimSyntax(TSqlTokens& tokens)
{
    for (int i = 0; i + 1 < tokens.size(); ++i) {
        if (!tokens[i].IsWord(QLatin1StringView("TRIM")) || !tokens[i + 1].IsOperator(QLatin1StringView("(")))
            continue;
        const int close = MatchingClose(tokens, i + 1);
        int from = -1;
        int depth = 0;
        for (int k = i + 2; k < close && from < 0; ++k) {
            if (tokens[k].IsOperator(QLatin1StringView("(")))
                ++depth;
            else if (tokens[k].IsOperator(QLatin1StringView(")")))
                --depth;
            else if (depth == 0 && tokens[k].IsWord(QLatin1StringView("FROM")))
                from = k;
        }
        if (from < 0 || close >= tokens.size())
            continue;
        int charsBegin = i + 2;
        QString function = QStringLiteral("trim");
        if (tokens[charsBegin].IsWord(QLatin1StringView("LEADING")))
            function = QStringLiteral("ltrim");
        else if (tokens[charsBegin].IsWord(QLatin1StringView("TRAILING")))
            function = QStringLiteral("rtrim");
        if (function != QLatin1String("trim") || tokens[charsBegin].IsWord(QLatin1StringView("BOTH")))
            ++charsBegin;
        TSqlTokens chars = tokens.mid(charsBegin, from - charsBegin);
        if (chars.isEmpty())
            chars.append(MakeString(QStringLiteral(" "), tokens[i].Offset));
        TSqlTokens call{MakeWord(function, tokens[i].Offset), MakeOperator(QStringLiteral("("), tokens[i].Offset)};
        call += tokens.mid(from + 1, close - from - 1);
        call.append(MakeOperator(QStringLiteral(","), tokens[i].Offset));
        call += chars;
        call.append(MakeOperator(QStringLiteral(")"), tokens[i].Offset));
        tokens.remove(i, close - i + 1);
        for (int k = 0; k < call.size(); ++k)
            tokens.insert(i + k, call[k]);
    }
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
