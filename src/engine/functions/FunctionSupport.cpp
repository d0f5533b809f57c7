// Argument and result handling shared by the Oracle functions.
#include "engine/functions/FunctionSupport.h"

#include "engine/EngineDatabase.h"
#include "engine/EngineDate.h"
#include "engine/functions/NumberText.h"

#include <cmath>

bool IsNullArgument(sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(value) == 0);
}

QString ArgumentText(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return NumberToText(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    case SQLITE_BLOB:
        return QString::fromLatin1(QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)).toHex().toUpper());
    default:
        return QString();
    }
}

bool ArgumentNumber(sqlite3_value* value, double& number)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        number = sqlite3_value_double(value);
        return true;
    case SQLITE_TEXT: {
        bool ok = false;
        number = ArgumentText(value).trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

bool ArgumentDate(sqlite3_value* value, QDateTime& date)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return false;
    return ParseStoredDate(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value), date);
}

int ArgumentNanoseconds(sqlite3_value* value)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return -1;
    return StoredNanoseconds(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

void ResultText(sqlite3_context* context, const QString& text)
{
    if (text.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void ResultNumber(sqlite3_context* context, double number)
{
    if (number == std::floor(number) && std::fabs(number) < 9.0e18)
        sqlite3_result_int64(context, qint64(number));
    else
        sqlite3_result_double(context, number);
}

void ResultDate(sqlite3_context* context, const QDateTime& date, bool withFraction, int nanoseconds)
{
    ResultText(context, FormatStoredDate(date, withFraction, nanoseconds));
}

void ResultError(sqlite3_context* context, int code, const QString& text)
{
    const QByteArray message = QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text).toUtf8();
    sqlite3_result_error(context, message.constData(), int(message.size()));
}

TEngineDatabase* DatabaseOf(sqlite3_context* context)
{
    return static_cast<TEngineDatabase*>(sqlite3_user_data(context));
}

TNumericCharacters SessionNumericCharacters(sqlite3_context* context)
{
    const TEngineDatabase* database = DatabaseOf(context);
    return database ? database->NumericCharacters() : TNumericCharacters();
}

QString SessionArgumentText(sqlite3_context* context, sqlite3_value* value)
{
    if (sqlite3_value_type(value) != SQLITE_FLOAT)
        return ArgumentText(value);
    return NumberToText(sqlite3_value_double(value), SessionNumericCharacters(context).Decimal);
}

void RegisterFunctions(sqlite3* db, TEngineDatabase* database, const TFunctionEntry* entries, int count)
{
    for (int i = 0; i < count; ++i) {
        const TFunctionEntry& e = entries[i];
        const int flags = SQLITE_UTF8 | (e.Deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, e.Name, e.ArgumentCount, flags, database, e.Function, nullptr, nullptr, nullptr);
    }
}
