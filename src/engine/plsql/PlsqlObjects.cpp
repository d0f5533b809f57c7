// Variables of schema object types: records whose AtomicNull tells an object not yet constructed,
// given a value by the type's default constructor, by NULL or by another object of the type.
#include "engine/plsql/PlsqlRunner.h"

#include "engine/plsql/ObjectTypes.h"

namespace {

const QString WrongType = QStringLiteral("PLS-00382: expression is of wrong type");

} // namespace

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
