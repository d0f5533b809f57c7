// Oracle's NUMBER as an exact decimal: a whole coefficient times a power of ten, kept to the 40
// significant digits (20 base-100 digits) Oracle keeps, so 1/3 has forty 3s and integers of 38
// digits stay whole. GMP does the big-integer work.
#pragma once

#include <gmpxx.h>

#include <optional>
#include <string>
#include <string_view>

class TExactDecimal
{
public:
    TExactDecimal() = default;
    explicit TExactDecimal(long long integer);

    // Oracle's number text: blanks around, a sign, digits with at most one point, an optional
    // exponent. Empty for anything else.
    static std::optional<TExactDecimal> Parse(std::string_view text);
    // The shortest decimal that reads back as this double.
    static TExactDecimal FromDouble(double value);

    friend TExactDecimal operator+(const TExactDecimal& a, const TExactDecimal& b);
    friend TExactDecimal operator-(const TExactDecimal& a, const TExactDecimal& b);
    friend TExactDecimal operator*(const TExactDecimal& a, const TExactDecimal& b);
    // b must not be zero.
    friend TExactDecimal operator/(const TExactDecimal& a, const TExactDecimal& b);
    TExactDecimal operator-() const;

    // -1, 0 or 1.
    int Compare(const TExactDecimal& other) const;
    int Sign() const { return sgn(Coefficient); }
    bool IsZero() const { return Sign() == 0; }
    bool IsWhole() const { return Exponent >= 0; }
    TExactDecimal Abs() const;

    // Rounded half away from zero (round) or truncated to places digits after the point, before
    // it when places is negative.
    TExactDecimal Scaled(int places, bool round) const;
    // The nearest whole number, the even one at a tie.
    TExactDecimal RoundedEven() const;
    // base ** exponent, rounded to Oracle's digits after each step.
    TExactDecimal Power(long long exponent) const;

    // Ten to the power of the value's first digit's place: 0 for 1..9, 2 for 100, -1 for .5.
    int Magnitude() const;
    bool FitsInt64() const;
    long long ToInt64() const; // when FitsInt64
    double ToDouble() const;
    // True when ToDouble reads back as this very value: a double carries it without loss.
    bool ExactInDouble() const;

    // Plain digits as Oracle writes a number without a model: no exponent, no trailing zeros
    // after the point, no zero before it (".5", "-.25", "100000000000000000000").
    std::string ToText() const;
    // The digits of |value| * 10^places rounded half away from zero to a whole number: "0"
    // for zero.
    std::string ScaledDigits(int places) const;

    // Bytes whose order as bytes (memcmp, shorter first on a common start) is the order of the
    // numbers: a marker byte, the sign, the place of the first digit and the digits, all
    // inverted for negative numbers. Equal numbers give equal bytes.
    std::string OrderKey() const;
    // The number behind OrderKey's bytes; empty for bytes OrderKey never writes.
    static std::optional<TExactDecimal> FromOrderKey(std::string_view key);

private:
    TExactDecimal(mpz_class coefficient, long long exponent);
    // Drops trailing zeros of the coefficient and rounds to Oracle's 40 digits.
    void Normalize();

    mpz_class Coefficient;
    long long Exponent = 0;
};
