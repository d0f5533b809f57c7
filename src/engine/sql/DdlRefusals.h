// The DDL that reaches the translator without a road of its own: Oracle's objects the engine
// does not make, and statements Oracle itself refuses.
#pragma once

#include "engine/sql/SqlToken.h"

// Throws TResolveError for a CREATE, DROP, ALTER, COMMENT or ANALYZE that neither the engine's
// DDL runner nor the translator takes: an Oracle object kind the engine lacks fails naming it
// (Tarnwick-020), any other with Oracle's error for an invalid command.
[[noreturn]] void RefuseDdl(const TSqlTokens& tokens);
