// Users in ENGINE$USERS, session settings in the connection, comments in ENGINE$COMMENTS.
#include "engine/ddl/AccountStatements.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/ddl/TableDefinition.h"

namespace {

bool UserExists(TEngineDatabase& database, const QString& user)
{
    return user == database.User() || !CatalogColumn(database, "SELECT 1 FROM main.\"ENGINE$USERS\" WHERE username = ?1", {user}).isEmpty();
}

// The value of a session parameter as written: a string's text, or the words and numbers.
QString SettingValue(TDdlReader& r, const TSqlTokens& tokens)
{
    if (r.AtEnd())
        r.Fail(922, QStringLiteral("missing or invalid option"));
    const TSqlToken& token = tokens[r.Position()];
    r.Skip();
    return token.Kind == TSqlTokenKind::String ? StringTokenValue(token) : token.Text.toUpper();
}

} // namespace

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
        if (UserExists(database, user))
            throw TEngineError::Oracle(1920, QStringLiteral("user name '%1' conflicts with another user or role name").arg(user));
        CatalogExec(database, "INSERT INTO main.\"ENGINE$USERS\" VALUES (?1, sysdate())", {user});
    } else if (!UserExists(database, user)) {
        throw TEngineError::Oracle(1918, QStringLiteral("user '%1' does not exist").arg(user));
    } else if (drop) {
        if (user == database.User())
            throw TEngineError::Oracle(1940, QStringLiteral("cannot drop a user that is currently connected"));
        CatalogExec(database, "DELETE FROM main.\"ENGINE$USERS\" WHERE username = ?1", {user});
    }
}

void AlterSession(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens)
{
    TDdlReader r(text, tokens, 2);
    if (!r.Accept("SET"))
        return; // ENABLE/DISABLE PARALLEL DML and the like
    while (!r.AtEnd()) {
        const QString name = r.Identifier();
        if (!r.Operator("="))
            r.Fail(922, QStringLiteral("missing or invalid option"));
        r.Skip();
        const QString value = SettingValue(r, tokens);
        if (name == QLatin1String("CURRENT_SCHEMA") && !UserExists(database, value))
            throw TEngineError::Oracle(1435, QStringLiteral("user does not exist"));
        database.PlsqlSession().Parameters.insert(name, value);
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
    CatalogExec(database, "INSERT OR REPLACE INTO main.\"ENGINE$COMMENTS\" VALUES (?1, ?2, nullif(?3, ''))", {table, column, comment});
}
