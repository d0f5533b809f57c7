// The path reader and its lax evaluation.
#include "engine/functions/JsonPath.h"

#include "engine/functions/FunctionSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class TPathReader
{
public:
    explicit TPathReader(const QString& text)
        : S(text)
    {
    }

    bool Read(TJsonPath& path)
    {
        SkipBlanks();
        if (!Take(u'$'))
            return false;
        for (;;) {
            SkipBlanks();
            if (I >= S.size())
                return true;
            TJsonPathStep step;
            if (Take(u'.')) {
                if (!Member(step))
                    return false;
            } else if (Take(u'[')) {
                if (!Elements(step))
                    return false;
            } else {
                return false;
            }
            path.Steps.push_back(std::move(step));
        }
    }

private:
    const QString& S;
    int I = 0;

    bool Take(QChar c)
    {
        if (I < S.size() && S[I] == c) {
            ++I;
            return true;
        }
        return false;
    }
    void SkipBlanks()
    {
        while (I < S.size() && S[I].isSpace())
            ++I;
    }

    bool Member(TJsonPathStep& step)
    {
        if (Take(u'*')) {
            step.Kind = TJsonPathStep::AnyMember;
            return true;
        }
        step.Kind = TJsonPathStep::Member;
        if (Take(u'"')) {
            while (I < S.size() && S[I] != u'"') {
                if (S[I] == u'\\' && I + 1 < S.size())
                    ++I;
                step.Name += S[I++];
            }
            return Take(u'"');
        }
        while (I < S.size() && (S[I].isLetterOrNumber() || S[I] == u'_' || S[I] == u'$'))
            step.Name += S[I++];
        // An item method such as .number() is not read.
        return !step.Name.isEmpty() && !(I < S.size() && S[I] == u'(');
    }

    bool Index(int& value, bool& fromLast)
    {
        SkipBlanks();
        fromLast = S.mid(I, 4) == QLatin1String("last");
        if (fromLast) {
            I += 4;
            SkipBlanks();
            value = 0;
            if (!Take(u'-'))
                return true;
            SkipBlanks();
        }
        const int begin = I;
        while (I < S.size() && S[I].isDigit())
            ++I;
        bool ok = false;
        value = S.mid(begin, I - begin).toInt(&ok);
        return ok;
    }

    bool Elements(TJsonPathStep& step)
    {
        step.Kind = TJsonPathStep::Elements;
        SkipBlanks();
        if (Take(u'*')) {
            SkipBlanks();
            return Take(u']');
        }
        do {
            TJsonPathStep::TRange range;
            if (!Index(range.From, range.FromLast))
                return false;
            range.To = range.From;
            range.ToLast = range.FromLast;
            SkipBlanks();
            if (S.mid(I, 2) == QLatin1String("to")) {
                I += 2;
                if (!Index(range.To, range.ToLast))
                    return false;
                SkipBlanks();
            }
            step.Ranges.push_back(range);
        } while (Take(u','));
        return Take(u']');
    }
};

void ApplyStep(const TJsonPathStep& step, const QJsonValue& value, QList<QJsonValue>& into)
{
    switch (step.Kind) {
    case TJsonPathStep::Member:
    case TJsonPathStep::AnyMember:
        if (value.isArray()) {
            for (const QJsonValue& element : value.toArray())
                if (element.isObject())
                    ApplyStep(step, element, into);
        } else if (value.isObject()) {
            const QJsonObject object = value.toObject();
            if (step.Kind == TJsonPathStep::AnyMember) {
                for (auto it = object.begin(); it != object.end(); ++it)
                    into.append(it.value());
            } else if (object.contains(step.Name)) {
                into.append(object.value(step.Name));
            }
        }
        break;
    case TJsonPathStep::Elements: {
        const QJsonArray array = value.isArray() ? value.toArray() : QJsonArray{value};
        if (step.Ranges.empty()) {
            for (const QJsonValue& element : array)
                into.append(element);
            break;
        }
        const int last = int(array.size()) - 1;
        for (const TJsonPathStep::TRange& range : step.Ranges) {
            const int from = range.FromLast ? last - range.From : range.From;
            const int to = range.ToLast ? last - range.To : range.To;
            for (int k = std::max(from, 0); k <= std::min(to, last); ++k)
                into.append(array.at(k));
        }
        break;
    }
    }
}

} // namespace

bool ParseJsonPath(const QString& text, TJsonPath& path)
{
    path.Steps.clear();
    return TPathReader(text).Read(path);
}

QList<QJsonValue> EvaluateJsonPath(const TJsonPath& path, const QJsonValue& root)
{
    QList<QJsonValue> current{root};
    for (const TJsonPathStep& step : path.Steps) {
        QList<QJsonValue> next;
        for (const QJsonValue& value : std::as_const(current))
            ApplyStep(step, value, next);
        current = std::move(next);
    }
    return current;
}

bool ReadJsonText(const QByteArray& text, QJsonValue& root)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error == QJsonParseError::NoError) {
        root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        return true;
    }
    // A bare scalar is JSON too.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1)
        return false;
    root = wrapped.array().first();
    return true;
}

QString JsonText(const QJsonValue& value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

bool JsonQueryText(const QList<QJsonValue>& values, int wrapper, QString& text, TJsonError& error)
{
    if (values.isEmpty()) {
        error = {40462, QStringLiteral("JSON_VALUE evaluated to no value")};
        return false;
    }
    const bool single = values.size() == 1 && (values.first().isObject() || values.first().isArray());
    if (wrapper == 1 || (wrapper == 2 && !single)) {
        QJsonArray array;
        for (const QJsonValue& value : values)
            array.append(value);
        text = JsonText(array);
        return true;
    }
    if (values.size() > 1) {
        error = {40470, QStringLiteral("JSON_QUERY evaluated to multiple values")};
        return false;
    }
    if (!single) {
        error = {40480, QStringLiteral("result cannot be returned without array wrapper")};
        return false;
    }
    text = JsonText(values.first());
    return true;
}

namespace {

constexpr unsigned JsonSubtype = 'J'; // SQLite's mark of a JSON value

} // namespace

void AppendJsonString(QByteArray& into, const QString& text)
{
    const QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    into += quoted.mid(1, quoted.size() - 2);
}

void AppendJsonValue(QByteArray& into, sqlite3_value* value, bool formatJson)
{
    if (IsNullArgument(value)) {
        into += "null";
        return;
    }
    const int type = sqlite3_value_type(value);
    if (sqlite3_value_subtype(value) == JsonSubtype || (formatJson && type == SQLITE_TEXT)) {
        into += QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    } else if (IsNumberArgument(value)) {
        QByteArray number = ArgumentText(value).toUtf8();
        if (number.startsWith('.'))
            number.prepend('0');
        else if (number.startsWith("-."))
            number.insert(1, '0');
        into += number;
    } else {
        AppendJsonString(into, ArgumentText(value));
    }
}

void ResultJson(sqlite3_context* context, const QByteArray& json)
{
    sqlite3_result_text(context, json.constData(), int(json.size()), SQLITE_TRANSIENT);
    sqlite3_result_subtype(context, JsonSubtype);
}
