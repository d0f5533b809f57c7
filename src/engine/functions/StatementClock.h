// The clock of one statement: Oracle reads SYSDATE, SYSTIMESTAMP, CURRENT_DATE and the like once
// per statement, so every row of it sees the same time. The translation calls them as
// ora_sysdate(0) and ora_systimestamp(0); each call site keeps the time it first read for the
// rest of the statement's run (SQLite's auxiliary data on the constant argument, which SQLite
// drops when the statement is reset, so the next run reads the clock anew).
#pragma once

struct sqlite3;

void RegisterStatementClockFunctions(sqlite3* db);
