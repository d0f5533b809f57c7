// Rewrites of single tokens and names: schemas, built-in names, literals, binds.
#include "engine/EngineDate.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"
#include "engine/sql/generate/OperatorRules.h"

#include <QHash>
#include <QStringList>

namespace {

bool IsDot(const TSqlTokens& tokens, int i)
{
    return i >= 0 && i < tokens.size() && tokens[i].IsOperator(QLatin1StringView("."));
}

bool IsOpen(const TSqlTokens& tokens, int i)
{
    return i < tokens.size() && tokens[i].IsOperator(QLatin1StringView("("));
}

} // namespace

namespace {

// The name stands alone somewhere in the statement, as a table alias or a table does.
bool NamedAlone(const TSqlTokens& tokens, const QString& name)
{
    for (int i = 0; i < tokens.size(); ++i)
        if ((tokens[i].Kind == TSqlTokenKind::Word || tokens[i].Kind == TSqlTokenKind::QuotedName) && !IsDot(tokens, i - 1)
            && !IsDot(tokens, i + 1) && tokens[i].Name() == name)
            return true;
    return false;
}

} // namespace

void RewriteSchemaPrefixes(TSqlTokens& tokens, const TRewriteContext& context)
{
    // ON is left out: after it come a join's conditions, whose qualifiers are aliases.
    static const QStringList tablePlaces = {"INTO", "TABLE", "REFERENCES", "VIEW", "FROM", "JOIN", "UPDATE", "INDEX"};
    bool userNamedAlone = false;
    bool looked = false;
    for (int i = 0; i + 2 < tokens.size(); ++i) {
        const TSqlToken& t = tokens[i];
        if (t.Kind != TSqlTokenKind::Word || !IsDot(tokens, i + 1) || IsDot(tokens, i - 1))
            continue;
        const QString name = t.Name();
        if (name == QLatin1String("SYS") || name == QLatin1String("PUBLIC")) {
            tokens.remove(i, 2);
            continue;
        }
        if (name != context.User)
            continue;
        // Oracle takes a qualifier for a table or alias of the statement before a schema: a
        // user B's "b.d" in "select b.d from t b" is the alias's column. Two names that stand
        // for no table or call in a statement naming B alone are read so.
        const bool tablePlace = i > 0 && tokens[i - 1].Kind == TSqlTokenKind::Word && tablePlaces.contains(tokens[i - 1].Name());
        const bool twoParts = !IsDot(tokens, i + 3) && !IsOpen(tokens, i + 3);
        if (!tablePlace && twoParts) {
            if (!looked)
                userNamedAlone = NamedAlone(tokens, name), looked = true;
            if (userNamedAlone)
                continue;
        }
        tokens.remove(i, 2);
    }
}

void RewriteBuiltinNames(TSqlTokens& tokens, const TRewriteContext& context)
{
    for (int i = 0; i < tokens.size(); ++i) {
        const TSqlToken t = tokens[i];
        if (t.Kind != TSqlTokenKind::Word || IsDot(tokens, i - 1))
            continue;
        QString function;
        int length = 1;
        if (IsDot(tokens, i + 1) && i + 2 < tokens.size()) {
            function = PackageMemberFunction(t.Name() + u'.' + tokens[i + 2].Name());
            length = 3;
        } else if (!IsOpen(tokens, i + 1)) {
            function = ParameterlessFunction(t.Name());
        }
        static const QStringList tablePlaces = {"INTO", "TABLE", "ON", "REFERENCES", "VIEW", "FROM", "JOIN", "UPDATE", "INDEX"};
        const bool tablePlace = i > 0 && tokens[i - 1].Kind == TSqlTokenKind::Word && tablePlaces.contains(tokens[i - 1].Name());
        if (function.isEmpty() && length == 3 && !tablePlace && IsOpen(tokens, i + 3) && tokens[i + 2].Kind == TSqlTokenKind::Word) {
            // package.function(...): SQLite calls a function by one name, so the two become one,
            // which the engine resolves when the statement is prepared.
            const TSqlToken call = MakeQuotedName(t.Name() + u'.' + tokens[i + 2].Name(), t.Offset);
            tokens.remove(i, length);
            tokens.insert(i, call);
            continue;
        }
        if (function.isEmpty())
            continue;
        const bool parenthesise = i > 0 && tokens[i - 1].IsWord(QLatin1StringView("DEFAULT"));
        // The time functions read the statement's clock; their constant argument stays because
        // views stored in database files call them with it.
        const bool clock = context.StatementClock && (function == QLatin1String("sysdate") || function == QLatin1String("systimestamp"));
        TSqlTokens call{MakeWord(clock ? QStringLiteral("ora_") + function : function, t.Offset)};
        if (clock)
            call << MakeOperator(QStringLiteral("("), t.Offset) << TSqlToken{TSqlTokenKind::Number, QStringLiteral("0"), t.Offset}
                 << MakeOperator(QStringLiteral(")"), t.Offset);
        else if (!IsOpen(tokens, i + length))
            call << MakeOperator(QStringLiteral("("), t.Offset) << MakeOperator(QStringLiteral(")"), t.Offset);
        if (parenthesise)
            call = TSqlTokens{MakeOperator(QStringLiteral("("), t.Offset)} + call + TSqlTokens{MakeOperator(QStringLiteral(")"), t.Offset)};
        tokens.remove(i, length);
        for (int k = 0; k < call.size(); ++k)
            tokens.insert(i + k, call[k]);
    }
}

void RewriteDateLiterals(TSqlTokens& tokens)
{
    for (int i = 0; i + 1 < tokens.size(); ++i) {
        const bool date = tokens[i].IsWord(QLatin1StringView("DATE"));
        if ((!date && !tokens[i].IsWord(QLatin1StringView("TIMESTAMP"))) || tokens[i + 1].Kind != TSqlTokenKind::String)
            continue;
        QDateTime value;
        if (!ParseStoredDate(StringTokenValue(tokens[i + 1]).trimmed(), value))
            continue;
        tokens[i + 1] = MakeString(FormatStoredDate(value, !date), tokens[i].Offset);
        tokens.remove(i);
    }
}

void RewriteEmptyStrings(TSqlTokens& tokens)
{
    for (TSqlToken& t : tokens)
        if (t.Kind == TSqlTokenKind::String && t.Text == QLatin1String("''"))
            t = MakeWord(QStringLiteral("NULL"), t.Offset);
}

void RewriteSetOperators(TSqlTokens& tokens)
{
    for (TSqlToken& t : tokens)
        if (t.IsWord(QLatin1StringView("MINUS")))
            t.Text = QStringLiteral("EXCEPT");
}

void RewriteBindNames(TSqlTokens& tokens)
{
    for (TSqlToken& t : tokens)
        if (t.Kind == TSqlTokenKind::Bind && t.Text.size() > 1 && t.Text[1] != u'"')
            t.Text = t.Text.toUpper();
}
