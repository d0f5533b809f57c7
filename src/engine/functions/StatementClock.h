// The clock of one statement: Oracle reads SYSDATE, SYSTIMESTAMP, CURRENT_DATE and the like once
// per statement, so every row and every call of it sees the same instant. The translation calls
// them as ora_sysdate(0) and ora_systimestamp(0); the first call in a run of the statement reads
// the clock and keeps the time for all its calls (SQLite's auxiliary data under a negative key,
// which SQLite shares between the functions of one prepared statement and drops when the
// statement is reset, so the next run reads the clock anew).
#pragma once

struct sqlite3;

void RegisterStatementClockFunctions(sqlite3* db);
