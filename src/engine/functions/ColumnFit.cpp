// The SQL functions that fit values to declared columns (ValueFit), and ora_nls_date.
#include "engine/functions/ColumnFit.h"

#include "engine/EngineDatabase.h"
#include "engine/EngineDate.h"
#include "engine/functions/DateFormat.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/NumberFormat.h"
#include "engine/functions/ValueFit.h"

namespace {

// The argument as a value to fit; text and blobs stay in SQLite's memory for the call.
TFitValue FitArgument(sqlite3_value* value)
{
    TFitValue fit;
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        fit.Type = TFitType::Integer;
        fit.Integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        fit.Type = TFitType::Real;
        fit.Real = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT:
        fit.Type = TFitType::Text;
        fit.Bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
        break;
    case SQLITE_BLOB:
        fit.Type = TFitType::Blob;
        fit.Bytes = QByteArray::fromRawData(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
        break;
    default:
        break;
    }
    return fit;
}

// The fitted value as the result; an argument that came through unchanged is handed back as it is.
void ResultFitted(sqlite3_context* context, sqlite3_value* argument, const TFitValue& value, const char* argumentBytes)
{
    switch (value.Type) {
    case TFitType::Null:
        sqlite3_result_null(context);
        break;
    case TFitType::Integer:
        sqlite3_result_int64(context, value.Integer);
        break;
    case TFitType::Real:
        sqlite3_result_double(context, value.Real);
        break;
    case TFitType::Text:
    case TFitType::Blob:
        if (value.Bytes.constData() == argumentBytes && value.Bytes.size() == sqlite3_value_bytes(argument))
            sqlite3_result_value(context, argument);
        else if (value.Type == TFitType::Text)
            sqlite3_result_text(context, value.Bytes.constData(), int(value.Bytes.size()), SQLITE_TRANSIENT);
        else
            sqlite3_result_blob(context, value.Bytes.constData(), int(value.Bytes.size()), SQLITE_TRANSIENT);
        break;
    }
}

void Fit(sqlite3_context* context, sqlite3_value** arguments, const TColumnFit& fit, const TNlsFormats& formats)
{
    TFitValue value = FitArgument(arguments[0]);
    const char* bytes = value.Bytes.constData();
    TFitError error;
    if (!FitValue(fit, value, formats, error))
        ResultError(context, error.Code, error.Message);
    else
        ResultFitted(context, arguments[0], value, bytes);
}

// ora_fit_number(value, precision, scale, column)
void FitNumberFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    TNlsFormats formats;
    formats.Decimal = SessionNumericCharacters(context).Decimal;
    Fit(context, arguments, {TColumnFit::Number, sqlite3_value_int(arguments[1]), sqlite3_value_int(arguments[2]), QString()}, formats);
}

// ora_fit_text(value, maximum, flags, column): flags 1 blank-pads (CHAR), 2 counts characters
// instead of bytes.
void FitTextFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    Fit(context, arguments, {TColumnFit::Text, sqlite3_value_int(arguments[1]), sqlite3_value_int(arguments[2]), ArgumentText(arguments[3])}, {});
}

// ora_fit_date(value, kind, column): text in the stored form or the session's format. kind is 0
// for a DATE, 1 for a TIMESTAMP of the default precision, 10 + p for a TIMESTAMP(p), whose
// fraction is rounded to p digits.
void FitDateFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    TEngineDatabase* database = DatabaseOf(context);
    Fit(context, arguments, {TColumnFit::Date, sqlite3_value_int(arguments[1]), 0, QString()},
        {database->NlsFormat(TNlsFormat::Date), database->NlsFormat(TNlsFormat::Timestamp)});
}

// ora_nls_date(text): text meeting a DATE in a comparison, read with the session's format;
// stored dates (binds, literals, date functions) pass unchanged.
void NlsDate(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_value* value = arguments[0];
    if (IsNullArgument(value)) {
        sqlite3_result_null(context);
        return;
    }
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        ResultError(context, 932, QStringLiteral("inconsistent datatypes: expected DATE got NUMBER"));
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const int length = sqlite3_value_bytes(value);
    if (LooksLikeStoredDate(text, length)) {
        sqlite3_result_value(context, value);
        return;
    }
    QDateTime date;
    int code = 0;
    QString error;
    if (!ParseDate(QString::fromUtf8(text, length), DatabaseOf(context)->NlsFormat(TNlsFormat::Date), date, code, error))
        ResultError(context, code, error);
    else
        ResultDate(context, date);
}

const TFunctionEntry Entries[] = {
    {"ora_fit_number", 4, FitNumberFunction, true},
    {"ora_fit_text", 4, FitTextFunction, true},
    {"ora_fit_date", 3, FitDateFunction, false},
    {"ora_nls_date", 1, NlsDate, false},
};

} // namespace

void RegisterColumnFitFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
