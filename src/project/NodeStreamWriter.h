// Writing of the node stream straight from any tree, so the query tree saves without first
// copying itself. A tree is read through a view with these members, for its node handle N:
//   int ChildCount(N), N Child(N, int), const QString& Name(N),
//   const std::optional<QString>& SqlText(N), quint16 States(N).
#pragma once

#include "project/NodeStream.h"

#include <QStringEncoder>
#include <QtEndian>

namespace NodeStreamWriting {
constexpr qint32 NodeChunk = 1;
constexpr qint32 BaseChunk = 2;
constexpr qint32 CaptionChunk = 3;
constexpr qint32 DataChunk = 4;
constexpr quint16 AlwaysZeroStates = (1 << 1) | (1 << 2) | (1 << 4) | (1 << 9) | (1 << 13);

// The buffer is sized once from an upper bound of the stream's length (untouched reserve costs
// nothing), so writing twenty thousand nodes never moves the bytes already written.
class TWriter
{
public:
    explicit TWriter(qsizetype capacity)
    {
        Out.resize(capacity);
        Cursor = Out.data();
    }

    template <typename T>
    void Append(T value)
    {
        qToLittleEndian(value, Cursor);
        Cursor += sizeof(T);
    }

    // Writes the text as UTF-8 followed by a zero byte, preceded by the byte count including
    // that zero; the text ends at its first zero character, as a reader will see it.
    void AppendSqlText(const QString& text)
    {
        QStringView view(text);
        if (const qsizetype zero = view.indexOf(QChar(0)); zero >= 0)
            view.truncate(zero);
        char* sizeField = Cursor;
        Cursor += 4;
        QStringEncoder utf8(QStringEncoder::Utf8);
        Cursor = utf8.appendToBuffer(Cursor, view);
        *Cursor++ = '\0';
        qToLittleEndian(static_cast<qint32>(Cursor - sizeField - 4), sizeField);
    }

    void AppendUtf16(const QString& text)
    {
        for (QChar unit : text)
            Append<quint16>(unit.unicode());
    }

    // Starts a chunk and returns where its size field is, to be filled in by EndChunk.
    char* BeginChunk(qint32 type)
    {
        Append(type);
        char* sizeField = Cursor;
        Append<qint32>(0);
        return sizeField;
    }

    void EndChunk(char* sizeField) { qToLittleEndian(static_cast<qint32>(Cursor - sizeField - 4), sizeField); }

    QByteArray Finish()
    {
        Out.truncate(Cursor - Out.data());
        return std::move(Out);
    }

private:
    QByteArray Out;
    char* Cursor = nullptr;
};

// At most three UTF-8 bytes per UTF-16 unit.
template <typename View, typename Node>
qsizetype MaxRecordSize(const View& view, Node node)
{
    const qsizetype nameSize = 2 * view.Name(node).size();
    qsizetype size = 8 + 8 + 17 + 8 + 4 + nameSize + 4 + 8 + nameSize;
    if (const auto& text = view.SqlText(node))
        size += 3 * text->size() + 1;
    for (int row = 0; row < view.ChildCount(node); ++row)
        size += MaxRecordSize(view, view.Child(node, row));
    return size;
}

template <typename View, typename Node>
void WriteNode(TWriter& out, const View& view, Node node)
{
    char* record = out.BeginChunk(NodeChunk);

    char* base = out.BeginChunk(BaseChunk);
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
    char* data = out.BeginChunk(DataChunk);
    out.Append(static_cast<qint32>(name.size()));
    out.AppendUtf16(name);
    if (const auto& sqlText = view.SqlText(node))
        out.AppendSqlText(*sqlText);
    else
        out.Append<qint32>(0);
    out.EndChunk(data);

    if (!name.isEmpty()) {
        char* caption = out.BeginChunk(CaptionChunk);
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
    qsizetype capacity = 16;
    for (Node node : roots)
        capacity += MaxRecordSize(view, node);
    TWriter out(capacity);
    for (char16_t unit : {u'\x2045', u'V', u'T', u'\x0002', u' ', u'\x2046'})
        out.Append<quint16>(unit);
    out.Append(static_cast<qint32>(roots.size()));
    for (Node node : roots)
        WriteNode(out, view, node);
    return out.Finish();
}
