// Variables of schema types. An object is a record whose AtomicNull tells an object not yet
// constructed, given a value by the type's default constructor, by NULL or by another object of
// the type. Values of schema types travel through SQL as JSON text (ObjectTypes.h): a variable
// named in SQL is bound as its JSON, and JSON that SQL hands back becomes the variable's value.
#include "engine/plsql/PlsqlRunner.h"

#include "engine/plsql/ObjectTypes.h"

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
    if (arguments.size() != fields.size()) {
        // Only the default constructor, with every attribute, is run here.
        for (const TSchemaTypeMethod& method : type->Methods)
            if (method.Kind == QLatin1String("CONSTRUCTOR"))
                ThrowAt(range.Begin, QStringLiteral("PLS-00999: implementation restriction (may be temporary) user-defined constructor of type %1")
                                         .arg(name));
        ThrowAt(range.Begin, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(name));
    }
    for (int i = 0; i < fields.size(); ++i)
        record.insert(fields[i], Coerce(Evaluate(arguments[i]), types.value(fields[i])));
    return true;
}

TPlsqlRunner::TVariable TPlsqlRunner::SchemaParameter(const TPlsqlParameter& parameter, const TEngineValue& value)
{
    if (parameter.Out)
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
    variable.Constant = true;
    return variable;
}

QString TPlsqlRunner::MemberError(const TVariable& variable, const QString& member)
{
    if (variable.IsObject)
        if (const std::shared_ptr<const TSchemaType> type = FindSchemaType(Database, variable.Type.UserType))
            for (const TSchemaTypeMethod& method : type->Methods)
                if (method.Name == member)
                    return QStringLiteral("PLS-00999: implementation restriction (may be temporary) %1.%2: methods of object types are not run")
                        .arg(type->Name, member);
    return QStringLiteral("PLS-00302: component '%1' must be declared").arg(member);
}
