// CREATE TABLE ... AS query: the table SQLite makes from the query the generator writes.
#pragma once

#include "engine/sql/RewriteContext.h"
#include "engine/sql/generate/SqlGenerator.h"

// The token index of the query of CREATE [GLOBAL TEMPORARY] TABLE [schema.]name [properties]
// AS query, or -1 for any other statement. Properties (ON COMMIT ... ROWS, TABLESPACE, LOGGING,
// PARALLEL, STORAGE (...)) are words, numbers and bracketed groups, which the engine's tables
// have no use for, as for CREATE TABLE with columns.
int CreateTableQueryStart(const TSqlTokens& tokens);

// "CREATE TABLE name AS" and the query as the generator writes it. The table is the file's, as
// every table the engine makes (a global temporary one too). Throws TResolveError with Oracle's
// error for the query, and ORA-03001 while the generator has no rule for a form in it.
TGeneratedSql TranslateCreateTableQuery(const TSqlTokens& tokens, int queryStart, const TRewriteContext& context);
