// Stored procedures in ENGINE$PROCEDURES and sequences in ENGINE$SEQUENCES. The dictionary
// views read both tables.
#include "engine/plsql/PlsqlCatalog.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/plsql/PlsqlParser.h"
#include "engine/plsql/PlsqlRunner.h"
#include "engine/plsql/UnitDependencies.h"

#include <sqlite3.h>

namespace {

// Runs sql with text parameters; true when it returned a row, whose fields go to row.
bool Run(TEngineDatabase& database, const char* sql, const QStringList& parameters, QStringList* row = nullptr)
{
    bool found = false;
    RunCatalogSql(database, sql, parameters, [&](sqlite3_stmt* statement) {
        if (!found && row)
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row->append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))));
        found = true;
    });
    return found;
}

const char* const SequenceViews[] = {
    "CREATE TEMP VIEW ALL_SEQUENCES AS SELECT user() AS SEQUENCE_OWNER, name AS SEQUENCE_NAME, min_value AS MIN_VALUE,"
    " max_value AS MAX_VALUE, increment_by AS INCREMENT_BY, CASE cycle WHEN 1 THEN 'Y' ELSE 'N' END AS CYCLE_FLAG,"
    " 'N' AS ORDER_FLAG, 0 AS CACHE_SIZE, next_value AS LAST_NUMBER, 'N' AS SCALE_FLAG, 'N' AS EXTEND_FLAG,"
    " 'N' AS SHARDED_FLAG, 'N' AS SESSION_FLAG, 'N' AS KEEP_VALUE FROM \"ENGINE$SEQUENCES\"",
    "CREATE TEMP VIEW USER_SEQUENCES AS SELECT SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG,"
    " CACHE_SIZE, LAST_NUMBER, SCALE_FLAG, EXTEND_FLAG, SHARDED_FLAG, SESSION_FLAG, KEEP_VALUE FROM ALL_SEQUENCES",
};

} // namespace

void InstallSequenceViews(TEngineDatabase& database)
{
    for (const char* view : SequenceViews)
        Run(database, view, {});
}

QStringList SequenceViewNames()
{
    QStringList names;
    for (const char* view : SequenceViews)
        names << TempViewName(view);
    return names;
}

bool IsBuiltinProcedure(const QString& name)
{
    static const QStringList builtins = {
        "DBMS_OUTPUT.PUT_LINE", "DBMS_OUTPUT.PUT", "DBMS_OUTPUT.NEW_LINE", "DBMS_OUTPUT.ENABLE",
        "DBMS_OUTPUT.DISABLE",  "DBMS_OUTPUT.GET_LINE", "DBMS_OUTPUT.GET_LINES", "DBMS_LOCK.SLEEP", "DBMS_SESSION.SLEEP",
        "DBMS_STATS.GATHER_SCHEMA_STATS", "DBMS_STATS.GATHER_TABLE_STATS", "RAISE_APPLICATION_ERROR",
    };
    return builtins.contains(name.startsWith(QLatin1String("SYS.")) ? name.mid(4) : name);
}

QString ProcedureName(const TEngineDatabase& database, const QString& name)
{
    const QString prefix = database.User() + u'.';
    return name.startsWith(prefix) ? name.mid(prefix.size()) : name;
}

bool ProcedureExists(TEngineDatabase& database, const QString& name)
{
    return Run(database, "SELECT 1 FROM \"ENGINE$PROCEDURES\" WHERE name = ?1", {name});
}

bool ProcedureSource(TEngineDatabase& database, const QString& name, QString& source, bool& valid)
{
    QStringList row;
    if (!Run(database, "SELECT source, status FROM \"ENGINE$PROCEDURES\" WHERE name = ?1", {name}, &row))
        return false;
    source = row[0];
    // An invalid unit is compiled again on its use, as Oracle does.
    valid = row[1] == QLatin1String("VALID") || RecompileProcedure(database, name, source);
    return true;
}

QString UnitKind(const QString& source)
{
    const TSqlTokens tokens = TokenizeSql(source);
    for (const TSqlToken& token : tokens)
        if (token.IsWord(QLatin1StringView("FUNCTION")))
            return QStringLiteral("FUNCTION");
        else if (token.IsWord(QLatin1StringView("PROCEDURE")))
            return QStringLiteral("PROCEDURE");
    return QStringLiteral("PROCEDURE");
}

QString StoredUnitKind(TEngineDatabase& database, const QString& name)
{
    QString source;
    bool valid = false;
    return ProcedureSource(database, name, source, valid) ? UnitKind(source) : QString();
}

void CreateProcedure(TEngineDatabase& database, const QString& text)
{
    QString name;
    bool orReplace = false;
    QString failure;
    const QString kind = UnitKind(text);
    try {
        const TPlsqlUnit unit = ParsePlsqlProcedure(text);
        name = unit.Name;
        orReplace = unit.OrReplace;
        TEngineBinds binds;
        TPlsqlRunner(database, binds, unit, 0).CheckCalls();
        CheckReferencedTables(database, unit);
    } catch (const TEngineError& error) {
        failure = error.Message;
    }
    if (name.isEmpty()) {
        // The header itself is unreadable: nothing can be stored under a name.
        const TSqlTokens tokens = TokenizeSql(text);
        for (int i = 0; i + 1 < tokens.size() && name.isEmpty(); ++i)
            if (tokens[i].IsWord(QLatin1StringView("PROCEDURE")) || tokens[i].IsWord(QLatin1StringView("FUNCTION")))
                name = tokens[i + (i + 3 < tokens.size() && tokens[i + 2].IsOperator(QLatin1StringView(".")) ? 3 : 1)].Name();
        orReplace = tokens.size() > 2 && tokens[1].IsWord(QLatin1StringView("OR"));
        if (name.isEmpty())
            throw TEngineError::Oracle(900, QStringLiteral("invalid SQL statement"));
    }
    const QString existing = StoredUnitKind(database, name);
    // OR REPLACE replaces a unit of the same kind only: a function never replaces a procedure.
    if ((!existing.isEmpty() && (!orReplace || existing != kind)) || (existing.isEmpty() && ObjectExists(database, name)))
        throw TEngineError::Oracle(955, QStringLiteral("name is already used by an existing object"));
    database.Commit();
    Run(database, "INSERT OR REPLACE INTO \"ENGINE$PROCEDURES\" VALUES (?1, ?2, ?3, datetime('now'))",
        {name, text, failure.isEmpty() ? QStringLiteral("VALID") : QStringLiteral("INVALID")});
    RecordCompileErrors(database, name, kind, failure);
    database.PlsqlSession().StoredFunctionsRead = false;
    database.SchemaChanged(); // the translations of TABLE() over the function's result
    if (!failure.isEmpty())
        throw TEngineError(24344, QStringLiteral("ORA-24344: success with compilation error\n") + failure);
}

void DropProcedure(TEngineDatabase& database, const QString& name, const QString& kind)
{
    database.Commit();
    if (StoredUnitKind(database, name) != kind)
        throw TEngineError::Oracle(4043, QStringLiteral("object %1 does not exist").arg(name));
    Run(database, "DELETE FROM \"ENGINE$PROCEDURES\" WHERE name = ?1", {name});
    RecordCompileErrors(database, name, kind, QString());
    database.PlsqlSession().StoredFunctionsRead = false;
}
