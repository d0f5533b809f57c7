// Bracket matching and operand ends over SQL tokens.
#include "engine/sql/SqlExpression.h"

#include <QSet>

bool IsReservedWord(const TSqlToken& token)
{
    static const QSet<QString> words = {
        "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IS", "IN", "LIKE", "BETWEEN", "AS", "ON",
        "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "GROUP", "ORDER", "BY",
        "HAVING", "UNION", "MINUS", "INTERSECT", "EXCEPT", "THEN", "ELSE", "WHEN", "END", "ASC",
        "DESC", "NULLS", "INTO", "VALUES", "SET", "ESCAPE", "CONNECT", "START", "WITH", "PRIOR",
        "DISTINCT", "ALL", "UNIQUE", "FOR", "USING", "LIMIT", "OFFSET", "FETCH", "ROWS", "RANGE",
        "OVER", "PARTITION", "RETURNING", "DEFAULT", "EXISTS", "ANY", "SOME"};
    return token.Kind == TSqlTokenKind::Word && words.contains(token.Text.toUpper());
}

int MatchingClose(const TSqlTokens& tokens, int open)
{
    int depth = 0;
    for (int i = open; i < tokens.size(); ++i) {
        if (tokens[i].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[i].IsOperator(QLatin1StringView(")")) && --depth == 0)
            return i;
    }
    return int(tokens.size());
}

int MatchingOpen(const TSqlTokens& tokens, int close)
{
    int depth = 0;
    for (int i = close; i >= 0; --i) {
        if (tokens[i].IsOperator(QLatin1StringView(")")))
            ++depth;
        else if (tokens[i].IsOperator(QLatin1StringView("(")) && --depth == 0)
            return i;
    }
    return -1;
}

bool EndsOperand(const TSqlTokens& tokens, int index)
{
    if (index < 0 || index >= tokens.size())
        return false;
    const TSqlToken& t = tokens[index];
    switch (t.Kind) {
    case TSqlTokenKind::String:
    case TSqlTokenKind::Number:
    case TSqlTokenKind::Bind:
    case TSqlTokenKind::QuotedName:
        return true;
    case TSqlTokenKind::Word:
        return !IsReservedWord(t) || t.IsWord(QLatin1StringView("END"));
    case TSqlTokenKind::Operator:
        return t.Text == QLatin1String(")");
    }
    return false;
}
