// Values as Oracle stores them into declared columns: NUMBER(p,s) rounds to its scale and
// refuses what its precision cannot hold, VARCHAR2(n) refuses longer text, CHAR(n) is
// blank-padded, DATE and TIMESTAMP read text through the session's date formats.
#include "engine/functions/ColumnFit.h"

#include "engine/EngineDatabase.h"
#include "engine/EngineDate.h"
#include "engine/functions/DateFormat.h"
#include "engine/functions/DecimalNumber.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/NumberText.h"

#include <algorithm>

namespace {

QString ColumnOf(sqlite3_value* value)
{
    return ArgumentText(value);
}

// ora_fit_number(value, precision, scale, column)
void FitNumber(sqlite3_context* context, int, sqlite3_value** arguments)
{
    switch (ResultFittedNumber(context, arguments[0], sqlite3_value_int(arguments[1]), sqlite3_value_int(arguments[2]))) {
    case TNumberFit::Fits:
        break;
    case TNumberFit::NotANumber:
        ResultError(context, 1722, QStringLiteral("invalid number"));
        break;
    case TNumberFit::TooLarge:
        ResultError(context, 1438, QStringLiteral("value larger than specified precision allowed for this column"));
        break;
    }
}

int CharacterCount(const char* text, int bytes)
{
    int count = 0;
    for (int i = 0; i < bytes; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++count;
    return count;
}

// ora_fit_text(value, maximum, flags, column): flags 1 blank-pads (CHAR), 2 counts characters
// instead of bytes.
void FitText(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_value* value = arguments[0];
    const int type = sqlite3_value_type(value);
    if (IsNullArgument(value)) {
        sqlite3_result_null(context);
        return;
    }
    if (type == SQLITE_BLOB) {
        sqlite3_result_value(context, value);
        return;
    }
    const int maximum = sqlite3_value_int(arguments[1]);
    const int flags = sqlite3_value_int(arguments[2]);
    QByteArray text = type == SQLITE_TEXT ? QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value))
                                          : ArgumentText(value).toUtf8();
    const int length = (flags & 2) ? CharacterCount(text.constData(), int(text.size())) : int(text.size());
    if (maximum > 0 && length > maximum) {
        if (sqlite3_value_bytes(arguments[3]) == 0) {
            ResultError(context, 25137, QStringLiteral("Data value out of range")); // a CAST
            return;
        }
        ResultError(context, 12899, QStringLiteral("value too large for column %1 (actual: %2, maximum: %3)")
                                        .arg(ColumnOf(arguments[3]))
                                        .arg(length)
                                        .arg(maximum));
        return;
    }
    if ((flags & 1) && length < maximum)
        text.append(QByteArray(maximum - length, ' '));
    if (type == SQLITE_TEXT && text.size() == sqlite3_value_bytes(value))
        sqlite3_result_value(context, value);
    else
        sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// ora_fit_date(value, kind, column): text in the stored form or the session's format. kind is 0
// for a DATE, 1 for a TIMESTAMP of the default precision, 10 + p for a TIMESTAMP(p), whose
// fraction is rounded to p digits.
void FitDate(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_value* value = arguments[0];
    if (IsNullArgument(value)) {
        sqlite3_result_null(context);
        return;
    }
    const int kind = sqlite3_value_int(arguments[1]);
    const bool timestamp = kind != 0;
    const int digits = kind >= 10 ? std::clamp(kind - 10, 0, 9) : 6;
    const int type = sqlite3_value_type(value);
    if (type != SQLITE_TEXT) {
        ResultError(context, 932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                                      .arg(timestamp ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATE"),
                                           type == SQLITE_BLOB ? QStringLiteral("BINARY") : QStringLiteral("NUMBER")));
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const int length = sqlite3_value_bytes(value);
    if (LooksLikeStoredDate(text, length)) {
        QDateTime stored;
        const int nanoseconds = StoredNanoseconds(text, length);
        if (length == 19 || (timestamp && nanoseconds < 0))
            sqlite3_result_value(context, value);
        else if (!timestamp)
            sqlite3_result_text(context, text, 19, SQLITE_TRANSIENT); // a DATE keeps whole seconds
        else if (ParseStoredDate(text, length, stored))
            ResultDate(context, stored, true, RoundNanoseconds(stored, nanoseconds, digits));
        return;
    }
    TEngineDatabase* database = DatabaseOf(context);
    const QString input = QString::fromUtf8(text, length);
    QDateTime date;
    int code = 0;
    QString error;
    int nanoseconds = 0;
    if (timestamp && ParseDate(input, database->NlsFormat(TNlsFormat::Timestamp), date, code, error, &nanoseconds)) {
        ResultDate(context, date, true, RoundNanoseconds(date, nanoseconds, digits));
        return;
    }
    if (!ParseDate(input, database->NlsFormat(TNlsFormat::Date), date, code, error)) {
        ResultError(context, code, error);
        return;
    }
    ResultDate(context, date, timestamp);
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
    {"ora_fit_number", 4, FitNumber, true},
    {"ora_fit_text", 4, FitText, true},
    {"ora_fit_date", 3, FitDate, false},
    {"ora_nls_date", 1, NlsDate, false},
};

} // namespace

void RegisterColumnFitFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
