// The counter behind a ROWNUM condition that no LIMIT can stand for: a statement names it as a
// parameter "@rownum_N", bound to a fresh counter every time the statement runs.
#pragma once

struct sqlite3_stmt;

// Binds a new counter at index of statement when its parameter name is a counter's; false
// for any other name.
bool BindRowNumCounter(sqlite3_stmt* statement, int index, const char* name);
