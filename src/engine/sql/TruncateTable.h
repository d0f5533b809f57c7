// TRUNCATE TABLE as the DELETE of every row that the DML road writes, run as DDL (committed
// before and after): the engine keeps no storage to drop.
#pragma once

#include "engine/sql/RewriteContext.h"

// TRUNCATE TABLE [schema.]name [{PRESERVE | PURGE} MATERIALIZED VIEW LOG] [{DROP [ALL] | REUSE}
// STORAGE] [CASCADE] as the tokens of "DELETE FROM [schema.]name", each at the offset of the word
// it stands for. Throws TResolveError with Oracle's error for a view, another form of TRUNCATE
// or a word out of place.
TSqlTokens ReadTruncateTable(const TSqlTokens& tokens, const TRewriteContext& context);
