// Argument and result handling shared by the Oracle functions.
#include "engine/functions/FunctionSupport.h"

#include "engine/EngineDatabase.h"
#include "engine/EngineDate.h"
#include "engine/functions/DecimalNumber.h"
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
        if (const std::optional<TExactDecimal> stored = StoredDecimal(value))
            return NumberToText(*stored);
        return QString::fromLatin1(QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)).toHex().toUpper());
    default:
        return QString();
    }
}

bool IsNumberArgument(sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT || (type == SQLITE_BLOB && StoredDecimal(value));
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
    case SQLITE_BLOB:
        if (const std::optional<TExactDecimal> stored = StoredDecimal(value)) {
            number = stored->ToDouble();
            return true;
        }
        return false;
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
    if (!std::isfinite(number) || std::fabs(number) >= MaxNumberMagnitude) {
        ResultError(context, 1426, QStringLiteral("numeric overflow"));
        return;
    }
    if (number == std::floor(number) && std::fabs(number) < 9.0e18)
        sqlite3_result_int64(context, qint64(number));
    else
        sqlite3_result_double(context, number);
}

void ResultDate(sqlite3_context* context, const QDateTime& date, bool withFraction, int nanoseconds)
{
    if (!date.isValid() || date.date().year() > 9999 || date.date().year() < -4712) {
        ResultYearOutOfRange(context);
        return;
    }
    ResultText(context, FormatStoredDate(date, withFraction, nanoseconds));
}

void ResultYearOutOfRange(sqlite3_context* context)
{
    ResultError(context, 1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
}

void ResultError(sqlite3_context* context, int code, const QString& text)
{
    const QByteArray message = QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text).toUtf8();
    sqlite3_result_error(context, message.constData(), int(message.size()));
}

namespace {

// What a registered function's calls carry: its connection and its body, which CallGuarded runs.
struct TRegisteredFunction
{
    TEngineDatabase* Database;
    TSqlFunction Function;
};

void CallGuarded(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    const auto* function = static_cast<const TRegisteredFunction*>(sqlite3_user_data(context));
    RunGuarded(context, [&] { function->Function(context, count, arguments); });
}

} // namespace

TEngineDatabase* DatabaseOf(sqlite3_context* context)
{
    const auto* function = static_cast<const TRegisteredFunction*>(sqlite3_user_data(context));
    return function ? function->Database : nullptr;
}

qint64 VarcharLimit(sqlite3_context* context)
{
    TEngineDatabase* database = DatabaseOf(context);
    const int limit = database ? database->PlsqlSession().TextLimit : MaxSqlVarchar;
    return limit > 0 ? limit : sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
}

bool IsLobArgument(sqlite3_context* context, sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    return (type == SQLITE_TEXT || type == SQLITE_BLOB) && sqlite3_value_bytes(value) > VarcharLimit(context);
}

void ResultTooLong(sqlite3_context* context, bool lob)
{
    TEngineDatabase* database = DatabaseOf(context);
    if (lob || (database && database->PlsqlSession().TextLimit <= 0))
        ResultError(context, 4030, QStringLiteral("out of process memory"));
    else if (database && database->PlsqlSession().TextLimit > MaxSqlVarchar)
        ResultError(context, 6502, QStringLiteral("PL/SQL: numeric or value error: character string buffer too small"));
    else
        ResultError(context, 1489, QStringLiteral("result of string concatenation is too long"));
}

bool FitsTextResult(sqlite3_context* context, qint64 bytes, bool lob)
{
    const qint64 limit = lob ? sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1) : VarcharLimit(context);
    if (bytes <= limit)
        return true;
    ResultTooLong(context, lob);
    return false;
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
    const QChar decimal = SessionNumericCharacters(context).Decimal;
    QString text = ArgumentText(value);
    return decimal == u'.' ? text : text.replace(u'.', decimal);
}

void RegisterFunctions(sqlite3* db, TEngineDatabase* database, const TFunctionEntry* entries, int count)
{
    for (int i = 0; i < count; ++i) {
        const TFunctionEntry& e = entries[i];
        const int flags = SQLITE_UTF8 | (e.Deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, e.Name, e.ArgumentCount, flags, new TRegisteredFunction{database, e.Function}, CallGuarded,
                                   nullptr, nullptr, ReleaseFunctionUserData);
    }
}

void* FunctionUserData(TEngineDatabase* database)
{
    return new TRegisteredFunction{database, nullptr};
}

void ReleaseFunctionUserData(void* data)
{
    delete static_cast<TRegisteredFunction*>(data);
}
