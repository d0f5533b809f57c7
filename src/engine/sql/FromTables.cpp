// Reading a FROM clause of joined tables.
#include "engine/sql/FromTables.h"

#include "engine/sql/SqlExpression.h"

namespace {

bool IsJoinWord(const TSqlToken& token)
{
    for (const char* word : {"INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "JOIN", "NATURAL", "ON", "USING"})
        if (token.IsWord(QLatin1StringView(word)))
            return true;
    return false;
}

} // namespace

bool ReadFromTables(const TSqlTokens& tokens, int begin, int end, QList<TFromTable>& tables, bool inlineViews)
{
    auto isName = [&](int i) {
        return i < end && (tokens[i].Kind == TSqlTokenKind::Word || tokens[i].Kind == TSqlTokenKind::QuotedName) && !IsJoinWord(tokens[i]);
    };
    int i = begin;
    while (true) {
        if (inlineViews && i + 1 < end && tokens[i].IsOperator(QLatin1StringView("(")) && tokens[i + 1].IsWord(QLatin1StringView("SELECT"))) {
            const int close = MatchingClose(tokens, i);
            if (close >= end || !isName(close + 1))
                return false; // an inline view is known by its alias only
            tables.append({tokens[i], tokens[close + 1], true});
            i = close + 2;
        } else {
            if (i >= end || tokens[i].Kind != TSqlTokenKind::Word || IsJoinWord(tokens[i]))
                return false;
            TFromTable table{tokens[i], tokens[i]};
            ++i;
            if (isName(i))
                table.Qualifier = tokens[i++];
            tables.append(table);
        }
        if (i < end && tokens[i].IsWord(QLatin1StringView("ON"))) {
            int depth = 0;
            for (++i; i < end; ++i) {
                if (tokens[i].IsOperator(QLatin1StringView("(")))
                    ++depth;
                else if (tokens[i].IsOperator(QLatin1StringView(")")))
                    --depth;
                else if (depth == 0 && (IsJoinWord(tokens[i]) || tokens[i].IsOperator(QLatin1StringView(","))))
                    break;
            }
        }
        if (i >= end)
            return true;
        if (tokens[i].IsOperator(QLatin1StringView(","))) {
            ++i;
            continue;
        }
        while (i < end && !tokens[i].IsWord(QLatin1StringView("JOIN"))) {
            if (!IsJoinWord(tokens[i]) || tokens[i].IsWord(QLatin1StringView("NATURAL")) || tokens[i].IsWord(QLatin1StringView("ON"))
                || tokens[i].IsWord(QLatin1StringView("USING")))
                return false;
            ++i;
        }
        ++i; // JOIN
    }
}
