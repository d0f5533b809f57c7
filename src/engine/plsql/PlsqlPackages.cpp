// Creation, dropping and session state of packages. A package's members run as stored
// procedures and functions do (PlsqlCalls, StoredFunctions), with the package's state beside
// their own scopes.
#include "engine/plsql/PlsqlPackages.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/plsql/PlsqlParser.h"
#include "engine/plsql/PlsqlRunner.h"
#include "engine/plsql/UnitDependencies.h"

#include <sqlite3.h>

namespace {

const QString HeaderType = QStringLiteral("PACKAGE");
const QString BodyType = QStringLiteral("PACKAGE BODY");

struct TStoredPart
{
    QString Source;
    bool Valid = false;
};

// The stored header or body of a package; false when there is none.
bool StoredPart(TEngineDatabase& database, const QString& name, const QString& type, TStoredPart& part)
{
    bool found = false;
    RunCatalogSql(database, "SELECT source, status FROM \"ENGINE$PACKAGES\" WHERE name = ?1 AND type = ?2", {name, type},
                  [&](sqlite3_stmt* statement) {
                      part.Source = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
                      part.Valid = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))) == QLatin1String("VALID");
                      found = true;
                  });
    return found;
}

bool HasSubprograms(const TPlsqlUnit& header)
{
    return !header.Block.Subprograms.isEmpty();
}

// The names a member of the package sees beside its own: the package's variables and
// exceptions, declared but not initialised (for the checks made when the body is created).
std::shared_ptr<TPlsqlPackageState> DeclaredState(const std::shared_ptr<const TPlsqlUnit>& header,
                                                   const std::shared_ptr<const TPlsqlUnit>& body)
{
    auto state = std::make_shared<TPlsqlPackageState>();
    state->Name = body->Name;
    state->Header = header;
    state->Body = body;
    for (const TPlsqlUnit* unit : {header.get(), body.get()})
        for (const TPlsqlDeclaration& d : unit->Block.Declarations) {
            if (d.IsException)
                state->Exceptions.insert(d.Name, d.ExceptionCode);
            else
                state->Variables.insert(d.Name, TPlsqlVariable());
        }
    return state;
}

// The checks Oracle makes when it compiles a body: each subprogram of the header has a
// body, and every member's calls and assignments name something declared.
void CheckBody(TEngineDatabase& database, const std::shared_ptr<const TPlsqlUnit>& header,
               const std::shared_ptr<const TPlsqlUnit>& body)
{
    for (const TPlsqlSubprogram& declared : header->Block.Subprograms) {
        bool defined = false;
        for (const TPlsqlSubprogram& s : body->Block.Subprograms)
            defined = defined || (s.Name == declared.Name && s.Block && s.IsFunction == declared.IsFunction
                                  && s.Parameters.size() == declared.Parameters.size());
        if (!defined)
            ThrowPlsqlError(*header, declared.Start + 1,
                            QStringLiteral("PLS-00323: subprogram or cursor '%1' is declared in a package header and"
                                           " must be defined in the package body").arg(declared.Name));
    }
    const std::shared_ptr<TPlsqlPackageState> state = DeclaredState(header, body);
    TEngineBinds binds;
    for (const TPlsqlSubprogram& s : body->Block.Subprograms) {
        if (!s.Block)
            continue;
        const TPlsqlUnit unit = MemberUnit(*state, s);
        TPlsqlRunner runner(database, binds, unit, 0);
        runner.SetPackage(state);
        runner.CheckCalls();
    }
    TPlsqlRunner runner(database, binds, *body, 0);
    runner.SetPackage(state);
    runner.CheckCalls();
    CheckReferencedTables(database, *body);
}

// Compiles an invalid header or body again, as its use does, and stores the outcome.
bool Recompile(TEngineDatabase& database, const QString& name, const QString& type, const QString& headerSource, const QString& body)
{
    QString failure;
    try {
        auto header = std::make_shared<const TPlsqlUnit>(ParsePlsqlPackage(headerSource));
        if (type == BodyType)
            CheckBody(database, header, std::make_shared<const TPlsqlUnit>(ParsePlsqlPackage(body)));
        else
            CheckReferencedTables(database, *header);
    } catch (const TEngineError& error) {
        failure = error.Message;
    }
    RunCatalogSql(database, "UPDATE \"ENGINE$PACKAGES\" SET status = ?3 WHERE name = ?1 AND type = ?2",
                  {name, type, failure.isEmpty() ? QStringLiteral("VALID") : QStringLiteral("INVALID")}, [](sqlite3_stmt*) {});
    RecordCompileErrors(database, name, type, failure);
    return failure.isEmpty();
}

bool Stateful(const TPlsqlPackageState& state)
{
    for (const TPlsqlVariable& variable : state.Variables)
        if (!variable.Constant)
            return true;
    return false;
}

// The name a CREATE PACKAGE whose header does not parse would have.
QString HeaderName(const QString& text, bool& orReplace)
{
    const TSqlTokens tokens = TokenizeSql(text);
    orReplace = tokens.size() > 2 && tokens[1].IsWord(QLatin1StringView("OR"));
    for (int i = 0; i + 1 < tokens.size(); ++i)
        if (tokens[i].IsWord(QLatin1StringView("PACKAGE"))) {
            int k = i + 1 + (tokens[i + 1].IsWord(QLatin1StringView("BODY")) ? 1 : 0);
            if (k + 2 < tokens.size() && tokens[k + 1].IsOperator(QLatin1StringView(".")))
                k += 2;
            return k < tokens.size() ? tokens[k].Name() : QString();
        }
    return QString();
}

QString Qualified(const TEngineDatabase& database, const QString& name)
{
    return QStringLiteral("\"%1.%2\"").arg(database.User(), name);
}

[[noreturn]] void NotExecutable(const TEngineDatabase& database, const QString& name, int code, const QString& text)
{
    throw TEngineError(code, QStringLiteral("ORA-%1: %2\nORA-06508: PL/SQL: could not find program unit being called: %3")
                                 .arg(code, 5, 10, QLatin1Char('0')).arg(text, Qualified(database, name)));
}

} // namespace

const TPlsqlSubprogram* FindMember(const TPlsqlPackageState& package, const QString& name, bool privateToo)
{
    if (!package.Body || (!privateToo && !package.Public.contains(name)))
        return nullptr;
    for (const TPlsqlSubprogram& s : package.Body->Block.Subprograms)
        if (s.Name == name && s.Block)
            return &s;
    return nullptr;
}

QList<const TPlsqlSubprogram*> FindMembers(const TPlsqlPackageState& package, const QString& name, bool privateToo)
{
    QList<const TPlsqlSubprogram*> members;
    if (package.Body && (privateToo || package.Public.contains(name)))
        for (const TPlsqlSubprogram& s : package.Body->Block.Subprograms)
            if (s.Name == name && s.Block)
                members.append(&s);
    return members;
}

TPlsqlUnit MemberUnit(const TPlsqlPackageState& package, const TPlsqlSubprogram& member)
{
    TPlsqlUnit unit;
    unit.Text = package.Body->Text;
    unit.Tokens = package.Body->Tokens;
    unit.Name = member.Name;
    unit.IsFunction = member.IsFunction;
    unit.ReturnType = member.ReturnType;
    unit.Parameters = member.Parameters;
    unit.Block = *member.Block;
    return unit;
}

void CreatePackage(TEngineDatabase& database, const QString& text)
{
    QString name;
    bool orReplace = false;
    bool body = false;
    QString failure;
    try {
        auto unit = std::make_shared<const TPlsqlUnit>(ParsePlsqlPackage(text));
        name = unit->Name;
        orReplace = unit->OrReplace;
        body = unit->IsPackageBody;
        if (body) {
            TStoredPart header;
            if (!StoredPart(database, name, HeaderType, header))
                ThrowPlsqlError(*unit, 0, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
            CheckBody(database, std::make_shared<const TPlsqlUnit>(ParsePlsqlPackage(header.Source)), unit);
        }
    } catch (const TEngineError& error) {
        failure = error.Message;
    }
    if (name.isEmpty()) {
        // The header itself is unreadable: nothing can be stored under a name.
        name = HeaderName(text, orReplace);
        const TSqlTokens tokens = TokenizeSql(text);
        for (int i = 0; i + 1 < tokens.size(); ++i)
            body = body || (tokens[i].IsWord(QLatin1StringView("PACKAGE")) && tokens[i + 1].IsWord(QLatin1StringView("BODY")));
        if (name.isEmpty())
            throw TEngineError::Oracle(900, QStringLiteral("invalid SQL statement"));
    }
    const QString type = body ? BodyType : HeaderType;
    TStoredPart existing;
    const bool exists = StoredPart(database, name, type, existing);
    const bool otherObject = !body && !StoredPart(database, name, HeaderType, existing) && ObjectExists(database, name);
    if ((exists && !orReplace) || otherObject)
        throw TEngineError::Oracle(955, QStringLiteral("name is already used by an existing object"));
    database.Commit();
    RunCatalogSql(database, "INSERT OR REPLACE INTO \"ENGINE$PACKAGES\" VALUES (?1, ?2, ?3, ?4, datetime('now'))",
                  {name, type, text, failure.isEmpty() ? QStringLiteral("VALID") : QStringLiteral("INVALID")}, [](sqlite3_stmt*) {});
    // A new header makes the body INVALID until its next use compiles it against the header.
    if (!body && !(exists && existing.Source == text))
        RunCatalogSql(database, "UPDATE \"ENGINE$PACKAGES\" SET status = 'INVALID' WHERE name = ?1 AND type = ?2", {name, BodyType},
                      [](sqlite3_stmt*) {});
    RecordCompileErrors(database, name, type, failure);
    TPlsqlSession& session = database.PlsqlSession();
    session.Packages.remove(name);
    session.StoredFunctionsRead = false;
    if (!failure.isEmpty())
        throw TEngineError(24344, QStringLiteral("ORA-24344: success with compilation error\n") + failure);
}

void DropPackage(TEngineDatabase& database, const QString& name, bool bodyOnly)
{
    database.Commit();
    TStoredPart part;
    if (!StoredPart(database, name, bodyOnly ? BodyType : HeaderType, part))
        throw TEngineError::Oracle(4043, QStringLiteral("object %1 does not exist").arg(name));
    if (bodyOnly)
        RunCatalogSql(database, "DELETE FROM \"ENGINE$PACKAGES\" WHERE name = ?1 AND type = ?2", {name, BodyType}, [](sqlite3_stmt*) {});
    else
        RunCatalogSql(database, "DELETE FROM \"ENGINE$PACKAGES\" WHERE name = ?1", {name}, [](sqlite3_stmt*) {});
    RecordCompileErrors(database, name, BodyType, QString());
    if (!bodyOnly)
        RecordCompileErrors(database, name, HeaderType, QString());
    TPlsqlSession& session = database.PlsqlSession();
    session.Packages.remove(name);
    session.StoredFunctionsRead = false;
}

bool PackageExists(TEngineDatabase& database, const QString& name)
{
    TStoredPart header;
    return StoredPart(database, name, HeaderType, header);
}

bool PackageDeclares(TEngineDatabase& database, const QString& name, const QString& member)
{
    TStoredPart header;
    if (!StoredPart(database, name, HeaderType, header) || !header.Valid)
        return false;
    const TPlsqlUnit unit = ParsePlsqlPackage(header.Source);
    for (const TPlsqlSubprogram& s : unit.Block.Subprograms)
        if (s.Name == member)
            return true;
    for (const TPlsqlDeclaration& d : unit.Block.Declarations)
        if (d.Name == member)
            return true;
    return false;
}

std::shared_ptr<TPlsqlPackageState> SessionPackage(TEngineDatabase& database, const QString& name, int depth)
{
    TStoredPart header;
    if (!StoredPart(database, name, HeaderType, header))
        return nullptr;
    if (!header.Valid && !Recompile(database, name, HeaderType, header.Source, QString()))
        NotExecutable(database, name, 4063, QStringLiteral("package %1 has errors").arg(Qualified(database, name)));
    auto parsedHeader = std::make_shared<const TPlsqlUnit>(ParsePlsqlPackage(header.Source));
    TStoredPart body;
    const bool hasBody = StoredPart(database, name, BodyType, body);
    if (!hasBody && HasSubprograms(*parsedHeader))
        NotExecutable(database, name, 4067, QStringLiteral("not executed, package body %1 does not exist").arg(Qualified(database, name)));
    if (hasBody && !body.Valid && !Recompile(database, name, BodyType, header.Source, body.Source))
        NotExecutable(database, name, 4063, QStringLiteral("package body %1 has errors").arg(Qualified(database, name)));
    const QString source = header.Source + QChar(0) + body.Source;
    TPlsqlSession& session = database.PlsqlSession();
    std::shared_ptr<TPlsqlPackageState> state = session.Packages.value(name);
    if (state && state->Source == source)
        return state;
    if (state && Stateful(*state)) {
        // Another session replaced the package: this session's state goes, and the call that
        // found out fails once.
        session.Packages.remove(name);
        const QString part = state->Source.section(QChar(0), 0, 0) != header.Source ? QStringLiteral("package")
                                                                                           : QStringLiteral("package body");
        throw TEngineError(4068, QStringLiteral("ORA-04068: existing state of packages has been discarded\n"
                                                "ORA-04061: existing state of %1 %2 has been invalidated\n"
                                                "ORA-04065: not executed, altered or dropped %1 %2\n"
                                                "ORA-06508: PL/SQL: could not find program unit being called: %2")
                                     .arg(part, Qualified(database, name)));
    }
    state = std::make_shared<TPlsqlPackageState>();
    state->Name = name;
    state->Source = source;
    state->Header = parsedHeader;
    if (hasBody)
        state->Body = std::make_shared<const TPlsqlUnit>(ParsePlsqlPackage(body.Source));
    for (const TPlsqlDeclaration& d : parsedHeader->Block.Declarations)
        state->Public.insert(d.Name);
    for (const TPlsqlSubprogram& s : parsedHeader->Block.Subprograms)
        state->Public.insert(s.Name);
    // Known before its initialisation runs, so that the initialisation may call the package.
    session.Packages.insert(name, state);
    try {
        TEngineBinds binds;
        TPlsqlRunner(database, binds, *state->Header, depth).InitialisePackage(state);
        if (state->Body)
            TPlsqlRunner(database, binds, *state->Body, depth).InitialisePackage(state);
    } catch (...) {
        // A package whose initialisation failed is initialised again on its next use.
        session.Packages.remove(name);
        throw;
    }
    return state;
}
