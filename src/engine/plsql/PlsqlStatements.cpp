// Dispatch of the statements the engine runs itself.
#include "engine/plsql/PlsqlStatements.h"

#include "engine/catalog/Sequences.h"
#include "engine/plan/ExplainPlan.h"
#include "engine/plsql/ObjectTypes.h"
#include "engine/plsql/PlsqlCatalog.h"
#include "engine/plsql/PlsqlPackages.h"
#include "engine/plsql/PlsqlRunner.h"

namespace {

enum class TEngineStatement {
    None, Block, CreateProcedure, DropProcedure, CreatePackage, DropPackage, CreateType, DropType, CreateSequence, DropSequence, Explain
};

TEngineStatement Classify(const TSqlTokens& tokens)
{
    auto word = [&](int i, const char* w) { return i < tokens.size() && tokens[i].IsWord(QLatin1StringView(w)); };
    if (word(0, "BEGIN") || word(0, "DECLARE"))
        return TEngineStatement::Block;
    if (word(0, "EXPLAIN"))
        return TEngineStatement::Explain;
    int kind = word(0, "CREATE") && word(1, "OR") && word(2, "REPLACE") ? 3 : 1;
    if (word(kind, "EDITIONABLE") || word(kind, "NONEDITIONABLE"))
        ++kind;
    if (word(0, "CREATE") && (word(kind, "PROCEDURE") || word(kind, "FUNCTION")))
        return TEngineStatement::CreateProcedure;
    if (word(0, "CREATE") && word(kind, "PACKAGE"))
        return TEngineStatement::CreatePackage;
    if (word(0, "DROP") && word(1, "PACKAGE"))
        return TEngineStatement::DropPackage;
    if (word(0, "CREATE") && word(kind, "TYPE"))
        return TEngineStatement::CreateType;
    if (word(0, "DROP") && word(1, "TYPE"))
        return TEngineStatement::DropType;
    if (word(0, "CREATE") && word(1, "SEQUENCE"))
        return TEngineStatement::CreateSequence;
    if (word(0, "DROP") && (word(1, "PROCEDURE") || word(1, "FUNCTION")))
        return TEngineStatement::DropProcedure;
    if (word(0, "DROP") && word(1, "SEQUENCE"))
        return TEngineStatement::DropSequence;
    return TEngineStatement::None;
}

// The object name after the first words (two unless told): [schema.]name.
QString ObjectName(const TEngineDatabase& database, const TSqlTokens& tokens, int i = 2)
{
    if (i + 2 < tokens.size() && tokens[i + 1].IsOperator(QLatin1StringView(".")) && tokens[i].Name() == database.User())
        i += 2;
    if (i >= tokens.size())
        throw TEngineError::Oracle(900, QStringLiteral("invalid SQL statement"));
    return tokens[i].Name();
}

} // namespace

bool IsEngineStatement(const TSqlTokens& tokens)
{
    return Classify(tokens) != TEngineStatement::None;
}

std::unique_ptr<TEngineCursor> RunEngineStatement(TEngineDatabase& database, const QString& sql, const TSqlTokens& tokens,
                                                  TEngineBinds& binds)
{
    switch (Classify(tokens)) {
    case TEngineStatement::Block:
        RunPlsqlBlock(database, sql, binds);
        break;
    case TEngineStatement::CreateProcedure:
        database.EnsureCatalog();
        CreateProcedure(database, sql);
        break;
    case TEngineStatement::DropProcedure:
        DropProcedure(database, ObjectName(database, tokens), tokens[1].Name());
        break;
    case TEngineStatement::CreatePackage:
        database.EnsureCatalog();
        CreatePackage(database, sql);
        break;
    case TEngineStatement::DropPackage: {
        const bool body = tokens.size() > 2 && tokens[2].IsWord(QLatin1StringView("BODY"));
        DropPackage(database, ObjectName(database, tokens, body ? 3 : 2), body);
        break;
    }
    case TEngineStatement::CreateType:
        database.EnsureCatalog();
        CreateSchemaType(database, sql);
        break;
    case TEngineStatement::DropType: {
        const bool body = tokens.size() > 2 && tokens[2].IsWord(QLatin1StringView("BODY"));
        const int name = body ? 3 : 2;
        const int after = name + (name + 2 < tokens.size() && tokens[name + 1].IsOperator(QLatin1StringView(".")) ? 3 : 1);
        const bool force = after < tokens.size() && tokens[after].IsWord(QLatin1StringView("FORCE"));
        if (after + (force ? 1 : 0) < tokens.size() && !tokens[after + (force ? 1 : 0)].IsOperator(QLatin1StringView(";")))
            throw TEngineError::Oracle(933, QStringLiteral("SQL command not properly ended"));
        DropSchemaType(database, ObjectName(database, tokens, name), body, force);
        break;
    }
    case TEngineStatement::CreateSequence:
        database.Commit();
        database.EnsureCatalog();
        CreateSequence(database, ObjectName(database, tokens), tokens);
        break;
    case TEngineStatement::DropSequence:
        database.Commit();
        DropSequence(database, ObjectName(database, tokens));
        break;
    case TEngineStatement::Explain:
        RunExplainPlan(database, sql, binds);
        break;
    case TEngineStatement::None:
        throw TEngineError::Oracle(900, QStringLiteral("invalid SQL statement"));
    }
    return std::make_unique<TEngineCursor>(&database, nullptr, false, 0, QString(), QSet<QString>());
}
