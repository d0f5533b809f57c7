// An aggregate's state kept on the heap with only its pointer in SQLite's aggregate context:
// states holding Qt containers cannot live in the zeroed bytes SQLite hands out.
#pragma once

#include <sqlite3.h>

// The state of the group or window being computed; made at the first step when create is set,
// null before it otherwise. The aggregate's final call deletes it.
template <typename TState>
TState* AggregateState(sqlite3_context* context, bool create)
{
    auto** slot = static_cast<TState**>(sqlite3_aggregate_context(context, create ? int(sizeof(TState*)) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new TState;
    return *slot;
}
