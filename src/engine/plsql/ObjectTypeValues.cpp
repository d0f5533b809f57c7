// Values of schema types in SQL: a collection is a JSON array of its elements, an object a JSON
// object of its attributes by name. A type's name called in SQL is its default constructor.
#include "engine/plsql/ObjectTypes.h"

#include "engine/EngineDatabase.h"
#include "engine/EngineDate.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/plsql/StoredFunctions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

#include <cmath>

namespace {

// SQLite's JSON functions mark their results with this subtype, and take such an argument as
// JSON rather than as a string: a constructor's result nests in another's, or in JSON_ARRAY.
constexpr unsigned JsonSubtype = 'J';

struct TTypeConstructor
{
    TEngineDatabase* Database;
    QString Name;
};

// An element or attribute of a schema object type is its JSON object; a scalar one its value.
QJsonValue ArgumentJson(sqlite3_value* value, bool object, const QString& typeName)
{
    if (!object || sqlite3_value_type(value) == SQLITE_NULL)
        return JsonOfValue(ArgumentValue(value));
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(value))));
    if (!document.isObject())
        throw TEngineError::Oracle(932, QStringLiteral("inconsistent datatypes: expected %1 got CHAR").arg(typeName));
    return document.object();
}

void Construct(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    RunGuarded(context, [&] {
        const auto* constructor = static_cast<const TTypeConstructor*>(sqlite3_user_data(context));
        const std::shared_ptr<const TSchemaType> type = FindSchemaType(*constructor->Database, constructor->Name);
        if (!type)
            throw TEngineError::Oracle(904, QStringLiteral("\"%1\": invalid identifier").arg(constructor->Name));
        QJsonDocument document;
        if (type->Kind == TSchemaType::Object) {
            if (count != type->Attributes.size())
                throw TEngineError::Oracle(6553, QStringLiteral("PLS-306: wrong number or types of arguments in call to '%1'").arg(type->Name));
            QJsonObject object;
            for (int i = 0; i < count; ++i) {
                const TSchemaTypeItem& attribute = type->Attributes[i];
                object.insert(attribute.Name, ArgumentJson(arguments[i], !IsScalarTypeName(attribute.TypeName), attribute.TypeName));
            }
            document.setObject(object);
        } else {
            if (type->Kind == TSchemaType::Varray && count > type->Limit)
                throw TEngineError::Oracle(6532, QStringLiteral("Subscript outside of limit"));
            QJsonArray items;
            for (int i = 0; i < count; ++i)
                items.append(ArgumentJson(arguments[i], !IsScalarTypeName(type->Element.TypeName), type->Element.TypeName));
            document.setArray(items);
        }
        ResultText(context, QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
        sqlite3_result_subtype(context, JsonSubtype);
    });
}

} // namespace

QJsonValue JsonOfValue(const TEngineValue& value)
{
    switch (value.index()) {
    case 1:
        return std::get<double>(value);
    case 2:
        return std::get<qint64>(value);
    case 3: {
        const TEngineDateTime& date = std::get<TEngineDateTime>(value);
        return FormatStoredDate(MakeDateTime(date.Date, date.Time));
    }
    case 4:
        return std::get<QString>(value);
    case 5:
        return QString::fromLatin1(std::get<QByteArray>(value).toHex().toUpper());
    default:
        return QJsonValue::Null;
    }
}

TEngineValue ValueOfJson(const QJsonValue& value)
{
    if (value.isDouble()) {
        // A whole number keeps all its digits (Qt reads JSON integers as 64-bit ones).
        const double number = value.toDouble();
        if (std::floor(number) == number && std::fabs(number) < 9.2e18)
            return value.toInteger();
        return number;
    }
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return qint64(value.toBool() ? 1 : 0);
    if (value.isObject() || value.isArray())
        return QString::fromUtf8(value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                                  : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return TEngineValue();
}

bool RegisterTypeConstructor(TEngineDatabase& database, const QString& name)
{
    if (!FindSchemaType(database, name))
        return false;
    auto* constructor = new TTypeConstructor{&database, name};
    const int rc = sqlite3_create_function_v2(database.Handle(), name.toUtf8().constData(), -1, SQLITE_UTF8, constructor, &Construct,
                                              nullptr, nullptr, [](void* data) { delete static_cast<TTypeConstructor*>(data); });
    return rc == SQLITE_OK;
}
