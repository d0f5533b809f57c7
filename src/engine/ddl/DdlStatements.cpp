// Classification and dispatch of the DDL the engine runs itself, each statement in one
// transaction that commits at its end or rolls back whole.
#include "engine/ddl/DdlStatements.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/ddl/AccountStatements.h"
#include "engine/ddl/TableStatements.h"
#include "engine/ddl/Triggers.h"
#include "engine/ddl/ViewStatements.h"
#include "engine/plsql/PlsqlCatalog.h"
#include "engine/plsql/UnitDependencies.h"

#include <sqlite3.h>

namespace {

enum class TDdl { None, CreateTable, AlterTable, DropTable, Rename, CreateIndex, DropIndex, AlterIndex, Analyze, CreateView, DropView,
                  AlterView, CreateTrigger, AlterTrigger, DropTrigger, CompileUnit, Comment, Account };

TDdl Classify(const TSqlTokens& tokens)
{
    auto word = [&](int i, const char* w) { return i < tokens.size() && tokens[i].IsWord(QLatin1StringView(w)); };
    if (word(0, "GRANT") || word(0, "REVOKE"))
        return TDdl::Account;
    if (word(0, "RENAME"))
        return TDdl::Rename;
    if (word(0, "COMMENT") && word(1, "ON"))
        return TDdl::Comment;
    if (word(0, "ANALYZE") && (word(1, "TABLE") || word(1, "INDEX")))
        return TDdl::Analyze;
    if (word(0, "ALTER")) {
        if (word(1, "TABLE"))
            return TDdl::AlterTable;
        if (word(1, "TRIGGER"))
            return TDdl::AlterTrigger;
        if (word(1, "INDEX"))
            return TDdl::AlterIndex;
        if (word(1, "VIEW"))
            return TDdl::AlterView;
        if (word(1, "USER") || word(1, "ROLE"))
            return TDdl::Account;
        if (word(1, "PROCEDURE") || word(1, "FUNCTION"))
            return TDdl::CompileUnit;
        return TDdl::None;
    }
    if (word(0, "DROP")) {
        if (word(1, "TABLE"))
            return TDdl::DropTable;
        if (word(1, "VIEW"))
            return TDdl::DropView;
        if (word(1, "INDEX"))
            return TDdl::DropIndex;
        if (word(1, "TRIGGER"))
            return TDdl::DropTrigger;
        if (word(1, "USER") || word(1, "ROLE"))
            return TDdl::Account;
        return TDdl::None;
    }
    if (!word(0, "CREATE"))
        return TDdl::None;
    int i = 1;
    while (word(i, "OR") || word(i, "REPLACE") || word(i, "FORCE") || word(i, "NOFORCE") || word(i, "EDITIONABLE")
           || word(i, "NONEDITIONABLE") || word(i, "GLOBAL") || word(i, "TEMPORARY") || word(i, "UNIQUE") || word(i, "BITMAP"))
        ++i;
    if (word(i, "TABLE")) {
        // CREATE TABLE name (...); CREATE TABLE name AS SELECT stays with SQLite.
        const int open = i + (i + 3 < tokens.size() && tokens[i + 2].IsOperator(QLatin1StringView(".")) ? 4 : 2);
        return open < tokens.size() && tokens[open].IsOperator(QLatin1StringView("(")) ? TDdl::CreateTable : TDdl::None;
    }
    if (word(i, "VIEW"))
        return TDdl::CreateView;
    if (word(i, "INDEX"))
        return TDdl::CreateIndex;
    if (word(i, "TRIGGER"))
        return TDdl::CreateTrigger;
    if (word(i, "USER") || word(i, "ROLE"))
        return TDdl::Account;
    return TDdl::None;
}

// The name after the first two words: [schema.]name.
QString SecondName(const TSqlTokens& tokens)
{
    int i = 2;
    if (i + 2 < tokens.size() && tokens[i + 1].IsOperator(QLatin1StringView(".")))
        i += 2;
    if (i >= tokens.size())
        throw TEngineError::Oracle(900, QStringLiteral("invalid SQL statement"));
    return tokens[i].Name();
}

// The position of the word after "ALTER kind [schema.]name".
int OptionAfterSecondName(const TSqlTokens& tokens)
{
    return tokens.size() > 3 && tokens[3].IsOperator(QLatin1StringView(".")) ? 5 : 3;
}

// ALTER PROCEDURE or FUNCTION name COMPILE: compiles the stored text again; one that still does
// not compile stays INVALID with its errors in USER_ERRORS, reported as Oracle reports it.
void CompileStoredUnit(TEngineDatabase& database, const QString& kind, const QString& name, const TSqlTokens& tokens, int option)
{
    if (!(option < tokens.size() && tokens[option].IsWord(QLatin1StringView("COMPILE"))))
        throw TEngineError::Oracle(922, QStringLiteral("missing or invalid option"));
    const QString stored = ProcedureName(database, name);
    QString source;
    bool valid = false;
    if (StoredUnitKind(database, stored) != kind || !ProcedureSource(database, stored, source, valid))
        throw TEngineError::Oracle(4043, QStringLiteral("object %1 does not exist").arg(stored));
    // ProcedureSource compiled an INVALID unit again; a VALID one is checked once more.
    if (valid)
        valid = RecompileProcedure(database, stored, source);
    if (valid)
        return;
    // The errors as a CREATE that did not compile reports them, for SHOW ERRORS.
    QString message = QStringLiteral("ORA-24344: success with compilation error");
    RunCatalogSql(database, "SELECT line, position, text FROM \"ENGINE$ERRORS\" WHERE name = ?1 ORDER BY sequence", {stored},
                  [&](sqlite3_stmt* row) {
                      message += QStringLiteral("\nORA-06550: line %1, column %2:\n%3")
                                     .arg(sqlite3_column_int(row, 0))
                                     .arg(sqlite3_column_int(row, 1))
                                     .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 2))));
                  });
    throw TEngineError(24344, message);
}

// The table or view whose change makes the stored units that name it INVALID; empty for none.
QString ChangedObject(TDdl kind, const TSqlTokens& tokens)
{
    switch (kind) {
    case TDdl::AlterTable:
    case TDdl::DropTable:
    case TDdl::DropView:
        return SecondName(tokens);
    case TDdl::Rename:
        return tokens.size() > 1 ? tokens[1].Name() : QString();
    case TDdl::CreateView:
        for (int i = 1; i + 1 < tokens.size(); ++i)
            if (tokens[i].IsWord(QLatin1StringView("VIEW")))
                return tokens[i + (i + 3 < tokens.size() && tokens[i + 2].IsOperator(QLatin1StringView(".")) ? 3 : 1)].Name();
        return QString();
    default:
        return QString();
    }
}

void Run(TEngineDatabase& database, TDdl kind, const QString& text, const TSqlTokens& tokens)
{
    switch (kind) {
    case TDdl::CreateTable:
        CreateTable(database, text, tokens);
        break;
    case TDdl::AlterTable:
        AlterTable(database, text, tokens);
        break;
    case TDdl::DropTable:
        DropTable(database, text, tokens);
        break;
    case TDdl::Rename:
        RenameTable(database, text, tokens);
        break;
    case TDdl::CreateIndex:
        CreateIndex(database, text, tokens);
        break;
    case TDdl::DropIndex:
        DropIndex(database, text, tokens);
        break;
    case TDdl::AlterIndex:
        AlterIndex(database, text, tokens);
        break;
    case TDdl::Analyze:
        Analyze(database, text, tokens);
        break;
    case TDdl::CreateView:
        CreateView(database, text, tokens);
        break;
    case TDdl::DropView:
        DropView(database, SecondName(tokens));
        break;
    case TDdl::AlterView:
        AlterView(database, text, tokens);
        break;
    case TDdl::CreateTrigger:
        CreateTrigger(database, text, tokens);
        break;
    case TDdl::AlterTrigger: {
        const int option = OptionAfterSecondName(tokens);
        const bool enable = option < tokens.size() && tokens[option].IsWord(QLatin1StringView("ENABLE"));
        const bool disable = option < tokens.size() && tokens[option].IsWord(QLatin1StringView("DISABLE"));
        if (enable || disable)
            SetTriggerEnabled(database, SecondName(tokens), enable);
        else if (!(option < tokens.size() && tokens[option].IsWord(QLatin1StringView("COMPILE"))))
            throw TEngineError::Oracle(922, QStringLiteral("missing or invalid option"));
        break;
    }
    case TDdl::CompileUnit:
        CompileStoredUnit(database, tokens[1].Name(), SecondName(tokens), tokens, OptionAfterSecondName(tokens));
        break;
    case TDdl::DropTrigger:
        DropTrigger(database, SecondName(tokens));
        break;
    case TDdl::Comment:
        Comment(database, text, tokens);
        break;
    case TDdl::Account:
        AccountStatement(database, text, tokens);
        break;
    case TDdl::None:
        throw TEngineError::Oracle(900, QStringLiteral("invalid SQL statement"));
    }
}

} // namespace

bool IsDdlStatement(const TSqlTokens& tokens)
{
    return Classify(tokens) != TDdl::None;
}

void RunDdlStatement(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens)
{
    const TDdl kind = Classify(tokens);
    database.Commit();
    database.BeginWrite();
    try {
        database.EnsureCatalog();
        Run(database, kind, text, tokens);
        if (const QString changed = ChangedObject(kind, tokens); !changed.isEmpty())
            InvalidateDependents(database, changed);
        RecordObjectTimes(database);
    } catch (const TEngineError& error) {
        // A trigger stored with compilation errors is kept, as Oracle keeps it.
        if (error.Code == 24344)
            database.Commit();
        else
            database.Rollback();
        database.SchemaChanged();
        throw;
    }
    database.Commit();
    database.SchemaChanged();
}
