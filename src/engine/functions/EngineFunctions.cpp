// Registration of every group of Oracle functions.
#include "engine/functions/EngineFunctions.h"

#include "engine/catalog/Sequences.h"
#include "engine/functions/FunctionSupport.h"

void RegisterOracleFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterTextFunctions(db, database);
    RegisterNumberFunctions(db, database);
    RegisterDateFunctions(db, database);
    RegisterSessionFunctions(db, database);
    RegisterSequenceFunctions(db, database);
}
