// Finding the extent of operands in a token list, so that an operator can be turned into a
// function call around exactly the operands Oracle would give it.
#pragma once

#include "engine/sql/SqlToken.h"

// Words that end an operand: clause keywords and logical operators.
bool IsReservedWord(const TSqlToken& token);

// Index of the ")" matching the "(" at open; tokens.size() when unbalanced.
int MatchingClose(const TSqlTokens& tokens, int open);
// Index of the "(" matching the ")" at close; -1 when unbalanced.
int MatchingOpen(const TSqlTokens& tokens, int close);

// The end (exclusive) of the primary starting at start: a literal, bind, name (dotted),
// function call, parenthesised expression or CASE ... END, with any sign in front. Returns
// start when no primary starts there.
int PrimaryEnd(const TSqlTokens& tokens, int start);
// The start of the primary ending just before end; end when none ends there.
int PrimaryStart(const TSqlTokens& tokens, int end);

// A term: primaries joined by "*" and "/".
int TermEnd(const TSqlTokens& tokens, int start);
int TermStart(const TSqlTokens& tokens, int end);

// An additive expression: terms joined by "+" and "-".
int SumEnd(const TSqlTokens& tokens, int start);
int SumStart(const TSqlTokens& tokens, int end);

// True when the token at index ends an operand, so that an operator after it is binary.
bool EndsOperand(const TSqlTokens& tokens, int index);

// The conditions [begin, end) joined by AND at depth 0 (the AND of a BETWEEN joins nothing).
// Callers see to OR at depth 0 themselves: it binds looser than AND.
QList<TSqlTokens> Conjuncts(const TSqlTokens& tokens, int begin, int end);

// Replaces tokens [begin, end) by name(args...), each argument being a token range.
void ReplaceByCall(TSqlTokens& tokens, int begin, int end, const QString& name,
                   const QList<QPair<int, int>>& arguments);
