// The key a grid sort compares a cell by, read once from the packed row: numbers, dates and
// texts compare without building a TOracleValue or a QString, in the order CompareCellValues
// gives. A text or binary key points into its row's block, so keys live only as long as the
// rows are left unchanged.
#pragma once

#include <QtGlobal>

struct TSortKey
{
    // Kinds that compare with each other share a rank; Nulls (and unassigned cells) rank last.
    enum TRank : quint8 { Number, Date, Text, Binary, Null };
    enum TForm : quint8 { Plain, IntegerNumber, FloatNumber, Latin1Text, Utf16Text };

    TRank Rank = Null;
    TForm Form = Plain;
    // A date's milliseconds since midnight; a text's length in characters, a binary's in bytes.
    quint32 Length = 0;
    union {
        qint64 Integer = 0; // also a date's Julian day
        double Float;
        const quint8* Bytes; // Latin-1 text, unaligned little-endian UTF-16 text, binary
    };
};

// Negative, zero or positive, as CompareCellValues would answer for the cells' values.
int CompareSortKeys(const TSortKey& a, const TSortKey& b);

// The key as one unsigned number whose order is the keys' order, for keys of one rank: numbers
// that a double holds exactly, or dates of a sane range, with Nulls as the largest number.
// False for texts, binaries and values outside those ranges.
bool OrderedNumber(const TSortKey& key, TSortKey::TRank rank, quint64& number);
