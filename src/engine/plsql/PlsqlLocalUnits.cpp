// Procedures and functions declared in a block: each call runs in a runner of its own that
// sees the scopes of the block declaring it (Outer), as a nested scope does. A local function
// in an expression runs through ora_plsql_local, which SQL calls back with the runner's handle.
#include "engine/plsql/PlsqlRunner.h"

#include "engine/StackGuard.h"

#include <QScopeGuard>

namespace {


// Whether an argument's value is of the family a parameter's type takes: what tells overloads
// of one argument count apart. Null goes anywhere; a date passes through SQL as text.
bool SameFamily(const TEngineValue& value, const TPlsqlType& type)
{
    switch (value.index()) {
    case 0:
        return true;
    case 1:
    case 2:
        return type.Family == TPlsqlType::Number || type.Family == TPlsqlType::Integer || type.Family == TPlsqlType::Any;
    case 3:
        return type.Family == TPlsqlType::Date || type.Family == TPlsqlType::Any;
    case 4:
        return type.Family == TPlsqlType::Text || type.Family == TPlsqlType::Date || type.Family == TPlsqlType::Any;
    default:
        return type.Family == TPlsqlType::Any;
    }
}

} // namespace

TEngineValue CallLocalFunction(TEngineDatabase& database, qint64 handle, const QList<TEngineValue>& arguments)
{
    const auto function = database.PlsqlSession().LocalFunctions.value(handle);
    if (!function)
        throw TEngineError::Oracle(6508, QStringLiteral("PL/SQL: could not find program unit being called"));
    return function(arguments);
}

TPlsqlRunner::~TPlsqlRunner()
{
    TPlsqlSession& session = Database.PlsqlSession();
    for (const qint64 handle : std::as_const(LocalHandles))
        session.LocalFunctions.remove(handle);
}

qint64 TPlsqlRunner::LocalHandle(const QString& key, std::function<TEngineValue(const QList<TEngineValue>&)> function)
{
    qint64& handle = LocalHandles[key];
    if (handle == 0) {
        TPlsqlSession& session = Database.PlsqlSession();
        handle = ++session.LastLocalHandle;
        session.LocalFunctions.insert(handle, std::move(function));
    }
    return handle;
}

TPlsqlRunner::TLocalUnits TPlsqlRunner::FindLocal(const QString& name, int scopes)
{
    TLocalUnits units;
    for (int i = scopes - 1; i >= 0; --i) {
        for (const TPlsqlSubprogram* s : std::as_const(Scopes[i].Subprograms))
            if (s->Name == name)
                units.Candidates.append(s);
        if (!units.Candidates.isEmpty()) {
            units.Owner = this;
            units.Scope = i;
            return units;
        }
    }
    return Outer ? Outer->FindLocal(name, OuterScopes) : units;
}

const TPlsqlSubprogram* TPlsqlRunner::ChooseOverload(const QList<const TPlsqlSubprogram*>& candidates, const QList<TEngineValue>& arguments,
                                                     const QStringList& names, bool function, const QString& name, int token) const
{
    QString error;
    const TPlsqlSubprogram* chosen = ChooseSubprogram(candidates, arguments, names, function, name, error);
    if (!chosen)
        ThrowAt(token, error);
    return chosen;
}

const TPlsqlSubprogram* ChooseSubprogram(const QList<const TPlsqlSubprogram*>& candidates, const QList<TEngineValue>& arguments,
                                         const QStringList& names, bool function, const QString& name, QString& error)
{
    QList<const TPlsqlSubprogram*> fitting;
    bool otherKind = false;
    for (const TPlsqlSubprogram* s : candidates) {
        if (s->IsFunction != function) {
            otherKind = true;
            continue;
        }
        if (arguments.size() > s->Parameters.size())
            continue;
        QList<bool> given(s->Parameters.size(), false);
        bool fits = true;
        for (int a = 0; a < arguments.size() && fits; ++a) {
            int p = a;
            if (a < names.size() && !names[a].isEmpty()) {
                p = -1;
                for (int k = 0; k < s->Parameters.size(); ++k)
                    if (s->Parameters[k].Name == names[a])
                        p = k;
            }
            fits = p >= 0 && !given[p];
            if (fits)
                given[p] = true;
        }
        for (int p = 0; p < s->Parameters.size() && fits; ++p)
            fits = given[p] || (!s->Parameters[p].Out && !s->Parameters[p].Default.IsEmpty());
        if (fits)
            fitting.append(s);
    }
    // Several of the right argument count: the argument values' types choose.
    if (fitting.size() > 1) {
        QList<const TPlsqlSubprogram*> typed;
        for (const TPlsqlSubprogram* s : std::as_const(fitting)) {
            bool fits = true;
            for (int a = 0; a < arguments.size() && fits; ++a) {
                int p = a;
                if (a < names.size() && !names[a].isEmpty())
                    for (int k = 0; k < s->Parameters.size(); ++k)
                        if (s->Parameters[k].Name == names[a])
                            p = k;
                fits = SameFamily(arguments[a], s->Parameters[p].Type);
            }
            if (fits)
                typed.append(s);
        }
        if (typed.size() > 1) {
            error = QStringLiteral("PLS-00307: too many declarations of '%1' match this call").arg(name);
            return nullptr;
        }
        fitting = typed;
    }
    if (fitting.isEmpty() && otherKind && !function)
        error = QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(name);
    else if (fitting.isEmpty())
        error = QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(name);
    return fitting.isEmpty() ? nullptr : fitting.front();
}

void TPlsqlRunner::RunLocal(const TLocalUnits& units, const TPlsqlSubprogram& subprogram, QHash<QString, TEngineValue>& values,
                            TEngineValue* result, QHash<QString, TCompositeArgument>* composites, TCompositeArgument* compositeResult)
{
    CheckStackRoom();
    TPlsqlUnit unit;
    unit.Text = units.Owner->Unit.Text;
    unit.Tokens = units.Owner->Unit.Tokens;
    unit.Name = subprogram.Name;
    unit.IsFunction = subprogram.IsFunction;
    unit.ReturnType = subprogram.ReturnType;
    unit.Parameters = subprogram.Parameters;
    unit.Block = *subprogram.Block;
    TPlsqlRunner callee(Database, Binds, unit, Depth + 1);
    callee.Outer = units.Owner;
    callee.OuterScopes = units.Scope + 1;
    callee.Package = units.Owner->Package;
    if (composites)
        callee.Composites = *composites;
    // What the callee handed back of its record and collection parameters, whether it failed or not.
    const auto handBack = qScopeGuard([&] {
        if (composites)
            *composites = callee.Composites;
    });
    try {
        // Defaults are evaluated where the subprogram is declared.
        for (const TPlsqlParameter& p : subprogram.Parameters)
            if (!values.contains(p.Name) && p.In && !p.Default.IsEmpty())
                values.insert(p.Name, callee.Evaluate(p.Default));
        callee.Run(&values);
    } catch (const TPlsqlException& error) {
        if (error.PlacedIn != &unit)
            throw;
        // The unit's text is this one's: the error keeps its place in it.
        TPlsqlException placed(error);
        placed.PlacedIn = &Unit;
        throw placed;
    }
    if (result)
        *result = callee.ReturnValue;
    if (compositeResult)
        *compositeResult = callee.ReturnedComposite;
}

bool TPlsqlRunner::CallLocalProcedure(const TPlsqlStatement& s)
{
    if (s.Target.contains(u'.'))
        return false;
    const TLocalUnits units = FindLocal(s.Target, int(Scopes.size()));
    if (units.Candidates.isEmpty())
        return false;
    QList<TEngineValue> arguments;
    for (const TPlsqlRange& argument : s.Arguments)
        arguments.append(ArgumentValue(argument));
    const TPlsqlSubprogram& chosen = *ChooseOverload(units.Candidates, arguments, s.ArgumentNames, false, s.Target, s.TargetToken);
    QHash<QString, TEngineValue> values;
    QList<int> parameterOf;
    for (int a = 0; a < s.Arguments.size(); ++a) {
        int p = a;
        if (!s.ArgumentNames[a].isEmpty())
            for (int k = 0; k < chosen.Parameters.size(); ++k)
                if (chosen.Parameters[k].Name == s.ArgumentNames[a])
                    p = k;
        const TPlsqlParameter& parameter = chosen.Parameters[p];
        const TPlsqlRange argument = s.Arguments[a];
        const TSqlToken& first = Unit.Tokens[argument.Begin];
        if (parameter.Out && (argument.End != argument.Begin + 1 || (first.Kind != TSqlTokenKind::Word && first.Kind != TSqlTokenKind::Bind)))
            ThrowAt(argument.Begin, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(first.Text));
        values.insert(parameter.Name, parameter.In ? arguments[a] : TEngineValue());
        parameterOf.append(p);
    }
    QHash<QString, TCompositeArgument> composites = CompositeArguments(chosen.Parameters, s.Arguments, parameterOf);
    try {
        RunLocal(units, chosen, values, nullptr, &composites);
    } catch (...) {
        TakeBackComposites(chosen.Parameters, s.Arguments, parameterOf, composites); // NOCOPY ones
        throw;
    }
    TakeBackComposites(chosen.Parameters, s.Arguments, parameterOf, composites);
    for (int a = 0; a < s.Arguments.size(); ++a)
        if (chosen.Parameters[parameterOf[a]].Out && !composites.contains(chosen.Parameters[parameterOf[a]].Name))
            Assign(s.Arguments[a], values.value(chosen.Parameters[parameterOf[a]].Name));
    return true;
}

QString TPlsqlRunner::LocalFunctionCall(const QString& name, int token, TSqlText& text)
{
    const TLocalUnits units = FindLocal(name, int(Scopes.size()));
    bool function = false;
    for (const TPlsqlSubprogram* s : units.Candidates)
        function = function || s->IsFunction;
    if (!function)
        return QString();
    for (const TPlsqlSubprogram* s : units.Candidates)
        if (s->IsFunction && IsComposite(s->ReturnType))
            ThrowAt(token, QStringLiteral("PLS-00999: implementation restriction (may be temporary) %1: a function returning a record or "
                                          "collection is called as the whole value of an assignment")
                               .arg(name));
    if (!ExpressionSql)
        ThrowAt(token, QStringLiteral("PLS-00231: function '%1' may not be used in SQL").arg(name));
    const qint64 handle = LocalHandle(QStringLiteral("F%1").arg(quintptr(units.Candidates.front())),
                                      [this, units, name](const QList<TEngineValue>& arguments) {
                                          return CallLocalFunction(units, name, arguments);
                                      });
    const QString bind = QStringLiteral("PLSQL$L%1").arg(handle);
    text.Binds.insert(bind, handle);
    return QStringLiteral("ora_plsql_local(:%1").arg(bind);
}

TEngineValue TPlsqlRunner::CallLocalFunction(const TLocalUnits& units, const QString& name, const QList<TEngineValue>& arguments)
{
    const TPlsqlSubprogram& chosen = *ChooseOverload(units.Candidates, arguments, {}, true, name, CurrentToken);
    QHash<QString, TEngineValue> values;
    for (int a = 0; a < arguments.size(); ++a)
        values.insert(chosen.Parameters[a].Name, arguments[a]);
    TEngineValue result;
    RunLocal(units, chosen, values, &result);
    return result;
}
