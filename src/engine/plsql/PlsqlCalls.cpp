// Procedure calls of the PL/SQL interpreter: the built-in packages and stored procedures.
#include "engine/plsql/PlsqlRunner.h"


#include "engine/EngineDate.h"
#include "engine/StackGuard.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/ddl/AccountStatements.h"
#include "engine/functions/DateFormat.h"
#include "engine/functions/DecimalNumber.h"
#include "engine/functions/NumberText.h"
#include "engine/plsql/PlsqlCatalog.h"
#include "engine/plsql/PlsqlPackages.h"
#include "engine/plsql/PlsqlParser.h"

#include <chrono>
#include <thread>

namespace {

constexpr int DefaultOutputBuffer = 20000;
constexpr int UnlimitedOutputBuffer = 1000000000;
constexpr int SleepSliceMilliseconds = 5;

// A value as DBMS_OUTPUT writes it.
QString ValueText(const TEngineValue& value)
{
    switch (value.index()) {
    case 1:
        return NumberToText(std::get<double>(value));
    case 2:
        return QString::number(std::get<qint64>(value));
    case 3:
    {
        const TEngineDateTime& date = std::get<TEngineDateTime>(value);
        return FormatDate(MakeDateTime(date.Date, date.Time), QString::fromLatin1(DefaultDateModel));
    }
    case 4:
        return std::get<QString>(value);
    case 5:
        if (const QByteArray& bytes = std::get<QByteArray>(value); const auto stored = StoredDecimal(bytes.constData(), int(bytes.size())))
            return NumberToText(*stored);
        return QString::fromLatin1(std::get<QByteArray>(value).toHex().toUpper());
    default:
        return QString();
    }
}

} // namespace

void TPlsqlRunner::Call(const TPlsqlStatement& s)
{
    if (!CallCollectionMethod(s) && !CallLocalProcedure(s) && !CallBuiltin(s) && !CallMethodProcedure(s))
        CallProcedure(s);
}

bool TPlsqlRunner::CallBuiltin(const TPlsqlStatement& s)
{
    const QString name = s.Target.startsWith(QLatin1String("SYS.")) ? s.Target.mid(4) : s.Target;
    if (!IsBuiltinProcedure(name))
        return false;
    const int count = int(s.Arguments.size());
    auto arity = [&](int low, int high) {
        if (count < low || count > high)
            ThrowAt(s.TargetToken, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(name.section(u'.', -1)));
    };
    TPlsqlSession& session = Database.PlsqlSession();
    if (name == QLatin1String("DBMS_OUTPUT.PUT_LINE") || name == QLatin1String("DBMS_OUTPUT.PUT")) {
        arity(1, 1);
        session.PendingOutput += ValueText(Evaluate(s.Arguments[0]));
        if (name == QLatin1String("DBMS_OUTPUT.PUT"))
            return true;
    } else if (name == QLatin1String("DBMS_OUTPUT.ENABLE")) {
        arity(0, 1);
        const TEngineValue size = count ? Evaluate(s.Arguments[0]) : TEngineValue(qint64(DefaultOutputBuffer));
        Database.EnableServerOutput(size.index() == 0 ? UnlimitedOutputBuffer : int(Integer(s.Arguments[0])));
        return true;
    } else if (name == QLatin1String("DBMS_OUTPUT.DISABLE")) {
        arity(0, 0);
        Database.DisableServerOutput();
        session.PendingOutput.clear();
        return true;
    } else if (name == QLatin1String("DBMS_OUTPUT.GET_LINE")) {
        arity(2, 2);
        QString line;
        const bool read = Database.ReadLine(line);
        Assign(s.Arguments[0], read ? TEngineValue(line) : TEngineValue());
        Assign(s.Arguments[1], qint64(read ? 0 : 1));
        return true;
    } else if (name == QLatin1String("DBMS_OUTPUT.GET_LINES")) {
        arity(2, 2);
        GetLines(s.Arguments[0], s.Arguments[1]);
        return true;
    } else if (name == QLatin1String("DBMS_LOCK.SLEEP") || name == QLatin1String("DBMS_SESSION.SLEEP")) {
        arity(1, 1);
        Sleep(s.Arguments[0]);
        return true;
    } else if (name == QLatin1String("DBMS_STATS.GATHER_SCHEMA_STATS") || name == QLatin1String("DBMS_STATS.GATHER_TABLE_STATS")) {
        GatherStatistics(s, name == QLatin1String("DBMS_STATS.GATHER_TABLE_STATS"));
        return true;
    } else if (name == QLatin1String("RAISE_APPLICATION_ERROR")) {
        arity(2, 3);
        const qint64 code = Integer(s.Arguments[0]);
        if (code > -20000 || code < -20999)
            throw TEngineError::Oracle(21000, QStringLiteral("error number argument to raise_application_error of %1 is out of range").arg(code));
        throw TEngineError::Oracle(int(-code), ValueText(Evaluate(s.Arguments[1])));
    } else {
        arity(0, 0); // NEW_LINE
    }
    const QString line = session.PendingOutput;
    session.PendingOutput.clear();
    Database.PutLine(line);
    return true;
}

// DBMS_STATS.GATHER_SCHEMA_STATS(ownname, ...) and GATHER_TABLE_STATS(ownname, tabname, ...):
// SQLite's ANALYZE of the schema or the table, after a commit, as the package commits. Options
// such as estimate_percent and cascade change nothing here.
void TPlsqlRunner::GatherStatistics(const TPlsqlStatement& s, bool table)
{
    auto argument = [&](const char* parameter, int position) -> QString {
        for (int a = 0; a < s.Arguments.size(); ++a)
            if (s.ArgumentNames[a] == QLatin1String(parameter) || (s.ArgumentNames[a].isEmpty() && a == position))
                return ValueText(Evaluate(s.Arguments[a])).toUpper();
        ThrowAt(s.TargetToken, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(s.Target.section(u'.', -1)));
    };
    const QString owner = argument("OWNNAME", 0);
    if (!IsKnownUser(Database, owner))
        throw TEngineError::Oracle(20000, QStringLiteral("Schema \"%1\" does not exist or insufficient privileges").arg(owner));
    QString target = QStringLiteral("main");
    if (table) {
        const QString name = argument("TABNAME", 1);
        const QString schemaName = SchemaName(Database, name, "table");
        if (schemaName.isEmpty())
            throw TEngineError::Oracle(20000, QStringLiteral("Unable to analyze TABLE \"%1\".\"%2\", insufficient privileges or does not exist")
                                                  .arg(owner, name));
        target = QStringLiteral("main.") + QuotedName(schemaName);
    }
    Database.Commit();
    RunCatalogSql(Database, QStringLiteral("ANALYZE %1").arg(target).toUtf8().constData(), {});
}

// A break from another thread ends the sleep within a slice.
void TPlsqlRunner::Sleep(TPlsqlRange seconds)
{
    TPlsqlType type;
    type.Family = TPlsqlType::Number;
    const TEngineValue value = Coerce(Evaluate(seconds), type);
    const double length = value.index() == 1 ? std::get<double>(value) : value.index() == 2 ? double(std::get<qint64>(value)) : 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(qint64(length * 1000));
    while (std::chrono::steady_clock::now() < end) {
        CheckInterrupt();
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(SleepSliceMilliseconds), end - std::chrono::steady_clock::now()));
    }
    CheckInterrupt();
}

void TPlsqlRunner::CallProcedure(const TPlsqlStatement& s)
{
    CheckStackRoom();
    QString name = ProcedureName(Database, s.Target);
    // A member of the running package by its name alone, or of a package by package.member.
    std::shared_ptr<TPlsqlPackageState> package;
    QList<const TPlsqlSubprogram*> members;
    QString memberName = name;
    if (Package && !name.contains(u'.')) {
        members = FindMembers(*Package, name, true);
        if (!members.isEmpty())
            package = Package;
    } else if (name.contains(u'.') && IsPackage(name.section(u'.', 0, 0))) {
        memberName = name.section(u'.', 1);
        name = name.section(u'.', 0, 0);
        package = name == (Package ? Package->Name : QString()) ? Package : SessionPackage(Database, name, Depth);
        members = FindMembers(*package, memberName, package == Package);
        if (members.isEmpty())
            ThrowAt(s.TargetToken + 2, QStringLiteral("PLS-00302: component '%1' must be declared").arg(memberName));
    }
    // Overloads: the arguments' values choose, and are not evaluated again.
    QList<TEngineValue> evaluated;
    if (members.size() > 1)
        for (const TPlsqlRange& argument : s.Arguments)
            evaluated.append(ArgumentValue(argument));
    const TPlsqlSubprogram* member = members.size() > 1 ? ChooseOverload(members, evaluated, s.ArgumentNames, false, memberName, s.TargetToken)
                                     : members.isEmpty() ? nullptr
                                                         : members.front();
    TPlsqlUnit unit;
    if (member) {
        unit = MemberUnit(*package, *member);
        name = package->Name;
    } else {
        QString source;
        bool valid = false;
        if (!ProcedureSource(Database, name, source, valid))
            ThrowAt(s.TargetToken, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(s.Target));
        if (!valid)
            ThrowAt(s.TargetToken, QStringLiteral("PLS-00905: object %1.%2 is invalid").arg(Database.User(), name));
        unit = ParsePlsqlProcedure(source);
    }
    if (unit.IsFunction)
        ThrowAt(s.TargetToken, QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(unit.Name));
    auto wrongArguments = [&]() {
        ThrowAt(s.TargetToken, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(unit.Name));
    };
    if (s.Arguments.size() > unit.Parameters.size())
        wrongArguments();
    // Which argument each parameter receives, by position or by name.
    QList<int> argumentOf(unit.Parameters.size(), -1);
    for (int a = 0; a < s.Arguments.size(); ++a) {
        int p = a;
        if (!s.ArgumentNames[a].isEmpty()) {
            p = -1;
            for (int k = 0; k < unit.Parameters.size(); ++k)
                if (unit.Parameters[k].Name == s.ArgumentNames[a])
                    p = k;
        }
        if (p < 0 || argumentOf[p] >= 0)
            wrongArguments();
        argumentOf[p] = a;
    }
    TPlsqlRunner callee(Database, Binds, unit, Depth + 1);
    callee.SetPackage(package);
    QHash<QString, TEngineValue> values;
    for (int p = 0; p < unit.Parameters.size(); ++p) {
        const TPlsqlParameter& parameter = unit.Parameters[p];
        const int a = argumentOf[p];
        if (a < 0) {
            if (parameter.Out || parameter.Default.IsEmpty())
                wrongArguments();
            values.insert(parameter.Name, callee.Evaluate(parameter.Default));
            continue;
        }
        const TPlsqlRange argument = s.Arguments[a];
        const TSqlToken& first = Unit.Tokens[argument.Begin];
        if (parameter.Out && (argument.End != argument.Begin + 1
                              || (first.Kind != TSqlTokenKind::Word && first.Kind != TSqlTokenKind::Bind)))
            ThrowAt(argument.Begin, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(first.Text));
        if (parameter.In)
            values.insert(parameter.Name, a < evaluated.size() ? evaluated[a] : ArgumentValue(argument));
    }
    QList<int> parameterOf(s.Arguments.size());
    for (int p = 0; p < unit.Parameters.size(); ++p)
        if (argumentOf[p] >= 0)
            parameterOf[argumentOf[p]] = p;
    callee.Composites = CompositeArguments(unit.Parameters, s.Arguments, parameterOf);
    try {
        callee.Run(&values);
    } catch (const TPlsqlException& error) {
        TakeBackComposites(unit.Parameters, s.Arguments, parameterOf, callee.Composites); // NOCOPY ones
        throw LeavingUnit(error, unit, Database.User(), name);
    }
    TakeBackComposites(unit.Parameters, s.Arguments, parameterOf, callee.Composites);
    for (int p = 0; p < unit.Parameters.size(); ++p)
        if (unit.Parameters[p].Out && !callee.Composites.contains(unit.Parameters[p].Name))
            Assign(s.Arguments[argumentOf[p]], values.value(unit.Parameters[p].Name));
}

TEngineValue TPlsqlRunner::RunFunction(const QList<TEngineValue>& arguments, const QStringList& names)
{
    auto wrongArguments = [&] {
        return TEngineError::Oracle(6553, QStringLiteral("PLS-306: wrong number or types of arguments in call to '%1'").arg(Unit.Name));
    };
    if (arguments.size() > Unit.Parameters.size())
        throw wrongArguments();
    // The argument each parameter takes, -1 for none.
    QList<int> given(Unit.Parameters.size(), -1);
    for (int a = 0; a < arguments.size(); ++a) {
        int p = a;
        if (a < names.size() && !names[a].isEmpty()) {
            p = -1;
            for (int k = 0; k < Unit.Parameters.size(); ++k)
                if (Unit.Parameters[k].Name == names[a])
                    p = k;
        }
        if (p < 0 || given[p] >= 0)
            throw wrongArguments();
        given[p] = a;
    }
    // SQL takes scalars only.
    if (IsComposite(Unit.ReturnType))
        throw TEngineError::Oracle(6553, QStringLiteral("PLS-00999: implementation restriction (may be temporary) %1: a function returning a "
                                                        "record or collection is called as the whole value of an assignment")
                                             .arg(Unit.Name));
    // Defaults are evaluated in the function's own scope, as its declarations are.
    Scopes.append(TScope());
    QHash<QString, TEngineValue> values;
    for (int p = 0; p < Unit.Parameters.size(); ++p) {
        const TPlsqlParameter& parameter = Unit.Parameters[p];
        if (parameter.Out)
            throw TEngineError::Oracle(6572, QStringLiteral("Function %1 has out arguments").arg(Unit.Name));
        if (given[p] >= 0)
            values.insert(parameter.Name, arguments[given[p]]);
        else if (!parameter.Default.IsEmpty())
            values.insert(parameter.Name, Evaluate(parameter.Default));
        else
            throw wrongArguments();
    }
    Scopes.clear();
    Run(&values);
    return ReturnValue;
}
