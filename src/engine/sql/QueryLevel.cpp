// Finding the clauses of a query level by bracket depth.
#include "engine/sql/QueryLevel.h"

#include <algorithm>

bool IsWordPair(const TSqlTokens& tokens, int position, const char* first, const char* second)
{
    return position >= 0 && position + 1 < tokens.size() && tokens[position].IsWord(QLatin1StringView(first))
           && tokens[position + 1].IsWord(QLatin1StringView(second));
}

int TQueryLevel::ClauseEnd(int position) const
{
    int end = End;
    for (int clause : {From, Where, StartWith, ConnectBy, GroupBy, Having, OrderBy, Limit})
        if (clause > position)
            end = std::min(end, clause);
    return end;
}

TQueryLevel FindQueryLevel(const TSqlTokens& tokens, int index)
{
    TQueryLevel level;
    auto isSetOperator = [&](int k) {
        return tokens[k].IsWord(QLatin1StringView("UNION")) || tokens[k].IsWord(QLatin1StringView("MINUS"))
               || tokens[k].IsWord(QLatin1StringView("INTERSECT")) || tokens[k].IsWord(QLatin1StringView("EXCEPT"));
    };
    int depth = 0;
    level.Begin = 0;
    for (int k = index - 1; k >= 0; --k) {
        if (tokens[k].IsOperator(QLatin1StringView(")")))
            ++depth;
        else if (tokens[k].IsOperator(QLatin1StringView("(")) && depth-- == 0) {
            level.Begin = k + 1;
            break;
        } else if (depth == 0 && isSetOperator(k)) {
            level.Begin = k + 1;
            break;
        }
    }
    while (level.Begin < index && tokens[level.Begin].IsWord(QLatin1StringView("ALL")))
        ++level.Begin;
    depth = 0;
    level.End = int(tokens.size());
    for (int k = level.Begin; k < tokens.size(); ++k) {
        if (tokens[k].IsOperator(QLatin1StringView("("))) {
            ++depth;
        } else if (tokens[k].IsOperator(QLatin1StringView(")"))) {
            if (depth-- == 0) {
                level.End = k;
                break;
            }
        } else if (depth == 0) {
            if (k >= index && isSetOperator(k)) {
                level.End = k;
                break;
            }
            auto first = [&](int& clause) {
                if (clause < 0)
                    clause = k;
            };
            if (tokens[k].IsWord(QLatin1StringView("SELECT")))
                first(level.Select);
            else if (tokens[k].IsWord(QLatin1StringView("FROM")))
                first(level.From);
            else if (tokens[k].IsWord(QLatin1StringView("WHERE")))
                first(level.Where);
            else if (IsWordPair(tokens, k, "START", "WITH"))
                first(level.StartWith);
            else if (IsWordPair(tokens, k, "CONNECT", "BY"))
                first(level.ConnectBy);
            else if (IsWordPair(tokens, k, "GROUP", "BY"))
                first(level.GroupBy);
            else if (tokens[k].IsWord(QLatin1StringView("HAVING")))
                first(level.Having);
            else if (tokens[k].IsWord(QLatin1StringView("ORDER")))
                first(level.OrderBy);
            else if (tokens[k].IsWord(QLatin1StringView("LIMIT")))
                first(level.Limit);
        }
    }
    return level;
}
