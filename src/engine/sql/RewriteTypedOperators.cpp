// Operators whose meaning depends on their operands' static types: arithmetic in decimal
// unless both operands are integers, SUM and AVG in decimal, and text meeting a DATE read or
// written through the session's date format.
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"
#include "engine/sql/StaticTypes.h"
#include "engine/sql/generate/OperatorRules.h"

#include <algorithm>

namespace {

bool IsIntegral(const TStaticType& type)
{
    return type.Kind == TValueKind::Number && type.Integral;
}

bool IsNumeric(const TStaticType& type)
{
    return type.Kind == TValueKind::Number || type.Kind == TValueKind::Text;
}

void Wrap(TSqlTokens& tokens, int begin, int end, const QString& function)
{
    ReplaceByCall(tokens, begin, end, function, {{begin, end}});
}

bool IsComparison(const TSqlToken& t)
{
    static const QSet<QString> operators = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
    return t.Kind == TSqlTokenKind::Operator && operators.contains(t.Text);
}

// Text that meets a date: a text expression or a bind (whose value may be either).
bool IsTextSide(const TSqlTokens& tokens, int begin, int end, const TStaticType& type)
{
    return type.Kind == TValueKind::Text || (end - begin == 1 && tokens[begin].Kind == TSqlTokenKind::Bind);
}

// Wraps the side of a comparison that is text when the other side is a date; returns the
// number of tokens added in front of the operator.
int ConvertComparedText(TSqlTokens& tokens, const TTypeScope& scope, int leftBegin, int leftEnd, int rightBegin, int rightEnd)
{
    if (leftBegin >= leftEnd || rightBegin >= rightEnd)
        return 0;
    const TStaticType left = scope.TypeOf(leftBegin, leftEnd);
    const TStaticType right = scope.TypeOf(rightBegin, rightEnd);
    if (left.IsDateLike() && IsTextSide(tokens, rightBegin, rightEnd, right)) {
        Wrap(tokens, rightBegin, rightEnd, QStringLiteral("ora_nls_date"));
        return 0;
    }
    if (right.IsDateLike() && IsTextSide(tokens, leftBegin, leftEnd, left)) {
        const int before = int(tokens.size());
        Wrap(tokens, leftBegin, leftEnd, QStringLiteral("ora_nls_date"));
        return int(tokens.size()) - before;
    }
    return 0;
}

} // namespace

void RewriteDateConversions(TSqlTokens& tokens, const TRewriteContext& context)
{
    const TTypeScope scope(tokens, context.Tables);
    for (int p = 1; p < tokens.size(); ++p) {
        const TSqlToken& t = tokens[p];
        if (IsComparison(t) && EndsOperand(tokens, p - 1)) {
            const int leftBegin = SumStart(tokens, p);
            const int rightEnd = SumEnd(tokens, p + 1);
            p += ConvertComparedText(tokens, scope, leftBegin, p, p + 1, rightEnd);
        } else if (t.IsWord(QLatin1StringView("BETWEEN")) && EndsOperand(tokens, p - 1)) {
            const TStaticType subject = scope.TypeOf(SumStart(tokens, p), p);
            if (!subject.IsDateLike())
                continue;
            int lowEnd = SumEnd(tokens, p + 1);
            if (IsTextSide(tokens, p + 1, lowEnd, scope.TypeOf(p + 1, lowEnd))) {
                Wrap(tokens, p + 1, lowEnd, QStringLiteral("ora_nls_date"));
                lowEnd = SumEnd(tokens, p + 1);
            }
            if (lowEnd < tokens.size() && tokens[lowEnd].IsWord(QLatin1StringView("AND"))) {
                const int highEnd = SumEnd(tokens, lowEnd + 1);
                if (IsTextSide(tokens, lowEnd + 1, highEnd, scope.TypeOf(lowEnd + 1, highEnd)))
                    Wrap(tokens, lowEnd + 1, highEnd, QStringLiteral("ora_nls_date"));
            }
        } else if (t.IsWord(QLatin1StringView("IN")) && p + 1 < tokens.size() && tokens[p + 1].IsOperator(QLatin1StringView("("))
                   && p + 2 < tokens.size() && !tokens[p + 2].IsWord(QLatin1StringView("SELECT")) && EndsOperand(tokens, p - 1)) {
            const TStaticType subject = scope.TypeOf(SumStart(tokens, p), p);
            if (!subject.IsDateLike())
                continue;
            int k = p + 2;
            while (k < tokens.size()) {
                const int end = SumEnd(tokens, k);
                if (end == k)
                    break;
                if (IsTextSide(tokens, k, end, scope.TypeOf(k, end))) {
                    Wrap(tokens, k, end, QStringLiteral("ora_nls_date"));
                    k = SumEnd(tokens, k);
                } else {
                    k = end;
                }
                if (k >= tokens.size() || !tokens[k].IsOperator(QLatin1StringView(",")))
                    break;
                ++k;
            }
        } else if (t.IsOperator(QLatin1StringView("||"))) {
            // A date in a concatenation becomes text in the session's format.
            const int rightEnd = SumEnd(tokens, p + 1);
            if (rightEnd > p + 1 && scope.TypeOf(p + 1, rightEnd).IsDateLike())
                Wrap(tokens, p + 1, rightEnd, QStringLiteral("to_char"));
            const int leftBegin = SumStart(tokens, p);
            if (leftBegin < p && scope.TypeOf(leftBegin, p).IsDateLike()) {
                Wrap(tokens, leftBegin, p, QStringLiteral("to_char"));
                p = leftBegin;
                while (p < tokens.size() && !tokens[p].IsOperator(QLatin1StringView("||")))
                    ++p;
            }
        }
    }
}

void RewriteDecimalArithmetic(TSqlTokens& tokens, const TRewriteContext& context)
{
    const TTypeScope scope(tokens, context.Tables);
    // SUM and AVG add in decimal: SQLite's own AVG divides in doubles, and its SUM of integers
    // fails past 64 bits.
    for (int i = 0; i + 1 < tokens.size(); ++i) {
        const bool sum = tokens[i].IsWord(QLatin1StringView("SUM"));
        if ((!sum && !tokens[i].IsWord(QLatin1StringView("AVG"))) || !tokens[i + 1].IsOperator(QLatin1StringView("("))
            || (i > 0 && tokens[i - 1].IsOperator(QLatin1StringView("."))))
            continue;
        const int close = MatchingClose(tokens, i + 1);
        if (close >= tokens.size())
            continue;
        tokens[i].Text = sum ? QStringLiteral("ora_sum") : QStringLiteral("ora_avg");
    }
    // Products first, left to right, then sums: each operator takes the operands Oracle gives it.
    for (int p = 1; p < tokens.size(); ++p) {
        if (!tokens[p].IsOperator(QLatin1StringView("*")) || !EndsOperand(tokens, p - 1))
            continue;
        const int begin = TermStart(tokens, p);
        const int end = PrimaryEnd(tokens, p + 1);
        if (begin == p || end == p + 1)
            continue;
        if (IsIntegral(scope.TypeOf(begin, p)) && IsIntegral(scope.TypeOf(p + 1, end))
            && IntegerDigits(scope, tokens, begin, p) + IntegerDigits(scope, tokens, p + 1, end) <= SafeIntegerDigits)
            continue;
        ReplaceByCall(tokens, begin, end, QStringLiteral("ora_mul"), {{begin, p}, {p + 1, end}});
        p = begin + 1;
    }
    // Then a sign before an expression that may pass 64 bits (a product, a bind): SQLite's own negation would hand on a
    // plain double, losing the exact value of a product such as -(3037000500 * 3037000500).
    for (int p = 0; p + 1 < tokens.size(); ++p) {
        if (!tokens[p].IsOperator(QLatin1StringView("-")) || (p > 0 && EndsOperand(tokens, p - 1)))
            continue;
        const int end = PrimaryEnd(tokens, p + 1);
        if (end == p + 1 || (end == p + 2 && tokens[p + 1].Kind == TSqlTokenKind::Number))
            continue;
        const TStaticType operand = scope.TypeOf(p + 1, end);
        if (operand.Kind == TValueKind::Date || operand.Kind == TValueKind::Timestamp
            || (IsIntegral(operand) && IntegerDigits(scope, tokens, p + 1, end) <= SafeIntegerDigits))
            continue;
        ReplaceByCall(tokens, p, end, QStringLiteral("ora_neg"), {{p + 1, end}});
    }
    for (int p = 1; p < tokens.size(); ++p) {
        const bool plus = tokens[p].IsOperator(QLatin1StringView("+"));
        if ((!plus && !tokens[p].IsOperator(QLatin1StringView("-"))) || !EndsOperand(tokens, p - 1))
            continue;
        const int begin = TermStart(tokens, p);
        const int end = TermEnd(tokens, p + 1);
        if (begin == p || end == p + 1)
            continue;
        const TStaticType left = scope.TypeOf(begin, p);
        const TStaticType right = scope.TypeOf(p + 1, end);
        if (IsIntegral(left) && IsIntegral(right)
            && std::max(IntegerDigits(scope, tokens, begin, p), IntegerDigits(scope, tokens, p + 1, end)) <= SafeIntegerDigits)
            continue;
        // Dates, and operands whose type is not known here, go to the date arithmetic, which
        // tells dates from numbers by value and adds numbers in decimal too.
        const bool numeric = IsNumeric(left) && IsNumeric(right);
        const QString function = numeric ? (plus ? QStringLiteral("ora_add") : QStringLiteral("ora_sub"))
                                         : (plus ? QStringLiteral("ora_date_add") : QStringLiteral("ora_date_sub"));
        ReplaceByCall(tokens, begin, end, function, {{begin, p}, {p + 1, end}});
        p = begin + 1;
    }
}

void RewriteCasts(TSqlTokens& tokens, const TRewriteContext& context)
{
    const TTypeScope scope(tokens, context.Tables);
    for (int i = 0; i + 1 < tokens.size(); ++i) {
        if (!tokens[i].IsWord(QLatin1StringView("CAST")) || !tokens[i + 1].IsOperator(QLatin1StringView("(")))
            continue;
        const int close = MatchingClose(tokens, i + 1);
        if (close >= tokens.size())
            return;
        int as = -1;
        int depth = 0;
        for (int k = i + 2; k < close && as < 0; ++k) {
            if (tokens[k].IsOperator(QLatin1StringView("(")))
                ++depth;
            else if (tokens[k].IsOperator(QLatin1StringView(")")))
                --depth;
            else if (depth == 0 && tokens[k].IsWord(QLatin1StringView("AS")))
                as = k;
        }
        if (as < 0 || as == i + 2)
            continue;
        QString declared;
        for (int k = as + 1; k < close; ++k)
            declared += tokens[k].Text + (k + 1 < close && tokens[k + 1].Kind == TSqlTokenKind::Word ? QStringLiteral(" ") : QString());
        const TCastRule rule = CastRule(declared);
        if (rule.Function.isEmpty())
            continue;
        const int offset = tokens[i].Offset;
        if (rule.ToText && scope.TypeOf(i + 2, as).IsDateLike()) {
            // A date becomes text in the session's format first.
            tokens.insert(as, MakeOperator(QStringLiteral(")"), offset));
            tokens.insert(i + 2, MakeOperator(QStringLiteral("("), offset));
            tokens.insert(i + 2, MakeWord(QStringLiteral("to_char"), offset));
            as += 3;
        }
        const int end = MatchingClose(tokens, i + 1);
        TSqlTokens call{MakeWord(rule.Function, offset), MakeOperator(QStringLiteral("("), offset)};
        call += tokens.mid(i + 2, as - i - 2);
        for (const int argument : rule.Arguments)
            call += GeneratedTokens(QStringLiteral(", %1").arg(argument), offset);
        call << MakeOperator(QStringLiteral(","), offset) << MakeString(QString(), offset) << MakeOperator(QStringLiteral(")"), offset);
        tokens.remove(i, end - i + 1);
        for (int k = 0; k < call.size(); ++k)
            tokens.insert(i + k, call[k]);
    }
}
