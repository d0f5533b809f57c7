// Cursor variables (SYS_REFCURSOR and REF CURSOR types): an opened one lives in the session
// under a number, and a variable, parameter, function result or bind variable holds a value
// that carries the number, so it travels through SQL as any other value does.
#pragma once

#include "engine/EngineCursor.h"
#include "engine/EngineDatabase.h"

#include <memory>

struct TPlsqlCursor;

TEngineValue RefCursorValue(qint64 id);
// The number a cursor value carries; 0 for any other value.
qint64 RefCursorId(const TEngineValue& value);
inline bool IsRefCursor(const TEngineValue& value) { return RefCursorId(value) != 0; }

// The session's work area that value names; null when it names none (never opened or closed).
std::shared_ptr<TPlsqlCursor> FindRefCursor(TEngineDatabase& database, const TEngineValue& value);
// A new work area of the session, its value in value.
std::shared_ptr<TPlsqlCursor> NewRefCursor(TEngineDatabase& database, TEngineValue& value);
void CloseRefCursor(TEngineDatabase& database, qint64 id);
// The rows a client fetches from the cursor value names, from where PL/SQL left them: the
// cursor leaves the session, as fetching it to the end would close it. ORA-01001 when it is
// not open.
std::unique_ptr<TEngineCursor> TakeRefCursor(TEngineDatabase& database, const TEngineValue& value);
// Closes the cursors no bind variable holds, once the outermost block has ended.
void CloseUnheldRefCursors(TEngineDatabase& database, const TEngineBinds& binds);
