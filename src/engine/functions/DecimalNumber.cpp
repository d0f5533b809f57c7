// Decimal NUMBER arithmetic and aggregation over SQLite values.
#include "engine/functions/DecimalNumber.h"

#include "engine/functions/FunctionSupport.h"
#include "engine/functions/NumberFormat.h"
#include "engine/functions/NumberText.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

// Intel's decimal floating-point library, in its configuration without global state:
// arguments by value, rounding mode and status flags per call.
#define DECIMAL_CALL_BY_REFERENCE 0
#define DECIMAL_GLOBAL_ROUNDING 0
#define DECIMAL_GLOBAL_EXCEPTION_FLAGS 0
extern "C" {
#include <bid_conf.h>
#include <bid_functions.h>
}

namespace {

// A decimal of 34 significant digits (IEEE 754 decimal128): every sum and product of two
// NUMBERs read from doubles (17 digits each) is exact, and longer results are rounded once,
// before they become the nearest double.
struct TDecimal
{
    BID_UINT128 Value{};

    TDecimal() { Value = bid128_from_int64(0); }
    explicit TDecimal(long long integer) { Value = bid128_from_int64(integer); }
    explicit TDecimal(const std::string& text)
    {
        _IDEC_flags flags = 0;
        Value = bid128_from_string(const_cast<char*>(text.c_str()), BID_ROUNDING_TO_NEAREST, &flags);
    }
    static TDecimal Of(BID_UINT128 value)
    {
        TDecimal d;
        d.Value = value;
        return d;
    }
};

TDecimal operator+(const TDecimal& a, const TDecimal& b)
{
    _IDEC_flags flags = 0;
    return TDecimal::Of(bid128_add(a.Value, b.Value, BID_ROUNDING_TO_NEAREST, &flags));
}
TDecimal operator-(const TDecimal& a, const TDecimal& b)
{
    _IDEC_flags flags = 0;
    return TDecimal::Of(bid128_sub(a.Value, b.Value, BID_ROUNDING_TO_NEAREST, &flags));
}
TDecimal operator*(const TDecimal& a, const TDecimal& b)
{
    _IDEC_flags flags = 0;
    return TDecimal::Of(bid128_mul(a.Value, b.Value, BID_ROUNDING_TO_NEAREST, &flags));
}
TDecimal operator/(const TDecimal& a, const TDecimal& b)
{
    _IDEC_flags flags = 0;
    return TDecimal::Of(bid128_div(a.Value, b.Value, BID_ROUNDING_TO_NEAREST, &flags));
}
bool IsZero(const TDecimal& a)
{
    return bid128_isZero(a.Value);
}
bool IsFinite(const TDecimal& a)
{
    return bid128_isFinite(a.Value);
}
bool Less(const TDecimal& a, const TDecimal& b)
{
    _IDEC_flags flags = 0;
    return bid128_quiet_less(a.Value, b.Value, &flags);
}
bool Equal(const TDecimal& a, const TDecimal& b)
{
    _IDEC_flags flags = 0;
    return bid128_quiet_equal(a.Value, b.Value, &flags);
}
TDecimal Abs(const TDecimal& a)
{
    return TDecimal::Of(bid128_abs(a.Value));
}
TDecimal RoundAway(const TDecimal& a)
{
    _IDEC_flags flags = 0;
    return TDecimal::Of(bid128_round_integral_nearest_away(a.Value, &flags));
}
TDecimal RoundEven(const TDecimal& a)
{
    _IDEC_flags flags = 0;
    return TDecimal::Of(bid128_round_integral_nearest_even(a.Value, &flags));
}
TDecimal Truncate(const TDecimal& a)
{
    _IDEC_flags flags = 0;
    return TDecimal::Of(bid128_round_integral_zero(a.Value, &flags));
}
// a * 10^exponent, exactly.
TDecimal Shifted(const TDecimal& a, int exponent)
{
    _IDEC_flags flags = 0;
    return TDecimal::Of(bid128_scalbn(a.Value, exponent, BID_ROUNDING_TO_NEAREST, &flags));
}

const TDecimal& Limit64()
{
    static const TDecimal limit(std::numeric_limits<long long>::max());
    return limit;
}

// Oracle's implicit conversion of text to NUMBER: blanks around, a sign, digits with at most
// one point, an optional exponent.
bool ParseNumberText(const char* text, int length, TDecimal& value)
{
    int begin = 0;
    int end = length;
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\n' || text[begin] == '\r'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\n' || text[end - 1] == '\r'))
        --end;
    int i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < end; ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            ++i;
        int exponentDigits = 0;
        for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i)
            ++exponentDigits;
        if (exponentDigits == 0 || exponentDigits > 3)
            return false;
    }
    if (i != end)
        return false;
    std::string literal(text + begin, text + end);
    if (literal[0] == '+')
        literal.erase(0, 1);
    value = TDecimal(literal);
    return true;
}

TDecimal FromDouble(double number)
{
    char buffer[40];
    const auto result = IsBeyondInt64(number) ? std::to_chars(buffer, buffer + sizeof(buffer), number, std::chars_format::fixed, 0)
                                              : std::to_chars(buffer, buffer + sizeof(buffer), number);
    return TDecimal(std::string(buffer, result.ptr));
}

// False when the value is no number; Null is handled by the callers.
bool ReadDecimal(sqlite3_value* value, TDecimal& number);

// Text read with the session's decimal character, as Oracle converts text implicitly.
bool ReadDecimal(sqlite3_context* context, sqlite3_value* value, TDecimal& number)
{
    if (sqlite3_value_type(value) == SQLITE_TEXT) {
        const TNumericCharacters characters = SessionNumericCharacters(context);
        if (characters.Decimal != u'.') {
            const QByteArray text = WithDecimalPoint(ArgumentText(value), characters).toUtf8();
            return ParseNumberText(text.constData(), int(text.size()), number);
        }
    }
    return ReadDecimal(value, number);
}

bool ReadDecimal(sqlite3_value* value, TDecimal& number)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        number = TDecimal(static_cast<long long>(sqlite3_value_int64(value)));
        return true;
    case SQLITE_FLOAT:
        number = FromDouble(sqlite3_value_double(value));
        return true;
    case SQLITE_TEXT:
        return ParseNumberText(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value), number);
    default:
        return false;
    }
}

bool IsNull(sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(value) == 0);
}

void ResultDecimal(sqlite3_context* context, const TDecimal& number)
{
    static const TDecimal limit(std::string("1e126"));
    if (!IsFinite(number) || !Less(Abs(number), limit)) {
        sqlite3_result_error(context, "ORA-01426: numeric overflow", -1);
        return;
    }
    if (Less(Abs(number), Limit64()) && Equal(Truncate(number), number)) {
        _IDEC_flags flags = 0;
        sqlite3_result_int64(context, bid128_to_int64_int(number.Value, &flags));
        return;
    }
    _IDEC_flags flags = 0;
    sqlite3_result_double(context, bid128_to_binary64(number.Value, BID_ROUNDING_TO_NEAREST, &flags));
}

void InvalidNumber(sqlite3_context* context)
{
    sqlite3_result_error(context, "ORA-01722: invalid number", -1);
}

TDecimal Scaled(const TDecimal& number, int places, bool round)
{
    const TDecimal scaled = Shifted(number, places);
    return Shifted(round ? RoundAway(scaled) : Truncate(scaled), -places);
}

// The running state of ora_sum and ora_avg: integers add natively until a fraction or an
// overflow moves the sum to decimal. SQLite's aggregate memory is only 8-byte aligned, so the
// decimal is kept as bytes.
struct TSumState
{
    bool Decimal;
    long long Integer;
    long long Count;
    unsigned char Sum[sizeof(BID_UINT128)];

    TDecimal LoadSum() const
    {
        TDecimal sum;
        std::memcpy(&sum.Value, Sum, sizeof(Sum));
        return sum;
    }
    void StoreSum(const TDecimal& sum) { std::memcpy(Sum, &sum.Value, sizeof(Sum)); }
};

TSumState* StateOf(sqlite3_context* context, bool create)
{
    // Zero-filled on creation: not started, integer sum 0.
    return static_cast<TSumState*>(sqlite3_aggregate_context(context, create ? int(sizeof(TSumState)) : 0));
}

void Accumulate(sqlite3_context* context, sqlite3_value* value, int sign)
{
    if (IsNull(value))
        return;
    TSumState* state = StateOf(context, true);
    if (!state) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (!state->Decimal && sqlite3_value_type(value) == SQLITE_INTEGER) {
        long long sum = 0;
        const long long addend = sqlite3_value_int64(value);
        const bool overflow = sign > 0 ? __builtin_add_overflow(state->Integer, addend, &sum)
                                       : __builtin_sub_overflow(state->Integer, addend, &sum);
        if (!overflow) {
            state->Integer = sum;
            state->Count += sign;
            return;
        }
    }
    TDecimal number;
    if (!ReadDecimal(context, value, number)) {
        InvalidNumber(context);
        return;
    }
    if (!state->Decimal) {
        state->StoreSum(TDecimal(state->Integer));
        state->Decimal = true;
    }
    const TDecimal sum = state->LoadSum();
    state->StoreSum(sign > 0 ? sum + number : sum - number);
    state->Count += sign;
}

void SumStep(sqlite3_context* context, int, sqlite3_value** arguments)
{
    Accumulate(context, arguments[0], 1);
}

void SumInverse(sqlite3_context* context, int, sqlite3_value** arguments)
{
    Accumulate(context, arguments[0], -1);
}

void SumValue(sqlite3_context* context)
{
    const TSumState* state = StateOf(context, false);
    if (!state || state->Count == 0)
        sqlite3_result_null(context);
    else if (state->Decimal)
        ResultDecimal(context, state->LoadSum());
    else
        sqlite3_result_int64(context, state->Integer);
}

void AverageValue(sqlite3_context* context)
{
    const TSumState* state = StateOf(context, false);
    if (!state || state->Count == 0) {
        sqlite3_result_null(context);
        return;
    }
    const TDecimal sum = state->Decimal ? state->LoadSum() : TDecimal(state->Integer);
    ResultDecimal(context, sum / TDecimal(state->Count));
}

} // namespace

void ResultArithmetic(sqlite3_context* context, TArithmetic op, sqlite3_value* a, sqlite3_value* b)
{
    if (IsNull(a) || IsNull(b)) {
        sqlite3_result_null(context);
        return;
    }
    if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
        const long long x = sqlite3_value_int64(a);
        const long long y = sqlite3_value_int64(b);
        long long result = 0;
        bool overflow = true;
        switch (op) {
        case TArithmetic::Add:
            overflow = __builtin_add_overflow(x, y, &result);
            break;
        case TArithmetic::Subtract:
            overflow = __builtin_sub_overflow(x, y, &result);
            break;
        case TArithmetic::Multiply:
            overflow = __builtin_mul_overflow(x, y, &result);
            break;
        case TArithmetic::Divide:
        case TArithmetic::Modulo:
            if (y != 0 && !(x == std::numeric_limits<long long>::min() && y == -1) && x % y == 0) {
                result = op == TArithmetic::Divide ? x / y : 0;
                overflow = false;
            }
            break;
        case TArithmetic::Remainder:
            break; // in decimal, below
        }
        if (!overflow) {
            sqlite3_result_int64(context, result);
            return;
        }
    }
    TDecimal x;
    TDecimal y;
    if (!ReadDecimal(context, a, x) || !ReadDecimal(context, b, y)) {
        InvalidNumber(context);
        return;
    }
    switch (op) {
    case TArithmetic::Add:
        ResultDecimal(context, x + y);
        break;
    case TArithmetic::Subtract:
        ResultDecimal(context, x - y);
        break;
    case TArithmetic::Multiply:
        ResultDecimal(context, x * y);
        break;
    case TArithmetic::Divide:
        if (IsZero(y))
            sqlite3_result_error(context, "ORA-01476: divisor is equal to zero", -1);
        else
            ResultDecimal(context, x / y);
        break;
    case TArithmetic::Modulo:
        // Oracle's MOD keeps the dividend's sign and gives the dividend for a zero divisor.
        ResultDecimal(context, IsZero(y) ? x : x - y * Truncate(x / y));
        break;
    case TArithmetic::Remainder:
        // REMAINDER takes the nearest whole quotient, the even one at a tie.
        if (IsZero(y))
            sqlite3_result_error(context, "ORA-01476: divisor is equal to zero", -1);
        else
            ResultDecimal(context, x - y * RoundEven(x / y));
        break;
    }
}

void ResultRounded(sqlite3_context* context, sqlite3_value* value, int places, bool round)
{
    TDecimal number;
    if (IsNull(value))
        sqlite3_result_null(context);
    else if (!ReadDecimal(context, value, number))
        InvalidNumber(context);
    else if (sqlite3_value_type(value) == SQLITE_INTEGER && places >= 0)
        sqlite3_result_value(context, value);
    else
        ResultDecimal(context, Scaled(number, places, round));
}

namespace {

// A real whose shortest decimal text already has no more fraction digits than the scale and
// fewer whole digits than precision - scale allows: the decimal path would round nothing and
// turn that text back into this very double, so the value fits as it is. False for any other
// value (whole numbers become integers there, which the decimal path does).
bool FitsUnchanged(double real, int precision, int scale)
{
    if (precision < 0 || scale < 0)
        return false;
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), real);
    const char* p = buffer;
    if (p < result.ptr && *p == '-')
        ++p;
    int whole = 0;
    bool leadingZero = true;
    while (p < result.ptr && *p >= '0' && *p <= '9') {
        leadingZero = leadingZero && *p == '0';
        if (!leadingZero)
            ++whole;
        ++p;
    }
    if (p == result.ptr || *p != '.')
        return false;
    ++p;
    int fraction = 0;
    while (p < result.ptr && *p >= '0' && *p <= '9')
        ++fraction, ++p;
    return p == result.ptr && fraction > 0 && fraction <= scale && whole <= precision - scale;
}

}

TNumberFit FitNumber(TFitValue& value, int precision, int scale, QChar decimal)
{
    if (value.Type == TFitType::Null || (value.Type == TFitType::Text && value.Bytes.isEmpty())) {
        value = TFitValue();
        return TNumberFit::Fits;
    }
    const bool native = value.Type == TFitType::Integer || value.Type == TFitType::Real;
    if (precision < 0 && native)
        return TNumberFit::Fits;
    if (value.Type == TFitType::Integer && scale >= 0 && precision - scale <= 18) {
        // Whole numbers need no decimal: the integer stays as it is when its digits fit.
        long long limit = 1;
        for (int i = 0; i < precision - scale; ++i)
            limit *= 10;
        return value.Integer > -limit && value.Integer < limit ? TNumberFit::Fits : TNumberFit::TooLarge;
    }
    if (value.Type == TFitType::Real && FitsUnchanged(value.Real, precision, scale)) {
        value.Bytes.clear();
        return TNumberFit::Fits;
    }
    TDecimal number;
    bool read = false;
    switch (value.Type) {
    case TFitType::Integer:
        number = TDecimal(static_cast<long long>(value.Integer));
        read = true;
        break;
    case TFitType::Real:
        number = FromDouble(value.Real);
        read = true;
        break;
    case TFitType::Text:
        if (decimal == u'.') {
            read = ParseNumberText(value.Bytes.constData(), int(value.Bytes.size()), number);
        } else {
            const QByteArray text = WithDecimalPoint(QString::fromUtf8(value.Bytes), {decimal, u','}).toUtf8();
            read = ParseNumberText(text.constData(), int(text.size()), number);
        }
        break;
    default:
        break;
    }
    if (!read)
        return TNumberFit::NotANumber;
    if (precision >= 0) {
        if (value.Type != TFitType::Integer || scale < 0)
            number = Scaled(number, scale, true);
        if (!Less(Abs(number), Shifted(TDecimal(1), precision - scale)))
            return TNumberFit::TooLarge;
    }
    if (!IsFinite(number))
        return TNumberFit::Overflow;
    value.Bytes.clear();
    _IDEC_flags flags = 0;
    if (Less(Abs(number), Limit64()) && Equal(Truncate(number), number)) {
        value.Type = TFitType::Integer;
        value.Integer = bid128_to_int64_int(number.Value, &flags);
    } else {
        value.Type = TFitType::Real;
        value.Real = bid128_to_binary64(number.Value, BID_ROUNDING_TO_NEAREST, &flags);
    }
    return TNumberFit::Fits;
}

QString ShortestNumberText(double value)
{
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

namespace {

template <TArithmetic op>
void Arithmetic(sqlite3_context* context, int, sqlite3_value** arguments)
{
    ResultArithmetic(context, op, arguments[0], arguments[1]);
}

} // namespace

void RegisterDecimalFunctions(sqlite3* db, TEngineDatabase* database)
{
    static const TFunctionEntry entries[] = {
        {"ora_add", 2, Arithmetic<TArithmetic::Add>, true},
        {"ora_sub", 2, Arithmetic<TArithmetic::Subtract>, true},
        {"ora_mul", 2, Arithmetic<TArithmetic::Multiply>, true},
        {"ora_div", 2, Arithmetic<TArithmetic::Divide>, true},
    };
    RegisterFunctions(db, database, entries, int(std::size(entries)));
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_window_function(db, "ora_sum", 1, flags, FunctionUserData(database), SumStep, SumValue, SumValue, SumInverse,
                                   ReleaseFunctionUserData);
    sqlite3_create_window_function(db, "ora_avg", 1, flags, FunctionUserData(database), SumStep, AverageValue, AverageValue, SumInverse,
                                   ReleaseFunctionUserData);
}
