// Declared TYPEs of the PL/SQL interpreter: records, collections, their elements in
// expressions and assignments, and the collection methods called as procedures.
#include "engine/plsql/PlsqlRunner.h"

#include "engine/plsql/BuiltinTypes.h"
#include "engine/plsql/ObjectTypes.h"
#include "engine/plsql/PlsqlPackages.h"

namespace {

const QString WrongType = QStringLiteral("PLS-00382: expression is of wrong type");

} // namespace

std::shared_ptr<const TPlsqlTypeDefinition> TPlsqlRunner::FindTypeIn(const QString& name, int scopes)
{
    for (int i = scopes - 1; i >= 0; --i)
        if (auto it = Scopes[i].Types.constFind(name); it != Scopes[i].Types.constEnd())
            return *it;
    return Outer ? Outer->FindTypeIn(name, OuterScopes) : nullptr;
}

std::shared_ptr<const TPlsqlTypeDefinition> TPlsqlRunner::FindType(const QString& name, int token)
{
    if (auto found = FindTypeIn(name, int(Scopes.size())))
        return found;
    if (Package)
        if (auto it = Package->Types.constFind(name); it != Package->Types.constEnd())
            return *it;
    if (auto builtin = BuiltinType(name))
        return builtin;
    if (name.contains(u'.')) {
        const QString packageName = name.section(u'.', 0, 0);
        const QString member = name.section(u'.', 1);
        const std::shared_ptr<TPlsqlPackageState> package
            = Package && Package->Name == packageName ? Package : SessionPackage(Database, packageName, Depth);
        if (package && package->Public.contains(member))
            if (auto it = package->Types.constFind(member); it != package->Types.constEnd())
                return *it;
        if (package)
            ThrowAt(token + 2, QStringLiteral("PLS-00302: component '%1' must be declared").arg(member));
    } else if (auto schemaType = SchemaTypeDefinition(Database, name)) {
        return schemaType;
    }
    ThrowAt(token, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
}

TPlsqlType TPlsqlRunner::SignatureType(const TPlsqlType& type)
{
    if (type.UserType.isEmpty() || FindType(type.UserType, type.UserTypeToken)->Kind != TPlsqlTypeDefinition::RefCursor)
        return type;
    TPlsqlType resolved = type;
    resolved.Family = TPlsqlType::Cursor;
    return resolved;
}

void TPlsqlRunner::CheckUserType(const TPlsqlType& type, const QSet<QString>& names) const
{
    if (type.UserType.isEmpty() || names.contains(type.UserType) || BuiltinType(type.UserType)
        || (!type.UserType.contains(u'.') && FindSchemaType(Database, type.UserType)))
        return;
    const QString package = type.UserType.section(u'.', 0, 0);
    if (type.UserType.contains(u'.') && PackageDeclares(Database, package, type.UserType.section(u'.', 1)))
        return;
    if (type.UserType.contains(u'.') && PackageExists(Database, package))
        ThrowAt(type.UserTypeToken + 2, QStringLiteral("PLS-00302: component '%1' must be declared").arg(type.UserType.section(u'.', 1)));
    ThrowAt(type.UserTypeToken, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(type.UserType));
}

// A record type's field default is an expression of the unit declaring the type: a package's
// header or body for a package's type.
TEngineValue TPlsqlRunner::TypeDefault(const QString& typeName, const TPlsqlTypeDefinition& definition, TPlsqlRange range)
{
    if (FindTypeIn(typeName, int(Scopes.size())).get() == &definition)
        return Evaluate(range);
    const QString packageName = typeName.contains(u'.') ? typeName.section(u'.', 0, 0) : Package ? Package->Name : QString();
    const std::shared_ptr<TPlsqlPackageState> package
        = Package && Package->Name == packageName ? Package : packageName.isEmpty() ? nullptr : SessionPackage(Database, packageName, Depth);
    if (package)
        for (const TPlsqlUnit* unit : {package->Header.get(), package->Body.get()})
            for (const TPlsqlDeclaration& d : unit ? unit->Block.Declarations : QList<TPlsqlDeclaration>())
                if (d.TypeDefinition.get() == &definition) {
                    TPlsqlRunner declaring(Database, Binds, *unit, Depth);
                    declaring.SetPackage(package);
                    return declaring.Evaluate(range);
                }
    return Evaluate(range);
}

TPlsqlRunner::TVariable TPlsqlRunner::CompositeVariable(const TPlsqlDeclaration& d)
{
    const std::shared_ptr<const TPlsqlTypeDefinition> definition = FindType(d.Type.UserType, d.Type.UserTypeToken);
    TVariable variable;
    variable.Type = d.Type;
    if (definition->Kind == TPlsqlTypeDefinition::RefCursor) {
        variable.Type.Family = TPlsqlType::Cursor;
        variable.Value = d.Default.IsEmpty() ? TEngineValue() : Coerce(Evaluate(d.Default), variable.Type);
        variable.Constant = d.Constant;
        return variable;
    }
    if (definition->Kind == TPlsqlTypeDefinition::Record) {
        variable.IsRecord = true;
        variable.IsObject = definition->IsObject;
        variable.AtomicNull = definition->IsObject;
        for (const TPlsqlParameter& field : definition->Fields) {
            variable.FieldOrder.append(field.Name);
            variable.FieldTypes.insert(field.Name, field.Type);
            variable.Fields.insert(field.Name, field.Default.IsEmpty() ? TEngineValue()
                                                                       : Coerce(TypeDefault(d.Type.UserType, *definition, field.Default), field.Type));
        }
    } else {
        auto collection = std::make_shared<TPlsqlCollection>();
        collection->Kind = definition->Kind;
        collection->TypeName = d.Type.UserType;
        collection->IndexByText = definition->IndexByText;
        collection->KeyLength = definition->KeyLength;
        collection->Limit = definition->Limit;
        const TPlsqlType& element = definition->Element;
        if (!element.UserType.isEmpty()) {
            // A package's collection type names the package's record type without the package.
            const QString owner = d.Type.UserType.contains(u'.') ? d.Type.UserType.section(u'.', 0, 0) + u'.' : QString();
            const QString name = element.UserType.contains(u'.') ? element.UserType : owner + element.UserType;
            const std::shared_ptr<const TPlsqlTypeDefinition> record = FindType(name, d.Type.UserTypeToken);
            if (record->Kind != TPlsqlTypeDefinition::Record) // collections of collections are not run here
                ThrowAt(d.Type.UserTypeToken, QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(Unit.Tokens[d.Type.UserTypeToken].Text));
            for (const TPlsqlParameter& field : record->Fields) {
                collection->Fields.append(field.Name);
                collection->FieldTypes.insert(field.Name, field.Type);
            }
        } else if (!element.RowTypeOf.isEmpty()) {
            const std::shared_ptr<TOpenCursor> cursor = FindCursor(element.RowTypeOf);
            collection->Fields = cursor ? CursorFields(*cursor) : RecordFields(element.RowTypeOf, d.Start);
        } else {
            collection->ElementType = element;
        }
        collection->MakeNull();
        variable.Collection = collection;
    }
    if (!d.Default.IsEmpty()) {
        if (variable.Collection)
            *variable.Collection = CollectionValue(d.Default, *variable.Collection);
        else if (!AssignObject(variable, d.Default))
            variable.Fields = RecordValue(d.Default, variable.FieldOrder, variable.FieldTypes);
    }
    variable.Constant = d.Constant;
    return variable;
}

int TPlsqlRunner::ClosingBracket(int open, int end) const
{
    int depth = 0;
    for (int k = open; k < end; ++k) {
        depth += Unit.Tokens[k].IsOperator(QLatin1StringView("(")) ? 1 : Unit.Tokens[k].IsOperator(QLatin1StringView(")")) ? -1 : 0;
        if (depth == 0)
            return k;
    }
    ThrowAt(end, QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(end < Unit.Tokens.size() ? Unit.Tokens[end].Text : QStringLiteral("end-of-file")));
}

int TPlsqlRunner::CollectionReference(const QString& name, TVariable& variable, int k, int end, const QSet<QString>& columns,
                                      TSqlText& text, QString& sql)
{
    const TSqlTokens& t = Unit.Tokens;
    const TPlsqlCollection& collection = *variable.Collection;
    auto isOperator = [&](int at, const char* op) { return at < end && t[at].IsOperator(QLatin1StringView(op)); };
    auto isWord = [&](int at, const char* word) { return at < end && t[at].IsWord(QLatin1StringView(word)); };
    // The collection is found by its name when SQL calls back, in the scopes of then.
    auto collectionOf = [this, name]() -> const TPlsqlCollection& {
        TVariable* found = name.contains(u'.') ? PackageVariable(name.section(u'.', 0, 0), name.section(u'.', 1), CurrentToken)
                                               : FindVariable(name);
        if (!found || !found->Collection)
            throw TEngineError::Oracle(6508, QStringLiteral("PL/SQL: could not find program unit being called"));
        return *found->Collection;
    };
    // ora_plsql_local(:handle[, argument]) for the operation the key names.
    auto call = [&](const QString& key, const std::function<TEngineValue(const QList<TEngineValue>&)>& function, TPlsqlRange argument) {
        const qint64 handle = LocalHandle(name + u'|' + key, function);
        const QString bind = QStringLiteral("PLSQL$C%1").arg(handle);
        text.Binds.insert(bind, handle);
        sql = QStringLiteral("ora_plsql_local(:%1").arg(bind);
        if (!argument.IsEmpty()) {
            const TSqlText inner = BuildSql(argument, QString(), QString(), {}, columns);
            for (auto it = inner.Binds.cbegin(); it != inner.Binds.cend(); ++it)
                text.Binds.insert(it.key(), it.value());
            sql += QLatin1String(", ") + inner.Sql;
        }
        sql += u')';
    };
    if (isOperator(k + 1, "(")) {
        const int close = ClosingBracket(k + 1, end);
        QString field;
        if (collection.IsRecord()) {
            if (!isOperator(close + 1, ".") || close + 2 >= end)
                ThrowAt(k, WrongType);
            field = t[close + 2].Name();
            if (!collection.Fields.contains(field))
                ThrowAt(close + 2, QStringLiteral("PLS-00302: component '%1' must be declared").arg(field));
        }
        call(QStringLiteral("(%1").arg(field), [collectionOf, field](const QList<TEngineValue>& arguments) {
            const TPlsqlElement& element = collectionOf().Element(arguments.value(0));
            return field.isEmpty() ? element.Value : element.Fields.value(field);
        }, {k + 2, close});
        return (field.isEmpty() ? close + 1 : close + 3) - k;
    }
    if (isOperator(k + 1, ".") && k + 2 < end) {
        const QString method = t[k + 2].Name();
        static const QStringList plain = {"COUNT", "FIRST", "LAST", "LIMIT"};
        static const QStringList keyed = {"NEXT", "PRIOR", "EXISTS"};
        if (!plain.contains(method) && !keyed.contains(method))
            ThrowAt(k + 2, QStringLiteral("PLS-00302: component '%1' must be declared").arg(method));
        const bool withKey = keyed.contains(method);
        if (withKey != isOperator(k + 3, "("))
            ThrowAt(k + 2, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(method));
        const int close = withKey ? ClosingBracket(k + 3, end) : k + 2;
        call(method, [collectionOf, method](const QList<TEngineValue>& arguments) -> TEngineValue {
            const TPlsqlCollection& c = collectionOf();
            const TEngineValue key = arguments.value(0);
            if (method == QLatin1String("COUNT"))
                return c.Count();
            if (method == QLatin1String("FIRST"))
                return c.First();
            if (method == QLatin1String("LAST"))
                return c.Last();
            if (method == QLatin1String("LIMIT"))
                return c.LimitValue();
            if (method == QLatin1String("NEXT"))
                return c.Next(key);
            if (method == QLatin1String("PRIOR"))
                return c.Prior(key);
            return qint64(c.Exists(key) ? 1 : 0);
        }, withKey ? TPlsqlRange{k + 4, close} : TPlsqlRange());
        return close + 1 - k;
    }
    // v IS [NOT] NULL: whether a nested table or VARRAY is atomically null.
    if (isWord(k + 1, "IS") && collection.Kind != TPlsqlTypeDefinition::Associative) {
        const bool negated = isWord(k + 2, "NOT");
        if (isWord(k + (negated ? 3 : 2), "NULL")) {
            sql = collection.IsNull != negated ? QStringLiteral("1") : QStringLiteral("0");
            return negated ? 4 : 3;
        }
    }
    // A schema type's collection stands whole in SQL as its JSON, cast to its type so that
    // TABLE() knows the columns of its elements.
    if (IsSchemaTypeName(collection.TypeName)) {
        const QString bind = QStringLiteral("PLSQL$%1").arg(++BindCount);
        text.Binds.insert(bind, SchemaValue(variable));
        sql = QStringLiteral("CAST(:%1 AS %2)").arg(bind, collection.TypeName);
        return 1;
    }
    ThrowAt(k, WrongType);
}

bool TPlsqlRunner::SplitReference(TPlsqlRange range, TReference& reference) const
{
    const TSqlTokens& t = Unit.Tokens;
    auto named = [&](int k) { return k < range.End && (t[k].Kind == TSqlTokenKind::Word || t[k].Kind == TSqlTokenKind::QuotedName); };
    if (!named(range.Begin))
        return false;
    reference.Name = t[range.Begin].Name();
    reference.Token = range.Begin;
    int k = range.Begin + 1;
    if (k < range.End && t[k].IsOperator(QLatin1StringView("("))) {
        const int close = ClosingBracket(k, range.End);
        reference.Subscript = {k + 1, close};
        if (reference.Subscript.IsEmpty())
            return false;
        k = close + 1;
    }
    if (k + 1 < range.End && t[k].IsOperator(QLatin1StringView(".")) && named(k + 1)) {
        reference.Field = t[k + 1].Name();
        k += 2;
    }
    return k == range.End;
}

QList<TPlsqlRange> TPlsqlRunner::SplitArguments(TPlsqlRange inside) const
{
    QList<TPlsqlRange> arguments;
    if (inside.IsEmpty())
        return arguments;
    int depth = 0;
    int start = inside.Begin;
    for (int k = inside.Begin; k < inside.End; ++k) {
        const TSqlToken& token = Unit.Tokens[k];
        depth += token.IsOperator(QLatin1StringView("(")) ? 1 : token.IsOperator(QLatin1StringView(")")) ? -1 : 0;
        if (depth == 0 && token.IsOperator(QLatin1StringView(","))) {
            arguments.append({start, k});
            start = k + 1;
        }
    }
    arguments.append({start, inside.End});
    for (const TPlsqlRange& argument : std::as_const(arguments))
        if (argument.IsEmpty())
            ThrowAt(argument.Begin, QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(Unit.Tokens[argument.Begin].Text));
    return arguments;
}

TPlsqlCollection TPlsqlRunner::CollectionValue(TPlsqlRange range, const TPlsqlCollection& target)
{
    const TSqlTokens& t = Unit.Tokens;
    TPlsqlCollection value = target;
    if (range.End == range.Begin + 1 && t[range.Begin].IsWord(QLatin1StringView("NULL"))) {
        if (target.Kind == TPlsqlTypeDefinition::Associative)
            ThrowAt(range.Begin, WrongType);
        value.MakeNull();
        return value;
    }
    TReference reference;
    if (SplitReference(range, reference) && reference.Subscript.IsEmpty() && reference.Field.isEmpty()) {
        TVariable* source = FindVariable(reference.Name);
        if (source && source->Collection) {
            if (source->Collection->TypeName != target.TypeName)
                ThrowAt(range.Begin, WrongType);
            return *source->Collection;
        }
    }
    // type(elements), or package.type(elements): the type's constructor.
    int open = range.Begin + 1;
    QString name = t[range.Begin].Kind == TSqlTokenKind::Word || t[range.Begin].Kind == TSqlTokenKind::QuotedName ? t[range.Begin].Name() : QString();
    if (open + 1 < range.End && t[open].IsOperator(QLatin1StringView("."))) {
        name += u'.' + t[open + 1].Name();
        open += 2;
    }
    const bool constructor = !name.isEmpty() && open < range.End && t[open].IsOperator(QLatin1StringView("("))
                             && ClosingBracket(open, range.End) == range.End - 1;
    const bool sameName = name == target.TypeName || (Package && Package->Name + u'.' + name == target.TypeName)
                          || (Package && name == Package->Name + u'.' + target.TypeName);
    if (!constructor || !sameName || target.Kind == TPlsqlTypeDefinition::Associative) {
        // A function returning the schema type, CAST(MULTISET(...)) or a query: SQL's JSON.
        TVariable variable;
        variable.Collection = std::make_shared<TPlsqlCollection>(target);
        if (IsSchemaTypeName(target.TypeName) && AssignSchemaValue(variable, Evaluate(range)))
            return *variable.Collection;
        ThrowAt(range.Begin, WrongType);
    }
    value.Initialise();
    for (const TPlsqlRange& argument : SplitArguments({open + 1, range.End - 1})) {
        TPlsqlElement element;
        if (value.IsRecord())
            element.Fields = RecordValue(argument, value.Fields, value.FieldTypes);
        else
            element.Value = Coerce(Evaluate(argument), value.ElementType);
        value.Append(element);
    }
    return value;
}

QHash<QString, TEngineValue> TPlsqlRunner::RecordValue(TPlsqlRange range, const QStringList& fields, const QHash<QString, TPlsqlType>& types)
{
    QHash<QString, TEngineValue> constructed;
    if (ConstructObject(range, fields, types, constructed))
        return constructed;
    TReference reference;
    if (!SplitReference(range, reference) || !reference.Field.isEmpty())
        ThrowAt(range.Begin, WrongType);
    TVariable* source = FindVariable(reference.Name);
    QList<TEngineValue> values;
    if (source && source->IsRecord && reference.Subscript.IsEmpty()) {
        for (const QString& field : std::as_const(source->FieldOrder))
            values.append(source->Fields.value(field));
    } else if (source && source->Collection && source->Collection->IsRecord() && !reference.Subscript.IsEmpty()) {
        const TPlsqlElement& element = source->Collection->Element(Evaluate(reference.Subscript));
        for (const QString& field : std::as_const(source->Collection->Fields))
            values.append(element.Fields.value(field));
    } else {
        ThrowAt(range.Begin, WrongType);
    }
    // Records of different declarations match field by field, by position.
    if (values.size() != fields.size())
        ThrowAt(range.Begin, WrongType);
    QHash<QString, TEngineValue> record;
    for (int i = 0; i < fields.size(); ++i)
        record.insert(fields[i], types.contains(fields[i]) ? Coerce(values[i], types[fields[i]]) : values[i]);
    return record;
}

bool TPlsqlRunner::AssignWhole(const QString& target, int token, TPlsqlRange expression)
{
    if (target.contains(u'.'))
        return false;
    TVariable* variable = FindVariable(target);
    if (!variable || (!variable->Collection && !variable->IsRecord))
        return false;
    if (variable->Constant)
        ThrowAt(token, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(target));
    if (AssignFunctionResult(*variable, expression))
        return true;
    if (variable->Collection) {
        TPlsqlCollection value = CollectionValue(expression, *variable->Collection);
        *variable->Collection = std::move(value);
    } else if (!AssignObject(*variable, expression)) {
        variable->Fields = RecordValue(expression, variable->FieldOrder, variable->FieldTypes);
    }
    return true;
}

TPlsqlCollection& TPlsqlRunner::WritableCollection(const QString& name, int token)
{
    TVariable* variable = FindVariable(name);
    if (!variable)
        ThrowAt(token, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
    if (!variable->Collection)
        ThrowAt(token, QStringLiteral("PLS-00222: no function with name '%1' exists in this scope").arg(name));
    if (variable->Constant)
        ThrowAt(token, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(name));
    return *variable->Collection;
}

TPlsqlElement& TPlsqlRunner::ElementSlot(const QString& name, int token, TPlsqlRange subscript, TPlsqlCollection*& collection)
{
    collection = &WritableCollection(name, token);
    return collection->Slot(Evaluate(subscript));
}

void TPlsqlRunner::AssignElement(const QString& target, int token, TPlsqlRange subscript, TPlsqlRange expression)
{
    const QString name = target.section(u'.', 0, 0);
    const QString field = target.section(u'.', 1);
    TVariable* variable = FindVariable(name);
    if (variable && variable->Collection && variable->Collection->IsRecord() && field.isEmpty()) {
        // The record is read before the slot is made, so a failing read leaves no element.
        const QHash<QString, TEngineValue> record = RecordValue(expression, variable->Collection->Fields, variable->Collection->FieldTypes);
        TPlsqlCollection* collection = nullptr;
        ElementSlot(name, token, subscript, collection).Fields = record;
        return;
    }
    const TEngineValue value = Evaluate(expression);
    const TEngineValue key = Evaluate(subscript);
    TPlsqlCollection* collection = &WritableCollection(name, token);
    if (field.isEmpty() == collection->IsRecord())
        ThrowAt(expression.Begin, WrongType);
    if (!field.isEmpty() && !collection->Fields.contains(field))
        ThrowAt(subscript.End + 2, QStringLiteral("PLS-00302: component '%1' must be declared").arg(field));
    if (field.isEmpty()) {
        const TEngineValue element = Coerce(value, collection->ElementType);
        collection->Slot(key).Value = element;
    } else {
        const TEngineValue element = Coerce(value, collection->FieldTypes.value(field));
        collection->Slot(key).Fields.insert(field, element);
    }
}

// DELETE [(n [, m])], EXTEND [(n [, i])] and TRIM [(n)]; a VARRAY deletes only all its elements,
// an associative array neither extends nor trims.
bool TPlsqlRunner::CallCollectionMethod(const TPlsqlStatement& s)
{
    if (s.Target.count(u'.') != 1)
        return false;
    TVariable* variable = FindVariable(s.Target.section(u'.', 0, 0));
    if (!variable || !variable->Collection)
        return false;
    TPlsqlCollection& collection = *variable->Collection;
    const QString method = s.Target.section(u'.', 1);
    const int count = int(s.Arguments.size());
    const bool associative = collection.Kind == TPlsqlTypeDefinition::Associative;
    auto refuse = [&]() {
        ThrowAt(s.TargetToken + 2, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(method));
    };
    if (variable->Constant)
        ThrowAt(s.TargetToken, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(s.Target.section(u'.', 0, 0)));
    for (const QString& argumentName : s.ArgumentNames)
        if (!argumentName.isEmpty())
            refuse();
    if (method == QLatin1String("DELETE")) {
        if (count > 2 || (count > 0 && collection.Kind == TPlsqlTypeDefinition::Varray))
            refuse();
        if (count == 0)
            collection.DeleteAll();
        else {
            const TEngineValue low = Evaluate(s.Arguments[0]);
            collection.Delete(low, count == 2 ? Evaluate(s.Arguments[1]) : low);
        }
    } else if (method == QLatin1String("EXTEND")) {
        if (count > 2 || associative)
            refuse();
        const TEngineValue copyOf = count == 2 ? Evaluate(s.Arguments[1]) : TEngineValue();
        collection.Extend(count == 0 ? 1 : Integer(s.Arguments[0]), count == 2 ? &copyOf : nullptr);
    } else if (method == QLatin1String("TRIM")) {
        if (count > 1 || associative)
            refuse();
        collection.Trim(count == 0 ? 1 : Integer(s.Arguments[0]));
    } else {
        ThrowAt(s.TargetToken + 2, QStringLiteral("PLS-00302: component '%1' must be declared").arg(method));
    }
    return true;
}
