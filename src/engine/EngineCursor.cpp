// Streaming of SQLite rows as Oracle-typed values.
#include "engine/EngineCursor.h"

#include "engine/EngineDatabase.h"
#include "engine/EngineDate.h"
#include "engine/EngineError.h"
#include "engine/catalog/OracleTypeNames.h"
#include "engine/functions/DecimalNumber.h"
#include "engine/functions/NumberText.h"

#include <sqlite3.h>

#include <cmath>

namespace {

// The type code of an expression whose type the statement does not tell (a bind, a NULL):
// that of its first value, a number being a NUMBER whatever its first value.
int CodeOfValue(sqlite3_stmt* statement, int index)
{
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return 4;
    case SQLITE_BLOB:
        return StoredDecimal(sqlite3_column_value(statement, index)) ? 4 : 23;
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

// A column of a static type; false when the statement left the type open.
bool ColumnOfType(const TStaticType& type, TEngineColumn& column)
{
    switch (type.Kind) {
    case TValueKind::Number:
        column.Type = type.Integral && type.Precision <= 9 ? 3 : 4;
        column.Precision = type.Precision;
        column.Scale = type.Scale;
        column.Size = 22;
        return true;
    case TValueKind::Text:
    case TValueKind::Null:
        column.Type = 5;
        column.Size = type.Length > 0 ? type.Length : 4000;
        return true;
    case TValueKind::Date:
        column.Type = 12;
        column.Size = 7;
        return true;
    case TValueKind::Timestamp:
        column.Type = 187;
        column.Scale = type.Scale > 0 ? type.Scale : 6;
        column.Size = 11;
        return true;
    case TValueKind::Raw:
        column.Type = 23;
        column.Size = type.Length > 0 ? type.Length : 2000;
        return true;
    case TValueKind::Unknown:
        break;
    }
    return false;
}

// The static types by result column: a "*" whose columns the statement did not tell stands
// for the columns left over; empty when the two cannot be matched.
QList<TStaticType> TypesByColumn(const QList<TStaticType>& types, int count)
{
    int stars = 0;
    for (const TStaticType& t : types)
        stars += t.Star ? 1 : 0;
    if (stars == 0)
        return int(types.size()) == count ? types : QList<TStaticType>();
    if (stars > 1 || count < types.size() - 1)
        return {};
    QList<TStaticType> result;
    for (const TStaticType& t : types) {
        if (!t.Star) {
            result.append(t);
            continue;
        }
        for (int i = 0; i < count - (types.size() - 1); ++i)
            result.append(TStaticType());
    }
    return result;
}

} // namespace

TEngineCursor::TEngineCursor(TEngineDatabase* database, sqlite3_stmt* statement, bool hasRow, qint64 changes,
                             const QString& rowId, const QSet<QString>& quotedNames, const QList<TStaticType>& columnTypes)
    : Database(database)
    , Statement(statement)
    , HasRow(hasRow)
    , Processed(changes)
    , LastRowId(rowId)
{
    const int count = statement ? sqlite3_column_count(statement) : 0;
    const QList<TStaticType> types = TypesByColumn(columnTypes, count);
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
        } else if (i >= types.size() || !ColumnOfType(types[i], column)) {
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
    int& queryDepth = Database->PlsqlSession().QueryDepth;
    queryDepth += Query ? 1 : 0;
    const int rc = sqlite3_step(Statement);
    queryDepth -= Query ? 1 : 0;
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
        // A whole number beyond what a double holds exactly (2^53) stays an integer, so that
        // every digit of it arrives.
        constexpr qint64 ExactInDouble = qint64(1) << 53;
        if (code == 4 && value >= -ExactInDouble && value <= ExactInDouble)
            return double(value);
        if (code == 4)
            return value;
        if (code == 5 || code == 8 || code == 112)
            return QString::number(value);
        return value;
    }
    case SQLITE_FLOAT: {
        const double value = sqlite3_value_double(field);
        // An integer column never cuts a fraction off: the value comes as it is.
        if (code == 3 && value == std::trunc(value) && std::fabs(value) < 9.2e18)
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
        try {
            return QString::fromUtf8(text, length);
        } catch (const std::bad_alloc&) {
            throw OutOfMemoryError(); // a CLOB larger than the memory left
        }
    }
    default:
        // A number's stored form in a text column (a CASE mixing types) reads as its digits; in
        // a NUMBER column the bytes come as they are, for StoredDecimal to read.
        if (code == 5)
            if (const std::optional<TExactDecimal> stored = StoredDecimal(field))
                return NumberToText(*stored);
        try {
            return QByteArray(static_cast<const char*>(sqlite3_value_blob(field)), sqlite3_value_bytes(field));
        } catch (const std::bad_alloc&) {
            throw OutOfMemoryError();
        }
    }
}
