// Dictionary views. Synonyms are kept in the catalog table ENGINE$SYNONYMS and made usable in
// statements by a view of the synonym's name over its table (unless an object of that name
// exists: a public synonym may share the name of a table); the dictionary shows such a view as
// the SYNONYM it stands for. The catalog keeps '' for the owner of private synonyms and of
// their tables: whoever logs on owns them.
#include "engine/catalog/EngineDictionary.h"

#include "engine/EngineDatabase.h"

#include <sqlite3.h>

namespace {

// Objects of the file the dictionary lists: not SQLite's own, not the catalog, not synonyms.
const char* const UserObjects =
    "SELECT name, type, sql FROM main.sqlite_schema"
    " WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE 'ENGINE$%'"
    " AND type IN ('table', 'view', 'index', 'trigger')"
    " AND NOT (type = 'view' AND upper(name) IN (SELECT synonym_name FROM \"ENGINE$SYNONYMS\" WHERE has_view))";

const char* const DualView = "CREATE TEMP VIEW DUAL AS SELECT 'X' AS DUMMY";

const char* const DictionaryViews[] = {
    "CREATE TEMP VIEW ALL_OBJECTS AS"
    " SELECT user() AS OWNER, upper(o.name) AS OBJECT_NAME, NULL AS SUBOBJECT_NAME, upper(o.type) AS OBJECT_TYPE,"
    " t.created AS CREATED, t.created AS LAST_DDL_TIME,"
    " CASE WHEN o.type = 'view' AND NOT ora_view_valid(o.name) THEN 'INVALID' ELSE 'VALID' END AS STATUS,"
    " 'N' AS TEMPORARY FROM ({USER_OBJECTS}) o"
    " LEFT JOIN \"ENGINE$OBJECTS\" t ON t.object_name = upper(o.name)"
    " UNION ALL SELECT coalesce(nullif(s.owner, ''), user()), s.synonym_name, NULL, 'SYNONYM', t.created, t.created,"
    " 'VALID', 'N' FROM \"ENGINE$SYNONYMS\" s LEFT JOIN \"ENGINE$OBJECTS\" t ON t.object_name = s.synonym_name"
    " UNION ALL SELECT user(), name, NULL, ora_unit_kind(source), created, created, status, 'N' FROM \"ENGINE$PROCEDURES\""
    " UNION ALL SELECT user(), name, NULL, type, created, created, status, 'N' FROM \"ENGINE$PACKAGES\""
    " UNION ALL SELECT user(), name, NULL, 'SEQUENCE', created, created, 'VALID', 'N' FROM \"ENGINE$SEQUENCES\""
    " UNION ALL SELECT user(), g.trigger_name, NULL, 'TRIGGER', t.created, t.created,"
    " CASE g.status WHEN 'INVALID' THEN 'INVALID' ELSE 'VALID' END, 'N' FROM \"ENGINE$TRIGGERS\" g"
    " LEFT JOIN \"ENGINE$OBJECTS\" t ON t.object_name = g.trigger_name"
    " UNION ALL SELECT user(), v.view_name, NULL, 'VIEW', NULL, NULL, 'INVALID', 'N' FROM \"ENGINE$VIEWS\" v"
    " WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_schema s WHERE s.type = 'view' AND upper(s.name) = v.view_name)",
    "CREATE TEMP VIEW USER_OBJECTS AS SELECT OBJECT_NAME, SUBOBJECT_NAME, OBJECT_TYPE, CREATED, LAST_DDL_TIME,"
    " STATUS, TEMPORARY FROM ALL_OBJECTS WHERE OWNER = user()",
    "CREATE TEMP VIEW ALL_TABLES AS SELECT user() AS OWNER, upper(name) AS TABLE_NAME, 'USERS' AS TABLESPACE_NAME,"
    " 'VALID' AS STATUS, 10 AS PCT_FREE, 'YES' AS LOGGING, ora_row_count(name) AS NUM_ROWS, NULL AS BLOCKS,"
    " NULL AS AVG_ROW_LEN, NULL AS LAST_ANALYZED, 'NO' AS PARTITIONED, NULL AS IOT_TYPE, 'N' AS TEMPORARY,"
    " 'NO' AS NESTED, 'NO' AS DROPPED, 'NO' AS READ_ONLY FROM ({USER_OBJECTS}) WHERE type = 'table'",
    "CREATE TEMP VIEW USER_TABLES AS SELECT TABLE_NAME, TABLESPACE_NAME, STATUS, PCT_FREE, LOGGING, NUM_ROWS, BLOCKS,"
    " AVG_ROW_LEN, LAST_ANALYZED, PARTITIONED, IOT_TYPE, TEMPORARY, NESTED, DROPPED, READ_ONLY FROM ALL_TABLES",
    "CREATE TEMP VIEW ALL_VIEWS AS SELECT user() AS OWNER, upper(o.name) AS VIEW_NAME,"
    " length(coalesce(v.text, ora_view_text(o.sql))) AS TEXT_LENGTH, coalesce(v.text, ora_view_text(o.sql)) AS TEXT,"
    " CASE v.read_only WHEN 1 THEN 'Y' ELSE 'N' END AS READ_ONLY FROM ({USER_OBJECTS}) o"
    " LEFT JOIN \"ENGINE$VIEWS\" v ON v.view_name = upper(o.name) WHERE o.type = 'view'",
    "CREATE TEMP VIEW USER_VIEWS AS SELECT VIEW_NAME, TEXT_LENGTH, TEXT, READ_ONLY FROM ALL_VIEWS",
    "CREATE TEMP VIEW ALL_TAB_COLUMNS AS SELECT user() AS OWNER, upper(o.name) AS TABLE_NAME,"
    " upper(c.name) AS COLUMN_NAME, ora_data_type(c.type) AS DATA_TYPE, ora_data_length(c.type) AS DATA_LENGTH,"
    " ora_data_precision(c.type) AS DATA_PRECISION, ora_data_scale(c.type) AS DATA_SCALE,"
    " ora_char_length(c.type) AS CHAR_LENGTH, ora_char_used(c.type) AS CHAR_USED,"
    " CASE WHEN c.\"notnull\" OR c.pk > 0 OR EXISTS (SELECT 1 FROM \"ENGINE$CONSTRAINTS\" k"
    " WHERE k.table_name = upper(o.name) AND k.status = 'ENABLED' AND (k.constraint_type = 'P' OR k.constraint_type = 'C'"
    " AND k.search_condition = '\"' || upper(c.name) || '\" IS NOT NULL') AND ',' || k.column_names || ',' LIKE '%,' || upper(c.name) || ',%')"
    " THEN 'N' ELSE 'Y' END AS NULLABLE, c.cid + 1 AS COLUMN_ID,"
    " c.dflt_value AS DATA_DEFAULT, CASE WHEN EXISTS (SELECT 1 FROM \"ENGINE$IDENTITIES\" i"
    " WHERE i.table_name = upper(o.name) AND i.column_name = upper(c.name)) THEN 'YES' ELSE 'NO' END AS IDENTITY_COLUMN"
    " FROM ({USER_OBJECTS}) o, pragma_table_info(CASE WHEN o.type = 'table' OR ora_view_valid(o.name) THEN o.name END, 'main') c WHERE o.type IN ('table', 'view')",
    "CREATE TEMP VIEW USER_TAB_COLUMNS AS SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH,"
    " DATA_PRECISION, DATA_SCALE, NULLABLE, COLUMN_ID, DATA_DEFAULT, IDENTITY_COLUMN, CHAR_LENGTH, CHAR_USED"
    " FROM ALL_TAB_COLUMNS",
    "CREATE TEMP VIEW ALL_SYNONYMS AS SELECT coalesce(nullif(owner, ''), user()) AS OWNER, synonym_name AS SYNONYM_NAME,"
    " coalesce(nullif(table_owner, ''), user()) AS TABLE_OWNER, table_name AS TABLE_NAME, db_link AS DB_LINK"
    " FROM \"ENGINE$SYNONYMS\"",
    "CREATE TEMP VIEW USER_SYNONYMS AS SELECT SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK FROM ALL_SYNONYMS"
    " WHERE OWNER = user()",
};

void Exec(TEngineDatabase& database, const QString& sql)
{
    const int rc = sqlite3_exec(database.Handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw database.ErrorOf(rc, nullptr, QString());
}

QString Quoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

} // namespace

void RunCatalogSql(TEngineDatabase& database, const char* sql, const QStringList& parameters,
                   const std::function<void(sqlite3_stmt*)>& row)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(database.Handle(), sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        throw database.ErrorOf(rc, nullptr, QString());
    for (int i = 0; i < parameters.size(); ++i) {
        const QByteArray value = parameters[i].toUtf8();
        sqlite3_bind_text(statement, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        if (row)
            row(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throw database.ErrorOf(rc, nullptr, QString());
}

void InstallDual(TEngineDatabase& database)
{
    Exec(database, QString::fromLatin1(DualView));
}

void InstallDataDictionary(TEngineDatabase& database)
{
    for (const char* view : DictionaryViews)
        Exec(database, MissingTempView(view).replace(QLatin1String("{USER_OBJECTS}"), QLatin1String(UserObjects)));
}

QStringList DataDictionaryViewNames()
{
    QStringList names;
    for (const char* view : DictionaryViews)
        names << TempViewName(view);
    return names;
}

QString TempViewName(const char* createView)
{
    // "CREATE TEMP VIEW name AS ..."
    return QString::fromLatin1(createView).section(u' ', 3, 3);
}

QString MissingTempView(const char* createView)
{
    return QString::fromLatin1(createView).replace(QLatin1String("CREATE TEMP VIEW "), QLatin1String("CREATE TEMP VIEW IF NOT EXISTS "));
}

void RecordObjectTimes(TEngineDatabase& database)
{
    const QString names = QString::fromLatin1("SELECT upper(name) AS object_name FROM ({USER_OBJECTS})"
                                              " UNION SELECT synonym_name FROM \"ENGINE$SYNONYMS\"")
                              .replace(QLatin1String("{USER_OBJECTS}"), QLatin1String(UserObjects));
    Exec(database, "DELETE FROM \"ENGINE$OBJECTS\" WHERE object_name NOT IN (" + names + ")");
    Exec(database, "INSERT OR IGNORE INTO \"ENGINE$OBJECTS\" SELECT object_name, sysdate() FROM (" + names + ")");
}

QSet<QString> DateColumnNames(TEngineDatabase& database)
{
    QSet<QString> names;
    RunCatalogSql(database,
          "SELECT DISTINCT upper(c.name) FROM main.sqlite_schema o, pragma_table_info(CASE WHEN o.type = 'table' OR ora_view_valid(o.name) THEN o.name END, 'main') c"
          " WHERE o.type IN ('table', 'view') AND (upper(c.type) = 'DATE' OR upper(c.type) LIKE 'TIMESTAMP%')",
          {}, [&](sqlite3_stmt* statement) {
              names.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
          });
    return names;
}

bool SynonymExists(TEngineDatabase& database, const QString& owner, const QString& name)
{
    bool found = false;
    RunCatalogSql(database, "SELECT 1 FROM \"ENGINE$SYNONYMS\" WHERE owner = ?1 AND synonym_name = ?2", {owner, name},
          [&](sqlite3_stmt*) { found = true; });
    return found;
}

bool ObjectExists(TEngineDatabase& database, const QString& name)
{
    bool found = false;
    // Stored units share the namespace of tables and views, as in Oracle.
    RunCatalogSql(database,
                  "SELECT 1 FROM main.sqlite_schema WHERE upper(name) = upper(?1)"
                  " UNION ALL SELECT 1 FROM \"ENGINE$PROCEDURES\" WHERE name = upper(?1)"
                  " UNION ALL SELECT 1 FROM \"ENGINE$PACKAGES\" WHERE name = upper(?1)",
                  {name}, [&](sqlite3_stmt*) { found = true; });
    return found;
}

void CreateSynonym(TEngineDatabase& database, const QString& owner, const TSynonymDefinition& synonym)
{
    const bool hasView = !ObjectExists(database, synonym.Name);
    if (hasView)
        Exec(database, QStringLiteral("CREATE VIEW main.%1 AS SELECT * FROM main.%2").arg(Quoted(synonym.Name), Quoted(synonym.TableName)));
    RunCatalogSql(database, "INSERT INTO \"ENGINE$SYNONYMS\" VALUES (?1, ?2, ?3, ?4, NULL, ?5)",
          {owner, synonym.Name, synonym.TableOwner, synonym.TableName, hasView ? QStringLiteral("1") : QStringLiteral("0")},
          [](sqlite3_stmt*) {});
}

void DropSynonym(TEngineDatabase& database, const QString& owner, const QString& name)
{
    bool hasView = false;
    RunCatalogSql(database, "SELECT has_view FROM \"ENGINE$SYNONYMS\" WHERE owner = ?1 AND synonym_name = ?2", {owner, name},
          [&](sqlite3_stmt* statement) { hasView = sqlite3_column_int(statement, 0) != 0; });
    if (hasView)
        Exec(database, QStringLiteral("DROP VIEW IF EXISTS main.%1").arg(Quoted(name)));
    RunCatalogSql(database, "DELETE FROM \"ENGINE$SYNONYMS\" WHERE owner = ?1 AND synonym_name = ?2", {owner, name},
          [](sqlite3_stmt*) {});
}
