// Forms with keywords inside their parentheses or after their operand, which become plain
// calls: INTERVAL literals, EXTRACT(field FROM value), JSON_VALUE(document, path [RETURNING
// type]) and value IS [NOT] JSON.
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"

#include "engine/EngineError.h"

namespace {

TSqlToken Number(int value, int offset)
{
    TSqlToken t;
    t.Kind = TSqlTokenKind::Number;
    t.Text = QString::number(value);
    t.Offset = offset;
    return t;
}

void Replace(TSqlTokens& tokens, int begin, int end, const TSqlTokens& replacement)
{
    tokens.remove(begin, end - begin);
    for (int k = 0; k < replacement.size(); ++k)
        tokens.insert(begin + k, replacement[k]);
}

} // namespace

void RewriteSpecialForms(TSqlTokens& tokens)
{
    for (int i = 0; i + 1 < tokens.size(); ++i) {
        const int offset = tokens[i].Offset;
        if (tokens[i].IsWord(QLatin1StringView("INTERVAL")) && tokens[i + 1].Kind == TSqlTokenKind::String && i + 2 < tokens.size()) {
            // INTERVAL 'text' field [(precision)] [TO field [(precision)]]
            static const QSet<QString> fields = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
            auto fieldAt = [&](int& k) {
                if (k >= tokens.size() || tokens[k].Kind != TSqlTokenKind::Word || !fields.contains(tokens[k].Text.toUpper()))
                    throw TEngineError::Oracle(30089, QStringLiteral("missing or invalid <datetime field>"));
                const QString field = tokens[k++].Text.toUpper();
                if (k < tokens.size() && tokens[k].IsOperator(QLatin1StringView("(")))
                    k = MatchingClose(tokens, k) + 1;
                return field;
            };
            int k = i + 2;
            const QString leading = fieldAt(k);
            QString trailing;
            if (k < tokens.size() && tokens[k].IsWord(QLatin1StringView("TO"))) {
                ++k;
                trailing = fieldAt(k);
            }
            const TSqlTokens call{MakeWord(QStringLiteral("ora_interval"), offset), MakeOperator(QStringLiteral("("), offset), tokens[i + 1],
                                  MakeOperator(QStringLiteral(","), offset), MakeString(leading, offset), MakeOperator(QStringLiteral(","), offset),
                                  MakeString(trailing, offset), MakeOperator(QStringLiteral(")"), offset)};
            Replace(tokens, i, std::min(k, int(tokens.size())), call);
            continue;
        }
        if (tokens[i].IsWord(QLatin1StringView("EXTRACT")) && tokens[i + 1].IsOperator(QLatin1StringView("("))) {
            const int close = MatchingClose(tokens, i + 1);
            if (close >= tokens.size() || i + 3 >= close || !tokens[i + 3].IsWord(QLatin1StringView("FROM")))
                continue;
            static const QSet<QString> fields = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
            const QString field = tokens[i + 2].Text.toUpper();
            if (!fields.contains(field))
                throw TEngineError::Oracle(3001, QStringLiteral("unimplemented feature"));
            TSqlTokens call{MakeWord(QStringLiteral("ora_extract"), offset), MakeOperator(QStringLiteral("("), offset),
                            MakeString(field, offset), MakeOperator(QStringLiteral(","), offset)};
            call += tokens.mid(i + 4, close - i - 4);
            call << MakeOperator(QStringLiteral(")"), offset);
            Replace(tokens, i, close + 1, call);
        } else if (tokens[i].IsWord(QLatin1StringView("JSON_VALUE")) && tokens[i + 1].IsOperator(QLatin1StringView("("))) {
            const int close = MatchingClose(tokens, i + 1);
            if (close >= tokens.size())
                continue;
            // RETURNING NUMBER or VARCHAR2[(n)] and NULL ON ERROR / NULL ON EMPTY, the defaults;
            // ERROR ON ... and DEFAULT ... ON ... are refused.
            int end = close;
            int depth = 0;
            bool number = false;
            for (int k = i + 2; k < close; ++k) {
                if (tokens[k].IsOperator(QLatin1StringView("(")))
                    ++depth;
                else if (tokens[k].IsOperator(QLatin1StringView(")")))
                    --depth;
                if (depth != 0 || tokens[k].Kind != TSqlTokenKind::Word)
                    continue;
                if (tokens[k].IsWord(QLatin1StringView("RETURNING"))) {
                    end = std::min(end, k);
                    number = k + 1 < close && tokens[k + 1].IsWord(QLatin1StringView("NUMBER"));
                } else if (k + 1 < close && tokens[k + 1].IsWord(QLatin1StringView("ON"))) {
                    end = std::min(end, k);
                    if (!tokens[k].IsWord(QLatin1StringView("NULL")))
                        throw TEngineError::Oracle(3001, QStringLiteral("unimplemented feature"));
                } else if (tokens[k].IsWord(QLatin1StringView("DEFAULT"))) {
                    throw TEngineError::Oracle(3001, QStringLiteral("unimplemented feature"));
                }
            }
            TSqlTokens call{MakeWord(QStringLiteral("ora_json_value"), offset), MakeOperator(QStringLiteral("("), offset)};
            call += tokens.mid(i + 2, end - i - 2);
            call << MakeOperator(QStringLiteral(","), offset) << Number(number ? 1 : 0, offset) << MakeOperator(QStringLiteral(")"), offset);
            Replace(tokens, i, close + 1, call);
        } else if (tokens[i].IsWord(QLatin1StringView("IS")) && i > 0 && EndsOperand(tokens, i - 1)) {
            const bool negated = tokens[i + 1].IsWord(QLatin1StringView("NOT"));
            const int json = i + (negated ? 2 : 1);
            if (json >= tokens.size() || !tokens[json].IsWord(QLatin1StringView("JSON")))
                continue;
            const int begin = SumStart(tokens, i);
            TSqlTokens call;
            if (negated)
                call << MakeWord(QStringLiteral("NOT"), offset);
            call << MakeWord(QStringLiteral("ora_is_json"), offset) << MakeOperator(QStringLiteral("("), offset);
            call += tokens.mid(begin, i - begin);
            call << MakeOperator(QStringLiteral(")"), offset);
            Replace(tokens, begin, json + 1, call);
            i = begin;
        }
    }
}
