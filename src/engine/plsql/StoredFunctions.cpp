// Registration and calls of stored functions from SQL: each call runs the function's unit in a
// runner of its own, with the arguments converted from SQLite's values.
#include "engine/plsql/StoredFunctions.h"

#include "engine/EngineDatabase.h"
#include "engine/EngineDate.h"
#include "engine/StackGuard.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/plsql/ObjectTypes.h"
#include "engine/plsql/PlsqlCatalog.h"
#include "engine/plsql/PlsqlPackages.h"
#include "engine/plsql/PlsqlParser.h"
#include "engine/plsql/PlsqlRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Oracle's own limit on SQL that runs SQL that runs SQL.
constexpr int MaxRecursiveSql = 50;

// A stored or package function as one call shape of SQL: its arguments by position, or by the
// parameter names the call gives (one per argument, empty for one by position).
struct TStoredFunction
{
    TEngineDatabase* Database;
    QString Name;
    QStringList ArgumentNames;
};

} // namespace

TEngineValue ArgumentValue(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    default:
        return TEngineValue();
    }
}

namespace {

void SetResult(sqlite3_context* context, const TEngineValue& value)
{
    switch (value.index()) {
    case 1:
        sqlite3_result_double(context, std::get<double>(value));
        break;
    case 2:
        sqlite3_result_int64(context, std::get<qint64>(value));
        break;
    case 3: {
        const TEngineDateTime& date = std::get<TEngineDateTime>(value);
        ResultText(context, FormatStoredDate(MakeDateTime(date.Date, date.Time)));
        break;
    }
    case 4:
        ResultText(context, std::get<QString>(value));
        break;
    case 5: {
        const QByteArray& data = std::get<QByteArray>(value);
        sqlite3_result_blob(context, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        sqlite3_result_null(context);
    }
}

TEngineValue CallFunction(TEngineDatabase& database, const QString& name, const QList<TEngineValue>& arguments, const QStringList& names)
{
    // package.function, or a stored function.
    std::shared_ptr<TPlsqlPackageState> package;
    const TPlsqlSubprogram* member = nullptr;
    QString source;
    bool valid = false;
    if (name.contains(u'.')) {
        package = SessionPackage(database, name.section(u'.', 0, 0), database.PlsqlSession().SqlCallDepth);
        const QList<const TPlsqlSubprogram*> members
            = package ? FindMembers(*package, name.section(u'.', 1), package->Running > 0) : QList<const TPlsqlSubprogram*>();
        bool function = false;
        for (const TPlsqlSubprogram* m : members)
            function = function || m->IsFunction;
        if (!function)
            throw TEngineError::Oracle(904, QStringLiteral("\"%1\": invalid identifier").arg(name));
        QString error;
        member = ChooseSubprogram(members, arguments, names, true, name.section(u'.', 1), error);
        if (!member) // as Oracle reports a PL/SQL error met by SQL
            throw TEngineError::Oracle(6553, error.replace(QLatin1String("PLS-00"), QLatin1String("PLS-")));
    } else {
        if (!ProcedureSource(database, name, source, valid) || UnitKind(source) != QLatin1String("FUNCTION"))
            throw TEngineError::Oracle(904, QStringLiteral("\"%1\": invalid identifier").arg(name));
        if (!valid)
            throw TEngineError::Oracle(6575, QStringLiteral("Package or function %1 is in an invalid state").arg(name));
    }
    // A call from a PL/SQL expression is a PL/SQL call, which nests as deep as the stack allows;
    // a call from a SQL statement is recursive SQL, which Oracle bounds.
    TPlsqlSession& session = database.PlsqlSession();
    const bool fromSql = !session.InPlsqlExpression();
    if (fromSql && session.RecursiveSqlDepth >= MaxRecursiveSql)
        throw TEngineError::Oracle(36, QStringLiteral("maximum number of recursive SQL levels (%1) exceeded").arg(MaxRecursiveSql));
    CheckStackRoom();
    int& depth = session.SqlCallDepth;
    ++depth;
    session.RecursiveSqlDepth += fromSql ? 1 : 0;
    struct TLeave
    {
        TPlsqlSession& Session;
        bool FromSql;
        ~TLeave()
        {
            --Session.SqlCallDepth;
            Session.RecursiveSqlDepth -= FromSql ? 1 : 0;
        }
    } leave{session, fromSql};
    const TPlsqlUnit unit = member ? MemberUnit(*package, *member) : ParsePlsqlProcedure(source);
    TEngineBinds binds;
    try {
        TPlsqlRunner runner(database, binds, unit, depth);
        runner.SetPackage(package);
        return runner.RunFunction(arguments, names);
    } catch (const TEngineError& error) {
        if (error.Line <= 0)
            throw TEngineError(error.Code, MessageWithStack(error), 0, 0);
        const QString unitName = package ? package->Name : name;
        throw TEngineError(error.Code, WithStackLine(MessageWithStack(error), database.User(), unitName, error.Line), 0, 0);
    }
}

void StoredFunction(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    const auto* function = static_cast<const TStoredFunction*>(sqlite3_user_data(context));
    RunGuarded(context, [&] {
        QList<TEngineValue> values;
        for (int i = 0; i < count; ++i)
            values.append(ArgumentValue(arguments[i]));
        SetResult(context, CallFunction(*function->Database, function->Name, values, function->ArgumentNames));
    });
}

// ora_plsql_local(handle, arguments...): a local function of a running unit (PlsqlLocalUnits).
void LocalFunction(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    QList<TEngineValue> values;
    for (int i = 1; i < count; ++i)
        values.append(ArgumentValue(arguments[i]));
    try {
        SetResult(context, CallLocalFunction(*DatabaseOf(context), sqlite3_value_int64(arguments[0]), values));
    } catch (const TEngineError& error) {
        const QByteArray message = MessageWithStack(error).toUtf8();
        sqlite3_result_error(context, message.constData(), int(message.size()));
    }
}

void UnitKindOf(sqlite3_context* context, int, sqlite3_value** arguments)
{
    ResultText(context, UnitKind(ArgumentText(arguments[0])));
}

// The argument rows of ALL_ARGUMENTS for a subprogram, a function's result first at position 0.
QJsonArray ArgumentRows(bool isFunction, const TPlsqlType& returnType, const QList<TPlsqlParameter>& parameters)
{
    QJsonArray rows;
    auto row = [&](const QJsonValue& name, int position, const TPlsqlType& type, const char* inOut, bool defaulted) {
        rows.append(QJsonObject{{"name", name},
                                {"position", position},
                                {"sequence", position + (isFunction ? 1 : 0)},
                                {"type", type.Name.isEmpty() ? QJsonValue() : QJsonValue(type.Name)},
                                {"in_out", QLatin1String(inOut)},
                                {"defaulted", defaulted ? "Y" : "N"}});
    };
    if (isFunction)
        row(QJsonValue(), 0, returnType, "OUT", false);
    for (int i = 0; i < parameters.size(); ++i) {
        const TPlsqlParameter& p = parameters[i];
        row(p.Name, i + 1, p.Type, p.In && p.Out ? "IN/OUT" : p.Out ? "OUT" : "IN", !p.Default.IsEmpty());
    }
    return rows;
}

// ora_unit_arguments(source): the arguments of a stored unit as a JSON array for ALL_ARGUMENTS;
// empty for a unit that does not parse.
void UnitArguments(sqlite3_context* context, int, sqlite3_value** arguments)
{
    QJsonArray rows;
    try {
        const TPlsqlUnit unit = ParsePlsqlProcedure(ArgumentText(arguments[0]));
        rows = ArgumentRows(unit.IsFunction, unit.ReturnType, unit.Parameters);
    } catch (const TEngineError&) {
        // A unit that does not compile has no arguments in the dictionary.
    }
    ResultText(context, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
}

// ora_package_members(source): the subprograms a package header declares, as a JSON
// array of {name, id, arguments} for ALL_PROCEDURES and ALL_ARGUMENTS; empty when it does not parse.
void PackageMembers(sqlite3_context* context, int, sqlite3_value** arguments)
{
    QJsonArray members;
    try {
        const TPlsqlUnit unit = ParsePlsqlPackage(ArgumentText(arguments[0]));
        for (int i = 0; i < unit.Block.Subprograms.size(); ++i) {
            const TPlsqlSubprogram& s = unit.Block.Subprograms[i];
            members.append(QJsonObject{{"name", s.Name},
                                       {"id", i + 1},
                                       {"arguments", ArgumentRows(s.IsFunction, s.ReturnType, s.Parameters)}});
        }
    } catch (const TEngineError&) {
        // A header that does not compile lists no members.
    }
    ResultText(context, QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact)));
}

const TFunctionEntry Entries[] = {
    {"ora_unit_kind", 1, UnitKindOf, true},
    {"ora_unit_arguments", 1, UnitArguments, true},
    {"ora_package_members", 1, PackageMembers, true},
    {"ora_plsql_local", -1, LocalFunction, false},
};

} // namespace

bool RegisterMissingFunction(TEngineDatabase& database)
{
    static const QLatin1StringView prefix("no such function: ");
    const QString message = QString::fromUtf8(sqlite3_errmsg(database.Handle()));
    if (!message.startsWith(prefix))
        return false;
    const QString called = message.mid(prefix.size()).toUpper();
    // A call with named arguments is "NAME=>,B,C": one name per argument, empty by position.
    const QString name = called.section(QLatin1String("=>"), 0, 0);
    const QStringList names = called.contains(QLatin1String("=>")) ? called.section(QLatin1String("=>"), 1).split(u',') : QStringList();
    if (names.isEmpty() && !name.contains(u'.') && RegisterTypeConstructor(database, name))
        return true;
    if (name.contains(u'.') ? !PackageDeclares(database, name.section(u'.', 0, 0), name.section(u'.', 1))
                              && !database.PlsqlSession().Packages.contains(name.section(u'.', 0, 0))
                            : StoredUnitKind(database, name) != QLatin1String("FUNCTION"))
        return false;
    auto* function = new TStoredFunction{&database, name, names};
    const int rc = sqlite3_create_function_v2(database.Handle(), called.toUtf8().constData(), -1, SQLITE_UTF8, function,
                                              &StoredFunction, nullptr, nullptr,
                                              [](void* data) { delete static_cast<TStoredFunction*>(data); });
    return rc == SQLITE_OK;
}

void RegisterStoredUnitFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
