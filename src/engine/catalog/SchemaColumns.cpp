// Reading the schema's declared column types through pragma_table_info.
#include "engine/catalog/SchemaColumns.h"

#include "engine/sql/SqlToken.h"

#include <QSet>

#include <sqlite3.h>

TSchemaTables ReadSchemaTables(sqlite3* db)
{
    TSchemaTables tables;
    // A view whose tables are gone has no columns to read (and would fail the whole query).
    static const char* const sql = "SELECT upper(o.name), upper(c.name), c.type, c.name, o.sql FROM main.sqlite_schema o,"
                                   " pragma_table_info(CASE WHEN o.type = 'table' OR ora_view_valid(o.name) THEN o.name END, 'main') c"
                                   " WHERE o.type IN ('table', 'view') ORDER BY o.name, c.cid";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return tables;
    }
    // The names a table's CREATE statement quotes, which SQLite keeps as written.
    QString quotedOf;
    QSet<QString> quoted;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))); };
        TSchemaColumn column;
        column.Name = text(1);
        column.Declared = text(2);
        column.StoredName = text(3);
        if (quotedOf != text(0)) {
            quotedOf = text(0);
            quoted.clear();
            for (const TSqlToken& token : TokenizeSql(text(4)))
                if (token.Kind == TSqlTokenKind::QuotedName)
                    quoted.insert(token.Name());
        }
        column.Quoted = quoted.contains(column.StoredName);
        column.Type = ParseDeclaredType(column.Declared);
        tables[text(0)].append(column);
    }
    sqlite3_finalize(statement);
    return tables;
}
