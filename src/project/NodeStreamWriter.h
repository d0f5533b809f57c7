// Writing of the node stream straight from any tree, so the query tree saves without first
// copying itself. A tree is read through a view with these members, for its node handle N:
//   int ChildCount(N), N Child(N, int), const QString& Name(N),
//   const std::optional<QString>& SqlText(N), quint16 States(N).
#pragma once

#include "project/NodeStream.h"

#include <QStringEncoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace NodeStreamWriting {
constexpr qint32 NodeChunk = 1;
constexpr qint32 BaseChunk = 2;
constexpr qint32 CaptionChunk = 3;
constexpr qint32 DataChunk = 4;
constexpr quint16 AlwaysZeroStates = (1 << 1) | (1 << 2) | (1 << 4) | (1 << 9) | (1 << 13);

// One pass over the tree: the buffer grows geometrically as records are added, so each node,
// its name and its text are visited once (a separate sizing pass would read every node twice,
// and a large project twice from memory rather than from the cache). Chunks are addressed by
// offsets, since growing moves the bytes.
class TWriter
{
public:
    template <typename T>
    void Append(T value)
    {
        qToLittleEndian(value, Cursor());
        Used += sizeof(T);
    }

    // Makes room for at least bytes more.
    void Reserve(qsizetype bytes)
    {
        if (Used + bytes > Out.size())
            Out.resize(std::max(Out.size() * 2, Used + bytes));
    }

    // Writes the text as UTF-8 followed by a zero byte, preceded by the byte count including
    // that zero; the text ends at its first zero character, as a reader will see it. The zero
    // is looked for in the bytes just written (UTF-8 has a zero byte only for it), which are in
    // the cache, rather than in the text, which is read once.
    void AppendSqlText(const QString& text)
    {
        Reserve(4 + 3 * text.size() + 1); // at most three UTF-8 bytes per UTF-16 unit
        const qsizetype sizeField = Used;
        char* start = Cursor() + 4;
        QStringEncoder utf8(QStringEncoder::Utf8);
        char* end = utf8.appendToBuffer(start, text);
        if (const void* zero = std::memchr(start, 0, size_t(end - start)))
            end = static_cast<char*>(const_cast<void*>(zero));
        *end++ = '\0';
        Used = end - Out.data();
        qToLittleEndian(static_cast<qint32>(Used - sizeField - 4), Out.data() + sizeField);
    }

    void AppendUtf16(const QString& text)
    {
        Reserve(2 * text.size());
        qToLittleEndian<quint16>(text.utf16(), text.size(), Cursor());
        Used += 2 * text.size();
    }

    // Starts a chunk and returns where its size field is, to be filled in by EndChunk.
    qsizetype BeginChunk(qint32 type)
    {
        Append(type);
        const qsizetype sizeField = Used;
        Append<qint32>(0);
        return sizeField;
    }

    void EndChunk(qsizetype sizeField)
    {
        qToLittleEndian(static_cast<qint32>(Used - sizeField - 4), Out.data() + sizeField);
    }

    QByteArray Finish()
    {
        Out.truncate(Used);
        return std::move(Out);
    }

private:
    char* Cursor() { return Out.data() + Used; }

    QByteArray Out;
    qsizetype Used = 0;
};

// The fixed part of one node's record: chunk heads, the base fields and the name's length.
constexpr qsizetype FixedRecordSize = 8 + 8 + 17 + 8 + 4 + 4 + 8;

template <typename View, typename Node>
void WriteNode(TWriter& out, const View& view, Node node)
{
    out.Reserve(FixedRecordSize);
    const qsizetype record = out.BeginChunk(NodeChunk);

    const qsizetype base = out.BeginChunk(BaseChunk);
    const int childCount = view.ChildCount(node);
    // A reader takes a node's children only when it is marked initialised, so a node written
    // with children is always marked so.
    quint16 states = view.States(node) & ~AlwaysZeroStates;
    states = childCount == 0 ? (states & ~nsHasChildren) : (states | nsHasChildren | nsInitialized);
    out.Append(static_cast<qint32>(childCount));
    out.Append<qint32>(18);  // the tree's node height
    out.Append(states);
    out.Append<quint8>(50); // line alignment
    out.Append<quint8>(0);  // check state
    out.Append<quint8>(0);  // check type
    out.Append<qint32>(0);
    for (int row = 0; row < childCount; ++row)
        WriteNode(out, view, view.Child(node, row));
    out.EndChunk(base);

    const QString& name = view.Name(node);
    out.Reserve(FixedRecordSize);
    const qsizetype data = out.BeginChunk(DataChunk);
    out.Append(static_cast<qint32>(name.size()));
    out.AppendUtf16(name);
    if (const auto& sqlText = view.SqlText(node))
        out.AppendSqlText(*sqlText);
    else
        out.Append<qint32>(0);
    out.EndChunk(data);

    if (!name.isEmpty()) {
        out.Reserve(8);
        const qsizetype caption = out.BeginChunk(CaptionChunk);
        out.AppendUtf16(name);
        out.EndChunk(caption);
    }
    out.EndChunk(record);
}
}

template <typename View, typename Node>
QByteArray WriteNodeTree(const View& view, const std::vector<Node>& roots)
{
    using namespace NodeStreamWriting;
    TWriter out;
    out.Reserve(16);
    for (char16_t unit : {u'\x2045', u'V', u'T', u'\x0002', u' ', u'\x2046'})
        out.Append<quint16>(unit);
    out.Append(static_cast<qint32>(roots.size()));
    for (Node node : roots)
        WriteNode(out, view, node);
    return out.Finish();
}
