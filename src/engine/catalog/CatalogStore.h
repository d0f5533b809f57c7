// Where the engine's catalog tables (ENGINE$...) live and when they are made. A file that has
// no catalog yet gets none by being opened or read: each missing table stands in as an empty
// temporary view of the same name and columns, so reads answer as if it were empty, and the
// real tables are created in the file by the first statement that defines something.
#pragma once

class TEngineDatabase;

// Puts an empty stand-in for each catalog table the file lacks; true when it put any.
bool OpenCatalog(TEngineDatabase& database);
// Creates the catalog tables the file lacks, in the running transaction, and takes their
// stand-ins away.
void CreateCatalog(TEngineDatabase& database);
// Takes away the stand-ins of tables that another connection has since created in the file;
// true while stand-ins remain. A stand-in that cannot go now stays until the next call.
bool FollowCatalog(TEngineDatabase& database);
