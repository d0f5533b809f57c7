// Users in ENGINE$USERS, comments in ENGINE$COMMENTS.
#include "engine/ddl/AccountStatements.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/ddl/TableDefinition.h"

bool IsKnownUser(TEngineDatabase& database, const QString& user)
{
    return user == database.User() || !CatalogColumn(database, "SELECT 1 FROM \"ENGINE$USERS\" WHERE username = ?1", {user}).isEmpty();
}

void AccountStatement(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens)
{
    TDdlReader r(text, tokens, 0);
    const bool create = r.Accept("CREATE");
    const bool drop = !create && r.Accept("DROP");
    const bool alter = !create && !drop && r.Accept("ALTER");
    if (!(create || drop || alter))
        return; // GRANT and REVOKE: every object already belongs to whoever logs on
    if (!r.Accept("USER")) {
        r.Expect("ROLE", 900, "invalid SQL statement");
        return; // roles grant nothing here
    }
    const QString user = r.Identifier();
    if (create) {
        if (IsKnownUser(database, user))
            throw TEngineError::Oracle(1920, QStringLiteral("user name '%1' conflicts with another user or role name").arg(user));
        CatalogExec(database, "INSERT INTO \"ENGINE$USERS\" VALUES (?1, sysdate())", {user});
    } else if (!IsKnownUser(database, user)) {
        throw TEngineError::Oracle(1918, QStringLiteral("user '%1' does not exist").arg(user));
    } else if (drop) {
        if (user == database.User())
            throw TEngineError::Oracle(1940, QStringLiteral("cannot drop a user that is currently connected"));
        CatalogExec(database, "DELETE FROM \"ENGINE$USERS\" WHERE username = ?1", {user});
    }
}

void Comment(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens)
{
    TDdlReader r(text, tokens, 2);
    const bool onColumn = r.Accept("COLUMN");
    if (!onColumn && !r.Accept("TABLE")) {
        r.Accept("MATERIALIZED"); // COMMENT ON [MATERIALIZED] VIEW
        r.Expect("VIEW", 905, "missing keyword");
    }
    // [schema.]table[.column]
    QStringList parts{r.Identifier()};
    while (r.Operator(".")) {
        r.Skip();
        parts.append(r.Identifier());
    }
    if (onColumn && parts.size() == 3)
        parts.removeFirst();
    if (!onColumn && parts.size() == 2)
        parts.removeFirst();
    r.Expect("IS", 905, "missing keyword");
    if (r.AtEnd() || tokens[r.Position()].Kind != TSqlTokenKind::String)
        r.Fail(1780, QStringLiteral("string literal required"));
    const QString comment = StringTokenValue(tokens[r.Position()]);
    const QString table = parts.front();
    const QString schemaTable = SchemaName(database, table, "table").isEmpty() ? SchemaName(database, table, "view")
                                                                                : SchemaName(database, table, "table");
    if (schemaTable.isEmpty())
        throw TEngineError::Oracle(942, QStringLiteral("table or view does not exist"));
    const QString column = onColumn ? parts.value(1) : QString();
    if (onColumn && CatalogColumn(database, "SELECT 1 FROM pragma_table_info(?1, 'main') WHERE upper(name) = upper(?2)", {schemaTable, column}).isEmpty())
        throw TEngineError::Oracle(904, QStringLiteral("\"%1\": invalid identifier").arg(column));
    CatalogExec(database, "INSERT OR REPLACE INTO \"ENGINE$COMMENTS\" VALUES (?1, ?2, nullif(?3, ''))", {table, column, comment});
}
