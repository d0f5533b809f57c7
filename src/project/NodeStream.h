// The project file's node stream: a chunked binary form of the query tree (header, then one
// record per node holding its tree state, the program's name and SQL text, and its caption).
// Plain data in and out, so the format is tested apart from the tree widget.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

class ENodeStreamError : public std::runtime_error
{
public:
    explicit ENodeStreamError(const char* message);
};

enum TNodeState : quint16 {
    nsInitialized = 1 << 0,
    nsExpanded = 1 << 5,
    nsHasChildren = 1 << 6,
    nsVisible = 1 << 7,
    nsSelected = 1 << 8,
};

struct TStreamNode
{
    QString Name;
    std::optional<QString> SqlText; // none: an empty query
    quint16 States = nsInitialized | nsVisible;
    qint32 Height = 18;
    quint8 Align = 50;
    quint8 CheckState = 0;
    quint8 CheckType = 0;
    std::vector<TStreamNode> Children;
};

// Writes the version 2 form. States are written as given, except that the has-children bit
// follows the children, a node with children is marked initialised (else a reader skips them)
// and the bits that are always zero are cleared; height, alignment and
// check bytes are the tree's defaults (see NodeStreamWriter.h for writing from another tree).
QByteArray WriteNodeStream(const std::vector<TStreamNode>& roots);

// Reads versions 1 and 2. On a damaged stream it throws ENodeStreamError with the user's
// message; roots then holds the nodes read before the damage.
void ReadNodeStream(QByteArrayView bytes, std::vector<TStreamNode>& roots);

// SQL text is stored as UTF-8; text that is not valid UTF-8 came from a Windows code page
// and is read as Windows-1252.
QString DecodeSqlText(QByteArrayView bytes);

// Deepest nesting the reader accepts; deeper streams are refused as damaged. The query tree
// never grows deeper (TQueryTreeModel::FitsUnder), so whatever it writes reads back.
inline constexpr int MaxNodeDepth = 200;

// Levels of a node and its descendants: 1 for a node without children.
int StreamNodeHeight(const TStreamNode& node);
