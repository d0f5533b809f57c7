// Reading of the node stream. Every length in the stream is checked against the bytes that are
// really there, so a damaged file ends in an error message, never in a read past the end.
#include "NodeStream.h"

#include <QtEndian>

namespace {
constexpr qint32 NodeChunk = 1;
constexpr qint32 BaseChunk = 2;
constexpr qint32 CaptionChunk = 3;
constexpr qint32 DataChunk = 4;

constexpr const char* NotEnoughData = "Unable to load tree structure, not enough data available.";
constexpr const char* WrongFormat = "Unable to load tree structure, the format is wrong.";
constexpr const char* UnknownVersion = "Unable to load tree structure, the version is unknown.";
constexpr const char* AnchorMissing = "Stream data corrupt. A node's anchor chunk is missing.";
constexpr const char* DataAfterEnd = "Stream data corrupt. Unexpected data after node's end position.";
constexpr const char* NestedTooDeep = "Stream data corrupt. The nodes are nested too deeply.";

class TReader
{
public:
    TReader(QByteArrayView bytes, int version)
        : Bytes(bytes), Version(version)
    {
    }

    qsizetype Pos = 0;

    bool AtEnd() const { return Pos >= Bytes.size(); }

    template <typename T>
    T Read(qsizetype limit)
    {
        Need(sizeof(T), limit);
        const T value = qFromLittleEndian<T>(Bytes.data() + Pos);
        Pos += sizeof(T);
        return value;
    }

    QString ReadUtf16(qsizetype units, qsizetype limit)
    {
        Need(units * 2, limit);
        QString text(units, Qt::Uninitialized);
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(Bytes.data() + Pos + 2 * i));
        Pos += units * 2;
        return text;
    }

    void ReadNode(TStreamNode& node, qsizetype limit, int depth)
    {
        if (depth > MaxNodeDepth)
            throw ENodeStreamError(NestedTooDeep);
        if (Read<qint32>(limit) != NodeChunk)
            throw ENodeStreamError(AnchorMissing);
        const qsizetype claimedEnd = ChunkEnd(limit);
        const qsizetype end = qMin(claimedEnd, Bytes.size());
        constexpr qsizetype ChunkHeaderSize = 8;
        while (end - Pos >= ChunkHeaderSize) {
            const auto type = Read<qint32>(end);
            const qsizetype chunkClaimedEnd = ChunkEnd(end);
            const qsizetype chunkEnd = qMin(chunkClaimedEnd, Bytes.size());
            switch (type) {
            case BaseChunk:
                ReadBase(node, chunkEnd, depth);
                break;
            case DataChunk:
                ReadData(node, chunkEnd);
                break;
            case CaptionChunk: {
                // The caption comes in through the rename path: an empty one keeps the name.
                const QString caption = ReadUtf16((chunkEnd - Pos) / 2, chunkEnd);
                if (!caption.isEmpty())
                    node.Name = caption;
                break;
            }
            default:
                break;
            }
            if (type != BaseChunk)
                Pos = chunkClaimedEnd;
        }
        if (claimedEnd > Bytes.size())
            throw ENodeStreamError(NotEnoughData);
        if (Pos != end)
            throw ENodeStreamError(DataAfterEnd);
    }

private:
    void Need(qsizetype count, qsizetype limit) const
    {
        // Limits lie within the bytes: past the file's end is missing data, past a record's
        // end is a damaged record.
        if (count < 0 || (limit == Bytes.size() && count > limit - Pos))
            throw ENodeStreamError(NotEnoughData);
        if (count > limit - Pos)
            throw ENodeStreamError(DataAfterEnd);
    }

    // Reads a chunk's size field and returns where the chunk claims to end. Within a record
    // that claim must hold; at the top level it may run past a truncated file, so that the
    // record's leading chunks are still read before the missing data is reported.
    qsizetype ChunkEnd(qsizetype limit)
    {
        const auto size = Read<qint32>(limit);
        if (size < 0)
            throw ENodeStreamError(DataAfterEnd);
        if (limit < Bytes.size() && size > limit - Pos)
            throw ENodeStreamError(DataAfterEnd);
        return Pos + size;
    }

    void ReadBase(TStreamNode& node, qsizetype end, int depth)
    {
        const auto childCount = Read<qint32>(end);
        node.Height = Read<qint32>(end);
        if (Version >= 2) {
            node.States = Read<quint16>(end);
        } else {
            const auto low = Read<quint8>(end);
            node.States = low | ((low & 0x80) ? nsSelected : nsVisible);
        }
        node.Align = Read<quint8>(end);
        node.CheckState = Read<quint8>(end);
        node.CheckType = Read<quint8>(end);
        if (Version >= 2)
            Read<qint32>(end);
        if (!(node.States & nsInitialized))
            return;
        for (qint32 i = 0; i < childCount; ++i) {
            node.Children.emplace_back();
            ReadNode(node.Children.back(), end, depth + 1);
        }
    }

    void ReadData(TStreamNode& node, qsizetype end)
    {
        const auto nameLength = Read<qint32>(end);
        node.Name = ReadUtf16(nameLength, end);
        const auto textSize = Read<qint32>(end);
        if (textSize == 0)
            return;
        Need(textSize, end);
        QByteArrayView text = Bytes.sliced(Pos, textSize);
        const qsizetype zero = text.indexOf('\0');
        node.SqlText = DecodeSqlText(zero >= 0 ? text.first(zero) : text);
    }

    QByteArrayView Bytes;
    int Version;
};
}

void ReadNodeStream(QByteArrayView bytes, std::vector<TStreamNode>& roots)
{
    if (bytes.size() < 12)
        throw ENodeStreamError(NotEnoughData);
    const auto unit = [&](int index) { return qFromLittleEndian<quint16>(bytes.data() + 2 * index); };
    if (unit(0) != 0x2045 || unit(1) != 'V' || unit(2) != 'T' || unit(5) != 0x2046)
        throw ENodeStreamError(WrongFormat);
    const int version = unit(3);
    if (version > 2)
        throw ENodeStreamError(UnknownVersion);

    TReader reader(bytes, version);
    reader.Pos = 12;
    const qsizetype end = bytes.size();
    if (version >= 2) {
        const auto count = reader.Read<qint32>(end);
        for (qint32 i = 0; i < count && !reader.AtEnd(); ++i) {
            roots.emplace_back();
            reader.ReadNode(roots.back(), end, 1);
        }
    } else {
        while (!reader.AtEnd()) {
            roots.emplace_back();
            reader.ReadNode(roots.back(), end, 1);
        }
    }
}
