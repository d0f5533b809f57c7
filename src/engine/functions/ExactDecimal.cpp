// Exact decimal arithmetic with Oracle's NUMBER precision.
#include "engine/functions/ExactDecimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Oracle keeps 20 base-100 digits: 40 decimal places counted from the even place boundary
// above the first digit.
constexpr int MantissaPairs = 20;
// Digits a quotient is worked out to before it is rounded to Oracle's digits.
constexpr int QuotientDigits = 2 * MantissaPairs + 3;

mpz_class PowerOfTen(unsigned long exponent)
{
    mpz_class result;
    mpz_ui_pow_ui(result.get_mpz_t(), 10, exponent);
    return result;
}

int DigitCount(const mpz_class& value)
{
    if (value == 0)
        return 1;
    // mpz_sizeinbase may be one too large: check against the power of ten.
    int digits = int(mpz_sizeinbase(value.get_mpz_t(), 10));
    mpz_class magnitude = abs(value);
    if (digits > 1 && magnitude < PowerOfTen(digits - 1))
        --digits;
    return digits;
}

long long FloorHalf(long long value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

enum class TRounding { HalfAway, HalfEven, Truncate };

// coefficient without its last count digits, rounded as asked.
mpz_class DropDigits(const mpz_class& coefficient, long long count, TRounding rounding)
{
    const mpz_class divisor = PowerOfTen(static_cast<unsigned long>(count));
    mpz_class quotient;
    mpz_class remainder;
    mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), coefficient.get_mpz_t(), divisor.get_mpz_t());
    if (rounding == TRounding::Truncate || remainder == 0)
        return quotient;
    const int half = cmp(2 * abs(remainder), divisor);
    const bool up = half > 0 || (half == 0 && (rounding == TRounding::HalfAway || mpz_odd_p(quotient.get_mpz_t())));
    if (up)
        quotient += sgn(coefficient);
    return quotient;
}

} // namespace

TExactDecimal::TExactDecimal(long long integer)
    : Coefficient(static_cast<long>(integer))
{
    Normalize();
}

TExactDecimal::TExactDecimal(mpz_class coefficient, long long exponent)
    : Coefficient(std::move(coefficient))
    , Exponent(exponent)
{
    Normalize();
}

void TExactDecimal::Normalize()
{
    if (Coefficient == 0) {
        Exponent = 0;
        return;
    }
    const long long first = Exponent + DigitCount(Coefficient) - 1;
    const long long lowest = 2 * FloorHalf(first) + 1 - (2 * MantissaPairs - 1);
    if (Exponent < lowest) {
        Coefficient = DropDigits(Coefficient, lowest - Exponent, TRounding::HalfAway);
        Exponent = lowest;
    }
    while (Coefficient != 0 && mpz_divisible_ui_p(Coefficient.get_mpz_t(), 10)) {
        mpz_divexact_ui(Coefficient.get_mpz_t(), Coefficient.get_mpz_t(), 10);
        ++Exponent;
    }
    if (Coefficient == 0)
        Exponent = 0;
}

std::optional<TExactDecimal> TExactDecimal::Parse(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string digits;
    long long fraction = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (!(digits.empty() && c == '0'))
                digits += c;
            if (point)
                ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    const bool anyDigit = !digits.empty() || text.substr(0, i).find('0') != std::string_view::npos;
    if (!anyDigit)
        return std::nullopt;
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        int exponentDigits = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++exponentDigits)
            exponent = exponent * 10 + (text[i] - '0');
        if (exponentDigits == 0 || exponentDigits > 3)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != text.size())
        return std::nullopt;
    if (digits.empty())
        return TExactDecimal();
    mpz_class coefficient(digits, 10);
    if (negative)
        coefficient = -coefficient;
    return TExactDecimal(std::move(coefficient), exponent - fraction);
}

TExactDecimal TExactDecimal::FromDouble(double value)
{
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Whole doubles from 2^63 to 2^64 are the results of 64-bit sums that overflowed: their
    // exact value is meant, not their shortest form.
    const bool beyondInt64 = magnitude >= 0x1p63 && magnitude < 0x1p64 && value == std::floor(value);
    const auto result = beyondInt64 ? std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 0)
                                    : std::to_chars(buffer, buffer + sizeof(buffer), value);
    return Parse(std::string_view(buffer, size_t(result.ptr - buffer))).value_or(TExactDecimal());
}

TExactDecimal operator+(const TExactDecimal& a, const TExactDecimal& b)
{
    if (a.IsZero())
        return b;
    if (b.IsZero())
        return a;
    const long long exponent = std::min(a.Exponent, b.Exponent);
    // A term far below the other's last kept digit only decides the rounding: it is cut to a
    // sticky digit there so the shift stays small.
    const TExactDecimal* big = &a;
    const TExactDecimal* small = &b;
    if (a.Magnitude() < b.Magnitude())
        std::swap(big, small);
    const long long keep = big->Magnitude() - 2 * MantissaPairs - 4;
    if (small->Magnitude() < keep && exponent < keep) {
        const mpz_class shifted = big->Coefficient * PowerOfTen(static_cast<unsigned long>(big->Exponent - (keep - 1)));
        return TExactDecimal(shifted + small->Sign(), keep - 1);
    }
    const mpz_class x = a.Coefficient * PowerOfTen(static_cast<unsigned long>(a.Exponent - exponent));
    const mpz_class y = b.Coefficient * PowerOfTen(static_cast<unsigned long>(b.Exponent - exponent));
    return TExactDecimal(x + y, exponent);
}

TExactDecimal TExactDecimal::operator-() const
{
    TExactDecimal negated = *this;
    negated.Coefficient = -negated.Coefficient;
    return negated;
}

TExactDecimal operator-(const TExactDecimal& a, const TExactDecimal& b)
{
    return a + -b;
}

TExactDecimal operator*(const TExactDecimal& a, const TExactDecimal& b)
{
    return TExactDecimal(a.Coefficient * b.Coefficient, a.Exponent + b.Exponent);
}

TExactDecimal operator/(const TExactDecimal& a, const TExactDecimal& b)
{
    if (a.IsZero())
        return TExactDecimal();
    const long long shift = std::max(0, QuotientDigits + DigitCount(b.Coefficient) - DigitCount(a.Coefficient));
    const mpz_class numerator = abs(a.Coefficient) * PowerOfTen(static_cast<unsigned long>(shift));
    mpz_class quotient;
    mpz_class remainder;
    const mpz_class divisor = abs(b.Coefficient);
    mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), numerator.get_mpz_t(), divisor.get_mpz_t());
    long long exponent = a.Exponent - b.Exponent - shift;
    if (remainder != 0) {
        // A sticky last digit: the quotient is not exact, so a tie at the rounding place is not one.
        quotient = quotient * 10 + 1;
        --exponent;
    }
    if (a.Sign() != b.Sign())
        quotient = -quotient;
    return TExactDecimal(std::move(quotient), exponent);
}

int TExactDecimal::Compare(const TExactDecimal& other) const
{
    if (Sign() != other.Sign())
        return Sign() < other.Sign() ? -1 : 1;
    if (Sign() == 0)
        return 0;
    const long long exponent = std::min(Exponent, other.Exponent);
    const mpz_class x = Coefficient * PowerOfTen(static_cast<unsigned long>(Exponent - exponent));
    const mpz_class y = other.Coefficient * PowerOfTen(static_cast<unsigned long>(other.Exponent - exponent));
    const int order = cmp(x, y);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

TExactDecimal TExactDecimal::Abs() const
{
    TExactDecimal result = *this;
    result.Coefficient = abs(result.Coefficient);
    return result;
}

TExactDecimal TExactDecimal::Scaled(int places, bool round) const
{
    if (Exponent >= -places)
        return *this;
    const long long count = -places - Exponent;
    if (count > DigitCount(Coefficient) + 1)
        return TExactDecimal();
    return TExactDecimal(DropDigits(Coefficient, count, round ? TRounding::HalfAway : TRounding::Truncate), -places);
}

TExactDecimal TExactDecimal::RoundedEven() const
{
    if (Exponent >= 0)
        return *this;
    if (-Exponent > DigitCount(Coefficient) + 1)
        return TExactDecimal();
    return TExactDecimal(DropDigits(Coefficient, -Exponent, TRounding::HalfEven), 0);
}

TExactDecimal TExactDecimal::Power(long long exponent) const
{
    TExactDecimal result(1);
    TExactDecimal base = *this;
    unsigned long long remaining = exponent < 0 ? 0ULL - static_cast<unsigned long long>(exponent) : static_cast<unsigned long long>(exponent);
    while (remaining > 0) {
        if (remaining & 1)
            result = result * base;
        remaining >>= 1;
        if (remaining > 0)
            base = base * base;
        // Far beyond NUMBER's range either way: the caller refuses or rounds to zero.
        if (std::llabs(base.Magnitude()) > 1000 || std::llabs(result.Magnitude()) > 1000)
            break;
    }
    return exponent < 0 ? TExactDecimal(1) / result : result;
}

int TExactDecimal::Magnitude() const
{
    return IsZero() ? 0 : int(Exponent + DigitCount(Coefficient) - 1);
}

bool TExactDecimal::FitsInt64() const
{
    if (Exponent < 0 || Exponent > 18)
        return false;
    const mpz_class value = Coefficient * PowerOfTen(static_cast<unsigned long>(Exponent));
    return mpz_fits_slong_p(value.get_mpz_t());
}

long long TExactDecimal::ToInt64() const
{
    const mpz_class value = Coefficient * PowerOfTen(static_cast<unsigned long>(Exponent));
    return mpz_get_si(value.get_mpz_t());
}

double TExactDecimal::ToDouble() const
{
    if (IsZero())
        return 0;
    std::string text = Coefficient.get_str() + "e" + std::to_string(Exponent);
    return std::strtod(text.c_str(), nullptr);
}

bool TExactDecimal::ExactInDouble() const
{
    // Fifteen significant digits always survive a double and its shortest text, except where
    // FromDouble reads a whole double's binary value rather than its shortest text (2^63 to
    // 2^64): 3037000500 * 3037000500 has 15 digits, but its double reads back as another number.
    const double nearest = ToDouble();
    const bool readBinary = std::fabs(nearest) >= 0x1p63 && std::fabs(nearest) < 0x1p64;
    if (!readBinary && DigitCount(Coefficient) <= 15 && Exponent > -290 && Exponent < 290)
        return true;
    return FromDouble(nearest).Compare(*this) == 0;
}

std::string TExactDecimal::ScaledDigits(int places) const
{
    const TExactDecimal rounded = Abs().Scaled(places, true);
    if (rounded.IsZero())
        return "0";
    return mpz_class(rounded.Coefficient).get_str() + std::string(static_cast<size_t>(rounded.Exponent + places), '0');
}

std::string TExactDecimal::ToText() const
{
    if (IsZero())
        return "0";
    const std::string digits = mpz_class(abs(Coefficient)).get_str();
    std::string text = Sign() < 0 ? "-" : "";
    if (Exponent >= 0)
        return text + digits + std::string(static_cast<size_t>(Exponent), '0');
    const long long whole = static_cast<long long>(digits.size()) + Exponent;
    if (whole <= 0)
        return text + "." + std::string(static_cast<size_t>(-whole), '0') + digits;
    return text + digits.substr(0, static_cast<size_t>(whole)) + "." + digits.substr(static_cast<size_t>(whole));
}

namespace {

// The first byte of every order key: bytes from elsewhere (a RAW value) rarely start so and
// also pass the strict reading below.
constexpr unsigned char OrderKeyMarker = 0xA7;
enum : unsigned char { NegativeKey = 1, ZeroKey = 2, PositiveKey = 3 };
// The place of the first digit, biased into two unsigned bytes.
constexpr int PlaceBias = 0x8000;
// Ends a negative number's inverted digits, so that a shorter one (-1.2) sorts after a longer
// one with the same start (-1.23).
constexpr unsigned char NegativeEnd = 0xFF;

unsigned char Inverted(unsigned char byte, bool negative)
{
    return negative ? static_cast<unsigned char>(0xFF - byte) : byte;
}

} // namespace

std::string TExactDecimal::OrderKey() const
{
    std::string key;
    key += char(OrderKeyMarker);
    if (IsZero()) {
        key += char(ZeroKey);
        return key;
    }
    const bool negative = Sign() < 0;
    key += char(negative ? NegativeKey : PositiveKey);
    const int place = Magnitude() + PlaceBias;
    key += char(Inverted(static_cast<unsigned char>(place >> 8), negative));
    key += char(Inverted(static_cast<unsigned char>(place & 0xFF), negative));
    const std::string digits = mpz_class(abs(Coefficient)).get_str();
    for (const char digit : digits)
        key += char(Inverted(static_cast<unsigned char>(digit), negative));
    if (negative)
        key += char(NegativeEnd);
    return key;
}

std::optional<TExactDecimal> TExactDecimal::FromOrderKey(std::string_view key)
{
    if (key.size() < 2 || static_cast<unsigned char>(key[0]) != OrderKeyMarker)
        return std::nullopt;
    const unsigned char sign = static_cast<unsigned char>(key[1]);
    if (sign == ZeroKey)
        return key.size() == 2 ? std::optional<TExactDecimal>(TExactDecimal()) : std::nullopt;
    if (sign != NegativeKey && sign != PositiveKey)
        return std::nullopt;
    const bool negative = sign == NegativeKey;
    const size_t end = key.size() - (negative ? 1 : 0);
    if (key.size() < 5 || (negative && static_cast<unsigned char>(key.back()) != NegativeEnd))
        return std::nullopt;
    const int place = (Inverted(static_cast<unsigned char>(key[2]), negative) << 8 | Inverted(static_cast<unsigned char>(key[3]), negative)) - PlaceBias;
    std::string digits;
    for (size_t i = 4; i < end; ++i) {
        const unsigned char digit = Inverted(static_cast<unsigned char>(key[i]), negative);
        if (digit < '0' || digit > '9')
            return std::nullopt;
        digits += char(digit);
    }
    // Only the canonical form: no leading or trailing zero, no more digits than Oracle keeps.
    if (digits.front() == '0' || digits.back() == '0' || digits.size() > size_t(2 * MantissaPairs) || place < -200 || place > 200)
        return std::nullopt;
    mpz_class coefficient(digits, 10);
    if (negative)
        coefficient = -coefficient;
    TExactDecimal number(std::move(coefficient), place - (long long)(digits.size()) + 1);
    if (number.OrderKey() != key)
        return std::nullopt;
    return number;
}
