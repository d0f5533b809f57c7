#include "ResultRow.h"

#include <QList>

#include <algorithm>
#include <cstring>
#include <vector>

// Block layout: u32 payload size, u16 cell count, u8 offset width (2 or 4), then count + 1
// offsets into the payload (the last one its end), then per cell a tag byte and its data:
// float and date-time 8 bytes, integer a zigzag varint, text as Latin-1 or UTF-16 and binary
// with a varint length. A date-time keeps its day and time of day, as DATE has no time zone.
namespace {

enum TTag : quint8 { tUnassigned, tNull, tFloat, tInteger, tDateTime, tLatin1, tUtf16, tBinary };

constexpr int HeaderSize = 7;

void PutVarint(std::vector<quint8>& out, quint64 v)
{
    while (v >= 0x80) {
        out.push_back(quint8(v | 0x80));
        v >>= 7;
    }
    out.push_back(quint8(v));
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
void PutRaw(std::vector<quint8>& out, const T& value)
{
    const auto* bytes = reinterpret_cast<const quint8*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

template <class T>
T GetRaw(const quint8* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

bool IsLatin1(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

// A null pointer stands for an unassigned cell.
void Encode(std::vector<quint8>& out, const TOracleValue* cell)
{
    if (!cell) {
        out.push_back(tUnassigned);
        return;
    }
    switch (cell->Kind()) {
    case TOracleValue::Null:
        out.push_back(tNull);
        break;
    case TOracleValue::Float:
        out.push_back(tFloat);
        PutRaw(out, cell->ToDouble());
        break;
    case TOracleValue::Integer: {
        out.push_back(tInteger);
        const qint64 v = cell->ToInt64();
        PutVarint(out, (quint64(v) << 1) ^ quint64(v >> 63));
        break;
    }
    case TOracleValue::DateTime: {
        out.push_back(tDateTime);
        PutRaw(out, qint32(cell->DatePart().toJulianDay()));
        PutRaw(out, qint32(cell->TimePart().msecsSinceStartOfDay()));
        break;
    }
    case TOracleValue::Text: {
        const QString s = cell->ToString();
        if (IsLatin1(s)) {
            out.push_back(tLatin1);
            PutVarint(out, quint64(s.size()));
            const size_t at = out.size();
            out.resize(at + size_t(s.size()));
            std::transform(s.cbegin(), s.cend(), out.begin() + qsizetype(at), [](QChar c) { return quint8(c.unicode()); });
        } else {
            out.push_back(tUtf16);
            PutVarint(out, quint64(s.size()));
            const auto* bytes = reinterpret_cast<const quint8*>(s.utf16());
            out.insert(out.end(), bytes, bytes + s.size() * 2);
        }
        break;
    }
    case TOracleValue::Binary: {
        out.push_back(tBinary);
        const QByteArray b = cell->ToBytes();
        PutVarint(out, quint64(b.size()));
        out.insert(out.end(), b.begin(), b.end());
        break;
    }
    }
}

TCellValue Decode(const quint8* p)
{
    switch (*p++) {
    case tNull:
        return TOracleValue();
    case tFloat:
        return TOracleValue(GetRaw<double>(p));
    case tInteger: {
        const quint64 z = GetVarint(p);
        return TOracleValue(qint64(z >> 1) ^ -qint64(z & 1));
    }
    case tDateTime:
        return TOracleValue(QDate::fromJulianDay(GetRaw<qint32>(p)),
                            QTime::fromMSecsSinceStartOfDay(GetRaw<qint32>(p + 4)));
    case tLatin1: {
        const qsizetype n = qsizetype(GetVarint(p));
        return TOracleValue(QString::fromLatin1(reinterpret_cast<const char*>(p), n));
    }
    case tUtf16: {
        const qsizetype n = qsizetype(GetVarint(p));
        QString s(n, Qt::Uninitialized);
        std::memcpy(s.data(), p, size_t(n) * 2);
        return TOracleValue(s);
    }
    case tBinary: {
        const qsizetype n = qsizetype(GetVarint(p));
        return TOracleValue(QByteArray(reinterpret_cast<const char*>(p), n));
    }
    default:
        return TCellValue();
    }
}

// Packs the encoded cells (with their payload offsets) into one block.
std::unique_ptr<quint8[]> Pack(const std::vector<quint8>& payload, const std::vector<quint32>& offsets)
{
    const int count = int(offsets.size()) - 1;
    const quint8 width = payload.size() < 0x10000 ? 2 : 4;
    const size_t size = HeaderSize + offsets.size() * width + payload.size();
    auto block = std::make_unique_for_overwrite<quint8[]>(size);
    const quint32 payloadSize = quint32(payload.size());
    const quint16 cellCount = quint16(count);
    std::memcpy(block.get(), &payloadSize, 4);
    std::memcpy(block.get() + 4, &cellCount, 2);
    block[6] = width;
    quint8* p = block.get() + HeaderSize;
    for (quint32 offset : offsets) {
        if (width == 2) {
            const quint16 o = quint16(offset);
            std::memcpy(p, &o, 2);
        } else {
            std::memcpy(p, &offset, 4);
        }
        p += width;
    }
    if (!payload.empty())
        std::memcpy(p, payload.data(), payload.size());
    return block;
}

// Encodes cells 0 to count-1, as pointers cellAt gives them (null when unassigned), and packs
// them. The scratch buffers are kept per thread, as rows are built once per fetched row.
template <class TCellAt>
std::unique_ptr<quint8[]> PackCells(int count, TCellAt&& cellAt)
{
    thread_local std::vector<quint8> payload;
    thread_local std::vector<quint32> offsets;
    payload.clear();
    offsets.clear();
    for (int i = 0; i < count; ++i) {
        offsets.push_back(quint32(payload.size()));
        Encode(payload, cellAt(i));
    }
    offsets.push_back(quint32(payload.size()));
    return Pack(payload, offsets);
}

}

ResultRow::ResultRow(int count, const TOracleValue* values)
    : Block(PackCells(count, [values](int i) { return &values[i]; }))
{
}

int ResultRow::StoredCells() const
{
    if (!Block)
        return 0;
    quint16 count;
    std::memcpy(&count, Block.get() + 4, 2);
    return count;
}

TCellValue ResultRow::Value(int cell) const
{
    if (cell < 0 || cell >= StoredCells())
        return TCellValue();
    const quint8 width = Block[6];
    const quint8* entry = Block.get() + HeaderSize + cell * width;
    quint32 offset;
    if (width == 2)
        offset = GetRaw<quint16>(entry);
    else
        offset = GetRaw<quint32>(entry);
    const quint8* payload = Block.get() + HeaderSize + (StoredCells() + 1) * width;
    return Decode(payload + offset);
}

void ResultRow::SetValue(int cell, const TCellValue& value)
{
    Q_ASSERT(cell >= 0 && cell < MaxCells);
    // Edits are rare and come one at a time, so the row is simply packed anew.
    QList<TCellValue> cells;
    for (int i = 0; i < std::max(StoredCells(), cell + 1); ++i)
        cells << (i == cell ? value : Value(i));
    Block = PackCells(int(cells.size()), [&cells](int i) { return cells[i].IsAssigned() ? &cells[i].Value() : nullptr; });
}

TCellValue ResultRow::SavedValue(int cell) const
{
    return Saved ? Saved->value(cell) : TCellValue();
}

void ResultRow::SaveValue(int cell)
{
    if (!Saved)
        Saved = std::make_unique<QHash<int, TCellValue>>();
    Saved->insert(cell, Value(cell));
}
