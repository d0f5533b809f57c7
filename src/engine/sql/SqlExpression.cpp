// Operand extents over SQL tokens.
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

namespace {

bool IsName(const TSqlToken& token)
{
    return (token.Kind == TSqlTokenKind::Word && !IsReservedWord(token)) || token.Kind == TSqlTokenKind::QuotedName;
}

// CASE ... END pairs nest; returns the index after the END that closes the CASE at start.
int CaseEnd(const TSqlTokens& tokens, int start)
{
    int depth = 0;
    for (int i = start; i < tokens.size(); ++i) {
        if (tokens[i].IsWord(QLatin1StringView("CASE")))
            ++depth;
        else if (tokens[i].IsWord(QLatin1StringView("END")) && --depth == 0)
            return i + 1;
    }
    return int(tokens.size());
}

int CaseStart(const TSqlTokens& tokens, int endIndex)
{
    int depth = 0;
    for (int i = endIndex; i >= 0; --i) {
        if (tokens[i].IsWord(QLatin1StringView("END")))
            ++depth;
        else if (tokens[i].IsWord(QLatin1StringView("CASE")) && --depth == 0)
            return i;
    }
    return 0;
}

// Extends a name backwards over "schema." and "table." prefixes.
int DottedStart(const TSqlTokens& tokens, int start)
{
    while (start >= 2 && tokens[start - 1].IsOperator(QLatin1StringView(".")) && IsName(tokens[start - 2]))
        start -= 2;
    return start;
}

bool IsSign(const TSqlToken& token)
{
    return token.IsOperator(QLatin1StringView("-")) || token.IsOperator(QLatin1StringView("+"));
}

} // namespace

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

int PrimaryEnd(const TSqlTokens& tokens, int start)
{
    const int n = int(tokens.size());
    if (start >= n)
        return start;
    const TSqlToken& t = tokens[start];
    if (IsSign(t)) {
        const int end = PrimaryEnd(tokens, start + 1);
        return end == start + 1 ? start : end;
    }
    if (t.IsOperator(QLatin1StringView("(")))
        return std::min(n, MatchingClose(tokens, start) + 1);
    if (t.IsWord(QLatin1StringView("CASE")))
        return CaseEnd(tokens, start);
    if (t.IsWord(QLatin1StringView("NOT")) || t.IsWord(QLatin1StringView("PRIOR")))
        return start;
    if (t.Kind == TSqlTokenKind::String || t.Kind == TSqlTokenKind::Number || t.Kind == TSqlTokenKind::Bind)
        return start + 1;
    if (!IsName(t))
        return start;
    int end = start + 1;
    while (end + 1 < n && tokens[end].IsOperator(QLatin1StringView(".")) && IsName(tokens[end + 1]))
        end += 2;
    if (end < n && tokens[end].IsOperator(QLatin1StringView("("))) {
        end = std::min(n, MatchingClose(tokens, end) + 1);
        // An analytic call's window belongs to it: max(sal) OVER (...) - sal.
        if (end + 1 < n && tokens[end].IsWord(QLatin1StringView("OVER")) && tokens[end + 1].IsOperator(QLatin1StringView("(")))
            end = std::min(n, MatchingClose(tokens, end + 1) + 1);
    }
    return end;
}

int PrimaryStart(const TSqlTokens& tokens, int end)
{
    const int last = end - 1;
    if (last < 0)
        return end;
    const TSqlToken& t = tokens[last];
    int start = end;
    if (t.IsOperator(QLatin1StringView(")"))) {
        start = MatchingOpen(tokens, last);
        if (start < 0)
            return end;
        // The window of an analytic call: the primary is the whole call.
        if (start >= 2 && tokens[start - 1].IsWord(QLatin1StringView("OVER")) && tokens[start - 2].IsOperator(QLatin1StringView(")"))) {
            const int call = MatchingOpen(tokens, start - 2);
            if (call > 0 && IsName(tokens[call - 1]))
                start = call;
        }
        if (start > 0 && IsName(tokens[start - 1]))
            start = DottedStart(tokens, start - 1);
    } else if (t.IsWord(QLatin1StringView("END"))) {
        start = CaseStart(tokens, last);
    } else if (t.Kind == TSqlTokenKind::String || t.Kind == TSqlTokenKind::Number || t.Kind == TSqlTokenKind::Bind) {
        start = last;
    } else if (IsName(t)) {
        start = DottedStart(tokens, last);
    }
    // A sign belongs to the primary when nothing that ends an operand precedes it.
    if (start < end && start > 0 && IsSign(tokens[start - 1]) && !EndsOperand(tokens, start - 2))
        --start;
    return start;
}

int TermEnd(const TSqlTokens& tokens, int start)
{
    int end = PrimaryEnd(tokens, start);
    while (end > start && end < tokens.size()
           && (tokens[end].IsOperator(QLatin1StringView("*")) || tokens[end].IsOperator(QLatin1StringView("/")))) {
        const int next = PrimaryEnd(tokens, end + 1);
        if (next == end + 1)
            break;
        end = next;
    }
    return end;
}

int TermStart(const TSqlTokens& tokens, int end)
{
    int start = PrimaryStart(tokens, end);
    while (start < end && start >= 2
           && (tokens[start - 1].IsOperator(QLatin1StringView("*")) || tokens[start - 1].IsOperator(QLatin1StringView("/")))) {
        const int previous = PrimaryStart(tokens, start - 1);
        if (previous == start - 1)
            break;
        start = previous;
    }
    return start;
}

int SumEnd(const TSqlTokens& tokens, int start)
{
    int end = TermEnd(tokens, start);
    while (end > start && end < tokens.size() && IsSign(tokens[end])) {
        const int next = TermEnd(tokens, end + 1);
        if (next == end + 1)
            break;
        end = next;
    }
    return end;
}

int SumStart(const TSqlTokens& tokens, int end)
{
    int start = TermStart(tokens, end);
    while (start < end && start >= 2 && IsSign(tokens[start - 1]) && EndsOperand(tokens, start - 2)) {
        const int previous = TermStart(tokens, start - 1);
        if (previous == start - 1)
            break;
        start = previous;
    }
    return start;
}

void ReplaceByCall(TSqlTokens& tokens, int begin, int end, const QString& name, const QList<QPair<int, int>>& arguments)
{
    const int offset = tokens[begin].Offset;
    TSqlTokens call;
    call.append(MakeWord(name, offset));
    call.append(MakeOperator(QStringLiteral("("), offset));
    for (int a = 0; a < arguments.size(); ++a) {
        if (a > 0)
            call.append(MakeOperator(QStringLiteral(","), offset));
        call.append(tokens.mid(arguments[a].first, arguments[a].second - arguments[a].first));
    }
    call.append(MakeOperator(QStringLiteral(")"), offset));
    tokens.remove(begin, end - begin);
    for (int i = 0; i < call.size(); ++i)
        tokens.insert(begin + i, call[i]);
}

QList<TSqlTokens> Conjuncts(const TSqlTokens& tokens, int begin, int end)
{
    QList<TSqlTokens> conjuncts;
    int depth = 0;
    int start = begin;
    bool between = false;
    for (int i = begin; i <= end; ++i) {
        if (i == end) {
            conjuncts.append(tokens.mid(start, i - start));
        } else if (tokens[i].IsOperator(QLatin1StringView("("))) {
            ++depth;
        } else if (tokens[i].IsOperator(QLatin1StringView(")"))) {
            --depth;
        } else if (depth == 0 && tokens[i].IsWord(QLatin1StringView("BETWEEN"))) {
            between = true;
        } else if (depth == 0 && tokens[i].IsWord(QLatin1StringView("AND"))) {
            if (between) {
                between = false;
            } else {
                conjuncts.append(tokens.mid(start, i - start));
                start = i + 1;
            }
        }
    }
    return conjuncts;
}
