// Oracle's reserved words, PL/SQL and SQL*Plus words, data types, built-in functions, default
// packages and predefined exceptions, for the editor's colouring.
#pragma once

#include "workspace/SqlLexerScan.h"

// The category of an upper-case word, or Identifier when it is none of them. A word in several
// lists takes the first of: data type, function, keyword, PL/SQL, SQL*Plus, exception, package.
TSqlStyle SqlWordStyle(QByteArrayView upperWord);
