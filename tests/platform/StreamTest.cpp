/*
 * Exercises a growable in-memory stream and a file-backed one through the same calls for reading,
 * writing, seeking and typed values. The cases build on earlier steps: each carries one stream
 * through a sequence, so an expected position or size depends on the lines before it. Plain Read
 * and Write report a short or refused transfer by their count, while typed reads, ReadBuffer and
 * CopyFrom raise EReadError. The file test saves from one memory stream, loads into another, then
 * edits the same file in place.
 */
#include "platform/Stream.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace orvane;

namespace {

std::vector<uint8_t> bytesOf(const TMemoryStream& s)
{
    return {s.Bytes().begin(), s.Bytes().end()};
}

} // namespace

TEST(MemoryStream, ReadWriteSeekAndSize)
{
    TMemoryStream s;
    EXPECT_EQ(s.Write("abcdef", 6), 6);
    EXPECT_EQ(s.Position(), 6);
    EXPECT_EQ(s.Size(), 6);

    char buf[8] = {};
    s.SetPosition(4);
    EXPECT_EQ(s.Read(buf, 8), 2); // short read at the end
    EXPECT_EQ(std::string(buf, 2), "ef");
    EXPECT_EQ(s.Read(buf, 8), 0);
    EXPECT_TRUE(s.AtEnd());

    // Overwrite in the middle, then write past the end: the gap reads as zeros.
    s.SetPosition(1);
    s.Write("XY", 2);
    // Seeking past the end is allowed and adds no bytes: 6 + 2 gives 8, and Remaining is 0 rather
    // than -2. The gap is filled by the next write, which makes the size 9.
    EXPECT_EQ(s.Seek(2, TSeekOrigin::soEnd), 8);
    EXPECT_EQ(s.Read(buf, 1), 0);
    EXPECT_EQ(s.Remaining(), 0);
    s.Write("!", 1);
    EXPECT_EQ(bytesOf(s), (std::vector<uint8_t>{'a', 'X', 'Y', 'd', 'e', 'f', 0, 0, '!'}));
    // A write that runs past the end overwrites what is there and appends the rest.
    s.SetPosition(7);
    s.Write("ABC", 3);
    EXPECT_EQ(bytesOf(s), (std::vector<uint8_t>{'a', 'X', 'Y', 'd', 'e', 'f', 0, 'A', 'B', 'C'}));
    // The position was 10 after the last write and is pulled back to 9, which is why the next seek
    // by -3 gives 6.
    s.SetSize(9);

    EXPECT_EQ(s.Seek(-3, TSeekOrigin::soCurrent), 6);
    EXPECT_EQ(s.Remaining(), 3);
    EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
    EXPECT_THROW(s.Seek(-10, TSeekOrigin::soEnd), EStreamError);
    // The size plus this offset does not fit in an int64_t, so it must raise rather than wrap to a
    // negative position.
    EXPECT_THROW(s.Seek(std::numeric_limits<int64_t>::max(), TSeekOrigin::soEnd), EStreamError);
    // The failed seeks left the position where it was.
    EXPECT_EQ(s.Position(), 6);

    s.SetSize(3);
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(bytesOf(s), (std::vector<uint8_t>{'a', 'X', 'Y'}));
    EXPECT_THROW(s.SetSize(-1), EStreamError);
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(s.Read(buf, -5), 0);
    EXPECT_EQ(s.Write(buf, -5), 0);
}

TEST(MemoryStream, TypedValuesAreLittleEndianAndShortReadsRaise)
{
    TMemoryStream s;
    s.WriteUInt8(0xAB);
    s.WriteInt16(-2);
    s.WriteUInt16(0x1234);
    s.WriteInt32(0x01020304);
    s.WriteUInt32(0xFFFFFFFEu);
    s.WriteInt64(-3);
    s.WriteDouble(-2.0);
    // The values take 1 + 2 + 2 + 4 + 4 + 8 + 8 = 29 bytes. The double -2.0 is 0xC000000000000000,
    // so its one nonzero byte comes last.
    const std::vector<uint8_t> expected = {
        0xAB, 0xFE, 0xFF, 0x34, 0x12, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF,
        0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0xC0,
    };
    EXPECT_EQ(bytesOf(s), expected);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadUInt8(), 0xAB);
    EXPECT_EQ(s.ReadInt16(), -2);
    EXPECT_EQ(s.ReadUInt16(), 0x1234);
    EXPECT_EQ(s.ReadInt32(), 0x01020304);
    EXPECT_EQ(s.ReadUInt32(), 0xFFFFFFFEu);
    EXPECT_EQ(s.ReadInt64(), -3);
    EXPECT_EQ(s.ReadDouble(), -2.0);
    EXPECT_THROW(s.ReadUInt8(), EReadError);

    // Three bytes remain, one too few for an Int32.
    s.SetPosition(s.Size() - 3);
    try {
        s.ReadInt32();
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    char buf[4];
    s.SetPosition(0);
    EXPECT_THROW(s.ReadBuffer(buf, -1), EReadError);
}

TEST(MemoryStream, CopyFromAndLoadFromStream)
{
    TMemoryStream src(std::vector<uint8_t>{1, 2, 3, 4, 5});
    TMemoryStream dst;
    src.SetPosition(3);
    // Count 0 ignores the source position, here 3, and copies from the start.
    EXPECT_EQ(dst.CopyFrom(src, 0), 5); // 0: the whole source
    EXPECT_EQ(bytesOf(dst), bytesOf(src));
    src.SetPosition(1);
    EXPECT_EQ(dst.CopyFrom(src, 2), 2);
    EXPECT_EQ(dst.Size(), 7);
    // The previous copy moved the source from 1 to 3, so 2 bytes are left of the 10 asked for.
    EXPECT_THROW(dst.CopyFrom(src, 10), EReadError);
    EXPECT_THROW(dst.CopyFrom(src, -1), EReadError);

    TMemoryStream loaded;
    // Old contents and the source position must not matter: the load replaces "zz" and takes all
    // five bytes.
    loaded.Write("zz", 2);
    src.SetPosition(4);
    loaded.LoadFromStream(src);
    EXPECT_EQ(bytesOf(loaded), bytesOf(src));
    EXPECT_EQ(loaded.Position(), 0);
}

TEST(FileStream, RoundTripThroughAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string name = dir.filePath("data.bin").toStdString();

    TMemoryStream s;
    for (int i = 0; i < 100000; ++i)
        s.WriteInt32(i);
    s.SaveToFile(name);

    TMemoryStream back;
    back.LoadFromFile(name);
    EXPECT_EQ(bytesOf(back), bytesOf(s));

    {
        TFileStream f(name, TFileStream::fmOpenReadWrite);
        EXPECT_EQ(f.Size(), 400000);
        f.Seek(-4, TSeekOrigin::soEnd);
        EXPECT_EQ(f.ReadInt32(), 99999);
        EXPECT_EQ(f.Read(&s, 1), 0);
        f.SetPosition(4);
        f.WriteInt32(-7);
        // 12 bytes keep the first three integers: 0, the overwritten -7, and 2.
        f.SetSize(12);
        EXPECT_EQ(f.Size(), 12);
    }
    TFileStream r(name, TFileStream::fmOpenRead);
    EXPECT_EQ(r.ReadInt32(), 0);
    EXPECT_EQ(r.ReadInt32(), -7);
    EXPECT_EQ(r.ReadInt32(), 2);
    EXPECT_THROW(r.ReadUInt8(), EReadError);
    EXPECT_EQ(r.Write("x", 1), 0); // opened for reading only

    const std::string missing = dir.filePath("missing/none.bin").toStdString();
    EXPECT_THROW(TFileStream(missing, TFileStream::fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(missing, TFileStream::fmCreate), EFOpenError);
    // POSIX lets a folder be opened for reading, so a successful open alone does not prove that
    // the name is a file.
    EXPECT_THROW(TFileStream(dir.path().toStdString(), TFileStream::fmOpenRead), EFOpenError);
    TMemoryStream m;
    EXPECT_THROW(m.LoadFromFile(missing), EFOpenError);
}
