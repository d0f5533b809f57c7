// Variables of schema types and the running of their types' methods. An object is a record whose AtomicNull tells an object not yet
// constructed, given a value by the type's default constructor, by NULL or by another object of
// the type. Values of schema types travel through SQL as JSON text (ObjectTypes.h): a variable
// named in SQL is bound as its JSON, and JSON that SQL hands back becomes the variable's value.
#include "engine/plsql/PlsqlRunner.h"

#include "engine/StackGuard.h"
#include "engine/plsql/ObjectTypes.h"
#include "engine/plsql/PlsqlPackageState.h"
#include "engine/plsql/PlsqlPackages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString WrongType = QStringLiteral("PLS-00382: expression is of wrong type");

QJsonObject FieldsJson(const QStringList& order, const QHash<QString, TEngineValue>& fields)
{
    QJsonObject object;
    for (const QString& field : order)
        object.insert(field, JsonOfValue(fields.value(field)));
    return object;
}

} // namespace

bool TPlsqlRunner::IsSchemaTypeName(const QString& name)
{
    if (name.isEmpty() || name.contains(u'.') || FindTypeIn(name, int(Scopes.size())) || (Package && Package->Types.contains(name)))
        return false;
    return FindSchemaType(Database, name) != nullptr;
}

TEngineValue TPlsqlRunner::SchemaValue(const TVariable& variable) const
{
    if (variable.Collection) {
        const TPlsqlCollection& collection = *variable.Collection;
        if (collection.IsNull)
            return TEngineValue();
        QJsonArray items;
        for (const TEngineValue& key : collection.Keys()) {
            const TPlsqlElement& element = collection.Element(key);
            items.append(collection.IsRecord() ? QJsonValue(FieldsJson(collection.Fields, element.Fields)) : JsonOfValue(element.Value));
        }
        return QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact));
    }
    if (variable.AtomicNull)
        return TEngineValue();
    return QString::fromUtf8(QJsonDocument(FieldsJson(variable.FieldOrder, variable.Fields)).toJson(QJsonDocument::Compact));
}

bool TPlsqlRunner::AssignSchemaValue(TVariable& variable, const TEngineValue& value)
{
    if (!variable.IsObject && !(variable.Collection && variable.Collection->Kind != TPlsqlTypeDefinition::Associative))
        return false;
    if (value.index() == 0) {
        if (variable.Collection)
            variable.Collection->MakeNull();
        else
            for (auto it = variable.Fields.begin(); it != variable.Fields.end(); ++it)
                it.value() = TEngineValue();
        variable.AtomicNull = variable.IsObject;
        return true;
    }
    if (value.index() != 4)
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(std::get<QString>(value).toUtf8());
    auto readFields = [&](const QJsonObject& object, const QStringList& order, const QHash<QString, TPlsqlType>& types) {
        QHash<QString, TEngineValue> fields;
        for (const QString& field : order)
            fields.insert(field, Coerce(ValueOfJson(object.value(field)), types.value(field)));
        return fields;
    };
    if (variable.Collection && document.isArray()) {
        TPlsqlCollection collection = *variable.Collection;
        collection.Initialise();
        for (const QJsonValue& item : document.array()) {
            TPlsqlElement element;
            if (collection.IsRecord())
                element.Fields = readFields(item.toObject(), collection.Fields, collection.FieldTypes);
            else
                element.Value = Coerce(ValueOfJson(item), collection.ElementType);
            collection.Append(element);
        }
        *variable.Collection = std::move(collection);
        return true;
    }
    if (variable.IsObject && document.isObject()) {
        variable.Fields = readFields(document.object(), variable.FieldOrder, variable.FieldTypes);
        variable.AtomicNull = false;
        return true;
    }
    return false;
}

bool TPlsqlRunner::AssignObject(TVariable& variable, TPlsqlRange expression)
{
    if (!variable.IsObject)
        return false;
    const TSqlTokens& t = Unit.Tokens;
    if (expression.End == expression.Begin + 1 && t[expression.Begin].IsWord(QLatin1StringView("NULL"))) {
        for (auto it = variable.Fields.begin(); it != variable.Fields.end(); ++it)
            it.value() = TEngineValue();
        variable.AtomicNull = true;
        return true;
    }
    TReference reference;
    if (SplitReference(expression, reference) && reference.Subscript.IsEmpty() && reference.Field.isEmpty())
        if (const TVariable* source = FindVariable(reference.Name); source && source->IsObject) {
            if (source->Type.UserType != variable.Type.UserType)
                ThrowAt(expression.Begin, WrongType);
            variable.Fields = source->Fields;
            variable.AtomicNull = source->AtomicNull;
            return true;
        }
    QHash<QString, TEngineValue> fields;
    if (ConstructObject(expression, variable.FieldOrder, variable.FieldTypes, fields)) {
        variable.Fields = fields;
        variable.AtomicNull = false;
        return true;
    }
    // A function returning the type or a query's object comes through SQL; an element of a
    // collection or another record is read as records are.
    if (!(SplitReference(expression, reference) && FindVariable(reference.Name))) {
        if (!AssignSchemaValue(variable, Evaluate(expression)))
            ThrowAt(expression.Begin, WrongType);
        return true;
    }
    variable.Fields = RecordValue(expression, variable.FieldOrder, variable.FieldTypes);
    variable.AtomicNull = false;
    return true;
}

bool TPlsqlRunner::ConstructObject(TPlsqlRange range, const QStringList& fields, const QHash<QString, TPlsqlType>& types,
                                   QHash<QString, TEngineValue>& record)
{
    const TSqlTokens& t = Unit.Tokens;
    if (range.End - range.Begin < 3 || (t[range.Begin].Kind != TSqlTokenKind::Word && t[range.Begin].Kind != TSqlTokenKind::QuotedName)
        || !t[range.Begin + 1].IsOperator(QLatin1StringView("(")) || ClosingBracket(range.Begin + 1, range.End) != range.End - 1)
        return false;
    const QString name = t[range.Begin].Name();
    if (FindVariable(name))
        return false;
    const std::shared_ptr<const TSchemaType> type = FindSchemaType(Database, name);
    if (!type || type->Kind != TSchemaType::Object)
        return false;
    QStringList attributes;
    for (const TSchemaTypeItem& attribute : type->Attributes)
        attributes << attribute.Name;
    if (attributes != fields)
        ThrowAt(range.Begin, WrongType);
    if (!type->Instantiable)
        ThrowAt(range.Begin, QStringLiteral("PLS-00713: attempting to instantiate a type that is NOT INSTANTIABLE"));
    const QList<TPlsqlRange> arguments = SplitArguments({range.Begin + 2, range.End - 1});
    // A constructor of the type's own with as many parameters comes before the default one.
    for (const TSchemaTypeMethod& method : type->Methods)
        if (method.Kind == QLatin1String("CONSTRUCTOR") && method.Parameters - 1 == arguments.size()) {
            QList<TEngineValue> values;
            for (const TPlsqlRange& argument : arguments)
                values.append(Evaluate(argument));
            TVariable self;
            self.IsObject = true;
            self.Type.UserType = name;
            self.FieldOrder = fields;
            self.FieldTypes = types;
            for (const QString& field : fields)
                self.Fields.insert(field, TEngineValue());
            CallMethod(name, name, &self, values, false, range.Begin);
            record = self.Fields;
            return true;
        }
    if (arguments.size() != fields.size())
        ThrowAt(range.Begin, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(name));
    for (int i = 0; i < fields.size(); ++i)
        record.insert(fields[i], Coerce(Evaluate(arguments[i]), types.value(fields[i])));
    return true;
}

TPlsqlRunner::TVariable TPlsqlRunner::SchemaParameter(const TPlsqlParameter& parameter, const TEngineValue& value)
{
    if (parameter.Out && parameter.Name != QLatin1String("SELF"))
        ThrowAt(parameter.Type.UserTypeToken, QStringLiteral("PLS-00999: implementation restriction (may be temporary) %1: an OUT parameter of "
                                                             "a schema type")
                                                  .arg(parameter.Type.UserType));
    TPlsqlDeclaration declaration;
    declaration.Name = parameter.Name;
    declaration.Type = parameter.Type;
    declaration.Start = parameter.Type.UserTypeToken;
    TVariable variable = CompositeVariable(declaration);
    if (!AssignSchemaValue(variable, value))
        throw TEngineError::Oracle(6502, QStringLiteral("PL/SQL: numeric or value error"));
    variable.Constant = !parameter.Out;
    return variable;
}

TEngineValue TPlsqlRunner::CallMethod(const QString& typeName, const QString& name, TVariable* self, const QList<TEngineValue>& arguments,
                                      bool function, int token)
{
    if (self && self->AtomicNull)
        throw TEngineError::Oracle(30625, QStringLiteral("method dispatch on NULL SELF argument is disallowed"));
    CheckStackRoom();
    const std::shared_ptr<const TSchemaType> type = FindSchemaType(Database, typeName);
    const std::shared_ptr<TPlsqlPackageState> body = type ? TypeBodyState(Database, *type) : nullptr;
    if (!body)
        throw TEngineError::Oracle(4067, QStringLiteral("not executed, type body \"%1.%2\" does not exist").arg(Database.User(), typeName));
    const TPlsqlSubprogram* chosen = nullptr;
    for (const TPlsqlSubprogram* member : FindMembers(*body, name, true)) {
        const bool hasSelf = !member->Parameters.isEmpty() && member->Parameters.front().Name == QLatin1String("SELF");
        const QList<TPlsqlParameter> own = member->Parameters.mid(hasSelf ? 1 : 0);
        qsizetype required = 0;
        for (const TPlsqlParameter& p : own)
            required += p.Default.IsEmpty() ? 1 : 0;
        if (member->IsFunction == function && hasSelf == (self != nullptr) && arguments.size() >= required && arguments.size() <= own.size()) {
            chosen = member;
            break;
        }
    }
    if (!chosen)
        ThrowAt(token, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(name));
    const TPlsqlUnit unit = MemberUnit(*body, *chosen);
    TPlsqlRunner callee(Database, Binds, unit, Depth + 1);
    callee.SetPackage(body);
    QHash<QString, TEngineValue> values;
    qsizetype a = 0;
    for (const TPlsqlParameter& p : unit.Parameters) {
        if (self && &p == &unit.Parameters.front()) {
            values.insert(p.Name, SchemaValue(*self));
            continue;
        }
        if (p.Out)
            ThrowAt(token, QStringLiteral("PLS-00999: implementation restriction (may be temporary) %1.%2: an OUT parameter of a method")
                               .arg(typeName, name));
        values.insert(p.Name, a < arguments.size() ? arguments[a] : callee.Evaluate(p.Default));
        ++a;
    }
    try {
        callee.Run(&values);
    } catch (const TPlsqlException& error) {
        throw LeavingUnit(error, unit, Database.User(), typeName);
    }
    if (self && unit.Parameters.front().Out && !AssignSchemaValue(*self, values.value(QStringLiteral("SELF"))))
        throw TEngineError::Oracle(6502, QStringLiteral("PL/SQL: numeric or value error"));
    return function ? callee.ReturnValue : TEngineValue();
}

bool TPlsqlRunner::MethodCallValue(int k, int end, TEngineValue& value, int& consumed)
{
    const TSqlTokens& t = Unit.Tokens;
    const QString method = t[k + 2].Name();
    TVariable* self = FindVariable(t[k].Name());
    if (self ? !self->IsObject : !IsSchemaTypeName(t[k].Name()))
        return false;
    const QString typeName = self ? self->Type.UserType : t[k].Name();
    const std::shared_ptr<const TSchemaType> type = FindSchemaType(Database, typeName);
    bool known = false;
    for (const TSchemaTypeMethod& m : type ? type->Methods : QList<TSchemaTypeMethod>())
        known = known || (m.Name == method && m.Kind != QLatin1String("CONSTRUCTOR") && (m.Kind == QLatin1String("STATIC")) == !self);
    if (!known)
        return false;
    QList<TEngineValue> arguments;
    consumed = 3;
    if (k + 3 < end && t[k + 3].IsOperator(QLatin1StringView("("))) {
        const int close = ClosingBracket(k + 3, end);
        if (close > k + 4)
            for (const TPlsqlRange& argument : SplitArguments({k + 4, close}))
                arguments.append(Evaluate(argument));
        consumed = close + 1 - k;
    }
    value = CallMethod(typeName, method, self, arguments, true, k + 2);
    return true;
}

bool TPlsqlRunner::CallMethodProcedure(const TPlsqlStatement& s)
{
    const QStringList parts = s.Target.split(u'.');
    if (parts.size() != 2)
        return false;
    TVariable* self = FindVariable(parts[0]);
    if (self ? !self->IsObject : !IsSchemaTypeName(parts[0]))
        return false;
    for (const QString& argumentName : s.ArgumentNames)
        if (!argumentName.isEmpty())
            ThrowAt(s.TargetToken, QStringLiteral("PLS-00999: implementation restriction (may be temporary) %1: named arguments in a method call")
                                       .arg(s.Target));
    QList<TEngineValue> arguments;
    for (const TPlsqlRange& argument : s.Arguments)
        arguments.append(Evaluate(argument));
    CallMethod(self ? self->Type.UserType : parts[0], parts[1], self, arguments, false, s.TargetToken + 2);
    return true;
}
