// Records and collections as parameters and function results. They do not travel through SQL
// as scalars do: the caller hands the callee a copy of each record or collection argument by
// parameter name (`Composites`), the callee declares the parameter from its type and copies the
// value in, and on success hands OUT and IN OUT values back the same way, so an IN OUT value
// changes only when the call succeeds (with NOCOPY, also when it fails, as Oracle may pass such
// a value by reference). A function returning a record or collection is called by an assignment
// of its whole value: a local function or a package's.
#include "engine/plsql/PlsqlRunner.h"

#include "engine/plsql/PlsqlPackages.h"

namespace {

const QString WrongType = QStringLiteral("PLS-00382: expression is of wrong type");

} // namespace

TPlsqlRunner::TVariable* TPlsqlRunner::CompositeArgument(TPlsqlRange argument)
{
    if (argument.End != argument.Begin + 1)
        return nullptr;
    const TSqlToken& token = Unit.Tokens[argument.Begin];
    if (token.Kind != TSqlTokenKind::Word && token.Kind != TSqlTokenKind::QuotedName)
        return nullptr;
    TVariable* variable = FindVariable(token.Name());
    if (!variable || (!variable->IsRecord && !variable->Collection))
        return nullptr;
    // A schema type's value travels through SQL as its JSON text, as a scalar's does.
    if (variable->IsObject || (variable->Collection && IsSchemaTypeName(variable->Collection->TypeName)))
        return nullptr;
    return variable;
}

TEngineValue TPlsqlRunner::ArgumentValue(TPlsqlRange argument)
{
    return CompositeArgument(argument) ? TEngineValue() : Evaluate(argument);
}

bool TPlsqlRunner::IsComposite(const TPlsqlType& type)
{
    if (!type.RowTypeOf.isEmpty())
        return true;
    return !type.UserType.isEmpty() && FindType(type.UserType, type.UserTypeToken)->Kind != TPlsqlTypeDefinition::RefCursor
        && !IsSchemaTypeName(type.UserType);
}

TPlsqlRunner::TCompositeArgument TPlsqlRunner::CompositeCopy(const TVariable& variable, int token)
{
    TCompositeArgument copy;
    copy.Value = variable;
    if (variable.Collection) {
        copy.Value.Collection = std::make_shared<TPlsqlCollection>(*variable.Collection);
        copy.Type = FindType(variable.Collection->TypeName, token);
    }
    return copy;
}

void TPlsqlRunner::CopyComposite(TVariable& target, const TCompositeArgument& source, int token)
{
    if (target.Collection) {
        // Collections of one type only: the same declaration, wherever it was named from.
        if (!source.Value.Collection || FindType(target.Collection->TypeName, token) != source.Type)
            ThrowAt(token, WrongType);
        const QString typeName = target.Collection->TypeName;
        *target.Collection = *source.Value.Collection;
        target.Collection->TypeName = typeName;
        return;
    }
    // Records match field by field, by position, as in an assignment.
    if (!target.IsRecord || !source.Value.IsRecord || source.Value.FieldOrder.size() != target.FieldOrder.size())
        ThrowAt(token, WrongType);
    for (int i = 0; i < target.FieldOrder.size(); ++i) {
        const QString& field = target.FieldOrder[i];
        const TEngineValue value = source.Value.Fields.value(source.Value.FieldOrder[i]);
        target.Fields.insert(field, target.FieldTypes.contains(field) ? Coerce(value, target.FieldTypes[field]) : value);
    }
}

TPlsqlRunner::TVariable TPlsqlRunner::ParameterVariable(const TPlsqlParameter& parameter, int token)
{
    TPlsqlDeclaration declaration;
    declaration.Name = parameter.Name;
    declaration.Start = token;
    declaration.Type = parameter.Type;
    const TPushedScope pushed(Scopes);
    Declare(declaration);
    return Scopes.back().Variables.value(parameter.Name);
}

void TPlsqlRunner::DeclareCompositeParameters(TScope& scope)
{
    const int token = Unit.Parameters.isEmpty() ? 0 : Unit.Parameters.front().Type.UserTypeToken;
    for (const TPlsqlParameter& p : Unit.Parameters) {
        const auto given = Composites.constFind(p.Name);
        if (!IsComposite(p.Type)) {
            if (given != Composites.constEnd())
                ThrowAt(token, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(Unit.Name));
            continue;
        }
        TVariable variable = ParameterVariable(p, p.Type.UserTypeToken);
        if (p.In) {
            if (given == Composites.constEnd())
                ThrowAt(token, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(Unit.Name));
            CopyComposite(variable, *given, p.Type.UserTypeToken);
        }
        variable.Constant = !p.Out;
        scope.Variables.insert(p.Name, variable);
    }
}

void TPlsqlRunner::HandBackComposites(const TScope& scope, bool failed)
{
    for (const TPlsqlParameter& p : Unit.Parameters)
        if (p.Out && (!failed || p.NoCopy) && Composites.contains(p.Name) && scope.Variables.contains(p.Name))
            Composites.insert(p.Name, CompositeCopy(scope.Variables.value(p.Name), p.Type.UserTypeToken));
}

QHash<QString, TPlsqlRunner::TCompositeArgument> TPlsqlRunner::CompositeArguments(const QList<TPlsqlParameter>& parameters,
                                                                                  const QList<TPlsqlRange>& arguments,
                                                                                  const QList<int>& parameterOf)
{
    QHash<QString, TCompositeArgument> composites;
    for (int a = 0; a < arguments.size(); ++a)
        if (const TVariable* variable = CompositeArgument(arguments[a]))
            composites.insert(parameters[parameterOf[a]].Name, CompositeCopy(*variable, arguments[a].Begin));
    return composites;
}

void TPlsqlRunner::TakeBackComposites(const QList<TPlsqlParameter>& parameters, const QList<TPlsqlRange>& arguments,
                                      const QList<int>& parameterOf, const QHash<QString, TCompositeArgument>& composites)
{
    for (int a = 0; a < arguments.size(); ++a) {
        const TPlsqlParameter& parameter = parameters[parameterOf[a]];
        TVariable* variable = CompositeArgument(arguments[a]);
        if (!parameter.Out || !variable || !composites.contains(parameter.Name))
            continue;
        if (variable->Constant)
            ThrowAt(arguments[a].Begin, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target")
                                            .arg(Unit.Tokens[arguments[a].Begin].Text));
        CopyComposite(*variable, composites.value(parameter.Name), arguments[a].Begin);
    }
}

void TPlsqlRunner::ReturnComposite(TPlsqlRange expression)
{
    TPlsqlParameter result;
    result.Name = QStringLiteral("RESULT$");
    result.Type = Unit.ReturnType;
    TVariable value = ParameterVariable(result, expression.Begin);
    if (value.Collection)
        *value.Collection = CollectionValue(expression, *value.Collection);
    else
        value.Fields = RecordValue(expression, value.FieldOrder, value.FieldTypes);
    ReturnedComposite = CompositeCopy(value, expression.Begin);
    Returned = true;
}

bool TPlsqlRunner::AssignFunctionResult(TVariable& target, TPlsqlRange expression)
{
    // name [(arguments)] of a local function, or [package.]name of a package's function.
    const TSqlTokens& t = Unit.Tokens;
    auto named = [&](int k) { return k < expression.End && (t[k].Kind == TSqlTokenKind::Word || t[k].Kind == TSqlTokenKind::QuotedName); };
    if (!named(expression.Begin))
        return false;
    int open = expression.Begin + 1;
    QString name = t[expression.Begin].Name();
    QString packageName;
    if (open < expression.End && t[open].IsOperator(QLatin1StringView(".")) && named(open + 1)) {
        packageName = name;
        name = t[open + 1].Name();
        open += 2;
    }
    const bool bracketed = open < expression.End && t[open].IsOperator(QLatin1StringView("("));
    if (open != expression.End && !(bracketed && ClosingBracket(open, expression.End) == expression.End - 1))
        return false;
    TLocalUnits units;
    std::shared_ptr<TPlsqlPackageState> package;
    QList<const TPlsqlSubprogram*> functions;
    if (packageName.isEmpty())
        units = FindLocal(name, int(Scopes.size()));
    if (!units.Candidates.isEmpty()) {
        functions = units.Candidates;
    } else if (packageName.isEmpty() && Package) {
        package = Package;
        functions = FindMembers(*Package, name, true);
    } else if (!packageName.isEmpty() && !FindVariable(packageName) && IsPackage(packageName)) {
        package = Package && Package->Name == packageName ? Package : SessionPackage(Database, packageName, Depth);
        functions = FindMembers(*package, name, package == Package);
    }
    functions.removeIf([](const TPlsqlSubprogram* s) { return !s->IsFunction; });
    if (functions.isEmpty())
        return false;
    const QList<TPlsqlRange> arguments = bracketed ? SplitArguments({open + 1, expression.End - 1}) : QList<TPlsqlRange>();
    QList<TEngineValue> values;
    QStringList names;
    QList<TPlsqlRange> plain; // the arguments without a name "p =>"
    for (const TPlsqlRange& argument : arguments) {
        const bool byName = argument.End > argument.Begin + 2 && t[argument.Begin + 1].IsOperator(QLatin1StringView("=>"));
        names.append(byName ? t[argument.Begin].Name() : QString());
        plain.append(byName ? TPlsqlRange{argument.Begin + 2, argument.End} : argument);
        values.append(ArgumentValue(plain.back()));
    }
    const TPlsqlSubprogram& chosen = *ChooseOverload(functions, values, names, true, name, expression.Begin);
    QList<int> parameterOf;
    QHash<QString, TEngineValue> parameterValues;
    for (int a = 0; a < plain.size(); ++a) {
        int p = a;
        if (!names[a].isEmpty())
            for (int k = 0; k < chosen.Parameters.size(); ++k)
                if (chosen.Parameters[k].Name == names[a])
                    p = k;
        parameterOf.append(p);
        parameterValues.insert(chosen.Parameters[p].Name, values[a]);
    }
    QHash<QString, TCompositeArgument> composites = CompositeArguments(chosen.Parameters, plain, parameterOf);
    TCompositeArgument result;
    if (package) {
        // A member runs as a stored unit does, over the package body's text.
        const TPlsqlUnit unit = MemberUnit(*package, chosen);
        TPlsqlRunner callee(Database, Binds, unit, Depth + 1);
        callee.SetPackage(package);
        for (const TPlsqlParameter& p : chosen.Parameters)
            if (!parameterValues.contains(p.Name) && p.In && !p.Default.IsEmpty())
                parameterValues.insert(p.Name, callee.Evaluate(p.Default));
        callee.Composites = composites;
        try {
            callee.Run(&parameterValues);
        } catch (const TPlsqlException& error) {
            throw LeavingUnit(error, unit, Database.User(), package->Name);
        }
        result = callee.ReturnedComposite;
    } else {
        TEngineValue scalar;
        RunLocal(units, chosen, parameterValues, &scalar, &composites, &result);
    }
    if (!result.Value.IsRecord && !result.Value.Collection)
        ThrowAt(expression.Begin, WrongType);
    CopyComposite(target, result, expression.Begin);
    return true;
}
