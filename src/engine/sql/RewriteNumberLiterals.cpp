// Number literals longer than a double holds: SQLite would read 99999999999999999999 as the
// double 1e20, so such a literal reaches the engine as text its exact decimal is read from.
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"
#include "engine/sql/generate/OperatorRules.h"

void RewriteLongNumberLiterals(TSqlTokens& tokens)
{
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens[i].Kind != TSqlTokenKind::Number || !NeedsExactDecimal(tokens[i].Text))
            continue;
        const int offset = tokens[i].Offset;
        QString text = tokens[i].Text;
        // A sign before it goes inside: SQLite's own negation would hand on a plain double.
        if (i > 0 && tokens[i - 1].IsOperator(QLatin1StringView("-")) && (i < 2 || !EndsOperand(tokens, i - 2))) {
            text.prepend(u'-');
            tokens.remove(--i);
        }
        const TSqlTokens call{MakeWord(QStringLiteral("ora_number"), offset), MakeOperator(QStringLiteral("("), offset),
                              MakeString(text, offset), MakeOperator(QStringLiteral(")"), offset)};
        tokens.remove(i);
        for (int k = 0; k < call.size(); ++k)
            tokens.insert(i + k, call[k]);
        i += int(call.size()) - 1;
    }
}
