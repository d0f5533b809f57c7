// The catalog tables and their stand-ins. Statements name catalog tables without a schema, and
// SQLite looks in temp before main, so a stand-in would hide its table: it goes when this
// connection makes the table, and before the next statement when another connection made it
// (TEngineDatabase::Execute calls FollowCatalog while stand-ins remain). Stand-ins are views,
// not tables: a write that reached one by mistake fails instead of vanishing with the
// connection, and a view can be dropped while this connection's other statements still run.
#include "engine/catalog/CatalogStore.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"

#include <QStringList>

#include <sqlite3.h>

namespace {

struct TCatalogTable
{
    const char* Name;
    const char* Columns; // "name TYPE ..., name TYPE ..." with no comma inside a column
    const char* Keys;    // table constraints after the columns, or ""
};

const TCatalogTable CatalogTables[] = {
    {"ENGINE$CONSTRAINTS",
     "constraint_name TEXT PRIMARY KEY, table_name TEXT NOT NULL, constraint_type TEXT NOT NULL,"
     " column_names TEXT NOT NULL, search_condition TEXT, r_constraint_name TEXT, delete_rule TEXT,"
     " status TEXT NOT NULL, generated TEXT NOT NULL, position INTEGER NOT NULL",
     ""},
    {"ENGINE$TRIGGERS",
     "trigger_name TEXT PRIMARY KEY, table_name TEXT NOT NULL, timing TEXT NOT NULL, events TEXT NOT NULL,"
     " update_columns TEXT NOT NULL, row_level INTEGER NOT NULL, when_clause TEXT, new_name TEXT NOT NULL,"
     " old_name TEXT NOT NULL, body TEXT NOT NULL, source TEXT NOT NULL, status TEXT NOT NULL, position INTEGER NOT NULL",
     ""},
    {"ENGINE$VIEWS", "view_name TEXT PRIMARY KEY, read_only INTEGER NOT NULL, check_option INTEGER NOT NULL, text TEXT NOT NULL", ""},
    // The column list of a view kept invalid, which its compiling again needs.
    {"ENGINE$VIEW_COLUMNS", "view_name TEXT PRIMARY KEY, columns TEXT NOT NULL", ""},
    {"ENGINE$IDENTITIES",
     "table_name TEXT NOT NULL, column_name TEXT NOT NULL, generation TEXT NOT NULL, on_null INTEGER NOT NULL,"
     " sequence_name TEXT NOT NULL",
     ", PRIMARY KEY (table_name, column_name)"},
    {"ENGINE$ERRORS",
     "name TEXT NOT NULL, type TEXT NOT NULL, sequence INTEGER NOT NULL, line INTEGER NOT NULL,"
     " position INTEGER NOT NULL, text TEXT NOT NULL, message_number INTEGER NOT NULL",
     ""},
    {"ENGINE$USERS", "username TEXT PRIMARY KEY, created DATE", ""},
    {"ENGINE$COMMENTS", "table_name TEXT NOT NULL, column_name TEXT NOT NULL, comments TEXT",
     ", PRIMARY KEY (table_name, column_name)"},
    {"ENGINE$SYNONYMS",
     "owner TEXT NOT NULL, synonym_name TEXT NOT NULL, table_owner TEXT, table_name TEXT, db_link TEXT,"
     " has_view INTEGER NOT NULL",
     ", PRIMARY KEY (owner, synonym_name)"},
    // SQLite keeps no creation times, so the engine notes them when it runs DDL.
    {"ENGINE$OBJECTS", "object_name TEXT PRIMARY KEY, created DATE", ""},
    {"ENGINE$PROCEDURES", "name TEXT PRIMARY KEY, source TEXT NOT NULL, status TEXT NOT NULL, created TEXT NOT NULL", ""},
    // A package's header (type PACKAGE) and body (PACKAGE BODY).
    {"ENGINE$PACKAGES", "name TEXT NOT NULL, type TEXT NOT NULL, source TEXT NOT NULL, status TEXT NOT NULL, created TEXT NOT NULL",
     ", PRIMARY KEY (name, type)"},
    {"ENGINE$SEQUENCES",
     "name TEXT PRIMARY KEY, next_value INTEGER NOT NULL, increment_by INTEGER NOT NULL, min_value INTEGER NOT NULL,"
     " max_value INTEGER NOT NULL, cycle INTEGER NOT NULL, created TEXT NOT NULL",
     ""},
};

void Exec(TEngineDatabase& database, const QString& sql)
{
    const int rc = sqlite3_exec(database.Handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw database.ErrorOf(rc, nullptr, QString());
}

QStringList Names(TEngineDatabase& database, const char* sql)
{
    QStringList names;
    RunCatalogSql(database, sql, {}, [&](sqlite3_stmt* statement) {
        names.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    });
    return names;
}

QString StandIn(const TCatalogTable& table)
{
    QStringList names;
    QStringList nulls;
    for (const QString& column : QString::fromLatin1(table.Columns).split(u',')) {
        names.append(column.trimmed().section(u' ', 0, 0));
        nulls.append(QStringLiteral("NULL"));
    }
    return QStringLiteral("CREATE TEMP VIEW \"%1\" (%2) AS SELECT %3 WHERE 0")
        .arg(QLatin1String(table.Name), names.join(QLatin1String(", ")), nulls.join(QLatin1String(", ")));
}

const char* const StandInNames = "SELECT name FROM temp.sqlite_schema WHERE type = 'view' AND name LIKE 'ENGINE$%'";

} // namespace

bool OpenCatalog(TEngineDatabase& database)
{
    const QStringList present = Names(database, "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name LIKE 'ENGINE$%'");
    bool standIns = false;
    for (const TCatalogTable& table : CatalogTables) {
        if (present.contains(QLatin1String(table.Name)))
            continue;
        Exec(database, StandIn(table));
        standIns = true;
    }
    return standIns;
}

void CreateCatalog(TEngineDatabase& database)
{
    const QStringList standIns = Names(database, StandInNames);
    for (const TCatalogTable& table : CatalogTables) {
        const QString name = QLatin1String(table.Name);
        if (!standIns.contains(name))
            continue;
        Exec(database, QStringLiteral("DROP VIEW temp.\"%1\"").arg(name));
        Exec(database, QStringLiteral("CREATE TABLE IF NOT EXISTS main.\"%1\" (%2%3)")
                           .arg(name, QLatin1String(table.Columns), QLatin1String(table.Keys)));
    }
}

bool FollowCatalog(TEngineDatabase& database)
{
    const QStringList made = Names(database, "SELECT t.name FROM temp.sqlite_schema t WHERE t.type = 'view' AND t.name LIKE 'ENGINE$%'"
                                             " AND EXISTS (SELECT 1 FROM main.sqlite_schema m WHERE m.type = 'table' AND m.name = t.name)");
    for (const QString& name : made) {
        const int rc = sqlite3_exec(database.Handle(), QStringLiteral("DROP VIEW temp.\"%1\"").arg(name).toUtf8().constData(),
                                    nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return true;
    }
    return !Names(database, StandInNames).isEmpty();
}
