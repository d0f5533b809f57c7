// JSON_TABLE's rows: the table-valued function ora_json_table(document, shape), where shape is
// the JSON the query front end makes of the COLUMNS clause (engine/sql/transform/JsonTables).
// Its columns C0, C1, ... hold the values of the clause's columns in the order they are
// written, nested ones included. A level's row path gives its rows, each with its ordinal;
// a NESTED PATH level joins its rows to each row of its parent, outer (a parent row without
// any stays, its nested columns Null), and the rows of sibling levels follow one another, each
// with the other's columns Null. Column values follow JSON_VALUE, JSON_QUERY and JSON_EXISTS,
// with Oracle's answers ON EMPTY and ON ERROR. JSON_VALUE with its clauses is such a column read
// from the document's root: ora_json_value_of(document, column shape).
#include "engine/EngineDate.h"
#include "engine/functions/DecimalNumber.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/JsonPath.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace {

constexpr int ValueColumns = 100; // C0 to C99; then the hidden DOCUMENT and SHAPE
constexpr int DocumentColumn = ValueColumns;
constexpr int ShapeColumn = ValueColumns + 1;

// The error a row or value ends the statement with.
struct TJsonTableError
{
    int Code = 0;
    QString Text;
};

struct TFallback
{
    QString Answer = QStringLiteral("NULL");
    QString Default;
    bool DefaultText = true;
};

struct TLevel;

struct TColumn
{
    QString Kind; // value, query, exists, ordinality, nested
    int Slot = 0;
    QString Type;
    int Size = -1;
    int Scale = 0;
    bool Truncate = false;
    TJsonPath Path;
    int Wrapper = 0;
    TFallback OnError;
    TFallback OnEmpty;
    std::shared_ptr<TLevel> Nested;
};

struct TLevel
{
    TJsonPath Path;
    std::vector<TColumn> Columns;
};

struct TShape
{
    TLevel Top;
    TFallback OnError;
};

using TRow = std::vector<TFitValue>;

TJsonPath ReadPath(const QString& text)
{
    TJsonPath path;
    if (!ParseJsonPath(text, path))
        throw TJsonTableError{40442, QStringLiteral("JSON path expression syntax error ('%1')").arg(text)};
    return path;
}

TFallback ReadFallback(const QJsonValue& value)
{
    TFallback fallback;
    if (!value.isObject())
        return fallback;
    const QJsonObject object = value.toObject();
    fallback.Answer = object.value(QLatin1String("answer")).toString();
    fallback.Default = object.value(QLatin1String("default")).toString();
    fallback.DefaultText = object.value(QLatin1String("text")).toBool();
    return fallback;
}

void ReadLevel(const QJsonObject& object, TLevel& level);

TColumn ReadColumn(const QJsonObject& c)
{
    TColumn column;
    column.Kind = c.value(QLatin1String("kind")).toString();
    if (column.Kind == QLatin1String("nested")) {
        column.Nested = std::make_shared<TLevel>();
        ReadLevel(c, *column.Nested);
        return column;
    }
    column.Slot = c.value(QLatin1String("slot")).toInt();
    column.Type = c.value(QLatin1String("type")).toString();
    column.Size = c.value(QLatin1String("size")).toInt(-1);
    column.Scale = c.value(QLatin1String("scale")).toInt();
    column.Truncate = c.value(QLatin1String("truncate")).toBool();
    if (column.Kind != QLatin1String("ordinality"))
        column.Path = ReadPath(c.value(QLatin1String("path")).toString());
    column.Wrapper = c.value(QLatin1String("wrapper")).toInt();
    column.OnError = ReadFallback(c.value(QLatin1String("error")));
    column.OnEmpty = ReadFallback(c.value(QLatin1String("empty")));
    return column;
}

void ReadLevel(const QJsonObject& object, TLevel& level)
{
    level.Path = ReadPath(object.value(QLatin1String("path")).toString());
    for (const QJsonValue& item : object.value(QLatin1String("columns")).toArray())
        level.Columns.push_back(ReadColumn(item.toObject()));
}

bool IsNumberType(const QString& type)
{
    static const QStringList types = {"NUMBER", "INTEGER", "INT", "SMALLINT", "DECIMAL", "NUMERIC", "FLOAT", "BINARY_DOUBLE", "BINARY_FLOAT", "REAL"};
    return types.contains(type);
}

void SetText(TFitValue& cell, const QString& text)
{
    cell.Type = text.isEmpty() ? TFitType::Null : TFitType::Text;
    cell.Bytes = text.toUtf8();
}

// A DATE or TIMESTAMP from an ISO 8601 text ("2024-03-01", "2024-03-01T09:30:00.5Z").
bool ReadIsoDate(const QString& text, bool timestamp, TFitValue& cell)
{
    QDateTime value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid())
        value = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    if (!value.isValid())
        return false;
    if (value.timeSpec() != Qt::LocalTime)
        value = QDateTime(value.date(), value.time()); // the wall time as written
    int nanoseconds = value.time().msec() * 1000000;
    if (!timestamp) {
        value.setTime(QTime(value.time().hour(), value.time().minute(), value.time().second()));
        nanoseconds = -1;
    }
    SetText(cell, FormatStoredDate(value, timestamp, nanoseconds));
    return true;
}

// A scalar as the column's type; false, with error, when it cannot be one.
bool Convert(const QJsonValue& value, const TColumn& column, TFitValue& cell, TJsonTableError& error)
{
    if (value.isNull()) {
        cell = TFitValue();
        return true;
    }
    if (IsNumberType(column.Type)) {
        if (value.isDouble()) {
            const double number = value.toDouble();
            if (number == double(qint64(number)) && std::abs(number) < 9e15) {
                cell.Type = TFitType::Integer;
                cell.Integer = qint64(number);
            } else {
                cell.Type = TFitType::Real;
                cell.Real = number;
            }
        } else if (value.isString()) {
            SetText(cell, value.toString().trimmed());
        } else {
            error = {1722, QStringLiteral("invalid number")};
            return false;
        }
        const int precision = column.Type == QLatin1String("NUMBER") || column.Type == QLatin1String("DECIMAL")
                                      || column.Type == QLatin1String("NUMERIC")
                                  ? column.Size
                                  : (column.Type.startsWith(QLatin1String("INT")) || column.Type == QLatin1String("SMALLINT") ? 38 : -1);
        const int scale = precision == 38 && column.Size < 0 ? 0 : column.Scale;
        switch (FitNumber(cell, precision, scale, u'.')) {
        case TNumberFit::Fits:
            return true;
        case TNumberFit::NotANumber:
            error = {1722, QStringLiteral("invalid number")};
            return false;
        default:
            error = {1438, QStringLiteral("value larger than specified precision allowed for this column")};
            return false;
        }
    }
    const QString text = value.isString() ? value.toString() : value.isBool() ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false")) : JsonText(value);
    if (column.Type == QLatin1String("DATE") || column.Type == QLatin1String("TIMESTAMP")) {
        if (!ReadIsoDate(text, column.Type == QLatin1String("TIMESTAMP"), cell)) {
            error = {1861, QStringLiteral("literal does not match format string")};
            return false;
        }
        return true;
    }
    const int limit = column.Type.endsWith(QLatin1String("CLOB")) ? -1 : column.Size < 0 ? 4000 : column.Size;
    QString fitted = text;
    if (limit >= 0 && fitted.toUtf8().size() > limit) {
        if (!column.Truncate) {
            error = {40478, QStringLiteral("output value too large (maximum: %1)").arg(limit)};
            return false;
        }
        while (fitted.toUtf8().size() > limit)
            fitted.chop(1);
    }
    SetText(cell, fitted);
    return true;
}

// The answer of a fallback, or the error it raises.
void Fall(const TFallback& fallback, const TColumn& column, const TJsonTableError& error, TFitValue& cell)
{
    if (fallback.Answer == QLatin1String("ERROR"))
        throw error;
    if (fallback.Answer == QLatin1String("DEFAULT")) {
        TJsonTableError ignored;
        const QJsonValue value = fallback.DefaultText ? QJsonValue(fallback.Default) : QJsonValue(fallback.Default.toDouble());
        if (!Convert(value, column, cell, ignored))
            throw ignored;
    } else if (fallback.Answer.startsWith(QLatin1String("EMPTY"))) {
        SetText(cell, fallback.Answer.endsWith(QLatin1String("OBJECT")) ? QStringLiteral("{}") : QStringLiteral("[]"));
    } else if (fallback.Answer == QLatin1String("TRUE") || fallback.Answer == QLatin1String("FALSE")) {
        const bool truth = fallback.Answer == QLatin1String("TRUE");
        if (IsNumberType(column.Type)) {
            cell.Type = TFitType::Integer;
            cell.Integer = truth ? 1 : 0;
        } else {
            SetText(cell, truth ? QStringLiteral("true") : QStringLiteral("false"));
        }
    } else {
        cell = TFitValue();
    }
}

void ColumnValue(const TColumn& column, const QJsonValue& item, TFitValue& cell)
{
    const QList<QJsonValue> values = EvaluateJsonPath(column.Path, item);
    if (column.Kind == QLatin1String("exists")) {
        TFallback truth;
        truth.Answer = values.isEmpty() ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
        Fall(truth, column, {}, cell);
        return;
    }
    if (values.isEmpty()) {
        Fall(column.OnEmpty, column, {40462, QStringLiteral("JSON_VALUE evaluated to no value")}, cell);
        return;
    }
    if (column.Kind == QLatin1String("query")) {
        QString text;
        TJsonError error;
        if (JsonQueryText(values, column.Wrapper, text, error))
            SetText(cell, text);
        else
            Fall(column.OnError, column, {error.Code, error.Text}, cell);
        return;
    }
    TJsonTableError error;
    if (values.size() > 1)
        error = {40470, QStringLiteral("JSON_VALUE evaluated to multiple values")};
    else if (values.first().isObject() || values.first().isArray())
        error = {40456, QStringLiteral("JSON_VALUE evaluated to non-scalar value")};
    if (error.Code == 0 && Convert(values.first(), column, cell, error))
        return;
    Fall(column.OnError, column, error, cell);
}

void LevelRows(const TLevel& level, const QJsonValue& context, std::vector<TRow>& rows)
{
    qint64 ordinal = 0;
    for (const QJsonValue& item : EvaluateJsonPath(level.Path, context)) {
        ++ordinal;
        TRow own(ValueColumns);
        std::vector<int> ownSlots;
        for (const TColumn& column : level.Columns) {
            if (column.Nested)
                continue;
            ownSlots.push_back(column.Slot);
            if (column.Kind == QLatin1String("ordinality")) {
                own[column.Slot].Type = TFitType::Integer;
                own[column.Slot].Integer = ordinal;
            } else {
                ColumnValue(column, item, own[column.Slot]);
            }
        }
        bool joined = false;
        for (const TColumn& column : level.Columns) {
            if (!column.Nested)
                continue;
            std::vector<TRow> nested;
            LevelRows(*column.Nested, item, nested);
            for (TRow& row : nested) {
                for (int slot : ownSlots)
                    row[slot] = own[slot];
                rows.push_back(std::move(row));
                joined = true;
            }
        }
        if (!joined)
            rows.push_back(std::move(own));
    }
}

struct TJsonTableCursor
{
    sqlite3_vtab_cursor Base{};
    std::vector<TRow> Rows;
    size_t At = 0;
};

struct TJsonTableVtab
{
    sqlite3_vtab Base{};
    QString ShapeText; // the shape last read, kept for the next row of the outer query
    std::shared_ptr<TShape> Shape;
};

int Connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** vtab, char**)
{
    QByteArray declaration = "CREATE TABLE x(";
    for (int k = 0; k < ValueColumns; ++k)
        declaration += "c" + QByteArray::number(k) + ", ";
    declaration += "document HIDDEN, shape HIDDEN)";
    const int rc = sqlite3_declare_vtab(db, declaration.constData());
    if (rc != SQLITE_OK)
        return rc;
    *vtab = &(new TJsonTableVtab)->Base;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* vtab)
{
    delete reinterpret_cast<TJsonTableVtab*>(vtab);
    return SQLITE_OK;
}

// Both hidden columns must be given, the document first.
int BestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    int found[2] = {-1, -1};
    for (int k = 0; k < info->nConstraint; ++k) {
        const auto& constraint = info->aConstraint[k];
        if (constraint.iColumn < DocumentColumn || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        if (!constraint.usable)
            return SQLITE_CONSTRAINT;
        found[constraint.iColumn - DocumentColumn] = k;
    }
    if (found[0] < 0 || found[1] < 0)
        return SQLITE_CONSTRAINT;
    for (int k = 0; k < 2; ++k) {
        info->aConstraintUsage[found[k]].argvIndex = k + 1;
        info->aConstraintUsage[found[k]].omit = 1;
    }
    info->estimatedCost = 10;
    info->estimatedRows = 10;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** cursor)
{
    *cursor = &(new TJsonTableCursor)->Base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cursor)
{
    delete reinterpret_cast<TJsonTableCursor*>(cursor);
    return SQLITE_OK;
}

int FailWith(sqlite3_vtab* vtab, const TJsonTableError& error)
{
    sqlite3_free(vtab->zErrMsg);
    const QByteArray message = QStringLiteral("ORA-%1: %2").arg(error.Code, 5, 10, QLatin1Char('0')).arg(error.Text).toUtf8();
    vtab->zErrMsg = sqlite3_mprintf("%s", message.constData());
    return SQLITE_ERROR;
}

int Filter(sqlite3_vtab_cursor* base, int, const char*, int, sqlite3_value** arguments)
{
    auto* cursor = reinterpret_cast<TJsonTableCursor*>(base);
    auto* vtab = reinterpret_cast<TJsonTableVtab*>(base->pVtab);
    cursor->Rows.clear();
    cursor->At = 0;
    try {
        const QString shapeText = ArgumentText(arguments[1]);
        if (!vtab->Shape || vtab->ShapeText != shapeText) {
            const QJsonObject object = QJsonDocument::fromJson(shapeText.toUtf8()).object();
            auto shape = std::make_shared<TShape>();
            ReadLevel(object, shape->Top);
            shape->OnError = ReadFallback(object.value(QLatin1String("error")));
            vtab->Shape = std::move(shape);
            vtab->ShapeText = shapeText;
        }
        if (IsNullArgument(arguments[0]))
            return SQLITE_OK;
        QJsonValue root;
        if (!ReadJsonText(QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(arguments[0])), sqlite3_value_bytes(arguments[0])), root)) {
            if (vtab->Shape->OnError.Answer == QLatin1String("ERROR"))
                throw TJsonTableError{40441, QStringLiteral("JSON syntax error")};
            return SQLITE_OK;
        }
        LevelRows(vtab->Shape->Top, root, cursor->Rows);
    } catch (const TJsonTableError& error) {
        cursor->Rows.clear();
        return FailWith(base->pVtab, error);
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* base)
{
    ++reinterpret_cast<TJsonTableCursor*>(base)->At;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* base)
{
    const auto* cursor = reinterpret_cast<TJsonTableCursor*>(base);
    return cursor->At >= cursor->Rows.size();
}

void ResultCell(sqlite3_context* context, const TFitValue& cell)
{
    switch (cell.Type) {
    case TFitType::Null:
        sqlite3_result_null(context);
        break;
    case TFitType::Integer:
        sqlite3_result_int64(context, cell.Integer);
        break;
    case TFitType::Real:
        sqlite3_result_double(context, cell.Real);
        break;
    case TFitType::Text:
        sqlite3_result_text(context, cell.Bytes.constData(), int(cell.Bytes.size()), SQLITE_TRANSIENT);
        break;
    case TFitType::Blob:
        sqlite3_result_blob(context, cell.Bytes.constData(), int(cell.Bytes.size()), SQLITE_TRANSIENT);
        break;
    }
}

int Column(sqlite3_vtab_cursor* base, sqlite3_context* context, int column)
{
    const auto* cursor = reinterpret_cast<TJsonTableCursor*>(base);
    if (column >= ValueColumns)
        sqlite3_result_null(context);
    else
        ResultCell(context, cursor->Rows[cursor->At][column]);
    return SQLITE_OK;
}

// ora_json_value_of(document, shape): JSON_VALUE as the one column shape describes, read from
// the document's root. The shape read is kept with the statement for its next row.
void JsonValueOf(sqlite3_context* context, int, sqlite3_value** arguments)
{
    try {
        auto* column = static_cast<TColumn*>(sqlite3_get_auxdata(context, 1));
        if (!column) {
            column = new TColumn(ReadColumn(QJsonDocument::fromJson(ArgumentText(arguments[1]).toUtf8()).object()));
            sqlite3_set_auxdata(context, 1, column, [](void* data) { delete static_cast<TColumn*>(data); });
            column = static_cast<TColumn*>(sqlite3_get_auxdata(context, 1));
            if (!column)
                return sqlite3_result_error_nomem(context);
        }
        if (IsNullArgument(arguments[0]))
            return sqlite3_result_null(context);
        QJsonValue root;
        TFitValue cell;
        if (ReadJsonText(QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(arguments[0])), sqlite3_value_bytes(arguments[0])), root))
            ColumnValue(*column, root, cell);
        else
            Fall(column->OnError, *column, {40441, QStringLiteral("JSON syntax error")}, cell);
        ResultCell(context, cell);
    } catch (const TJsonTableError& error) {
        ResultError(context, error.Code, error.Text);
    }
}

const TFunctionEntry Entries[] = {
    {"ora_json_value_of", 2, JsonValueOf, true},
};

int RowId(sqlite3_vtab_cursor* base, sqlite3_int64* rowid)
{
    *rowid = sqlite3_int64(reinterpret_cast<TJsonTableCursor*>(base)->At);
    return SQLITE_OK;
}

sqlite3_module JsonTableModule()
{
    sqlite3_module module{};
    module.xConnect = Connect;
    module.xBestIndex = BestIndex;
    module.xDisconnect = Disconnect;
    module.xOpen = Open;
    module.xClose = Close;
    module.xFilter = Filter;
    module.xNext = Next;
    module.xEof = Eof;
    module.xColumn = Column;
    module.xRowid = RowId;
    return module;
}

} // namespace

void RegisterJsonTableFunction(sqlite3* db, TEngineDatabase* database)
{
    static const sqlite3_module module = JsonTableModule();
    sqlite3_create_module_v2(db, "ora_json_table", &module, nullptr, nullptr);
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
