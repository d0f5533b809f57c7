// Oracle's number functions, and the conversions TO_CHAR and TO_NUMBER. TRUNC and ROUND take
// numbers and dates alike.
#include "engine/EngineDatabase.h"
#include "engine/functions/DateFormat.h"
#include "engine/functions/DateFunctions.h"
#include "engine/functions/DecimalNumber.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/NumberFormat.h"

#include <cmath>
#include <limits>

namespace {

void InvalidNumber(sqlite3_context* context)
{
    ResultError(context, 1722, QStringLiteral("invalid number"));
}

// The characters an NLS parameter argument names, else the session's.
TNumericCharacters CharactersOf(sqlite3_context* context, int count, sqlite3_value** arguments, int index)
{
    return count > index ? ParseNumericCharacters(ArgumentText(arguments[index])) : SessionNumericCharacters(context);
}

void ToNumber(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[0])) {
        sqlite3_result_null(context);
        return;
    }
    if (IsNumberArgument(arguments[0])) {
        sqlite3_result_value(context, arguments[0]);
        return;
    }
    TExactDecimal value;
    const QString model = count > 1 ? ArgumentText(arguments[1]) : QString();
    if (!model.isEmpty() && !IsSupportedNumberModel(model))
        ResultError(context, 1481, QStringLiteral("invalid number format model"));
    else if (!ParseNumber(model.isEmpty() ? WithDecimalPoint(ArgumentText(arguments[0]), CharactersOf(context, count, arguments, 2))
                                          : ArgumentText(arguments[0]),
                          model, CharactersOf(context, count, arguments, 2), value))
        InvalidNumber(context);
    else
        ResultDecimal(context, value);
}

void ToChar(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[0])) {
        sqlite3_result_null(context);
        return;
    }
    QDateTime date;
    if (ArgumentDate(arguments[0], date)) {
        // Without a model a date reads as the session's format, a timestamp as its own.
        const bool timestamp = sqlite3_value_bytes(arguments[0]) > 19;
        const QString model = count > 1 ? ArgumentText(arguments[1])
                                        : DatabaseOf(context)->NlsFormat(timestamp ? TNlsFormat::Timestamp : TNlsFormat::Date);
        QString error;
        if (!CheckDateModel(model, error))
            ResultError(context, 1821, error);
        else
            ResultText(context, FormatDate(date, model, ArgumentNanoseconds(arguments[0])));
        return;
    }
    if (count == 1 || !IsNumberArgument(arguments[0])) {
        ResultText(context, SessionArgumentText(context, arguments[0]));
        return;
    }
    TExactDecimal value;
    if (!IsSupportedNumberModel(ArgumentText(arguments[1])))
        ResultError(context, 1481, QStringLiteral("invalid number format model"));
    else if (!ReadDecimal(context, arguments[0], value))
        InvalidNumber(context);
    else
        ResultText(context, FormatNumber(value, ArgumentText(arguments[1]), CharactersOf(context, count, arguments, 2)));
}

void RoundOrTruncate(sqlite3_context* context, int count, sqlite3_value** arguments, bool round)
{
    if (IsNullArgument(arguments[0]) || (count > 1 && IsNullArgument(arguments[1]))) {
        sqlite3_result_null(context);
        return;
    }
    QDateTime date;
    if (ArgumentDate(arguments[0], date)) {
        QDateTime result;
        if (!TruncateDate(date, count > 1 ? ArgumentText(arguments[1]) : QStringLiteral("DD"), round, result))
            ResultError(context, 1898, QStringLiteral("too many precision specifiers"));
        else
            ResultDate(context, result);
        return;
    }
    double places = 0;
    if (count > 1 && !ArgumentNumber(arguments[1], places)) {
        InvalidNumber(context);
        return;
    }
    ResultRounded(context, arguments[0], int(places), round);
}

void Round(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    RoundOrTruncate(context, count, arguments, true);
}

void Trunc(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    RoundOrTruncate(context, count, arguments, false);
}

void Mod(sqlite3_context* context, int, sqlite3_value** arguments)
{
    ResultArithmetic(context, TArithmetic::Modulo, arguments[0], arguments[1]);
}

void Remainder(sqlite3_context* context, int, sqlite3_value** arguments)
{
    ResultArithmetic(context, TArithmetic::Remainder, arguments[0], arguments[1]);
}

void Abs(sqlite3_context* context, int, sqlite3_value** arguments)
{
    double value = 0;
    if (IsNullArgument(arguments[0]))
        sqlite3_result_null(context);
    else if (sqlite3_value_type(arguments[0]) == SQLITE_INTEGER && sqlite3_value_int64(arguments[0]) == std::numeric_limits<qint64>::min())
        sqlite3_result_double(context, -double(std::numeric_limits<qint64>::min())); // 2^63, exact as a double
    else if (sqlite3_value_type(arguments[0]) == SQLITE_INTEGER)
        sqlite3_result_int64(context, std::llabs(sqlite3_value_int64(arguments[0])));
    else if (std::optional<TExactDecimal> exact = StoredDecimal(arguments[0]))
        ResultDecimal(context, exact->Abs());
    else if (!ArgumentNumber(arguments[0], value))
        InvalidNumber(context);
    else
        ResultNumber(context, std::fabs(value));
}

// POWER and EXP in place of SQLite's own, which give results beyond NUMBER's range (ORA-01426)
// and NaN for a negative base with a fractional exponent (ORA-01428).
void Power(sqlite3_context* context, int, sqlite3_value** arguments)
{
    double base = 0;
    double exponent = 0;
    TExactDecimal exact;
    if (IsNullArgument(arguments[0]) || IsNullArgument(arguments[1]))
        sqlite3_result_null(context);
    else if (!ArgumentNumber(arguments[0], base) || !ArgumentNumber(arguments[1], exponent))
        InvalidNumber(context);
    else if (base < 0 && exponent != std::trunc(exponent))
        ResultError(context, 1428, QStringLiteral("argument '%1' is out of range").arg(ArgumentText(arguments[0])));
    else if (base == 0 && exponent < 0)
        ResultError(context, 1428, QStringLiteral("argument '%1' is out of range").arg(ArgumentText(arguments[1])));
    else if (exponent == std::trunc(exponent) && std::fabs(exponent) <= 100000 && ReadDecimal(context, arguments[0], exact))
        ResultDecimal(context, exact.Power(static_cast<long long>(exponent))); // whole exponents exactly
    else
        ResultNumber(context, std::pow(base, exponent));
}

void Exp(sqlite3_context* context, int, sqlite3_value** arguments)
{
    double exponent = 0;
    if (IsNullArgument(arguments[0]))
        sqlite3_result_null(context);
    else if (!ArgumentNumber(arguments[0], exponent))
        InvalidNumber(context);
    else
        ResultNumber(context, std::exp(exponent));
}

// GREATEST and LEAST compare as the first argument's kind: numbers numerically, else as text.
void Extreme(sqlite3_context* context, int count, sqlite3_value** arguments, int sign)
{
    for (int i = 0; i < count; ++i) {
        if (IsNullArgument(arguments[i])) {
            sqlite3_result_null(context);
            return;
        }
    }
    const bool numeric = IsNumberArgument(arguments[0]);
    int best = 0;
    for (int i = 1; i < count; ++i) {
        int order = 0;
        if (numeric) {
            TExactDecimal a;
            TExactDecimal b;
            if (!ReadDecimal(context, arguments[i], a) || !ReadDecimal(context, arguments[best], b)) {
                InvalidNumber(context);
                return;
            }
            order = a.Compare(b);
        } else {
            order = ArgumentText(arguments[i]).compare(ArgumentText(arguments[best]));
        }
        if (order * sign > 0)
            best = i;
    }
    sqlite3_result_value(context, arguments[best]);
}

void Greatest(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    Extreme(context, count, arguments, 1);
}

void Least(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    Extreme(context, count, arguments, -1);
}

const TFunctionEntry Entries[] = {
    {"to_number", 1, ToNumber, true}, {"to_number", 2, ToNumber, true}, {"to_number", 3, ToNumber, true},
    {"to_char", 1, ToChar, true},     {"to_char", 2, ToChar, true},     {"to_char", 3, ToChar, true},
    {"round", 1, Round, true},        {"round", 2, Round, true},        {"trunc", 1, Trunc, true},
    {"trunc", 2, Trunc, true},        {"mod", 2, Mod, true}, {"remainder", 2, Remainder, true},            {"abs", 1, Abs, true},
    {"greatest", -1, Greatest, true}, {"least", -1, Least, true},
    {"power", 2, Power, true},        {"exp", 1, Exp, true},
};

} // namespace

void RegisterNumberFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
