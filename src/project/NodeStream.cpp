#include "NodeStream.h"
#include "NodeStreamWriter.h"

#include <QStringDecoder>

ENodeStreamError::ENodeStreamError(const char* message)
    : std::runtime_error(message)
{
}

namespace {
struct TStreamNodeView
{
    int ChildCount(const TStreamNode* node) const { return static_cast<int>(node->Children.size()); }
    const TStreamNode* Child(const TStreamNode* node, int row) const { return &node->Children[row]; }
    const QString& Name(const TStreamNode* node) const { return node->Name; }
    const std::optional<QString>& SqlText(const TStreamNode* node) const { return node->SqlText; }
    quint16 States(const TStreamNode* node) const { return node->States; }
};

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; unassigned bytes map to themselves.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
}

QByteArray WriteNodeStream(const std::vector<TStreamNode>& roots)
{
    std::vector<const TStreamNode*> nodes;
    nodes.reserve(roots.size());
    for (const TStreamNode& node : roots)
        nodes.push_back(&node);
    return WriteNodeTree(TStreamNodeView(), nodes);
}

int StreamNodeHeight(const TStreamNode& node)
{
    int below = 0;
    for (const TStreamNode& child : node.Children)
        below = std::max(below, StreamNodeHeight(child));
    return below + 1;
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
