// A reader's place in a statement's tokens and the look-ahead every reader of the grammar uses:
// the parser and the readers of clauses that live in their own files.
#pragma once

#include "engine/sql/SqlToken.h"

class TTokenCursor
{
protected:
    TTokenCursor(const TSqlTokens& tokens, int& position)
        : T(tokens)
        , P(position)
    {
    }

    const TSqlTokens& T;
    int& P;

    bool Word(const char* word, int ahead = 0) const
    {
        return P + ahead < T.size() && T[P + ahead].IsWord(QLatin1StringView(word));
    }
    bool Op(const char* op, int ahead = 0) const
    {
        return P + ahead < T.size() && T[P + ahead].IsOperator(QLatin1StringView(op));
    }
    bool TakeWord(const char* word)
    {
        if (!Word(word))
            return false;
        ++P;
        return true;
    }
    bool TakeOp(const char* op)
    {
        if (!Op(op))
            return false;
        ++P;
        return true;
    }
    // Where an error at the token at hand points: that token, or just past the last one.
    int OffsetHere() const { return P < T.size() ? T[P].Offset : (T.isEmpty() ? 0 : T.back().End()); }
};
