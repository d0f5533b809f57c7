// Integer arithmetic and comparisons of a PL/SQL expression worked out by the runner itself,
// without a round trip through SQL: the hot path of counting loops. Only +, -, *, brackets,
// comparisons, AND, OR and NOT over integer literals and integer-valued variables qualify; an
// expression with anything else (a null, a fraction, text, a function, an overflow) goes to SQL,
// which gives the same answer for everything this evaluator accepts.
#include "engine/plsql/PlsqlRunner.h"

namespace {

class TQuickArithmetic
{
public:
    TQuickArithmetic(const TSqlTokens& tokens, TPlsqlRange range, const std::function<const TEngineValue*(const QString&)>& variable)
        : T(tokens)
        , I(range.Begin)
        , End(range.End)
        , Variable(variable)
    {
    }

    bool Value(qint64& value) { return Sum(value) && I == End; }
    bool Truth(bool& value) { return Or(value) && I == End; }

private:
    bool IsOperator(const char* op) const { return I < End && T[I].IsOperator(QLatin1StringView(op)); }
    bool IsWord(const char* word) const { return I < End && T[I].IsWord(QLatin1StringView(word)); }

    bool Sum(qint64& value)
    {
        if (!Product(value))
            return false;
        while (IsOperator("+") || IsOperator("-")) {
            const bool plus = T[I++].Text == QLatin1String("+");
            qint64 right = 0;
            if (!Product(right) || (plus ? __builtin_add_overflow(value, right, &value) : __builtin_sub_overflow(value, right, &value)))
                return false;
        }
        return true;
    }

    bool Product(qint64& value)
    {
        if (!Signed(value))
            return false;
        while (IsOperator("*")) {
            ++I;
            qint64 right = 0;
            if (!Signed(right) || __builtin_mul_overflow(value, right, &value))
                return false;
        }
        return true;
    }

    bool Signed(qint64& value)
    {
        if (IsOperator("-") || IsOperator("+")) {
            const bool minus = T[I++].Text == QLatin1String("-");
            return Signed(value) && !(minus && __builtin_sub_overflow(qint64(0), value, &value));
        }
        return Primary(value);
    }

    bool Primary(qint64& value)
    {
        if (I >= End)
            return false;
        const TSqlToken& token = T[I];
        if (token.Kind == TSqlTokenKind::Number) {
            bool ok = false;
            value = token.Text.toLongLong(&ok); // a fraction or an exponent is not an integer here
            ++I;
            return ok;
        }
        if (token.IsOperator(QLatin1StringView("("))) {
            ++I;
            if (!Sum(value) || !IsOperator(")"))
                return false;
            ++I;
            return true;
        }
        if (token.Kind != TSqlTokenKind::Word && token.Kind != TSqlTokenKind::QuotedName)
            return false;
        // A plain variable: not a call, a field, an element or an attribute.
        if (I + 1 < End && (T[I + 1].IsOperator(QLatin1StringView("(")) || T[I + 1].IsOperator(QLatin1StringView("."))
                            || T[I + 1].IsOperator(QLatin1StringView("%"))))
            return false;
        const TEngineValue* found = Variable(token.Name());
        if (!found || !std::holds_alternative<qint64>(*found))
            return false;
        value = std::get<qint64>(*found);
        ++I;
        return true;
    }

    bool Or(bool& value)
    {
        if (!And(value))
            return false;
        while (IsWord("OR")) {
            ++I;
            bool right = false;
            if (!And(right))
                return false;
            value = value || right;
        }
        return true;
    }

    bool And(bool& value)
    {
        if (!Not(value))
            return false;
        while (IsWord("AND")) {
            ++I;
            bool right = false;
            if (!Not(right))
                return false;
            value = value && right;
        }
        return true;
    }

    bool Not(bool& value)
    {
        if (IsWord("NOT")) {
            ++I;
            if (!Not(value))
                return false;
            value = !value;
            return true;
        }
        // A bracketed condition, or a comparison that starts with a bracketed sum.
        if (IsOperator("(")) {
            const int start = I;
            ++I;
            if (Or(value) && IsOperator(")")) {
                ++I;
                return true;
            }
            I = start;
        }
        return Comparison(value);
    }

    bool Comparison(bool& value)
    {
        qint64 left = 0;
        qint64 right = 0;
        if (!Sum(left) || I >= End || T[I].Kind != TSqlTokenKind::Operator)
            return false;
        const QString op = T[I++].Text;
        if (!Sum(right))
            return false;
        if (op == QLatin1String("="))
            value = left == right;
        else if (op == QLatin1String("<>") || op == QLatin1String("!=") || op == QLatin1String("^="))
            value = left != right;
        else if (op == QLatin1String("<"))
            value = left < right;
        else if (op == QLatin1String("<="))
            value = left <= right;
        else if (op == QLatin1String(">"))
            value = left > right;
        else if (op == QLatin1String(">="))
            value = left >= right;
        else
            return false;
        return true;
    }

    const TSqlTokens& T;
    int I;
    int End;
    const std::function<const TEngineValue*(const QString&)>& Variable;
};

} // namespace

bool TPlsqlRunner::QuickEvaluate(TPlsqlRange range, TEngineValue* value, bool* truth)
{
    const std::function<const TEngineValue*(const QString&)> variable = [this](const QString& name) -> const TEngineValue* {
        const TVariable* found = FindVariable(name);
        return found && !found->IsRecord && !found->Collection ? &found->Value : nullptr;
    };
    TQuickArithmetic arithmetic(Unit.Tokens, range, variable);
    if (truth)
        return arithmetic.Truth(*truth);
    qint64 number = 0;
    if (!arithmetic.Value(number))
        return false;
    *value = number;
    return true;
}
