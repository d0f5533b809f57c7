// Streaming of SQLite rows as Oracle-typed values.
#include "engine/EngineCursor.h"

#include "engine/EngineDatabase.h"
#include "engine/EngineDate.h"
#include "engine/EngineError.h"
#include "engine/catalog/OracleTypeNames.h"
#include "engine/functions/NumberText.h"

#include <sqlite3.h>

namespace {

// The type code of an expression without declared type: that of its first value.
int CodeOfValue(sqlite3_stmt* statement, int index)
{
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return 3;
    case SQLITE_FLOAT:
        return 4;
    case SQLITE_BLOB:
        return 23;
    case SQLITE_TEXT: {
        const int length = sqlite3_column_bytes(statement, index);
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
        if (LooksLikeStoredDate(text, length))
            return length == 19 ? 12 : 187;
        return 5;
    }
    default:
        return 5;
    }
}

} // namespace

TEngineCursor::TEngineCursor(TEngineDatabase* database, sqlite3_stmt* statement, bool hasRow, qint64 changes,
                             const QString& rowId, const QSet<QString>& quotedNames)
    : Database(database)
    , Statement(statement)
    , HasRow(hasRow)
    , Processed(changes)
    , LastRowId(rowId)
{
    const int count = statement ? sqlite3_column_count(statement) : 0;
    for (int i = 0; i < count; ++i) {
        TEngineColumn column;
        column.Name = QString::fromUtf8(sqlite3_column_name(statement, i));
        if (!quotedNames.contains(column.Name))
            column.Name = column.Name.toUpper();
        const char* declared = sqlite3_column_decltype(statement, i);
        if (declared) {
            const TDeclaredType type = ParseDeclaredType(QString::fromUtf8(declared));
            column.Type = type.Code;
            column.Precision = std::max(type.Precision, 0);
            column.Scale = std::max(type.Scale, 0);
            column.Size = type.Length;
        } else {
            column.Type = hasRow ? CodeOfValue(statement, i) : 5;
            column.Size = column.Type == 5 ? 4000 : column.Type == 12 ? 7 : 22;
        }
        Columns.append(column);
    }
    if (count > 0)
        Processed = hasRow ? 1 : 0;
    if (!hasRow)
        Finish();
}

TEngineCursor::~TEngineCursor()
{
    Finish();
}

void TEngineCursor::Finish()
{
    // Finalizing at once ends the statement's read snapshot, so a finished query never keeps
    // another session's commits out of view.
    sqlite3_finalize(Statement);
    Statement = nullptr;
    HasRow = false;
}

void TEngineCursor::Next()
{
    if (!HasRow)
        return;
    if (!Database->Handle()) {
        Finish();
        throw TEngineError::Oracle(3114, QStringLiteral("not connected to ORACLE"));
    }
    const int rc = sqlite3_step(Statement);
    if (rc == SQLITE_ROW) {
        ++Processed;
        return;
    }
    if (rc == SQLITE_DONE) {
        Finish();
        return;
    }
    const TEngineError error = Database->ErrorOf(rc, nullptr, QString());
    Finish();
    throw error;
}

TEngineValue TEngineCursor::Value(int index) const
{
    if (!HasRow || index < 0 || index >= Columns.size())
        return {};
    const int code = Columns[index].Type;
    // One call into the connection per field: each sqlite3_column_* call takes the
    // connection's mutex, while reading the value it returns takes none. The caller does not
    // share the connection with another thread during the call.
    sqlite3_value* field = sqlite3_column_value(Statement, index);
    switch (sqlite3_value_type(field)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        const qint64 value = sqlite3_value_int64(field);
        if (code == 4)
            return double(value);
        if (code == 5 || code == 8 || code == 112)
            return QString::number(value);
        return value;
    }
    case SQLITE_FLOAT: {
        const double value = sqlite3_value_double(field);
        if (code == 3)
            return qint64(value);
        if (code == 5 || code == 8 || code == 112)
            return NumberToText(value);
        return value;
    }
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(field));
        const int length = sqlite3_value_bytes(field);
        TEngineDateTime date;
        if ((code == 12 || code == 187) && ParseStoredDateParts(text, length, date))
            return date;
        return QString::fromUtf8(text, length);
    }
    default:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(field)), sqlite3_value_bytes(field));
    }
}
