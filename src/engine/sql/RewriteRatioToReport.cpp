// RATIO_TO_REPORT(x) OVER (partition) is x divided by the sum of x over the same partition:
// a Null x gives Null, a zero sum the division's own error.
#include "engine/EngineError.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"

void RewriteRatioToReport(TSqlTokens& tokens)
{
    for (int i = int(tokens.size()) - 1; i >= 0; --i) {
        if (!tokens[i].IsWord(QLatin1StringView("RATIO_TO_REPORT")) || i + 1 >= tokens.size()
            || !tokens[i + 1].IsOperator(QLatin1StringView("(")) || (i > 0 && tokens[i - 1].IsOperator(QLatin1StringView("."))))
            continue;
        const int offset = tokens[i].Offset;
        const int close = MatchingClose(tokens, i + 1);
        if (close >= tokens.size() || close == i + 2)
            throw TEngineError::Oracle(909, QStringLiteral("invalid number of arguments"));
        if (close + 2 >= tokens.size() || !tokens[close + 1].IsWord(QLatin1StringView("OVER"))
            || !tokens[close + 2].IsOperator(QLatin1StringView("(")))
            throw TEngineError::Oracle(30484, QStringLiteral("missing window header for this function"));
        const int windowClose = MatchingClose(tokens, close + 2);
        if (windowClose >= tokens.size())
            throw TEngineError::Oracle(907, QStringLiteral("missing right parenthesis"));
        if (SplitTopLevelList(tokens, i + 2, close).size() != 1)
            throw TEngineError::Oracle(909, QStringLiteral("invalid number of arguments"));
        int depth = 0;
        for (int k = close + 3; k < windowClose; ++k) {
            if (tokens[k].IsOperator(QLatin1StringView("(")))
                ++depth;
            else if (tokens[k].IsOperator(QLatin1StringView(")")))
                --depth;
            else if (depth == 0 && tokens[k].IsWord(QLatin1StringView("ORDER")))
                throw TEngineError::Oracle(30487, QStringLiteral("ORDER BY not allowed here"));
        }
        const TSqlTokens argument = tokens.mid(i + 2, close - i - 2);
        const TSqlTokens window = tokens.mid(close + 2, windowClose - close - 1);
        const TSqlTokens ratio = GeneratedTokens(QStringLiteral("(("), offset) + argument + GeneratedTokens(QStringLiteral(") / (SUM("), offset)
                                 + argument + GeneratedTokens(QStringLiteral(") OVER"), offset) + window
                                 + GeneratedTokens(QStringLiteral("))"), offset);
        tokens.remove(i, windowClose - i + 1);
        for (int k = 0; k < ratio.size(); ++k)
            tokens.insert(i + k, ratio[k]);
    }
}
