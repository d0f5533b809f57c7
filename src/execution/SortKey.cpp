#include "SortKey.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

template <class T>
int Sign(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

char16_t Utf16At(const quint8* bytes, quint32 i)
{
    return char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

char16_t CharAt(const TSortKey& key, quint32 i)
{
    return key.Form == TSortKey::Latin1Text ? char16_t(key.Bytes[i]) : Utf16At(key.Bytes, i);
}

// Code unit by code unit, as QString::compare does.
int CompareTexts(const TSortKey& a, const TSortKey& b)
{
    const quint32 common = std::min(a.Length, b.Length);
    if (a.Form == TSortKey::Latin1Text && b.Form == TSortKey::Latin1Text) {
        if (const int bytes = std::memcmp(a.Bytes, b.Bytes, common))
            return bytes;
    } else {
        for (quint32 i = 0; i < common; ++i)
            if (const char16_t ca = CharAt(a, i), cb = CharAt(b, i); ca != cb)
                return ca < cb ? -1 : 1;
    }
    return Sign(a.Length, b.Length);
}

}

int CompareSortKeys(const TSortKey& a, const TSortKey& b)
{
    if (a.Rank != b.Rank)
        return a.Rank - b.Rank;
    switch (a.Rank) {
    case TSortKey::Number:
        if (a.Form == TSortKey::IntegerNumber && b.Form == TSortKey::IntegerNumber)
            return Sign(a.Integer, b.Integer);
        return Sign(a.Form == TSortKey::IntegerNumber ? double(a.Integer) : a.Float,
                    b.Form == TSortKey::IntegerNumber ? double(b.Integer) : b.Float);
    case TSortKey::Date: {
        const int byDay = Sign(a.Integer, b.Integer);
        return byDay != 0 ? byDay : Sign(a.Length, b.Length);
    }
    case TSortKey::Text:
        return CompareTexts(a, b);
    case TSortKey::Binary: {
        if (const int bytes = std::memcmp(a.Bytes, b.Bytes, std::min(a.Length, b.Length)))
            return bytes;
        return Sign(a.Length, b.Length);
    }
    case TSortKey::Null:
        break;
    }
    return 0;
}

bool OrderedNumber(const TSortKey& key, TSortKey::TRank rank, quint64& number)
{
    constexpr quint64 SignBit = quint64(1) << 63;
    constexpr qint64 ExactInDouble = qint64(1) << 53;
    constexpr qint64 DayRange = qint64(1) << 35;
    constexpr qint64 MillisecondsPerDay = 86400000;
    if (key.Rank == TSortKey::Null) {
        number = ~quint64(0);
        return true;
    }
    if (key.Rank != rank)
        return false;
    if (rank == TSortKey::Date) {
        if (key.Integer <= -DayRange || key.Integer >= DayRange)
            return false;
        number = quint64(key.Integer + DayRange) * MillisecondsPerDay + key.Length;
        return true;
    }
    if (rank != TSortKey::Number)
        return false;
    double value = key.Float;
    if (key.Form == TSortKey::IntegerNumber) {
        // Integers compare with each other exactly; as doubles they do only within 2^53.
        if (key.Integer <= -ExactInDouble || key.Integer >= ExactInDouble)
            return false;
        value = double(key.Integer);
    }
    if (std::isnan(value))
        return false;
    if (value == 0)
        value = 0; // -0 equals 0
    const quint64 bits = std::bit_cast<quint64>(value);
    // Negative doubles order backwards by their bits; flipping them all puts them first.
    number = (bits & SignBit) ? ~bits : bits | SignBit;
    return true;
}
