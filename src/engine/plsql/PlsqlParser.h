// Parsing of PL/SQL units over the engine's tokens. A construct the engine does not run fails
// here, before anything runs, with Oracle's PLS-00103 naming the symbol met.
#pragma once

#include "engine/plsql/PlsqlSyntax.h"

// Deepest nesting of statements (blocks, IF, loops) a unit may have. The parser, the runner and
// the parsed unit's destructor all recurse once per level, so deeper text is refused with
// PLS-00123 before it can exhaust the stack.
inline constexpr int MaxPlsqlNesting = 255;

// DECLARE ... BEGIN ... END; or BEGIN ... END;. Throws TEngineError (ORA-06550).
TPlsqlUnit ParsePlsqlBlock(const QString& text);
// CREATE [OR REPLACE] PROCEDURE name [(parameters)] IS|AS ... END [name]; or
// CREATE [OR REPLACE] FUNCTION name [(parameters)] RETURN type IS|AS ... END [name];.
TPlsqlUnit ParsePlsqlProcedure(const QString& text);
// CREATE [OR REPLACE] PACKAGE name IS|AS declarations END [name]; or
// CREATE [OR REPLACE] PACKAGE BODY name IS|AS declarations [BEGIN initialisation] END [name];.
TPlsqlUnit ParsePlsqlPackage(const QString& text);

// "ORA-06550: line L, column C:" over the given PLS message, at a token of the unit.
[[noreturn]] void ThrowPlsqlError(const TPlsqlUnit& unit, int token, const QString& message);
// The 1-based line and column of a token of the unit.
void TokenLineAndColumn(const TPlsqlUnit& unit, int token, int& line, int& column);
