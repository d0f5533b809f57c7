// Registration of every group of Oracle functions.
#include "engine/functions/EngineFunctions.h"

#include "engine/catalog/Sequences.h"
#include "engine/functions/ColumnFit.h"
#include "engine/functions/DecimalNumber.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/StatementClock.h"

void RegisterOracleFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterTextFunctions(db, database);
    RegisterNumberFunctions(db, database);
    RegisterDateFunctions(db, database);
    RegisterSessionFunctions(db, database);
    RegisterSequenceFunctions(db, database);
    RegisterRegexpFunctions(db, database);
    RegisterCharacterFunctions(db, database);
    RegisterByteFunctions(db, database);
    RegisterCalendarFunctions(db, database);
    RegisterJsonFunctions(db, database);
    RegisterSortKeyFunction(db, database);
    RegisterJsonTableFunction(db, database);
    RegisterJsonAggregates(db);
    RegisterListaggFunction(db);
    RegisterIgnoreNullsFunction(db);
    RegisterKeepFunction(db, database);
    RegisterHypotheticalRankFunction(db);
    RegisterPercentileFunctions(db);
    RegisterRowNumFunctions(db);
    RegisterSingleRowFunction(db);
    RegisterStatementClockFunctions(db);
    RegisterIntervalFunctions(db, database);
    RegisterDecimalFunctions(db, database);
    RegisterColumnFitFunctions(db, database);
}
