// Number literals longer than a double holds: SQLite would read 99999999999999999999 as the
// double 1e20, so such a literal reaches the engine as text its exact decimal is read from.
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"

namespace {

// More significant digits than a double keeps for certain; a binary literal (1.5d, 2f) keeps
// its double.
bool NeedsExactDecimal(const QString& literal)
{
    if (literal.endsWith(u'd', Qt::CaseInsensitive) || literal.endsWith(u'f', Qt::CaseInsensitive))
        return false;
    // Whole numbers of up to 18 digits are SQLite integers already.
    if (!literal.contains(u'.') && !literal.contains(u'e', Qt::CaseInsensitive) && literal.size() <= 18)
        return false;
    int significant = 0;
    bool leading = true;
    for (const QChar c : literal) {
        if (c == u'e' || c == u'E')
            break;
        if (!c.isDigit())
            continue;
        leading = leading && c == u'0';
        if (!leading)
            ++significant;
    }
    return significant > 15;
}

} // namespace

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
