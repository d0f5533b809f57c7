// seq.NEXTVAL and seq.CURRVAL become calls of the engine's sequence functions.
#include "engine/SqlRewrites.h"

void RewriteSequenceReferences(TSqlTokens& tokens)
{
    for (int i = 0; i + 2 < tokens.size(); ++i) {
        const bool next = tokens[i + 2].IsWord(QLatin1StringView("NEXTVAL"));
        if ((!next && !tokens[i + 2].IsWord(QLatin1StringView("CURRVAL"))) || !tokens[i + 1].IsOperator(QLatin1StringView("."))
            || (i > 0 && tokens[i - 1].IsOperator(QLatin1StringView("."))))
            continue;
        const int offset = tokens[i].Offset;
        const TSqlTokens call{MakeWord(next ? QStringLiteral("ora_nextval") : QStringLiteral("ora_currval"), offset),
                              MakeOperator(QStringLiteral("("), offset), MakeString(tokens[i].Name(), offset),
                              MakeOperator(QStringLiteral(")"), offset)};
        tokens.remove(i, 3);
        for (int k = 0; k < call.size(); ++k)
            tokens.insert(i + k, call[k]);
    }
}
