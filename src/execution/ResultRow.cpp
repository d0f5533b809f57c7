#include "ResultRow.h"

#include <QList>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

// Block layout: a u16 head (the cell count, and its top bit set when edited cells' first values
// follow the cells), then, for rows wider than IndexStride cells, the u32 payload offsets of
// cells IndexStride, 2 * IndexStride, ..., then per cell a tag byte and its data: float 8
// bytes, integer a zigzag varint, a date without time of day its day as a varint, a date-time
// its day and milliseconds, text as Latin-1 or UTF-16, binary and an exact decimal's digits
// (ASCII) with a varint length. Behind
// the cells, when present: a varint entry count, then per entry a varint cell index and the
// cell's first value encoded the same way. A cell is found by skipping at most IndexStride - 1
// cells from the nearest indexed one, so narrow rows need no index at all.
namespace {

enum TTag : quint8 { tUnassigned, tNull, tFloat, tInteger, tDateTime, tLatin1, tUtf16, tBinary, tDate, tDecimal };

constexpr int HeadSize = 2;
constexpr quint16 HasSavedBit = 0x8000;
constexpr int IndexStride = 16;

int IndexEntries(int count)
{
    return count > IndexStride ? (count - 1) / IndexStride : 0;
}

// The bytes of a row being packed. Each cell asks for room for its largest encoding first and
// then writes through a pointer, so packing a fetched row costs no capacity check per byte.
class TPackBuffer
{
public:
    void Clear() { Used = 0; }
    size_t Size() const { return Used; }
    const quint8* Data() const { return Bytes.data(); }
    quint8* Room(size_t bytes)
    {
        if (Used + bytes > Bytes.size())
            Bytes.resize(std::max(2 * Bytes.size(), Used + bytes));
        return Bytes.data() + Used;
    }
    // Marks the bytes up to end (inside the last room) as written.
    void Commit(const quint8* end) { Used = size_t(end - Bytes.data()); }

private:
    std::vector<quint8> Bytes;
    size_t Used = 0;
};

constexpr size_t MaxVarintBytes = 10;

quint8* PutVarint(quint8* out, quint64 v)
{
    while (v >= 0x80) {
        *out++ = quint8(v | 0x80);
        v >>= 7;
    }
    *out++ = quint8(v);
    return out;
}

quint64 GetVarint(const quint8*& p)
{
    quint64 v = 0;
    for (int shift = 0;; shift += 7) {
        const quint8 b = *p++;
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return v;
    }
}

template <class T>
quint8* PutRaw(quint8* out, const T& value)
{
    std::memcpy(out, &value, sizeof value);
    return out + sizeof value;
}

template <class T>
T GetRaw(const quint8* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Writes a tag, the length and the characters: one byte each when all of them are Latin-1,
// which is found while copying (one pass over the text), else UTF-16.
quint8* PutText(quint8* out, QStringView text)
{
    const qsizetype n = text.size();
    quint8* tag = out;
    out = PutVarint(out + 1, quint64(n));
    const char16_t* from = text.utf16();
    char16_t seen = 0;
    for (qsizetype i = 0; i < n; ++i) {
        out[i] = quint8(from[i]);
        seen |= from[i];
    }
    if (seen < 0x100) {
        *tag = tLatin1;
        return out + n;
    }
    *tag = tUtf16;
    std::memcpy(out, from, size_t(n) * 2);
    return out + 2 * n;
}

// Writes a tag, the length and the bytes.
quint8* PutBytes(quint8* out, TTag tag, const char* bytes, size_t n)
{
    *out++ = tag;
    out = PutVarint(out, n);
    std::memcpy(out, bytes, n);
    return out + n;
}

// A null pointer stands for an unassigned cell.
void Encode(TPackBuffer& buffer, const TOracleValue* cell)
{
    if (!cell) {
        quint8* out = buffer.Room(1);
        *out++ = tUnassigned;
        buffer.Commit(out);
        return;
    }
    switch (cell->Kind()) {
    case TOracleValue::Null: {
        quint8* out = buffer.Room(1);
        *out++ = tNull;
        buffer.Commit(out);
        break;
    }
    case TOracleValue::Float: {
        quint8* out = buffer.Room(1 + sizeof(double));
        *out++ = tFloat;
        buffer.Commit(PutRaw(out, cell->ToDouble()));
        break;
    }
    case TOracleValue::Integer: {
        quint8* out = buffer.Room(1 + MaxVarintBytes);
        *out++ = tInteger;
        const qint64 v = cell->ToInt64();
        buffer.Commit(PutVarint(out, (quint64(v) << 1) ^ quint64(v >> 63)));
        break;
    }
    case TOracleValue::DateTime: {
        const qint64 day = cell->DatePart().toJulianDay();
        const qint32 msecs = cell->TimePart().msecsSinceStartOfDay();
        quint8* out = buffer.Room(1 + 2 * sizeof(qint32));
        if (msecs == 0 && day >= 0) {
            *out++ = tDate;
            out = PutVarint(out, quint64(day));
        } else {
            *out++ = tDateTime;
            out = PutRaw(out, qint32(day));
            out = PutRaw(out, msecs);
        }
        buffer.Commit(out);
        break;
    }
    case TOracleValue::Text: {
        const QStringView text = cell->TextView();
        buffer.Commit(PutText(buffer.Room(1 + MaxVarintBytes + 2 * size_t(text.size())), text));
        break;
    }
    case TOracleValue::Decimal: {
        const QByteArray digits = cell->ToString().toLatin1();
        const size_t n = size_t(digits.size());
        buffer.Commit(PutBytes(buffer.Room(1 + MaxVarintBytes + n), tDecimal, digits.constData(), n));
        break;
    }
    case TOracleValue::Binary: {
        const QByteArray bytes = cell->ToBytes();
        const size_t n = size_t(bytes.size());
        buffer.Commit(PutBytes(buffer.Room(1 + MaxVarintBytes + n), tBinary, bytes.constData(), n));
        break;
    }
    }
}

void Encode(TPackBuffer& out, const TCellValue& cell)
{
    Encode(out, cell.IsAssigned() ? &cell.Value() : nullptr);
}

// Decodes the cell at p and moves p past it.
TCellValue Decode(const quint8*& p)
{
    switch (*p++) {
    case tNull:
        return TOracleValue();
    case tFloat:
        p += 8;
        return TOracleValue(GetRaw<double>(p - 8));
    case tInteger: {
        const quint64 z = GetVarint(p);
        return TOracleValue(qint64(z >> 1) ^ -qint64(z & 1));
    }
    case tDate:
        return TOracleValue(QDate::fromJulianDay(qint64(GetVarint(p))), QTime::fromMSecsSinceStartOfDay(0));
    case tDateTime:
        p += 8;
        return TOracleValue(QDate::fromJulianDay(GetRaw<qint32>(p - 8)),
                            QTime::fromMSecsSinceStartOfDay(GetRaw<qint32>(p - 4)));
    case tLatin1: {
        const qsizetype n = qsizetype(GetVarint(p));
        p += n;
        return TOracleValue(QString::fromLatin1(reinterpret_cast<const char*>(p - n), n));
    }
    case tUtf16: {
        const qsizetype n = qsizetype(GetVarint(p));
        QString s(n, Qt::Uninitialized);
        std::memcpy(s.data(), p, size_t(n) * 2);
        p += n * 2;
        return TOracleValue(s);
    }
    case tBinary: {
        const qsizetype n = qsizetype(GetVarint(p));
        p += n;
        return TOracleValue(QByteArray(reinterpret_cast<const char*>(p - n), n));
    }
    case tDecimal: {
        const qsizetype n = qsizetype(GetVarint(p));
        p += n;
        return TOracleValue::FromNumberText(QString::fromLatin1(reinterpret_cast<const char*>(p - n), n));
    }
    default:
        return TCellValue();
    }
}

// Moves p past the cell at p without building its value.
void Skip(const quint8*& p)
{
    switch (*p++) {
    case tFloat:
    case tDateTime:
        p += 8;
        break;
    case tInteger:
    case tDate:
        GetVarint(p);
        break;
    case tLatin1:
    case tBinary:
    case tDecimal:
        p += GetVarint(p);
        break;
    case tUtf16:
        p += 2 * GetVarint(p);
        break;
    default:
        break;
    }
}

// The cells of a row, encoded, with the payload offsets of the indexed ones, and the edited
// cells' first values; kept per thread, as rows are built once per fetched row.
struct TEncoder
{
    TPackBuffer Payload;
    std::vector<quint32> Index;
    int Count = 0;

    void Start()
    {
        Payload.Clear();
        Index.clear();
        Count = 0;
    }
    void Add(const TOracleValue* cell)
    {
        if (Count > 0 && Count % IndexStride == 0)
            Index.push_back(quint32(Payload.Size()));
        Encode(Payload, cell);
        ++Count;
    }
    std::unique_ptr<quint8[]> Pack(const QList<std::pair<int, TCellValue>>& saved = {})
    {
        if (!saved.isEmpty()) {
            Payload.Commit(PutVarint(Payload.Room(MaxVarintBytes), quint64(saved.size())));
            for (const auto& [cell, value] : saved) {
                Payload.Commit(PutVarint(Payload.Room(MaxVarintBytes), quint64(cell)));
                Encode(Payload, value);
            }
        }
        const size_t indexBytes = Index.size() * sizeof(quint32);
        auto block = std::make_unique_for_overwrite<quint8[]>(HeadSize + indexBytes + Payload.Size());
        const quint16 head = quint16(Count) | (saved.isEmpty() ? 0 : HasSavedBit);
        std::memcpy(block.get(), &head, HeadSize);
        if (indexBytes)
            std::memcpy(block.get() + HeadSize, Index.data(), indexBytes);
        if (Payload.Size())
            std::memcpy(block.get() + HeadSize + indexBytes, Payload.Data(), Payload.Size());
        return block;
    }
};

TEncoder& ThreadEncoder()
{
    thread_local TEncoder encoder;
    return encoder;
}

quint16 Head(const quint8* block)
{
    return GetRaw<quint16>(block);
}

const quint8* Payload(const quint8* block)
{
    return block + HeadSize + IndexEntries(Head(block) & ~HasSavedBit) * sizeof(quint32);
}

// Where the encoded cell starts; cell must be below the stored count.
const quint8* CellAt(const quint8* block, int cell)
{
    const quint8* p = Payload(block);
    if (cell >= IndexStride)
        p += GetRaw<quint32>(block + HeadSize + (cell / IndexStride - 1) * sizeof(quint32));
    for (int skipped = cell % IndexStride; skipped > 0; --skipped)
        Skip(p);
    return p;
}

}

ResultRow::ResultRow(int count, const TOracleValue* values)
{
    TEncoder& encoder = ThreadEncoder();
    encoder.Start();
    for (int i = 0; i < count; ++i)
        encoder.Add(&values[i]);
    Block = encoder.Pack();
}

int ResultRow::StoredCells() const
{
    return Block ? Head(Block.get()) & ~HasSavedBit : 0;
}

TCellValue ResultRow::Value(int cell) const
{
    if (cell < 0 || cell >= StoredCells())
        return TCellValue();
    const quint8* p = CellAt(Block.get(), cell);
    return Decode(p);
}

TSortKey ResultRow::SortKey(int cell) const
{
    TSortKey key;
    if (cell < 0 || cell >= StoredCells())
        return key;
    const quint8* p = CellAt(Block.get(), cell);
    switch (*p++) {
    case tFloat:
        key.Rank = TSortKey::Number;
        key.Form = TSortKey::FloatNumber;
        key.Float = GetRaw<double>(p);
        break;
    case tInteger: {
        const quint64 z = GetVarint(p);
        key.Rank = TSortKey::Number;
        key.Form = TSortKey::IntegerNumber;
        key.Integer = qint64(z >> 1) ^ -qint64(z & 1);
        break;
    }
    case tDate:
        key.Rank = TSortKey::Date;
        key.Integer = qint64(GetVarint(p));
        break;
    case tDateTime:
        key.Rank = TSortKey::Date;
        key.Integer = GetRaw<qint32>(p);
        key.Length = quint32(GetRaw<qint32>(p + 4));
        break;
    case tLatin1:
    case tUtf16:
        key.Rank = TSortKey::Text;
        key.Form = p[-1] == tLatin1 ? TSortKey::Latin1Text : TSortKey::Utf16Text;
        key.Length = quint32(GetVarint(p));
        key.Bytes = p;
        break;
    case tBinary:
        key.Rank = TSortKey::Binary;
        key.Length = quint32(GetVarint(p));
        key.Bytes = p;
        break;
    default: // Null or unassigned
        break;
    }
    return key;
}

namespace {

using TSavedEntries = QList<std::pair<int, TCellValue>>;

// Where the cells end: the saved entries, when present, start there.
const quint8* CellsEnd(const quint8* block)
{
    const int count = Head(block) & ~HasSavedBit;
    if (count == 0)
        return Payload(block);
    const quint8* p = CellAt(block, count - 1);
    Skip(p);
    return p;
}

TSavedEntries SavedEntries(const quint8* block)
{
    TSavedEntries entries;
    if (!block || !(Head(block) & HasSavedBit))
        return entries;
    const quint8* p = CellsEnd(block);
    for (quint64 n = GetVarint(p); n > 0; --n) {
        const int cell = int(GetVarint(p));
        entries.append({cell, Decode(p)});
    }
    return entries;
}

std::unique_ptr<quint8[]> PackRow(const QList<TCellValue>& cells, const TSavedEntries& saved)
{
    TEncoder& encoder = ThreadEncoder();
    encoder.Start();
    for (const TCellValue& cell : cells)
        encoder.Add(cell.IsAssigned() ? &cell.Value() : nullptr);
    return encoder.Pack(saved);
}

}

// Edits are rare and come one at a time, so the row is simply packed anew on each.
void ResultRow::SetValue(int cell, const TCellValue& value)
{
    Q_ASSERT(cell >= 0 && cell < MaxCells);
    QList<TCellValue> cells;
    for (int i = 0; i < std::max(StoredCells(), cell + 1); ++i)
        cells << (i == cell ? value : Value(i));
    Block = PackRow(cells, SavedEntries(Block.get()));
}

TCellValue ResultRow::SavedValue(int cell) const
{
    for (const auto& [savedCell, value] : SavedEntries(Block.get()))
        if (savedCell == cell)
            return value;
    return TCellValue();
}

void ResultRow::SaveValue(int cell)
{
    TSavedEntries saved = SavedEntries(Block.get());
    const auto existing = std::find_if(saved.begin(), saved.end(), [cell](const auto& entry) { return entry.first == cell; });
    if (existing != saved.end())
        existing->second = Value(cell);
    else
        saved.append({cell, Value(cell)});
    QList<TCellValue> cells;
    for (int i = 0; i < StoredCells(); ++i)
        cells << Value(i);
    Block = PackRow(cells, saved);
}
