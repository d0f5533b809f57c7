// Oracle's meaning of the arithmetic and concatenation operators, as function calls around the
// operands.
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"
#include "engine/sql/StaticTypes.h"
#include "engine/sql/generate/OperatorRules.h"

#include <algorithm>

namespace {

// A single primary that yields a date or an interval: a DATE column or a call of a date
// function.
bool IsDateTerm(const TSqlTokens& tokens, int begin, int end, const TRewriteContext& context)
{
    if (begin >= end || PrimaryEnd(tokens, begin) != end)
        return false;
    const TSqlToken& first = tokens[begin];
    if (first.Kind != TSqlTokenKind::Word && first.Kind != TSqlTokenKind::QuotedName)
        return false;
    if (tokens[end - 1].IsOperator(QLatin1StringView(")"))) {
        const int open = MatchingOpen(tokens, end - 1);
        return open > begin && IsDateFunctionName(tokens[open - 1].Name());
    }
    return context.DateColumns.contains(tokens[end - 1].Name());
}

// The CLOB form of the call at `at` (see LobFormOfFunction); empty for any other token.
QString LobFormOfCall(const TSqlTokens& tokens, int at)
{
    if (tokens[at].Kind != TSqlTokenKind::Word || at + 1 >= tokens.size() || !tokens[at + 1].IsOperator(QLatin1StringView("("))
        || (at > 0 && tokens[at - 1].IsOperator(QLatin1StringView("."))))
        return QString();
    return LobFormOfFunction(tokens[at].Name());
}

// Whether an operand of a concatenation is a CLOB, which makes the result a CLOB, bounded by
// memory rather than by the VARCHAR2 limit. Only the operands' static types can tell: SQLite's
// values do not say what column they came from. The type scope is built only when an operand
// names a CLOB column or a call that makes one, which most statements never do.
bool HasLobOperand(const TSqlTokens& tokens, const QList<QPair<int, int>>& operands, const TRewriteContext& context)
{
    bool named = false;
    for (const auto& [begin, end] : operands) {
        for (int i = begin; i < end && !named; ++i) {
            const TSqlToken& t = tokens[i];
            const bool name = t.Kind == TSqlTokenKind::Word || t.Kind == TSqlTokenKind::QuotedName;
            named = name && (t.IsWord(QLatin1StringView("TO_CLOB")) || t.IsWord(QLatin1StringView("ORA_CONCAT_LOB"))
                             || (!context.LobColumns.isEmpty() && context.LobColumns.contains(t.Name())));
        }
    }
    if (!named)
        return false;
    const TTypeScope scope(tokens, context.Tables);
    return std::any_of(operands.begin(), operands.end(), [&](const QPair<int, int>& operand) {
        return scope.TypeOf(operand.first, operand.second).Lob;
    });
}

} // namespace

void RewriteDateArithmetic(TSqlTokens& tokens, const TRewriteContext& context)
{
    for (int p = 1; p < tokens.size(); ++p) {
        const bool plus = tokens[p].IsOperator(QLatin1StringView("+"));
        if ((!plus && !tokens[p].IsOperator(QLatin1StringView("-"))) || !EndsOperand(tokens, p - 1))
            continue;
        const int begin = TermStart(tokens, p);
        const int end = TermEnd(tokens, p + 1);
        if (begin == p || end == p + 1)
            continue;
        if (!IsDateTerm(tokens, begin, p, context) && !IsDateTerm(tokens, p + 1, end, context))
            continue;
        ReplaceByCall(tokens, begin, end, plus ? QStringLiteral("ora_date_add") : QStringLiteral("ora_date_sub"),
                      {{begin, p}, {p + 1, end}});
        p = begin + 1;
    }
}

void RewriteDivision(TSqlTokens& tokens)
{
    for (int p = 1; p < tokens.size(); ++p) {
        if (!tokens[p].IsOperator(QLatin1StringView("/")) || !EndsOperand(tokens, p - 1))
            continue;
        const int begin = TermStart(tokens, p);
        const int end = PrimaryEnd(tokens, p + 1);
        if (begin == p || end == p + 1)
            continue;
        ReplaceByCall(tokens, begin, end, QStringLiteral("ora_div"), {{begin, p}, {p + 1, end}});
        p = begin + 1;
    }
}

void RewriteConcatenation(TSqlTokens& tokens, const TRewriteContext& context)
{
    int from = 0;
    for (;;) {
        int p = from;
        QString lobForm;
        while (p < tokens.size() && !tokens[p].IsOperator(QLatin1StringView("||")) && (lobForm = LobFormOfCall(tokens, p)).isEmpty())
            ++p;
        if (p >= tokens.size())
            return;
        if (tokens[p].Kind == TSqlTokenKind::Word) {
            // CONCAT(a, b), REPLACE(a, ...) and the like are CLOBs when a is one, and then call
            // their CLOB form, which no VARCHAR2 bound stops.
            const int end = std::min(MatchingClose(tokens, p + 1) + 1, int(tokens.size()));
            if (HasLobOperand(tokens, {{p, end}}, context))
                tokens[p] = MakeWord(lobForm, tokens[p].Offset);
            from = p + 1;
            continue;
        }
        const int begin = SumStart(tokens, p);
        if (begin == p) {
            from = p + 1; // no left operand: SQLite reports the syntax error
            continue;
        }
        QList<QPair<int, int>> operands{{begin, p}};
        int end = p;
        while (end < tokens.size() && tokens[end].IsOperator(QLatin1StringView("||"))) {
            const int next = SumEnd(tokens, end + 1);
            if (next == end + 1)
                break;
            operands.append({end + 1, next});
            end = next;
        }
        if (operands.size() == 1) {
            from = p + 1;
            continue;
        }
        const bool lob = HasLobOperand(tokens, operands, context);
        ReplaceByCall(tokens, begin, end, lob ? QStringLiteral("ora_concat_lob") : QStringLiteral("ora_concat"), operands);
        from = begin;
    }
}
