// Comparisons, ORDER BY keys, MIN and MAX of numbers that may be stored blobs (functions/DecimalNumber.h) on
// the token road, by the rules the generator follows (generate/OperatorRules).
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"
#include "engine/sql/StaticTypes.h"
#include "engine/sql/generate/OperatorRules.h"

#include <QSet>

namespace {

struct TOperand
{
    int Begin;
    int End;
};

bool IsComparison(const TSqlToken& t)
{
    static const QSet<QString> operators = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
    return t.Kind == TSqlTokenKind::Operator && operators.contains(t.Text);
}

// Wraps the operands (given in token order) by the rule; returns how far the tokens after the
// first operand moved, so the scan goes on at the operator, into the other operands.
int ApplyRule(TSqlTokens& tokens, TNumberComparison rule, const QList<TOperand>& operands)
{
    if (rule == TNumberComparison::Native)
        return 0;
    int shift = 0;
    for (qsizetype k = operands.size() - 1; k >= 0; --k) {
        const TOperand& o = operands[k];
        const QString function = NumberOperandFunction(rule, IsPlainColumn(tokens, o.Begin, o.End));
        if (!function.isEmpty() && o.Begin < o.End) {
            const int before = int(tokens.size());
            ReplaceByCall(tokens, o.Begin, o.End, function, {{o.Begin, o.End}});
            if (k == 0)
                shift = int(tokens.size()) - before;
        }
    }
    return shift;
}

// The keys of the statement's own ORDER BY (outside brackets, so no window's or subquery's)
// that may hold stored blobs sort by their order key; a set operation's ORDER BY names result
// columns and stays as it is.
void RewriteOrderKeys(TSqlTokens& tokens, const TTypeScope& scope)
{
    static const QSet<QString> setOperators = {"UNION", "MINUS", "INTERSECT", "EXCEPT"};
    static const QSet<QString> clauseEnds = {"LIMIT", "OFFSET", "FETCH", "FOR"};
    int depth = 0;
    int orderBy = -1;
    for (int i = 0; i < tokens.size(); ++i) {
        const TSqlToken& t = tokens[i];
        if (t.IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (t.IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && t.Kind == TSqlTokenKind::Word && setOperators.contains(t.Text.toUpper()))
            return;
        else if (depth == 0 && t.IsWord(QLatin1StringView("ORDER")) && i + 1 < tokens.size() && tokens[i + 1].IsWord(QLatin1StringView("BY")))
            orderBy = i;
    }
    if (orderBy < 0)
        return;
    QList<TOperand> keys;
    int begin = orderBy + 2;
    int end = -1; // where the current key's expression ends: before ASC, DESC or NULLS
    depth = 0;
    for (int k = begin; k <= tokens.size(); ++k) {
        const bool last = k == tokens.size();
        const TSqlToken* t = last ? nullptr : &tokens[k];
        if (t && t->IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (t && t->IsOperator(QLatin1StringView(")")))
            --depth;
        if (t && depth != 0)
            continue;
        const bool ends = last || t->IsOperator(QLatin1StringView(",")) || t->IsOperator(QLatin1StringView(";"))
                          || (t->Kind == TSqlTokenKind::Word && clauseEnds.contains(t->Text.toUpper()));
        if (!ends) {
            if (end < 0 && (t->IsWord(QLatin1StringView("ASC")) || t->IsWord(QLatin1StringView("DESC")) || t->IsWord(QLatin1StringView("NULLS"))))
                end = k;
            continue;
        }
        keys.append({begin, end < 0 ? k : end});
        if (last || !t->IsOperator(QLatin1StringView(",")))
            break;
        begin = k + 1;
        end = -1;
    }
    for (qsizetype n = keys.size() - 1; n >= 0; --n)
        if (keys[n].Begin < keys[n].End && MayHoldStoredBlob(scope, tokens, keys[n].Begin, keys[n].End))
            ReplaceByCall(tokens, keys[n].Begin, keys[n].End, QString::fromLatin1(NumberOrderKeyFunction), {{keys[n].Begin, keys[n].End}});
}

} // namespace

void RewriteNumberComparisons(TSqlTokens& tokens, const TRewriteContext& context)
{
    const TTypeScope scope(tokens, context.Tables);
    auto mayHoldBlob = [&](const TOperand& o) { return o.Begin < o.End && MayHoldStoredBlob(scope, tokens, o.Begin, o.End); };
    auto isDate = [&](const TOperand& o) { return o.Begin < o.End && scope.TypeOf(o.Begin, o.End).IsDateLike(); };
    for (int p = 1; p < tokens.size(); ++p) {
        const TSqlToken& t = tokens[p];
        if (IsComparison(t) && EndsOperand(tokens, p - 1)) {
            // A comparison with ANY, SOME or ALL before a subquery is not a plain comparison.
            if (p + 1 < tokens.size() && (tokens[p + 1].IsWord(QLatin1StringView("ANY")) || tokens[p + 1].IsWord(QLatin1StringView("SOME"))
                                          || tokens[p + 1].IsWord(QLatin1StringView("ALL"))))
                continue;
            const TOperand left{SumStart(tokens, p), p};
            // UPDATE's SET column = value, after SET or a comma, assigns rather than compares.
            if (t.Text == QLatin1String("=") && left.Begin > 0
                && (tokens[left.Begin - 1].IsWord(QLatin1StringView("SET")) || tokens[left.Begin - 1].IsOperator(QLatin1StringView(","))))
                continue;
            const TOperand right{p + 1, SumEnd(tokens, p + 1)};
            const TNumberComparison rule = NumberComparison(t.Text, mayHoldBlob(left), mayHoldBlob(right), isDate(left) || isDate(right));
            p += ApplyRule(tokens, rule, {left, right});
        } else if (t.IsWord(QLatin1StringView("BETWEEN")) && EndsOperand(tokens, p - 1)) {
            const TOperand subject{SumStart(tokens, p), p};
            const TOperand low{p + 1, SumEnd(tokens, p + 1)};
            if (low.End >= tokens.size() || !tokens[low.End].IsWord(QLatin1StringView("AND")))
                continue;
            const TOperand high{low.End + 1, SumEnd(tokens, low.End + 1)};
            const TNumberComparison rule = NumberComparison(QStringLiteral("BETWEEN"), mayHoldBlob(subject), mayHoldBlob(low) || mayHoldBlob(high),
                                                            isDate(subject) || isDate(low) || isDate(high));
            p += ApplyRule(tokens, rule, {subject, low, high});
        } else if (t.IsWord(QLatin1StringView("IN")) && p + 1 < tokens.size() && tokens[p + 1].IsOperator(QLatin1StringView("("))
                   && EndsOperand(tokens, p - 1)) {
            const int close = MatchingClose(tokens, p + 1);
            if (close >= tokens.size())
                continue;
            QList<TOperand> operands{{SumStart(tokens, p), p}};
            const bool subquery = p + 2 < tokens.size() && tokens[p + 2].IsWord(QLatin1StringView("SELECT"));
            // A bracketed list on the left, (a, b) IN (...), compares pairs: left as it is.
            if (tokens[p - 1].IsOperator(QLatin1StringView(")")))
                continue;
            bool blob = mayHoldBlob(operands[0]);
            bool date = isDate(operands[0]);
            if (!subquery) {
                for (int k = p + 2; k < close;) {
                    const int end = SumEnd(tokens, k);
                    if (end == k || (end < close && !tokens[end].IsOperator(QLatin1StringView(",")))) {
                        operands.resize(1); // an item the list reader does not follow: only the subject
                        break;
                    }
                    operands.append({k, end});
                    blob = blob || mayHoldBlob(operands.back());
                    date = date || isDate(operands.back());
                    k = end + 1;
                }
            }
            p += ApplyRule(tokens, NumberComparison(QStringLiteral("IN"), blob, false, date), operands);
        } else if ((t.IsWord(QLatin1StringView("MIN")) || t.IsWord(QLatin1StringView("MAX"))) && p + 1 < tokens.size()
                   && tokens[p + 1].IsOperator(QLatin1StringView("(")) && !tokens[p - 1].IsOperator(QLatin1StringView("."))) {
            const int close = MatchingClose(tokens, p + 1);
            if (close >= tokens.size() || (close + 1 < tokens.size() && tokens[close + 1].IsWord(QLatin1StringView("OVER"))))
                continue;
            int begin = p + 2;
            if (begin < close && (tokens[begin].IsWord(QLatin1StringView("DISTINCT")) || tokens[begin].IsWord(QLatin1StringView("ALL"))))
                ++begin;
            if (mayHoldBlob({begin, close}))
                tokens[p].Text = ExactExtremeFunction(t.Text.toUpper());
        }
    }
    RewriteOrderKeys(tokens, scope);
}
