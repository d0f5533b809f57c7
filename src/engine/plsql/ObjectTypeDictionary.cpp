// The dictionary views of schema-level types. Each reads ora_type_spec(name, source), the type's
// attributes (its supertype's first), methods and element as JSON.
#include "engine/plsql/ObjectTypes.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/functions/FunctionSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

namespace {

#define TYPE_SPECS "(SELECT name, ora_type_spec(name, source) AS spec FROM \"ENGINE$PACKAGES\" WHERE type = 'TYPE')"

const char* const Views[] = {
    "CREATE TEMP VIEW ALL_TYPES AS SELECT user() AS OWNER, name AS TYPE_NAME, NULL AS TYPE_OID, spec ->> '$.typecode' AS TYPECODE,"
    " json_array_length(spec, '$.attributes') AS ATTRIBUTES, json_array_length(spec, '$.methods') AS METHODS,"
    " 'NO' AS PREDEFINED, 'NO' AS INCOMPLETE, spec ->> '$.final' AS FINAL, spec ->> '$.instantiable' AS INSTANTIABLE,"
    " 'YES' AS PERSISTABLE, CASE WHEN spec ->> '$.supertype' IS NOT NULL THEN user() END AS SUPERTYPE_OWNER,"
    " spec ->> '$.supertype' AS SUPERTYPE_NAME, spec ->> '$.local_attributes' AS LOCAL_ATTRIBUTES,"
    " spec ->> '$.local_methods' AS LOCAL_METHODS, NULL AS TYPEID FROM " TYPE_SPECS,
    "CREATE TEMP VIEW USER_TYPES AS SELECT TYPE_NAME, TYPE_OID, TYPECODE, ATTRIBUTES, METHODS, PREDEFINED, INCOMPLETE, FINAL,"
    " INSTANTIABLE, PERSISTABLE, SUPERTYPE_OWNER, SUPERTYPE_NAME, LOCAL_ATTRIBUTES, LOCAL_METHODS, TYPEID FROM ALL_TYPES",
    "CREATE TEMP VIEW ALL_TYPE_ATTRS AS SELECT user() AS OWNER, t.name AS TYPE_NAME, a.value ->> '$.name' AS ATTR_NAME,"
    " NULL AS ATTR_TYPE_MOD, a.value ->> '$.owner' AS ATTR_TYPE_OWNER, a.value ->> '$.type' AS ATTR_TYPE_NAME,"
    " a.value ->> '$.length' AS LENGTH, a.value ->> '$.precision' AS PRECISION, a.value ->> '$.scale' AS SCALE,"
    " a.value ->> '$.charset' AS CHARACTER_SET_NAME, a.key + 1 AS ATTR_NO, a.value ->> '$.inherited' AS INHERITED"
    " FROM " TYPE_SPECS " t, json_each(t.spec, '$.attributes') a",
    "CREATE TEMP VIEW USER_TYPE_ATTRS AS SELECT TYPE_NAME, ATTR_NAME, ATTR_TYPE_MOD, ATTR_TYPE_OWNER, ATTR_TYPE_NAME, LENGTH,"
    " PRECISION, SCALE, CHARACTER_SET_NAME, ATTR_NO, INHERITED FROM ALL_TYPE_ATTRS",
    "CREATE TEMP VIEW ALL_TYPE_METHODS AS SELECT user() AS OWNER, t.name AS TYPE_NAME, m.value ->> '$.name' AS METHOD_NAME,"
    " m.key + 1 AS METHOD_NO, m.value ->> '$.type' AS METHOD_TYPE, m.value ->> '$.parameters' AS PARAMETERS,"
    " m.value ->> '$.results' AS RESULTS, 'NO' AS FINAL, 'YES' AS INSTANTIABLE, 'NO' AS OVERRIDING, 'NO' AS INHERITED"
    " FROM " TYPE_SPECS " t, json_each(t.spec, '$.methods') m",
    "CREATE TEMP VIEW USER_TYPE_METHODS AS SELECT TYPE_NAME, METHOD_NAME, METHOD_NO, METHOD_TYPE, PARAMETERS, RESULTS, FINAL,"
    " INSTANTIABLE, OVERRIDING, INHERITED FROM ALL_TYPE_METHODS",
    "CREATE TEMP VIEW ALL_COLL_TYPES AS SELECT user() AS OWNER, name AS TYPE_NAME, spec ->> '$.coll_type' AS COLL_TYPE,"
    " spec ->> '$.upper_bound' AS UPPER_BOUND, NULL AS ELEM_TYPE_MOD, spec ->> '$.element.owner' AS ELEM_TYPE_OWNER,"
    " spec ->> '$.element.type' AS ELEM_TYPE_NAME, spec ->> '$.element.length' AS LENGTH,"
    " spec ->> '$.element.precision' AS PRECISION, spec ->> '$.element.scale' AS SCALE,"
    " spec ->> '$.element.charset' AS CHARACTER_SET_NAME, NULL AS ELEM_STORAGE, 'YES' AS NULLS_STORED"
    " FROM " TYPE_SPECS " WHERE spec ->> '$.typecode' = 'COLLECTION'",
    "CREATE TEMP VIEW USER_COLL_TYPES AS SELECT TYPE_NAME, COLL_TYPE, UPPER_BOUND, ELEM_TYPE_MOD, ELEM_TYPE_OWNER, ELEM_TYPE_NAME,"
    " LENGTH, PRECISION, SCALE, CHARACTER_SET_NAME, ELEM_STORAGE, NULLS_STORED FROM ALL_COLL_TYPES",
};

QJsonObject ItemObject(const TSchemaTypeItem& item, const QString& user)
{
    QJsonObject object{{"type", item.TypeName}};
    auto number = [&](const char* key, int value) {
        if (value >= 0)
            object.insert(QLatin1String(key), value);
    };
    number("length", item.Length);
    number("precision", item.Precision);
    number("scale", item.Scale);
    if (!item.Name.isEmpty())
        object.insert(QStringLiteral("name"), item.Name);
    if (item.Length >= 0 && item.TypeName != QLatin1String("RAW"))
        object.insert(QStringLiteral("charset"), QStringLiteral("CHAR_CS"));
    if (!IsScalarTypeName(item.TypeName))
        object.insert(QStringLiteral("owner"), user);
    return object;
}

// ora_type_spec(name, source): the type as its dictionary views show it; a type that does not
// compile shows what its own text declares, one that does not read shows nothing.
void TypeSpec(sqlite3_context* context, int, sqlite3_value** arguments)
{
    TEngineDatabase* database = DatabaseOf(context);
    QJsonObject spec;
    try {
        std::shared_ptr<const TSchemaType> type = FindSchemaType(*database, ArgumentText(arguments[0]));
        if (!type)
            type = std::make_shared<TSchemaType>(ParseSchemaType(ArgumentText(arguments[1])));
        const int inherited = type->Supertype.isEmpty() ? 0 : int(type->Attributes.size()) - int(ParseSchemaType(ArgumentText(arguments[1])).Attributes.size());
        if (type->Kind == TSchemaType::Object) {
            spec.insert(QStringLiteral("typecode"), QStringLiteral("OBJECT"));
            QJsonArray attributes;
            for (int i = 0; i < type->Attributes.size(); ++i) {
                QJsonObject attribute = ItemObject(type->Attributes[i], database->User());
                attribute.insert(QStringLiteral("inherited"), i < inherited ? QStringLiteral("YES") : QStringLiteral("NO"));
                attributes.append(attribute);
            }
            spec.insert(QStringLiteral("attributes"), attributes);
            QJsonArray methods;
            for (const TSchemaTypeMethod& m : type->Methods)
                methods.append(QJsonObject{{"name", m.Name},
                                           {"type", m.Kind == QLatin1String("MAP") || m.Kind == QLatin1String("ORDER") ? m.Kind : QStringLiteral("PUBLIC")},
                                           {"parameters", m.Parameters},
                                           {"results", m.Results}});
            spec.insert(QStringLiteral("methods"), methods);
            spec.insert(QStringLiteral("final"), type->Final ? QStringLiteral("YES") : QStringLiteral("NO"));
            spec.insert(QStringLiteral("instantiable"), type->Instantiable ? QStringLiteral("YES") : QStringLiteral("NO"));
            if (!type->Supertype.isEmpty()) {
                spec.insert(QStringLiteral("supertype"), type->Supertype);
                spec.insert(QStringLiteral("local_attributes"), int(type->Attributes.size()) - inherited);
                spec.insert(QStringLiteral("local_methods"), int(type->Methods.size()));
            }
        } else {
            spec.insert(QStringLiteral("typecode"), QStringLiteral("COLLECTION"));
            spec.insert(QStringLiteral("attributes"), QJsonArray());
            spec.insert(QStringLiteral("methods"), QJsonArray());
            spec.insert(QStringLiteral("final"), QStringLiteral("YES"));
            spec.insert(QStringLiteral("instantiable"), QStringLiteral("YES"));
            spec.insert(QStringLiteral("coll_type"), type->Kind == TSchemaType::Nested ? QStringLiteral("TABLE") : QStringLiteral("VARYING ARRAY"));
            if (type->Kind == TSchemaType::Varray)
                spec.insert(QStringLiteral("upper_bound"), type->Limit);
            spec.insert(QStringLiteral("element"), ItemObject(type->Element, database->User()));
        }
    } catch (const TEngineError&) {
        // Nothing to show.
    }
    ResultText(context, QString::fromUtf8(QJsonDocument(spec).toJson(QJsonDocument::Compact)));
}

const TFunctionEntry Entries[] = {
    {"ora_type_spec", 2, TypeSpec, false},
};

} // namespace

void InstallTypeDictionary(TEngineDatabase& database)
{
    for (const char* view : Views)
        RunCatalogSql(database, MissingTempView(view).toUtf8().constData(), {});
}

QStringList TypeDictionaryViewNames()
{
    QStringList names;
    for (const char* view : Views)
        names << TempViewName(view);
    return names;
}

void RegisterTypeFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
