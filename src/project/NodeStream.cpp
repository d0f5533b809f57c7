#include "NodeStream.h"

#include <QStringDecoder>
#include <QtEndian>

ENodeStreamError::ENodeStreamError(const char* message)
    : std::runtime_error(message)
{
}

namespace {
constexpr qint32 NodeChunk = 1;
constexpr qint32 BaseChunk = 2;
constexpr qint32 CaptionChunk = 3;
constexpr qint32 DataChunk = 4;
constexpr quint16 AlwaysZeroStates = (1 << 1) | (1 << 2) | (1 << 4) | (1 << 9) | (1 << 13);

template <typename T>
void Append(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

void AppendUtf16(QByteArray& out, const QString& text)
{
    for (QChar unit : text)
        Append<quint16>(out, unit.unicode());
}

// Starts a chunk and returns the offset of its size field, patched by EndChunk.
qsizetype BeginChunk(QByteArray& out, qint32 type)
{
    Append(out, type);
    const qsizetype sizeField = out.size();
    Append<qint32>(out, 0);
    return sizeField;
}

void EndChunk(QByteArray& out, qsizetype sizeField)
{
    const auto size = static_cast<qint32>(out.size() - sizeField - 4);
    qToLittleEndian(size, out.data() + sizeField);
}

void WriteNode(QByteArray& out, const TStreamNode& node)
{
    const qsizetype record = BeginChunk(out, NodeChunk);

    const qsizetype base = BeginChunk(out, BaseChunk);
    quint16 states = node.States & ~AlwaysZeroStates;
    states = node.Children.empty() ? (states & ~nsHasChildren) : (states | nsHasChildren);
    Append(out, static_cast<qint32>(node.Children.size()));
    Append(out, node.Height);
    Append(out, states);
    Append(out, node.Align);
    Append(out, node.CheckState);
    Append(out, node.CheckType);
    Append<qint32>(out, 0);
    for (const TStreamNode& child : node.Children)
        WriteNode(out, child);
    EndChunk(out, base);

    const qsizetype data = BeginChunk(out, DataChunk);
    Append(out, static_cast<qint32>(node.Name.size()));
    AppendUtf16(out, node.Name);
    if (node.SqlText) {
        const QByteArray text = EncodeSqlText(*node.SqlText);
        Append(out, static_cast<qint32>(text.size() + 1));
        out.append(text);
        out.append('\0');
    } else {
        Append<qint32>(out, 0);
    }
    EndChunk(out, data);

    if (!node.Name.isEmpty()) {
        const qsizetype caption = BeginChunk(out, CaptionChunk);
        AppendUtf16(out, node.Name);
        EndChunk(out, caption);
    }
    EndChunk(out, record);
}

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; unassigned bytes map to themselves.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
}

QByteArray WriteNodeStream(const std::vector<TStreamNode>& roots)
{
    QByteArray out;
    for (char16_t unit : {u'\x2045', u'V', u'T', u'\x0002', u' ', u'\x2046'})
        Append<quint16>(out, unit);
    Append(out, static_cast<qint32>(roots.size()));
    for (const TStreamNode& node : roots)
        WriteNode(out, node);
    return out;
}

QByteArray EncodeSqlText(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // The stored text ends at its first zero byte, so the text cannot hold one.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

QString DecodeSqlText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text.append(value >= 0x80 && value < 0xA0 ? QChar(Windows1252High[value - 0x80]) : QChar(value));
    }
    return text;
}
