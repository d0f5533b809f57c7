// The declared columns of every table and view of a database file, which the translator reads
// to give expressions their static types and to fit stored values to their columns.
#pragma once

#include "engine/sql/StaticTypes.h"

struct sqlite3;

TSchemaTables ReadSchemaTables(sqlite3* db);
