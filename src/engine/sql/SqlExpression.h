// Bracket matching and operand ends over a token list, for the readers that work on tokens
// (the type scope of a statement's result, the pre-parse collection forms).
#pragma once

#include "engine/sql/SqlToken.h"

// Words that end an operand: clause keywords and logical operators.
bool IsReservedWord(const TSqlToken& token);

// Index of the ")" matching the "(" at open; tokens.size() when unbalanced.
int MatchingClose(const TSqlTokens& tokens, int open);
// Index of the "(" matching the ")" at close; -1 when unbalanced.
int MatchingOpen(const TSqlTokens& tokens, int close);

// True when the token at index ends an operand, so that an operator after it is binary.
bool EndsOperand(const TSqlTokens& tokens, int index);
