// Oracle's SQL/JSON path expressions in lax mode, over Qt's JSON values: "$" followed by member
// steps (".name", ."name", ".*") and array steps ("[*]", "[0]", "[1 to 3, last]"). A member
// step on an array applies to each element, an array step on anything else sees it as an array
// of one, so a path gives a sequence of values, empty when nothing matches. Also the writing of
// SQL values into JSON text that the JSON generation functions share.
#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <vector>

struct TJsonPathStep
{
    enum TKind { Member, AnyMember, Elements };
    TKind Kind = Member;
    QString Name; // Member
    // Elements: ranges of indexes, From and To counted from the start, or from the last element
    // when the flag is set (last - n); an empty list is [*].
    struct TRange
    {
        int From = 0;
        bool FromLast = false;
        int To = 0;
        bool ToLast = false;
    };
    std::vector<TRange> Ranges;
};

struct TJsonPath
{
    std::vector<TJsonPathStep> Steps;
};

// False for text that is no path of this form.
bool ParseJsonPath(const QString& text, TJsonPath& path);

QList<QJsonValue> EvaluateJsonPath(const TJsonPath& path, const QJsonValue& root);

// A JSON document, or a bare scalar, read from text; false for text that is no JSON.
bool ReadJsonText(const QByteArray& text, QJsonValue& root);

// A JSON value as compact text (a string in quotes).
QString JsonText(const QJsonValue& value);

// Oracle's error where a JSON function finds no answer.
struct TJsonError
{
    int Code = 0;
    QString Text;
};

// What JSON_QUERY gives for the values its path found: an object or array as it is, scalars or
// several values only in an array wrapper (wrapper 1 always, 2 unless the one value is an
// object or array). False, with Oracle's error, when there is nothing to give.
bool JsonQueryText(const QList<QJsonValue>& values, int wrapper, QString& text, TJsonError& error);

// SQL values written into JSON text as Oracle's JSON generation functions write them: a Null is
// null, numbers keep every digit with the zero JSON wants before a point, a value that is JSON
// already (SQLite's JSON subtype, as json_object gives, or any text when formatJson) stands as
// itself, other text becomes a JSON string.
struct sqlite3_value;
struct sqlite3_context;
void AppendJsonValue(QByteArray& into, sqlite3_value* value, bool formatJson);
void AppendJsonString(QByteArray& into, const QString& text);
// Sets JSON text as a result, marked as JSON for the functions it is handed to.
void ResultJson(sqlite3_context* context, const QByteArray& json);
