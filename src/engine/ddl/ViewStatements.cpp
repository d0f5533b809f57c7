// Views over SQLite views. The query runs through the dialect translation like any query; a
// view whose query does not compile is kept only with FORCE, as Oracle keeps it.
#include "engine/ddl/ViewStatements.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/ddl/TableDefinition.h"
#include "engine/ddl/Triggers.h"
#include "engine/functions/FunctionSupport.h"

#include <QSet>

#include <optional>

#include <sqlite3.h>

namespace {

void Exec(TEngineDatabase& database, const QString& sql)
{
    CatalogExec(database, sql.toUtf8().constData(), {});
}

// DUAL is a temporary view, which a stored view may not name: each of its uses in the FROM
// part becomes its one row in place.
QString WithDualInPlace(const QString& sql)
{
    static const QSet<QString> clauseWords = {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "EXCEPT", "LIMIT",
                                              "JOIN", "LEFT", "INNER", "CROSS", "NATURAL", "ON", "WINDOW", "AS"};
    const TSqlTokens tokens = TokenizeSql(sql);
    QString result = sql;
    for (int i = int(tokens.size()) - 1; i > 0; --i) {
        const TSqlToken& before = tokens[i - 1];
        const bool tableSpot = before.IsWord(QLatin1StringView("FROM")) || before.IsWord(QLatin1StringView("JOIN"))
                               || before.IsOperator(QLatin1StringView(","));
        if (tokens[i].Kind == TSqlTokenKind::Operator || tokens[i].Kind == TSqlTokenKind::String || tokens[i].Name() != QLatin1String("DUAL")
            || !tableSpot)
            continue;
        const bool aliased = i + 1 < tokens.size()
                             && (tokens[i + 1].IsWord(QLatin1StringView("AS"))
                                 || (tokens[i + 1].Kind != TSqlTokenKind::Operator && tokens[i + 1].Kind != TSqlTokenKind::String
                                     && !clauseWords.contains(tokens[i + 1].Text.toUpper())));
        result.replace(tokens[i].Offset, tokens[i].Text.size(),
                       aliased ? QStringLiteral("(SELECT 'X' AS DUMMY)") : QStringLiteral("(SELECT 'X' AS DUMMY) AS DUAL"));
    }
    return result;
}

// The error of reading the view, or none.
bool Compiles(TEngineDatabase& database, const QString& view, TEngineError& error)
{
    try {
        CatalogColumn(database, QStringLiteral("SELECT 1 FROM main.%1 LIMIT 0").arg(QuotedName(view)).toUtf8().constData(), {});
        return true;
    } catch (const TEngineError& e) {
        error = e;
        return false;
    }
}

void ViewValid(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_result_int(context, ViewCompiles(*DatabaseOf(context), ArgumentText(arguments[0])) ? 1 : 0);
}

const TFunctionEntry Entries[] = {
    {"ora_view_valid", 1, ViewValid, false},
};

} // namespace

bool ViewCompiles(TEngineDatabase& database, const QString& view)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = QStringLiteral("SELECT * FROM main.%1").arg(QuotedName(view)).toUtf8();
    const bool compiles = sqlite3_prepare_v2(database.Handle(), sql.constData(), int(sql.size()), &statement, nullptr) == SQLITE_OK;
    sqlite3_finalize(statement);
    return compiles;
}

void RefuseBrokenViews(TEngineDatabase& database, const QString& sql)
{
    for (const TSqlToken& token : TokenizeSql(sql))
        if ((token.Kind == TSqlTokenKind::Word || token.Kind == TSqlTokenKind::QuotedName) && database.IsView(token.Name())) {
            const QString view = SchemaName(database, token.Name(), "view");
            const bool ownView = !CatalogColumn(database, "SELECT 1 FROM \"ENGINE$VIEWS\" WHERE view_name = ?1", {token.Name()}).isEmpty();
            if (ownView && !view.isEmpty() && !ViewCompiles(database, view))
                throw TEngineError::Oracle(4063, QStringLiteral("view \"%1.%2\" has errors").arg(database.User(), token.Name()));
        }
}

void RegisterViewFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}

void CreateView(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens)
{
    TDdlReader r(text, tokens, 1);
    const bool orReplace = r.Accept("OR") && r.Accept("REPLACE");
    const bool force = r.Accept("FORCE");
    r.Accept("NOFORCE");
    r.Accept("EDITIONABLE");
    r.Accept("NONEDITIONABLE");
    r.Expect("VIEW", 900, "invalid SQL statement");
    QString written;
    const QString name = r.ObjectName(&written);
    QStringList columns;
    if (r.Operator("("))
        columns = r.NameList();
    r.Expect("AS", 905, "missing keyword");
    // The query runs to a WITH READ ONLY or WITH CHECK OPTION at bracket depth 0.
    const int begin = r.Position();
    int end = int(tokens.size());
    bool readOnly = false;
    bool checkOption = false;
    int depth = 0;
    for (int i = begin; i < tokens.size(); ++i) {
        if (tokens[i].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[i].IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && tokens[i].IsWord(QLatin1StringView("WITH")) && i + 1 < tokens.size()
                 && (tokens[i + 1].IsWord(QLatin1StringView("READ")) || tokens[i + 1].IsWord(QLatin1StringView("CHECK")))) {
            readOnly = tokens[i + 1].IsWord(QLatin1StringView("READ"));
            checkOption = !readOnly;
            end = i;
            break;
        }
    }
    if (begin >= end)
        r.Fail(936, QStringLiteral("missing expression"));
    const int from = tokens[begin].Offset;
    const QString query = text.mid(from, tokens[end - 1].End() - from);
    const QString existing = SchemaName(database, name, "view");
    if (!existing.isEmpty() && !orReplace)
        throw TEngineError::Oracle(955, QStringLiteral("name is already used by an existing object"));
    if (existing.isEmpty() && ObjectExists(database, name))
        throw TEngineError::Oracle(955, QStringLiteral("name is already used by an existing object"));
    // A query naming a table that is not there fails before SQLite sees it; FORCE keeps the
    // view all the same (below).
    std::shared_ptr<const TTranslation> translation;
    std::optional<TEngineError> untranslated;
    try {
        translation = database.Translate(query);
    } catch (const TEngineError& error) {
        if (!force || error.Code != 942)
            throw;
        untranslated = error;
    }
    if (translation && translation->Kind != TStatementKind::Query)
        throw TEngineError::Oracle(928, QStringLiteral("missing SELECT keyword"));
    if (!existing.isEmpty()) {
        // A replaced view loses its INSTEAD OF triggers, as in Oracle.
        Exec(database, QStringLiteral("DROP VIEW main.%1").arg(QuotedName(existing)));
        ForgetTableTriggers(database, name);
    }
    QStringList quoted;
    for (const QString& column : columns)
        quoted.append(QuotedName(column));
    CatalogExec(database, "INSERT OR REPLACE INTO \"ENGINE$VIEWS\" VALUES (?1, ?2, ?3, ?4)",
                {name, readOnly ? QStringLiteral("1") : QStringLiteral("0"), checkOption ? QStringLiteral("1") : QStringLiteral("0"), query});
    CatalogExec(database, "DELETE FROM \"ENGINE$VIEW_COLUMNS\" WHERE view_name = ?1", {name});
    TEngineError failure(0, QString());
    try {
        if (untranslated)
            throw *untranslated;
        Exec(database, QStringLiteral("CREATE VIEW main.%1%2 AS %3")
                           .arg(written, quoted.isEmpty() ? QString() : QLatin1String(" (") + quoted.join(QLatin1String(", ")) + u')',
                                WithDualInPlace(translation->Sql)));
        if (!Compiles(database, name, failure))
            throw failure;
    } catch (const TEngineError& error) {
        // FORCE keeps the view, invalid, in the catalog until its tables exist.
        if (!force)
            throw;
        const QString existingNow = SchemaName(database, name, "view");
        if (!existingNow.isEmpty())
            Exec(database, QStringLiteral("DROP VIEW main.%1").arg(QuotedName(existingNow)));
        if (!quoted.isEmpty())
            CatalogExec(database, "INSERT INTO \"ENGINE$VIEW_COLUMNS\" VALUES (?1, ?2)", {name, quoted.join(QLatin1String(", "))});
        RecordCompileErrors(database, name, QStringLiteral("VIEW"), error.Message);
        throw TEngineError(24344, QStringLiteral("ORA-24344: success with compilation error\n") + error.Message);
    }
    RecordCompileErrors(database, name, QStringLiteral("VIEW"), QString());
}

void DropView(TEngineDatabase& database, const QString& name)
{
    const QString existing = SchemaName(database, name, "view");
    const bool invalid = !CatalogColumn(database, "SELECT 1 FROM \"ENGINE$VIEWS\" WHERE view_name = ?1", {name}).isEmpty();
    if (existing.isEmpty() && !invalid)
        throw TEngineError::Oracle(942, QStringLiteral("table or view does not exist"));
    if (!existing.isEmpty())
        Exec(database, QStringLiteral("DROP VIEW main.%1").arg(QuotedName(existing)));
    CatalogExec(database, "DELETE FROM \"ENGINE$VIEWS\" WHERE view_name = ?1", {name});
    CatalogExec(database, "DELETE FROM \"ENGINE$VIEW_COLUMNS\" WHERE view_name = ?1", {name});
    ForgetTableTriggers(database, name);
    RecordCompileErrors(database, name, QStringLiteral("VIEW"), QString());
}

namespace {

// A view the catalog keeps without a view of SQLite's: created by FORCE over what was missing.
bool IsKeptInvalid(TEngineDatabase& database, const QString& name)
{
    return !CatalogColumn(database, "SELECT 1 FROM \"ENGINE$VIEWS\" WHERE view_name = ?1", {name}).isEmpty()
           && SchemaName(database, name, "view").isEmpty();
}

// A view being compiled again: a view reading itself, or views reading each other, are not
// compiled again from within their own compiling.
thread_local QSet<QString> Recompiling;

// Runs the view's CREATE again from what the catalog keeps of it; false (the view kept invalid
// with its errors) when its query still does not compile.
bool Recompile(TEngineDatabase& database, const QString& name)
{
    if (Recompiling.contains(name))
        return false;
    QString statement;
    RunCatalogSql(database, "SELECT v.read_only, v.check_option, v.text, c.columns FROM \"ENGINE$VIEWS\" v"
                            " LEFT JOIN \"ENGINE$VIEW_COLUMNS\" c ON c.view_name = v.view_name WHERE v.view_name = ?1",
                  {name}, [&](sqlite3_stmt* row) {
                      const QString columns = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 3)));
                      statement = QStringLiteral("CREATE OR REPLACE FORCE VIEW %1%2 AS %3%4")
                                      .arg(QuotedName(name), columns.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(columns),
                                           QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 2))),
                                           sqlite3_column_int(row, 0) ? QStringLiteral(" WITH READ ONLY")
                                           : sqlite3_column_int(row, 1) ? QStringLiteral(" WITH CHECK OPTION")
                                                                        : QString());
                  });
    if (statement.isEmpty())
        return false;
    database.EnsureCatalog();
    Recompiling.insert(name);
    try {
        CreateView(database, statement, TokenizeSql(statement));
    } catch (const TEngineError& error) {
        Recompiling.remove(name);
        if (error.Code == 24344)
            return false;
        throw;
    }
    Recompiling.remove(name);
    return true;
}

} // namespace

bool RevalidateViews(TEngineDatabase& database, const QString& sql)
{
    QStringList invalid;
    for (const TSqlToken& token : TokenizeSql(sql))
        if ((token.Kind == TSqlTokenKind::Word || token.Kind == TSqlTokenKind::QuotedName) && !invalid.contains(token.Name())
            && !Recompiling.contains(token.Name()) && IsKeptInvalid(database, token.Name()))
            invalid << token.Name();
    if (invalid.isEmpty())
        return false;
    for (const QString& name : invalid) {
        if (!Recompile(database, name)) {
            database.SchemaChanged();
            throw TEngineError::Oracle(4063, QStringLiteral("view \"%1.%2\" has errors").arg(database.User(), name));
        }
    }
    database.SchemaChanged();
    return true;
}

void AlterView(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens)
{
    TDdlReader r(text, tokens, 2);
    const QString name = r.ObjectName();
    const bool kept = IsKeptInvalid(database, name);
    if (!kept && SchemaName(database, name, "view").isEmpty())
        throw TEngineError::Oracle(942, QStringLiteral("table or view does not exist"));
    r.Expect("COMPILE", 922, "missing or invalid option");
    if (kept && !Recompile(database, name))
        throw TEngineError(24344, QStringLiteral("ORA-24344: success with compilation error"));
}
