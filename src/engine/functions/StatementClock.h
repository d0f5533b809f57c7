// The clock of one statement: Oracle reads SYSDATE, SYSTIMESTAMP, CURRENT_DATE and the like once
// per statement, so every row of it sees the same time. A statement names the clock as the
// parameter "@statement_clock", bound to a fresh, unread clock every time the statement runs.
#pragma once

struct sqlite3;
struct sqlite3_stmt;

// Binds a new clock at index of statement when its parameter name is the clock's; false for
// any other name.
bool BindStatementClock(sqlite3_stmt* statement, int index, const char* name);

// ora_sysdate(clock) and ora_systimestamp(clock): the clock's time, read at the first call.
void RegisterStatementClockFunctions(sqlite3* db);
