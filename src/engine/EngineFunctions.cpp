// Registration of every group of Oracle functions.
#include "engine/EngineFunctions.h"

#include "engine/ColumnFit.h"
#include "engine/DecimalNumber.h"
#include "engine/FunctionSupport.h"
#include "engine/Sequences.h"

void RegisterOracleFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterTextFunctions(db, database);
    RegisterNumberFunctions(db, database);
    RegisterDateFunctions(db, database);
    RegisterSessionFunctions(db, database);
    RegisterSequenceFunctions(db, database);
    RegisterRegexpFunctions(db, database);
    RegisterCharacterFunctions(db, database);
    RegisterCalendarFunctions(db, database);
    RegisterJsonFunctions(db, database);
    RegisterDecimalFunctions(db);
    RegisterColumnFitFunctions(db, database);
}
