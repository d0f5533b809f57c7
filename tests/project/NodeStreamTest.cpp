/*
 * Exercises the node stream reader and writer against a hand-built project file and against
 * hand-assembled streams that are damaged or unusual. Hex supplies literal byte runs, Utf16
 * supplies names and captions, and Int32 supplies little-endian counts and sizes. Read and
 * ReadError wrap ReadNodeStream and return either the roots or the thrown message. The example
 * file and ExampleTree describe the same two-node tree, so writing the tree must give the file,
 * and reading the file must give back the tree's states. The damage tests patch the example at
 * offsets that follow its layout: 12 header bytes, a 4-byte root count, then each record's 8-byte
 * type and size header.
 */
#include "project/NodeStream.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {
QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

QByteArray Utf16(const QString& text)
{
    // Each QChar is one UTF-16 code unit, so a character outside the basic plane comes out as two
    // surrogate units. The low byte goes first, which makes the result little-endian UTF-16.
    QByteArray out;
    for (QChar unit : text) {
        out.append(char(unit.unicode() & 0xFF));
        out.append(char(unit.unicode() >> 8));
    }
    return out;
}

QByteArray Int32(qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// A group "Empty project" (expanded) holding the selected query "Query1" with 18 characters of SQL.
QByteArray ExampleProjectFile()
{
    // The parts add up to the 225 bytes checked below: 12 header bytes, a 4-byte root count, the
    // group record's 8-byte header and its 201-byte body.
    return Hex("45205600540002002000 4620") + Int32(1) +
           Hex("01000000 c9000000") +                                      // group record, 201
           Hex("02000000 75000000 01000000 12000000 e100 32 00 00 00000000") + // base, 117
           Hex("01000000 5c000000") +                                      // query record, 92
           Hex("02000000 11000000 00000000 12000000 8101 32 00 00 00000000") + // base, 17
           Hex("04000000 27000000 06000000") + Utf16("Query1") + Hex("13000000") + "select * from dual" +
           QByteArray(1, '\0') + Hex("03000000 0c000000") + Utf16("Query1") +
           Hex("04000000 22000000 0d000000") + Utf16("Empty project") + Hex("00000000") +
           Hex("03000000 1a000000") + Utf16("Empty project");
}

std::vector<TStreamNode> ExampleTree()
{
    TStreamNode query;
    query.Name = "Query1";
    query.SqlText = "select * from dual";
    query.States |= nsSelected;
    TStreamNode group;
    group.Name = "Empty project";
    group.States |= nsExpanded;
    group.Children.push_back(query);
    return {group};
}

std::vector<TStreamNode> Read(const QByteArray& bytes)
{
    std::vector<TStreamNode> roots;
    ReadNodeStream(bytes, roots);
    return roots;
}

std::string ReadError(const QByteArray& bytes)
{
    std::vector<TStreamNode> roots;
    try {
        ReadNodeStream(bytes, roots);
    } catch (const ENodeStreamError& error) {
        return error.what();
    }
    // A stream that reads without error yields this text, so a case that expects a message fails
    // with a readable difference instead of passing silently.
    return "no error";
}
}

TEST(NodeStreamTest, ExampleProjectIsWrittenByteForByte)
{
    const QByteArray expected = ExampleProjectFile();
    ASSERT_EQ(expected.size(), 225);
    const QByteArray written = WriteNodeStream(ExampleTree());
    ASSERT_EQ(written.size(), 225);
    // Comparing one byte at a time, rather than the whole arrays, reports the first differing
    // offset in the failure message.
    for (int i = 0; i < expected.size(); ++i)
        ASSERT_EQ(quint8(written[i]), quint8(expected[i])) << "byte " << i;
}

TEST(NodeStreamTest, ExampleProjectReadsBackWithItsStates)
{
    const std::vector<TStreamNode> roots = Read(ExampleProjectFile());
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].Name, "Empty project");
    EXPECT_FALSE(roots[0].SqlText.has_value());
    EXPECT_TRUE(roots[0].States & nsExpanded);
    ASSERT_EQ(roots[0].Children.size(), 1u);
    const TStreamNode& query = roots[0].Children[0];
    EXPECT_EQ(query.Name, "Query1");
    EXPECT_EQ(query.SqlText, "select * from dual");
    EXPECT_TRUE(query.States & nsSelected);
    // ExampleTree never sets Height or Align, yet its written bytes match the file. So
    // TStreamNode's defaults write the same values that read back here as 18 and 50.
    EXPECT_EQ(query.Height, 18);
    EXPECT_EQ(query.Align, 50);
}

TEST(NodeStreamTest, NamesAndTextsRoundTrip)
{
    TStreamNode empty;
    // Holds a character outside the basic plane, which must survive the round trip as a surrogate
    // pair.
    empty.Name = QString::fromUtf8("Ωμέγα \xF0\x9F\x98\x80 query"); // outside any 8-bit code page
    TStreamNode blank;
    blank.Name = "Blank";
    // An engaged optional holding an empty string, unlike the first node, whose SqlText stays
    // unset.
    blank.SqlText = QString();
    TStreamNode accented;
    accented.Name = "Accented";
    accented.SqlText = QString::fromUtf8("select 'café', '€' from dual");
    const std::vector<TStreamNode> roots = Read(WriteNodeStream({empty, blank, accented}));
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0].Name, empty.Name);
    EXPECT_FALSE(roots[0].SqlText.has_value()) << "no text stays no text, not an empty one";
    EXPECT_EQ(roots[1].SqlText, QString());
    EXPECT_EQ(roots[2].SqlText, accented.SqlText);
}

TEST(NodeStreamTest, TextFromAWindowsCodePageIsReadAsWindows1252)
{
    // Stored bytes that are not valid UTF-8 are decoded as Windows-1252. Bytes that are valid
    // UTF-8, such as the C3 A9 pair, are decoded as UTF-8.
    const struct
    {
        QByteArray Stored;
        QString Expected;
    } cases[] = {
        {"select 'caf\xE9' from dual", QString::fromUtf8("select 'café' from dual")},
        {"price \x80 5 \x93quoted\x94", QString::fromUtf8("price € 5 “quoted”")},
        {"select 'caf\xC3\xA9' from dual", QString::fromUtf8("select 'café' from dual")},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeSqlText(c.Stored), c.Expected) << c.Stored.toStdString();

    QByteArray file = WriteNodeStream({TStreamNode{"Q", QString("caf?"), nsInitialized | nsVisible, 18, 50, 0, 0, {}}});
    // The replacement is as long as "caf?", so the chunk and record sizes the writer stored stay
    // right, and only the text's encoding changes.
    file.replace("caf?", "caf\xE9");
    EXPECT_EQ(Read(file)[0].SqlText, QString::fromUtf8("café"));
}

TEST(NodeStreamTest, DamagedStreamsGiveTheirMessages)
{
    const QByteArray good = ExampleProjectFile();
    QByteArray version3 = good;
    // Byte 6 lies inside the 12-byte header; the value 3 is a version the reader rejects.
    version3[6] = 3;
    QByteArray wrongSignature = good;
    wrongSignature[2] = 'X';
    QByteArray noAnchor = good;
    // Offset 16 is the first byte of the group record's type, right after the header and root
    // count. Changing it leaves the node without its anchor chunk.
    noAnchor[16] = 7;
    QByteArray longerRecord = good; // the group's record claims one byte more than its chunks
    // Offset 20 holds the group record's size; 202 claims one byte more than its 201 bytes of
    // chunks.
    qToLittleEndian<qint32>(202, longerRecord.data() + 20);
    // The appended byte makes the claimed extra byte exist. The reader then reaches its
    // end-of-record check instead of running out of data.
    longerRecord.append('\0');
    QByteArray chunkPastRecord = good; // the query's caption chunk runs past its record's end
    // The offset is built from: 16 for header and count, 8 for the group record header, 8 for the
    // group base header, 17 for that base's fixed body, 8 for the query record header, 25 for the
    // query base chunk, 47 for the query data chunk, and 4 for the caption chunk's type. The write
    // lands on the caption's size, turning 12 into 13.
    qToLittleEndian<qint32>(13, chunkPastRecord.data() + 16 + 8 + 8 + 17 + 8 + 25 + 47 + 4);

    const struct
    {
        const char* Name;
        QByteArray Bytes;
        const char* Message;
    } cases[] = {
        {"empty", QByteArray(), "Unable to load tree structure, not enough data available."},
        {"short header", good.left(11), "Unable to load tree structure, not enough data available."},
        {"wrong signature", wrongSignature, "Unable to load tree structure, the format is wrong."},
        {"version 3", version3, "Unable to load tree structure, the version is unknown."},
        {"no anchor chunk", noAnchor, "Stream data corrupt. A node's anchor chunk is missing."},
        {"record longer than its chunks", longerRecord, "Stream data corrupt. Unexpected data after node's end position."},
        {"chunk past record end", chunkPastRecord, "Stream data corrupt. Unexpected data after node's end position."},
        {"truncated", good.left(200), "Unable to load tree structure, not enough data available."},
    };
    // Cutting the example at 200 bytes ends it inside nested chunks, which is reported as missing
    // data rather than as corruption.
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(c.Bytes), c.Message) << c.Name;
}

TEST(NodeStreamTest, FifthSignatureUnitIsNotChecked)
{
    QByteArray file = ExampleProjectFile();
    // Byte 8 starts the fifth two-byte unit of the header; the file still reads with it changed.
    file[8] = 'x';
    EXPECT_EQ(Read(file).size(), 1u);
}

TEST(NodeStreamTest, UnknownChunksAreSkipped)
{
    QByteArray file = WriteNodeStream({TStreamNode{"Q", QString("x"), nsInitialized | nsVisible, 18, 50, 0, 0, {}}});
    // Insert a chunk of type 9 before the data chunk, and grow the record by its size.
    const QByteArray unknown = Int32(9) + Int32(3) + "abc";
    // 16 + 8 + 25 skips the header and count, the record header and the 25-byte base chunk. The
    // unknown chunk therefore lands just before the data chunk.
    file.insert(16 + 8 + 25, unknown);
    // Offset 20 holds the record size. Growing it by the 11 inserted bytes keeps the record's end
    // where its chunks now end.
    qToLittleEndian<qint32>(qFromLittleEndian<qint32>(file.data() + 20) + unknown.size(), file.data() + 20);
    const std::vector<TStreamNode> roots = Read(file);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].Name, "Q");
    EXPECT_EQ(roots[0].SqlText, "x");
}

TEST(NodeStreamTest, VersionOneFilesAreRead)
{
    // No top-level count; a 12-byte base body with one state byte. Bit 7 of that byte means
    // selected, otherwise the node is visible.
    const auto record = [](const QString& name, quint8 state, const QByteArray& children, int childCount) {
        // The 12-byte base body holds a child count, a height of 18, the state byte and three more
        // bytes. Child records follow inside the base chunk and count toward its size.
        const QByteArray base = Hex("02000000") + Int32(12 + children.size()) + Int32(childCount) + Int32(18) +
                                QByteArray(1, char(state)) + Hex("320000") + children;
        // 8 + 2 * length counts the length field, the UTF-16 name and the trailing zero Int32.
        const QByteArray data = Hex("04000000") + Int32(8 + 2 * name.size()) + Int32(name.size()) + Utf16(name) + Int32(0);
        const QByteArray body = base + data;
        return Hex("01000000") + Int32(body.size()) + body;
    };
    // Version one files carry no root count, yet two roots are read, so records are taken until
    // the data ends.
    const QByteArray file = Hex("452056005400010020004620") + record("Group", 0x21, record("Child", 0x81, {}, 0), 1) +
                            record("Second", 0x01, {}, 0);
    const std::vector<TStreamNode> roots = Read(file);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0].Name, "Group");
    EXPECT_EQ(roots[0].States, nsInitialized | nsExpanded | nsVisible);
    ASSERT_EQ(roots[0].Children.size(), 1u);
    EXPECT_EQ(roots[0].Children[0].States, nsInitialized | nsVisible | nsSelected);
    EXPECT_EQ(roots[1].Name, "Second");
}

TEST(NodeStreamTest, ReaderKeepsWhatWasReadBeforeTheDamage)
{
    TStreamNode first{"First", QString("a"), nsInitialized | nsVisible, 18, 50, 0, 0, {}};
    TStreamNode second{"Second", QString("b"), nsInitialized | nsVisible, 18, 50, 0, 0, {}};
    const QByteArray file = WriteNodeStream({first, second});
    std::vector<TStreamNode> roots;
    // Dropping the last 3 bytes damages only the second root's record. The reader has still
    // appended that root before throwing, and the first root arrives intact.
    EXPECT_THROW(ReadNodeStream(file.left(file.size() - 3), roots), ENodeStreamError);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0].Name, "First");
    EXPECT_EQ(roots[0].SqlText, "a");
}

TEST(NodeStreamTest, NestingBeyondTheLimitIsRefused)
{
    const auto chain = [](int depth) {
        TStreamNode root{"n", std::nullopt, nsInitialized | nsVisible, 18, 50, 0, 0, {}};
        // Builds depth levels in all: the innermost node plus depth - 1 parents wrapped around it.
        for (int level = 1; level < depth; ++level) {
            TStreamNode parent{"n", std::nullopt, nsInitialized | nsVisible, 18, 50, 0, 0, {}};
            parent.Children.push_back(std::move(root));
            root = std::move(parent);
        }
        return WriteNodeStream({root});
    };
    // Exactly MaxNodeDepth levels still read; one level more is refused with its own message.
    EXPECT_EQ(Read(chain(MaxNodeDepth)).size(), 1u);
    EXPECT_EQ(ReadError(chain(MaxNodeDepth + 1)), "Stream data corrupt. The nodes are nested too deeply.");
}

// A record may hold its base chunk twice; the second one, not marked initialised, carries no
// children. What is read must write back and read the same.
TEST(NodeStreamTest, ChildrenReadFromARepeatedBaseChunkAreWrittenSoTheyReadBack)
{
    const auto data = [](const QString& name) {
        return Hex("04000000") + Int32(8 + 2 * name.size()) + Int32(name.size()) + Utf16(name) + Int32(0);
    };
    const auto chunk = [](const char* type, const QByteArray& body) { return Hex(type) + Int32(body.size()) + body; };
    const QByteArray child =
        chunk("01000000", chunk("02000000", Int32(0) + Int32(18) + Hex("8100 32 00 00 00000000")) + data("Kid"));
    // The first base chunk has a child count of 1 and holds the child's record; the second base
    // chunk carries no children.
    const QByteArray firstBase = chunk("02000000", Int32(1) + Int32(18) + Hex("e100 32 00 00 00000000") + child);
    const QByteArray secondBase = chunk("02000000", Int32(0) + Int32(18) + Hex("8000 32 00 00 00000000"));
    const QByteArray body = firstBase + secondBase + data("Parent");
    const QByteArray file = Hex("45205600540002002000 4620") + Int32(1) + chunk("01000000", body);

    const std::vector<TStreamNode> read = Read(file);
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].Children.size(), 1u);
    EXPECT_EQ(read[0].Children[0].Name, "Kid");
    EXPECT_FALSE(read[0].States & nsInitialized) << "the second base chunk's states are the node's";

    // Writing the read tree must put the children where a reader finds them, so a second read
    // gives the same parent and child.
    const std::vector<TStreamNode> again = Read(WriteNodeStream(read));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].Name, "Parent");
    ASSERT_EQ(again[0].Children.size(), 1u);
    EXPECT_EQ(again[0].Children[0].Name, "Kid");
}
