// Decimal NUMBER arithmetic and aggregation over SQLite values.
#include "engine/functions/DecimalNumber.h"

#include "engine/functions/FunctionSupport.h"
#include "engine/functions/NumberFormat.h"
#include "engine/functions/NumberText.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>

namespace {

using TDecimal = TExactDecimal;

bool ParseNumberText(const char* text, int length, TDecimal& value)
{
    std::optional<TDecimal> parsed = TDecimal::Parse(std::string_view(text, size_t(length)));
    if (parsed)
        value = std::move(*parsed);
    return bool(parsed);
}

bool IsNull(sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(value) == 0);
}

void InvalidNumber(sqlite3_context* context)
{
    sqlite3_result_error(context, "ORA-01722: invalid number", -1);
}

} // namespace

static bool ReadDecimal(sqlite3_value* value, TDecimal& number)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        number = TDecimal(static_cast<long long>(sqlite3_value_int64(value)));
        return true;
    case SQLITE_FLOAT:
        number = TDecimal::FromDouble(sqlite3_value_double(value));
        return true;
    case SQLITE_TEXT:
        return ParseNumberText(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value), number);
    case SQLITE_BLOB:
        if (std::optional<TDecimal> stored = StoredDecimal(value)) {
            number = std::move(*stored);
            return true;
        }
        return false;
    default:
        return false;
    }
}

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

bool NeedsStoredBlob(const TDecimal& number)
{
    return !number.FitsInt64() && !number.ExactInDouble();
}

std::optional<TDecimal> StoredDecimal(const char* bytes, int size)
{
    if (size < 2 || static_cast<unsigned char>(bytes[0]) != static_cast<unsigned char>(TDecimal().OrderKey()[0]))
        return std::nullopt;
    std::optional<TDecimal> number = TDecimal::FromOrderKey(std::string_view(bytes, size_t(size)));
    if (number && !NeedsStoredBlob(*number))
        return std::nullopt; // an integer or a double is never stored as a blob
    return number;
}

std::optional<TDecimal> StoredDecimal(sqlite3_value* value)
{
    if (sqlite3_value_type(value) != SQLITE_BLOB)
        return std::nullopt;
    return StoredDecimal(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
}

void ResultStoredNumber(sqlite3_context* context, const TDecimal& number)
{
    if (number.FitsInt64()) {
        sqlite3_result_int64(context, number.ToInt64());
    } else if (!NeedsStoredBlob(number)) {
        sqlite3_result_double(context, number.ToDouble());
    } else {
        const std::string key = number.OrderKey();
        sqlite3_result_blob(context, key.data(), int(key.size()), SQLITE_TRANSIENT);
    }
}

void ResultDecimal(sqlite3_context* context, const TDecimal& number)
{
    // NUMBER's range: magnitudes below 1e-130 are zero, from 1e126 on an overflow.
    if (number.Magnitude() >= 126) {
        sqlite3_result_error(context, "ORA-01426: numeric overflow", -1);
        return;
    }
    if (number.Magnitude() < -130 || number.IsZero()) {
        sqlite3_result_int64(context, 0);
        return;
    }
    ResultStoredNumber(context, number);
}

namespace {

// The running state of ora_sum and ora_avg: integers add natively until a fraction or an
// overflow moves the sum to decimal, which lives on the heap until the final call.
struct TSumState
{
    long long Integer;
    long long Count;
    TDecimal* Decimal;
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
    if (!state->Decimal)
        state->Decimal = new TDecimal(state->Integer);
    *state->Decimal = sign > 0 ? *state->Decimal + number : *state->Decimal - number;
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
        ResultDecimal(context, *state->Decimal);
    else
        sqlite3_result_int64(context, state->Integer);
}

void ReleaseSum(sqlite3_context* context)
{
    if (TSumState* state = StateOf(context, false)) {
        delete state->Decimal;
        state->Decimal = nullptr;
    }
}

void SumFinal(sqlite3_context* context)
{
    SumValue(context);
    ReleaseSum(context);
}

void AverageValue(sqlite3_context* context)
{
    const TSumState* state = StateOf(context, false);
    if (!state || state->Count == 0) {
        sqlite3_result_null(context);
        return;
    }
    const TDecimal sum = state->Decimal ? *state->Decimal : TDecimal(state->Integer);
    ResultDecimal(context, sum / TDecimal(state->Count));
}

void AverageFinal(sqlite3_context* context)
{
    AverageValue(context);
    ReleaseSum(context);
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
        if (y.IsZero())
            sqlite3_result_error(context, "ORA-01476: divisor is equal to zero", -1);
        else
            ResultDecimal(context, x / y);
        break;
    case TArithmetic::Modulo:
        // Oracle's MOD keeps the dividend's sign and gives the dividend for a zero divisor.
        ResultDecimal(context, y.IsZero() ? x : x - y * (x / y).Scaled(0, false));
        break;
    case TArithmetic::Remainder:
        // REMAINDER takes the nearest whole quotient, the even one at a tie.
        if (y.IsZero())
            sqlite3_result_error(context, "ORA-01476: divisor is equal to zero", -1);
        else
            ResultDecimal(context, x - y * (x / y).RoundedEven());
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
        ResultDecimal(context, number.Scaled(places, round));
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
    std::optional<TDecimal> stored;
    if (value.Type == TFitType::Blob && !(stored = StoredDecimal(value.Bytes.constData(), int(value.Bytes.size()))))
        return TNumberFit::NotANumber;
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
        number = TDecimal::FromDouble(value.Real);
        read = true;
        break;
    case TFitType::Blob:
        number = std::move(*stored);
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
            number = number.Scaled(scale, true);
        if (!number.IsZero() && number.Magnitude() >= precision - scale)
            return TNumberFit::TooLarge;
    }
    if (number.Magnitude() >= 126)
        return TNumberFit::Overflow;
    value.Bytes.clear();
    if (number.FitsInt64()) {
        value.Type = TFitType::Integer;
        value.Integer = number.ToInt64();
    } else if (!NeedsStoredBlob(number)) {
        value.Type = TFitType::Real;
        value.Real = number.ToDouble();
    } else {
        value.Type = TFitType::Blob;
        const std::string key = number.OrderKey();
        value.Bytes = QByteArray(key.data(), qsizetype(key.size()));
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

// Oracle's unary minus: native while the integer allows, else in decimal.
void Negate(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_value* value = arguments[0];
    TDecimal number;
    if (IsNull(value))
        sqlite3_result_null(context);
    else if (sqlite3_value_type(value) == SQLITE_INTEGER && sqlite3_value_int64(value) != std::numeric_limits<long long>::min())
        sqlite3_result_int64(context, -sqlite3_value_int64(value));
    else if (!ReadDecimal(context, value, number))
        InvalidNumber(context);
    else
        ResultDecimal(context, -number);
}

// SIGN(x), which reads a stored blob as its number (SQLite's own sign() gives Null for a blob).
void Sign(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_value* value = arguments[0];
    TDecimal number;
    if (IsNull(value))
        sqlite3_result_null(context);
    else if (sqlite3_value_type(value) == SQLITE_INTEGER)
        sqlite3_result_int(context, (sqlite3_value_int64(value) > 0) - (sqlite3_value_int64(value) < 0));
    else if (sqlite3_value_type(value) == SQLITE_FLOAT)
        sqlite3_result_int(context, (sqlite3_value_double(value) > 0) - (sqlite3_value_double(value) < 0));
    else if (!ReadDecimal(context, value, number))
        InvalidNumber(context);
    else
        sqlite3_result_int(context, number.Sign());
}

// A number literal of more digits than a double holds, given as its text.
void ExactLiteral(sqlite3_context* context, int, sqlite3_value** arguments)
{
    TDecimal number;
    if (!ReadDecimal(arguments[0], number))
        InvalidNumber(context);
    else
        ResultDecimal(context, number);
}

// ora_number_stored(x): x's stored form, so that = against a column that may hold stored blobs
// is exact; text reads as a number as Oracle converts it against a NUMBER.
void StoredForm(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_value* value = arguments[0];
    TDecimal number;
    if (IsNull(value))
        sqlite3_result_null(context);
    else if (sqlite3_value_type(value) == SQLITE_INTEGER || sqlite3_value_type(value) == SQLITE_FLOAT)
        sqlite3_result_value(context, value);
    else if (!ReadDecimal(context, value, number))
        InvalidNumber(context);
    else
        ResultStoredNumber(context, number);
}

// ora_number_key(x): x's OrderKey, which orders every number exactly.
void NumberKey(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_value* value = arguments[0];
    TDecimal number;
    if (IsNull(value)) {
        sqlite3_result_null(context);
    } else if (!ReadDecimal(context, value, number)) {
        InvalidNumber(context);
    } else {
        const std::string key = number.OrderKey();
        sqlite3_result_blob(context, key.data(), int(key.size()), SQLITE_TRANSIENT);
    }
}

// The running state of ora_number_min and ora_number_max: the numbers in the frame by their
// order keys, each with how often it is there, so a window frame can drop rows again.
struct TExtremeState
{
    std::map<std::string, std::pair<TDecimal, long long>>* Numbers;
};

template <int Count>
void ExtremeStep(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (IsNull(arguments[0]))
        return;
    TDecimal number;
    if (!ReadDecimal(context, arguments[0], number)) {
        InvalidNumber(context);
        return;
    }
    auto* state = static_cast<TExtremeState*>(sqlite3_aggregate_context(context, int(sizeof(TExtremeState))));
    if (!state) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (!state->Numbers)
        state->Numbers = new std::map<std::string, std::pair<TDecimal, long long>>;
    const std::string key = number.OrderKey();
    auto found = state->Numbers->find(key);
    if (found == state->Numbers->end())
        found = state->Numbers->emplace(key, std::make_pair(std::move(number), 0LL)).first;
    found->second.second += Count;
    if (found->second.second <= 0)
        state->Numbers->erase(found);
}

template <int Direction>
void ExtremeValue(sqlite3_context* context)
{
    auto* state = static_cast<TExtremeState*>(sqlite3_aggregate_context(context, 0));
    if (!state || !state->Numbers || state->Numbers->empty()) {
        sqlite3_result_null(context);
        return;
    }
    ResultStoredNumber(context, Direction < 0 ? state->Numbers->begin()->second.first : state->Numbers->rbegin()->second.first);
}

template <int Direction>
void ExtremeFinal(sqlite3_context* context)
{
    ExtremeValue<Direction>(context);
    if (auto* state = static_cast<TExtremeState*>(sqlite3_aggregate_context(context, 0))) {
        delete state->Numbers;
        state->Numbers = nullptr;
    }
}

} // namespace

void RegisterDecimalFunctions(sqlite3* db, TEngineDatabase* database)
{
    static const TFunctionEntry entries[] = {
        {"ora_add", 2, Arithmetic<TArithmetic::Add>, true},
        {"ora_sub", 2, Arithmetic<TArithmetic::Subtract>, true},
        {"ora_mul", 2, Arithmetic<TArithmetic::Multiply>, true},
        {"ora_div", 2, Arithmetic<TArithmetic::Divide>, true},
        {"ora_neg", 1, Negate, true},
        {"sign", 1, Sign, true},
        {"ora_number", 1, ExactLiteral, true},
        {"ora_number_stored", 1, StoredForm, true},
        {"ora_number_key", 1, NumberKey, true},
    };
    RegisterFunctions(db, database, entries, int(std::size(entries)));
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_window_function(db, "ora_sum", 1, flags, FunctionUserData(database), SumStep, SumFinal, SumValue, SumInverse,
                                   ReleaseFunctionUserData);
    sqlite3_create_window_function(db, "ora_number_min", 1, flags, FunctionUserData(database), ExtremeStep<1>, ExtremeFinal<-1>,
                                   ExtremeValue<-1>, ExtremeStep<-1>, ReleaseFunctionUserData);
    sqlite3_create_window_function(db, "ora_number_max", 1, flags, FunctionUserData(database), ExtremeStep<1>, ExtremeFinal<1>,
                                   ExtremeValue<1>, ExtremeStep<-1>, ReleaseFunctionUserData);
    sqlite3_create_window_function(db, "ora_avg", 1, flags, FunctionUserData(database), SumStep, AverageFinal, AverageValue, SumInverse,
                                   ReleaseFunctionUserData);
}
