// The table names of a unit's SQL statements, read from its tokens: what follows FROM, JOIN,
// INSERT INTO, MERGE INTO ... USING, UPDATE and DELETE, outside calls such as EXTRACT(x FROM y).
#include "engine/plsql/UnitDependencies.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/plsql/PlsqlCatalog.h"
#include "engine/plsql/PlsqlParser.h"
#include "engine/plsql/PlsqlRunner.h"
#include "engine/sql/SqlExpression.h"

#include <sqlite3.h>

namespace {

bool IsName(const TSqlToken& t)
{
    return (t.Kind == TSqlTokenKind::Word && !IsReservedWord(t)) || t.Kind == TSqlTokenKind::QuotedName;
}

bool TableExists(TEngineDatabase& database, const QString& name)
{
    return !CatalogColumn(database,
                          "SELECT 1 FROM main.sqlite_schema WHERE type IN ('table', 'view') AND upper(name) = ?1"
                          " UNION ALL SELECT 1 FROM temp.sqlite_schema WHERE type IN ('table', 'view') AND upper(name) = ?1"
                          " UNION ALL SELECT 1 FROM \"ENGINE$SYNONYMS\" WHERE synonym_name = ?1",
                          {name})
                .isEmpty();
}

// The table named at token i ([schema.]name); -1 when the tokens there name none.
int TableToken(const TSqlTokens& tokens, int i)
{
    if (i >= tokens.size() || !IsName(tokens[i]))
        return -1;
    if (i + 2 < tokens.size() && tokens[i + 1].IsOperator(QLatin1StringView(".")) && IsName(tokens[i + 2]))
        i += 2;
    // TABLE(collection), a function's rows and a database link are no tables of the file.
    if (i + 1 < tokens.size() && (tokens[i + 1].IsOperator(QLatin1StringView("(")) || tokens[i + 1].IsOperator(QLatin1StringView("@"))))
        return -1;
    return i;
}

} // namespace

void CheckReferencedTables(TEngineDatabase& database, const TPlsqlUnit& unit)
{
    const TSqlTokens& t = unit.Tokens;
    QSet<QString> queryNames; // WITH name AS (...)
    for (int i = 0; i + 2 < t.size(); ++i)
        if (IsName(t[i]) && t[i + 1].IsWord(QLatin1StringView("AS")) && t[i + 2].IsOperator(QLatin1StringView("(")))
            queryNames.insert(t[i].Name());
    QList<bool> inQuery{true}; // per open bracket: whether it holds a query
    bool inMerge = false;      // USING names a table only in MERGE; in dynamic SQL it binds values
    auto check = [&](int at) {
        const int name = TableToken(t, at);
        if (name >= 0 && !queryNames.contains(t[name].Name()) && !TableExists(database, t[name].Name()))
            ThrowPlsqlError(unit, at, QStringLiteral("PL/SQL: ORA-00942: table or view does not exist"));
        return name;
    };
    for (int i = 0; i < t.size(); ++i) {
        if (t[i].IsOperator(QLatin1StringView("("))) {
            inQuery.append(i + 1 < t.size() && (t[i + 1].IsWord(QLatin1StringView("SELECT")) || t[i + 1].IsWord(QLatin1StringView("WITH"))));
            continue;
        }
        if (t[i].IsOperator(QLatin1StringView(")"))) {
            if (inQuery.size() > 1)
                inQuery.removeLast();
            continue;
        }
        if (t[i].IsOperator(QLatin1StringView(";")) || t[i].IsWord(QLatin1StringView("MERGE")))
            inMerge = t[i].IsWord(QLatin1StringView("MERGE"));
        if (!inQuery.back())
            continue;
        const bool previousFor = i > 0 && t[i - 1].IsWord(QLatin1StringView("FOR"));
        if (t[i].IsWord(QLatin1StringView("FROM"))) {
            // FROM a [alias], b [alias], ...
            for (int at = i + 1;;) {
                int name = check(at);
                if (name < 0)
                    break;
                at = name + 1;
                if (at < t.size() && IsName(t[at]))
                    ++at;
                if (at >= t.size() || !t[at].IsOperator(QLatin1StringView(",")))
                    break;
                ++at;
            }
        } else if (t[i].IsWord(QLatin1StringView("JOIN")) || (t[i].IsWord(QLatin1StringView("USING")) && inMerge)
                   || (t[i].IsWord(QLatin1StringView("UPDATE")) && !previousFor)
                   || (t[i].IsWord(QLatin1StringView("DELETE")) && !(i + 1 < t.size() && t[i + 1].IsWord(QLatin1StringView("FROM"))))
                   || (t[i].IsWord(QLatin1StringView("INTO")) && i > 0
                       && (t[i - 1].IsWord(QLatin1StringView("INSERT")) || t[i - 1].IsWord(QLatin1StringView("MERGE"))))) {
            check(i + 1);
        }
    }
}

void InvalidateDependents(TEngineDatabase& database, const QString& object)
{
    auto names = [&](const QString& source) {
        for (const TSqlToken& token : TokenizeSql(source))
            if ((token.Kind == TSqlTokenKind::Word || token.Kind == TSqlTokenKind::QuotedName) && token.Name() == object)
                return true;
        return false;
    };
    struct TPart
    {
        QString Name;
        QString Type;
    };
    QList<TPart> parts;
    RunCatalogSql(database, "SELECT name, '', source FROM \"ENGINE$PROCEDURES\" WHERE status = 'VALID'"
                            " UNION ALL SELECT name, type, source FROM \"ENGINE$PACKAGES\" WHERE status = 'VALID'",
                  {}, [&](sqlite3_stmt* s) {
                      auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i))); };
                      if (names(text(2)))
                          parts.append({text(0), text(1)});
                  });
    for (const TPart& part : std::as_const(parts))
        if (part.Type.isEmpty())
            CatalogExec(database, "UPDATE \"ENGINE$PROCEDURES\" SET status = 'INVALID' WHERE name = ?1", {part.Name});
        else
            CatalogExec(database, "UPDATE \"ENGINE$PACKAGES\" SET status = 'INVALID' WHERE name = ?1 AND type = ?2", {part.Name, part.Type});
}

bool RecompileProcedure(TEngineDatabase& database, const QString& name, const QString& source)
{
    QString failure;
    try {
        const TPlsqlUnit unit = ParsePlsqlProcedure(source);
        TEngineBinds binds;
        TPlsqlRunner(database, binds, unit, 0).CheckCalls();
        CheckReferencedTables(database, unit);
    } catch (const TEngineError& error) {
        failure = error.Message;
    }
    CatalogExec(database, "UPDATE \"ENGINE$PROCEDURES\" SET status = ?2 WHERE name = ?1",
                {name, failure.isEmpty() ? QStringLiteral("VALID") : QStringLiteral("INVALID")});
    RecordCompileErrors(database, name, UnitKind(source), failure);
    return failure.isEmpty();
}
