// Oracle's order of the keys ordered aggregates sort by.
#include "engine/functions/OrderKey.h"

#include "engine/functions/DecimalNumber.h"
#include "engine/functions/FunctionSupport.h"

#include <QByteArray>

namespace {

// A number written as text (a bind or literal met by a number key) compares as the number.
bool AsNumber(const QVariant& value, double& number)
{
    if (value.typeId() != QMetaType::QByteArray) {
        number = value.toDouble();
        return true;
    }
    bool ok = false;
    number = value.toByteArray().trimmed().toDouble(&ok);
    return ok;
}

} // namespace

std::optional<TExactDecimal> KeyNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return TExactDecimal(value.toLongLong());
    case QMetaType::Double:
        return TExactDecimal::FromDouble(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return StoredDecimal(bytes.constData(), int(bytes.size()));
    }
    default:
        return std::nullopt;
    }
}

void ResultKeyValue(sqlite3_context* context, const QVariant& value)
{
    if (value.typeId() == QMetaType::LongLong) {
        sqlite3_result_int64(context, value.toLongLong());
    } else if (value.typeId() == QMetaType::Double) {
        ResultNumber(context, value.toDouble());
    } else {
        const QByteArray bytes = value.toByteArray();
        // A stored long number stays the blob it is stored as.
        if (StoredDecimal(bytes.constData(), int(bytes.size())))
            sqlite3_result_blob(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        else
            sqlite3_result_text(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
}

QVariant KeyValue(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_NULL:
        return QVariant();
    default: {
        const QByteArray text(reinterpret_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    }
}

int CompareKeys(const TKey& a, const TKey& b)
{
    const bool descending = a.Direction & 1;
    const bool nullsFirst = a.Direction & 2;
    if (a.Value.isNull() || b.Value.isNull()) {
        if (a.Value.isNull() && b.Value.isNull())
            return 0;
        const int nullSide = nullsFirst ? -1 : 1;
        return a.Value.isNull() ? nullSide : -nullSide;
    }
    int order = 0;
    const bool aText = a.Value.typeId() == QMetaType::QByteArray;
    const bool bText = b.Value.typeId() == QMetaType::QByteArray;
    double x = 0;
    double y = 0;
    const std::optional<TExactDecimal> exactA = aText || bText ? KeyNumber(a.Value) : std::nullopt;
    const std::optional<TExactDecimal> exactB = exactA ? KeyNumber(b.Value) : std::nullopt;
    if (exactA && exactB) {
        order = exactA->Compare(*exactB);
    } else if (aText && bText) {
        order = a.Value.toByteArray().compare(b.Value.toByteArray());
    } else if (a.Value.typeId() == QMetaType::LongLong && b.Value.typeId() == QMetaType::LongLong) {
        const qlonglong i = a.Value.toLongLong();
        const qlonglong j = b.Value.toLongLong();
        order = i < j ? -1 : (i > j ? 1 : 0);
    } else if (AsNumber(a.Value, x) && AsNumber(b.Value, y)) {
        order = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        order = aText ? 1 : -1; // numbers before text, as SQLite orders them
    }
    return descending ? -order : order;
}

int CompareKeyRows(const QList<TKey>& a, const QList<TKey>& b)
{
    for (int k = 0; k < a.size() && k < b.size(); ++k)
        if (const int order = CompareKeys(a[k], b[k]))
            return order;
    return 0;
}
