// Dictionary views of constraints, indexes, triggers, source, arguments, comments, errors and users.
// Lists kept as "A,B" in the catalog become rows through json_each.
#include "engine/catalog/SchemaDictionary.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/functions/FunctionSupport.h"

#include <QFileInfo>
#include <QSysInfo>

namespace {

// The items of a comma list column as json_each rows (key from 0, value).
#define LIST_ITEMS(column) "json_each('[\"' || replace(" column ", ',', '\",\"') || '\"]')"

const char* const Views[] = {
    "CREATE TEMP VIEW ALL_CONSTRAINTS AS SELECT user() AS OWNER, constraint_name AS CONSTRAINT_NAME,"
    " constraint_type AS CONSTRAINT_TYPE, table_name AS TABLE_NAME, search_condition AS SEARCH_CONDITION,"
    " CASE WHEN r_constraint_name <> '' THEN user() END AS R_OWNER, nullif(r_constraint_name, '') AS R_CONSTRAINT_NAME,"
    " nullif(delete_rule, '') AS DELETE_RULE, status AS STATUS, 'NOT DEFERRABLE' AS \"DEFERRABLE\", 'IMMEDIATE' AS \"DEFERRED\","
    " CASE status WHEN 'ENABLED' THEN 'VALIDATED' ELSE 'NOT VALIDATED' END AS VALIDATED, generated AS GENERATED,"
    " CASE WHEN constraint_type IN ('P', 'U') THEN user() END AS INDEX_OWNER,"
    " CASE WHEN constraint_type IN ('P', 'U') AND status = 'ENABLED' THEN constraint_name END AS INDEX_NAME"
    " FROM \"ENGINE$CONSTRAINTS\"",
    "CREATE TEMP VIEW USER_CONSTRAINTS AS SELECT * FROM ALL_CONSTRAINTS",
    "CREATE TEMP VIEW ALL_CONS_COLUMNS AS SELECT user() AS OWNER, k.constraint_name AS CONSTRAINT_NAME,"
    " k.table_name AS TABLE_NAME, c.value AS COLUMN_NAME,"
    " CASE WHEN k.constraint_type = 'C' THEN NULL ELSE c.key + 1 END AS POSITION"
    " FROM \"ENGINE$CONSTRAINTS\" k, " LIST_ITEMS("k.column_names") " c WHERE k.column_names <> ''",
    "CREATE TEMP VIEW USER_CONS_COLUMNS AS SELECT * FROM ALL_CONS_COLUMNS",
    "CREATE TEMP VIEW ALL_INDEXES AS SELECT user() AS OWNER, upper(s.name) AS INDEX_NAME,"
    " CASE WHEN EXISTS (SELECT 1 FROM pragma_index_xinfo(s.name, 'main') x WHERE x.key AND x.cid = -2)"
    " THEN 'FUNCTION-BASED NORMAL' ELSE 'NORMAL' END AS INDEX_TYPE, user() AS TABLE_OWNER, upper(s.tbl_name) AS TABLE_NAME,"
    " 'TABLE' AS TABLE_TYPE, CASE WHEN l.\"unique\" THEN 'UNIQUE' ELSE 'NONUNIQUE' END AS UNIQUENESS,"
    " 'DISABLED' AS COMPRESSION, 'USERS' AS TABLESPACE_NAME, 'YES' AS LOGGING, 'VALID' AS STATUS,"
    " ora_row_count(s.tbl_name) AS NUM_ROWS, NULL AS LAST_ANALYZED, 'NO' AS PARTITIONED, 'N' AS TEMPORARY,"
    " CASE WHEN EXISTS (SELECT 1 FROM \"ENGINE$CONSTRAINTS\" k WHERE k.constraint_name = upper(s.name))"
    " THEN 'Y' ELSE 'N' END AS GENERATED, 'VISIBLE' AS VISIBILITY"
    " FROM main.sqlite_schema s JOIN pragma_index_list(s.tbl_name, 'main') l ON l.name = s.name"
    " WHERE s.type = 'index' AND s.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND s.tbl_name NOT LIKE 'ENGINE$%'",
    "CREATE TEMP VIEW USER_INDEXES AS SELECT INDEX_NAME, INDEX_TYPE, TABLE_OWNER, TABLE_NAME, TABLE_TYPE, UNIQUENESS,"
    " COMPRESSION, TABLESPACE_NAME, LOGGING, STATUS, NUM_ROWS, LAST_ANALYZED, PARTITIONED, TEMPORARY, GENERATED,"
    " VISIBILITY FROM ALL_INDEXES",
    "CREATE TEMP VIEW ALL_IND_COLUMNS AS SELECT user() AS INDEX_OWNER, upper(s.name) AS INDEX_NAME,"
    " user() AS TABLE_OWNER, upper(s.tbl_name) AS TABLE_NAME,"
    " coalesce(upper(x.name), 'SYS_NC' || printf('%05d', x.seqno + 1) || '$') AS COLUMN_NAME,"
    " x.seqno + 1 AS COLUMN_POSITION, coalesce((SELECT c.DATA_LENGTH FROM ALL_TAB_COLUMNS c"
    " WHERE c.TABLE_NAME = upper(s.tbl_name) AND c.COLUMN_NAME = upper(x.name)), 22) AS COLUMN_LENGTH,"
    " CASE WHEN x.\"desc\" THEN 'DESC' ELSE 'ASC' END AS DESCEND"
    " FROM main.sqlite_schema s, pragma_index_xinfo(s.name, 'main') x"
    " WHERE s.type = 'index' AND x.key AND s.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND s.tbl_name NOT LIKE 'ENGINE$%'",
    "CREATE TEMP VIEW USER_IND_COLUMNS AS SELECT INDEX_NAME, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION, COLUMN_LENGTH,"
    " DESCEND FROM ALL_IND_COLUMNS",
    "CREATE TEMP VIEW ALL_TRIGGERS AS SELECT user() AS OWNER, trigger_name AS TRIGGER_NAME,"
    " CASE timing WHEN 'INSTEAD OF' THEN timing ELSE timing || CASE row_level WHEN 1 THEN ' EACH ROW' ELSE ' STATEMENT' END END"
    " AS TRIGGER_TYPE, replace(events, ',', ' OR ') AS TRIGGERING_EVENT, user() AS TABLE_OWNER,"
    " CASE timing WHEN 'INSTEAD OF' THEN 'VIEW' ELSE 'TABLE' END AS BASE_OBJECT_TYPE,"
    " table_name AS TABLE_NAME, NULL AS COLUMN_NAME,"
    " 'REFERENCING NEW AS ' || new_name || ' OLD AS ' || old_name AS REFERENCING_NAMES, when_clause AS WHEN_CLAUSE,"
    " CASE status WHEN 'DISABLED' THEN 'DISABLED' ELSE 'ENABLED' END AS STATUS, 'PL/SQL' AS ACTION_TYPE,"
    " body AS TRIGGER_BODY FROM \"ENGINE$TRIGGERS\"",
    "CREATE TEMP VIEW USER_TRIGGERS AS SELECT TRIGGER_NAME, TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_OWNER, BASE_OBJECT_TYPE,"
    " TABLE_NAME, COLUMN_NAME, REFERENCING_NAMES, WHEN_CLAUSE, STATUS, ACTION_TYPE, TRIGGER_BODY FROM ALL_TRIGGERS",
    // A unit's source from its kind word on, one row per line, as Oracle keeps it.
    "CREATE TEMP VIEW ALL_SOURCE AS WITH RECURSIVE units(name, type, text) AS ("
    " SELECT name, ora_unit_kind(source), substr(source, instr(upper(source), ora_unit_kind(source))) FROM \"ENGINE$PROCEDURES\""
    " UNION ALL SELECT name, type, substr(source, instr(upper(source), substr(type, 1, instr(type || ' ', ' ') - 1)))"
    " FROM \"ENGINE$PACKAGES\""
    " UNION ALL SELECT trigger_name, 'TRIGGER', substr(source, instr(upper(source), 'TRIGGER')) FROM \"ENGINE$TRIGGERS\"),"
    " lines(name, type, line, text, rest) AS ("
    " SELECT name, type, 1, CASE WHEN instr(text, char(10)) > 0 THEN substr(text, 1, instr(text, char(10))) ELSE text END,"
    " CASE WHEN instr(text, char(10)) > 0 THEN substr(text, instr(text, char(10)) + 1) END FROM units"
    " UNION ALL SELECT name, type, line + 1,"
    " CASE WHEN instr(rest, char(10)) > 0 THEN substr(rest, 1, instr(rest, char(10))) ELSE rest END,"
    " CASE WHEN instr(rest, char(10)) > 0 THEN substr(rest, instr(rest, char(10)) + 1) END FROM lines WHERE rest <> '')"
    " SELECT user() AS OWNER, name AS NAME, type AS TYPE, line AS LINE, text AS TEXT FROM lines",
    "CREATE TEMP VIEW USER_SOURCE AS SELECT NAME, TYPE, LINE, TEXT FROM ALL_SOURCE",
    "CREATE TEMP VIEW ALL_PROCEDURES AS SELECT user() AS OWNER, name AS OBJECT_NAME, NULL AS PROCEDURE_NAME,"
    " ora_unit_kind(source) AS OBJECT_TYPE, 'NO' AS AGGREGATE, 'NO' AS PIPELINED, 'NO' AS PARALLEL, 'NO' AS DETERMINISTIC,"
    " 'DEFINER' AS AUTHID FROM \"ENGINE$PROCEDURES\""
    " UNION ALL SELECT user(), p.name, m.value ->> '$.name', 'PACKAGE', 'NO', 'NO', 'NO', 'NO', 'DEFINER'"
    " FROM \"ENGINE$PACKAGES\" p, json_each(ora_package_members(p.source)) m WHERE p.type = 'PACKAGE'"
    " UNION ALL SELECT user(), name, NULL, 'PACKAGE', 'NO', 'NO', 'NO', 'NO', 'DEFINER' FROM \"ENGINE$PACKAGES\""
    " WHERE type = 'PACKAGE'",
    "CREATE TEMP VIEW USER_PROCEDURES AS SELECT OBJECT_NAME, PROCEDURE_NAME, OBJECT_TYPE, AGGREGATE, PIPELINED,"
    " PARALLEL, DETERMINISTIC, AUTHID FROM ALL_PROCEDURES",
    "CREATE TEMP VIEW ALL_ARGUMENTS AS SELECT user() AS OWNER, p.name AS OBJECT_NAME, NULL AS PACKAGE_NAME,"
    " NULL AS OBJECT_ID, NULL AS OVERLOAD, 1 AS SUBPROGRAM_ID, a.value ->> '$.name' AS ARGUMENT_NAME,"
    " a.value ->> '$.position' AS POSITION, a.value ->> '$.sequence' AS SEQUENCE, 0 AS DATA_LEVEL,"
    " a.value ->> '$.type' AS DATA_TYPE, a.value ->> '$.defaulted' AS DEFAULTED, a.value ->> '$.in_out' AS IN_OUT,"
    " NULL AS DATA_LENGTH, NULL AS DATA_PRECISION, NULL AS DATA_SCALE"
    " FROM \"ENGINE$PROCEDURES\" p, json_each(ora_unit_arguments(p.source)) a"
    " UNION ALL SELECT user(), m.value ->> '$.name', p.name, NULL, NULL, m.value ->> '$.id', a.value ->> '$.name',"
    " a.value ->> '$.position', a.value ->> '$.sequence', 0, a.value ->> '$.type', a.value ->> '$.defaulted',"
    " a.value ->> '$.in_out', NULL, NULL, NULL FROM \"ENGINE$PACKAGES\" p, json_each(ora_package_members(p.source)) m,"
    " json_each(m.value -> '$.arguments') a WHERE p.type = 'PACKAGE'",
    "CREATE TEMP VIEW USER_ARGUMENTS AS SELECT OBJECT_NAME, PACKAGE_NAME, OBJECT_ID, OVERLOAD, SUBPROGRAM_ID,"
    " ARGUMENT_NAME, POSITION, SEQUENCE, DATA_LEVEL, DATA_TYPE, DEFAULTED, IN_OUT, DATA_LENGTH, DATA_PRECISION,"
    " DATA_SCALE FROM ALL_ARGUMENTS",
    "CREATE TEMP VIEW ALL_TAB_COMMENTS AS SELECT user() AS OWNER, upper(s.name) AS TABLE_NAME, upper(s.type) AS TABLE_TYPE,"
    " c.comments AS COMMENTS FROM main.sqlite_schema s LEFT JOIN \"ENGINE$COMMENTS\" c"
    " ON c.table_name = upper(s.name) AND c.column_name = ''"
    " WHERE s.type IN ('table', 'view') AND s.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND s.name NOT LIKE 'ENGINE$%'",
    "CREATE TEMP VIEW USER_TAB_COMMENTS AS SELECT TABLE_NAME, TABLE_TYPE, COMMENTS FROM ALL_TAB_COMMENTS",
    "CREATE TEMP VIEW ALL_COL_COMMENTS AS SELECT user() AS OWNER, upper(s.name) AS TABLE_NAME, upper(p.name) AS COLUMN_NAME,"
    " c.comments AS COMMENTS FROM main.sqlite_schema s, pragma_table_info(CASE WHEN s.type = 'table' OR ora_view_valid(s.name) THEN s.name END, 'main') p"
    " LEFT JOIN \"ENGINE$COMMENTS\" c ON c.table_name = upper(s.name) AND c.column_name = upper(p.name)"
    " WHERE s.type IN ('table', 'view') AND s.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND s.name NOT LIKE 'ENGINE$%'",
    "CREATE TEMP VIEW USER_COL_COMMENTS AS SELECT TABLE_NAME, COLUMN_NAME, COMMENTS FROM ALL_COL_COMMENTS",
    "CREATE TEMP VIEW ALL_ERRORS AS SELECT user() AS OWNER, name AS NAME, type AS TYPE, sequence AS SEQUENCE,"
    " line AS LINE, position AS POSITION, text AS TEXT, 'ERROR' AS ATTRIBUTE, message_number AS MESSAGE_NUMBER"
    " FROM \"ENGINE$ERRORS\"",
    "CREATE TEMP VIEW USER_ERRORS AS SELECT NAME, TYPE, SEQUENCE, LINE, POSITION, TEXT, ATTRIBUTE, MESSAGE_NUMBER"
    " FROM ALL_ERRORS",
    "CREATE TEMP VIEW ALL_USERS AS SELECT user() AS USERNAME, 100 AS USER_ID, NULL AS CREATED, 'NO' AS COMMON"
    " UNION ALL SELECT username, 100 + rowid, created, 'NO' FROM \"ENGINE$USERS\" WHERE username <> user()",
    "CREATE TEMP VIEW USER_USERS AS SELECT user() AS USERNAME, 100 AS USER_ID, 'OPEN' AS ACCOUNT_STATUS,"
    " 'USERS' AS DEFAULT_TABLESPACE, 'TEMP' AS TEMPORARY_TABLESPACE, NULL AS CREATED",
    "CREATE TEMP VIEW DATABASE_PROPERTIES AS SELECT column1 AS PROPERTY_NAME, column2 AS PROPERTY_VALUE,"
    " column3 AS DESCRIPTION FROM (VALUES ('DEFAULT_PERMANENT_TABLESPACE', 'USERS', 'Name of default permanent tablespace'),"
    " ('DEFAULT_TEMP_TABLESPACE', 'TEMP', 'Name of default temporary tablespace'),"
    " ('NLS_LANGUAGE', 'AMERICAN', 'Language'), ('NLS_TERRITORY', 'AMERICA', 'Territory'),"
    " ('NLS_CHARACTERSET', 'AL32UTF8', 'Character set'), ('NLS_NCHAR_CHARACTERSET', 'AL16UTF16', 'NCHAR Character set'),"
    " ('NLS_DATE_FORMAT', 'DD-MON-RR', 'Date format'), ('NLS_NUMERIC_CHARACTERS', '.,', 'Numeric characters'),"
    " ('DBTIMEZONE', '+00:00', 'DB time zone'), ('GLOBAL_DB_NAME', sys_context('USERENV', 'DB_NAME'), 'Global database name'))",
    "CREATE TEMP VIEW NLS_SESSION_PARAMETERS AS SELECT column1 AS PARAMETER, column2 AS VALUE FROM (VALUES"
    " ('NLS_LANGUAGE', 'AMERICAN'), ('NLS_TERRITORY', 'AMERICA'), ('NLS_CURRENCY', '$'), ('NLS_ISO_CURRENCY', 'AMERICA'),"
    " ('NLS_NUMERIC_CHARACTERS', ora_numeric_characters()), ('NLS_CALENDAR', 'GREGORIAN'),"
    " ('NLS_DATE_FORMAT', sys_context('USERENV', 'NLS_DATE_FORMAT')), ('NLS_DATE_LANGUAGE', 'AMERICAN'),"
    " ('NLS_SORT', 'BINARY'), ('NLS_TIMESTAMP_FORMAT', sys_context('USERENV', 'NLS_TIMESTAMP_FORMAT')),"
    " ('NLS_DUAL_CURRENCY', '$'), ('NLS_COMP', 'BINARY'), ('NLS_LENGTH_SEMANTICS', 'BYTE'), ('NLS_NCHAR_CONV_EXCP', 'FALSE'))",
};

void RowCount(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3* db = sqlite3_context_db_handle(context);
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM main.%1").arg(QuotedName(ArgumentText(arguments[0]))).toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        sqlite3_result_int64(context, sqlite3_column_int64(statement, 0));
    else
        sqlite3_result_null(context);
    sqlite3_finalize(statement);
}

void SysContext(sqlite3_context* context, int, sqlite3_value** arguments)
{
    TEngineDatabase& database = *DatabaseOf(context);
    const QString space = ArgumentText(arguments[0]).toUpper();
    const QString name = ArgumentText(arguments[1]).toUpper();
    if (space != QLatin1String("USERENV")) {
        sqlite3_result_null(context);
        return;
    }
    const QHash<QString, QString>& parameters = database.PlsqlSession().Parameters;
    const QString file = QFileInfo(QString::fromUtf8(sqlite3_db_filename(sqlite3_context_db_handle(context), "main"))).completeBaseName().toUpper();
    QString value;
    if (name == QLatin1String("CURRENT_USER") || name == QLatin1String("SESSION_USER") || name == QLatin1String("CURRENT_USERID"))
        value = database.User();
    else if (name == QLatin1String("CURRENT_SCHEMA"))
        value = parameters.value(QStringLiteral("CURRENT_SCHEMA"), database.User());
    else if (name == QLatin1String("DB_NAME") || name == QLatin1String("INSTANCE_NAME") || name == QLatin1String("SERVICE_NAME")
             || name == QLatin1String("CON_NAME"))
        value = file;
    else if (name == QLatin1String("SERVER_HOST") || name == QLatin1String("HOST"))
        value = QSysInfo::machineHostName();
    else if (name == QLatin1String("ISDBA"))
        value = QStringLiteral("FALSE");
    else if (name == QLatin1String("LANGUAGE"))
        value = QStringLiteral("AMERICAN_AMERICA.AL32UTF8");
    else if (name == QLatin1String("NLS_DATE_FORMAT"))
        value = database.NlsFormat(TNlsFormat::Date);
    else if (name == QLatin1String("NLS_TIMESTAMP_FORMAT"))
        value = database.NlsFormat(TNlsFormat::Timestamp);
    else if (name == QLatin1String("AUTHENTICATION_METHOD"))
        value = QStringLiteral("NONE");
    else {
        ResultError(context, 2003, QStringLiteral("invalid USERENV parameter"));
        return;
    }
    ResultText(context, value);
}

// The session's NLS_NUMERIC_CHARACTERS, for NLS_SESSION_PARAMETERS.
void NumericCharacters(sqlite3_context* context, int, sqlite3_value**)
{
    const TNumericCharacters characters = DatabaseOf(context)->NumericCharacters();
    ResultText(context, QString(characters.Decimal) + characters.Group);
}

const TFunctionEntry Entries[] = {
    {"ora_numeric_characters", 0, NumericCharacters, false},
    {"ora_row_count", 1, RowCount, false},
    {"sys_context", 2, SysContext, false},
};

} // namespace

void InstallSchemaDictionary(TEngineDatabase& database)
{
    for (const char* view : Views)
        CatalogExec(database, MissingTempView(view).toUtf8().constData(), {});
}

QStringList SchemaDictionaryViewNames()
{
    QStringList names;
    for (const char* view : Views)
        names << TempViewName(view);
    return names;
}

void RegisterSchemaDictionaryFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
