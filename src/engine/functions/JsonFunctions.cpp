// IS JSON, JSON_VALUE, JSON_QUERY and JSON_EXISTS over Qt's JSON reader and the lax paths of
// JsonPath; JSON_VALUE gives a scalar as text (numbers with
// RETURNING NUMBER) and Null for anything else, as its default NULL ON ERROR does; JSON_QUERY
// gives an object or array as JSON text, a scalar only inside an array wrapper.
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/JsonPath.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool ParseJson(sqlite3_value* value, QJsonValue& root)
{
    return ReadJsonText(ArgumentText(value).toUtf8(), root);
}

// The one value path finds from root; false when it finds none or several, or is malformed.
bool Follow(const QJsonValue& root, const QString& path, QJsonValue& found)
{
    TJsonPath steps;
    if (!ParseJsonPath(path, steps))
        return false;
    const QList<QJsonValue> values = EvaluateJsonPath(steps, root);
    if (values.size() != 1)
        return false;
    found = values.first();
    return true;
}

void IsJson(sqlite3_context* context, int, sqlite3_value** arguments)
{
    QJsonValue root;
    if (IsNullArgument(arguments[0]))
        sqlite3_result_null(context);
    else
        sqlite3_result_int(context, ParseJson(arguments[0], root) ? 1 : 0);
}

// ora_json_value(document, path, returning number)
void JsonValue(sqlite3_context* context, int, sqlite3_value** arguments)
{
    QJsonValue root;
    QJsonValue found;
    if (IsNullArgument(arguments[0]) || !ParseJson(arguments[0], root) || !Follow(root, ArgumentText(arguments[1]), found)) {
        sqlite3_result_null(context);
        return;
    }
    const bool number = sqlite3_value_int(arguments[2]) != 0;
    switch (found.type()) {
    case QJsonValue::Double:
        if (number)
            ResultNumber(context, found.toDouble());
        else
            ResultText(context, QString::fromUtf8(QJsonDocument(QJsonArray{found}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
        break;
    case QJsonValue::String:
        if (number) {
            double value = 0;
            bool ok = false;
            value = found.toString().trimmed().toDouble(&ok);
            if (ok)
                ResultNumber(context, value);
            else
                sqlite3_result_null(context);
        } else {
            ResultText(context, found.toString());
        }
        break;
    case QJsonValue::Bool:
        if (number)
            sqlite3_result_null(context);
        else
            ResultText(context, found.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    default:
        sqlite3_result_null(context);
    }
}

// ora_json_query(document, path, wrapper, error on error): wrapper 0 none, 1 always (WITH
// [UNCONDITIONAL] [ARRAY] WRAPPER), 2 around a scalar only (WITH CONDITIONAL WRAPPER). A path
// that finds nothing, or a scalar without wrapper, is Null, or under ERROR ON ERROR Oracle's error.
void JsonQuery(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    const int wrapper = count > 2 ? sqlite3_value_int(arguments[2]) : 0;
    const bool errorOnError = count > 3 && sqlite3_value_int(arguments[3]) != 0;
    QJsonValue root;
    if (IsNullArgument(arguments[0])) {
        sqlite3_result_null(context);
        return;
    }
    if (!ParseJson(arguments[0], root)) {
        if (errorOnError)
            ResultError(context, 40441, QStringLiteral("JSON syntax error"));
        else
            sqlite3_result_null(context);
        return;
    }
    TJsonPath path;
    const QList<QJsonValue> values = ParseJsonPath(ArgumentText(arguments[1]), path) ? EvaluateJsonPath(path, root) : QList<QJsonValue>();
    TJsonError error;
    QString text;
    if (JsonQueryText(values, wrapper, text, error))
        ResultText(context, text);
    else if (errorOnError)
        ResultError(context, error.Code, error.Text);
    else
        sqlite3_result_null(context);
}

// ora_json_dot(document, path): JSON dot notation. One value found is given as JSON_VALUE gives a
// scalar (JSON's null is Null) and as JSON_QUERY gives an object or array; several are given in
// an array, as JSON_QUERY WITH ARRAY WRAPPER does; none, or a document that is no JSON, is Null.
void JsonDot(sqlite3_context* context, int, sqlite3_value** arguments)
{
    QJsonValue root;
    TJsonPath path;
    if (IsNullArgument(arguments[0]) || !ParseJson(arguments[0], root) || !ParseJsonPath(ArgumentText(arguments[1]), path)) {
        sqlite3_result_null(context);
        return;
    }
    const QList<QJsonValue> values = EvaluateJsonPath(path, root);
    if (values.isEmpty() || (values.size() == 1 && values.first().isNull())) {
        sqlite3_result_null(context);
        return;
    }
    if (values.size() == 1) {
        const QJsonValue& one = values.first();
        ResultText(context, one.isString() ? one.toString() : JsonText(one));
        return;
    }
    QJsonArray array;
    for (const QJsonValue& value : values)
        array.append(value);
    ResultText(context, JsonText(array));
}

void JsonExists(sqlite3_context* context, int, sqlite3_value** arguments)
{
    QJsonValue root;
    TJsonPath path;
    sqlite3_result_int(context, !IsNullArgument(arguments[0]) && ParseJson(arguments[0], root)
                                    && ParseJsonPath(ArgumentText(arguments[1]), path) && !EvaluateJsonPath(path, root).isEmpty());
}

// JSON_ARRAY under Oracle's default ABSENT ON NULL: Nulls are left out (SQLite's json_array
// keeps them).
void JsonArrayAbsentOnNull(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    QByteArray array = "[";
    for (int k = 0; k < count; ++k) {
        if (IsNullArgument(arguments[k]))
            continue;
        if (array.size() > 1)
            array += ',';
        AppendJsonValue(array, arguments[k], false);
    }
    array += ']';
    ResultJson(context, array);
}

// JSON_OBJECT under ABSENT ON NULL: ora_json_object_absent(key, value, ...) leaves out the
// members whose value is Null (SQLite's json_object writes them as null).
void JsonObjectAbsentOnNull(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    QByteArray object = "{";
    for (int k = 0; k + 1 < count; k += 2) {
        if (IsNullArgument(arguments[k + 1]))
            continue;
        if (object.size() > 1)
            object += ',';
        AppendJsonString(object, ArgumentText(arguments[k]));
        object += ':';
        AppendJsonValue(object, arguments[k + 1], false);
    }
    object += '}';
    ResultJson(context, object);
}

const TFunctionEntry Entries[] = {
    {"ora_json_array", -1, JsonArrayAbsentOnNull, true},
    {"ora_json_object_absent", -1, JsonObjectAbsentOnNull, true},
    {"ora_is_json", 1, IsJson, true},
    {"ora_json_value", 3, JsonValue, true},
    {"json_exists", 2, JsonExists, true},
    {"json_query", 2, JsonQuery, true},
    {"ora_json_query", 4, JsonQuery, true},
    {"ora_json_dot", 2, JsonDot, true},
};

} // namespace

void RegisterJsonFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
