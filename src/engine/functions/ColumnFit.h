// The functions through which INSERT and UPDATE store values into declared columns the way
// Oracle does: ora_fit_number, ora_fit_text, ora_fit_date; and ora_nls_date, which reads text
// meeting a DATE through the session's date format.
#pragma once

#include <sqlite3.h>

class TEngineDatabase;

void RegisterColumnFitFunctions(sqlite3* db, TEngineDatabase* database);
