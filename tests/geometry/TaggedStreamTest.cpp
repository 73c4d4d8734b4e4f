/*
 * Checks the tagged property format byte by byte: a one-byte tag whose number range fixes the
 * payload after it, read back in order until the stream ends. writeSample and expectSample are a
 * pair built on one formula per kind, so a tag and a seed are enough to know what a record holds.
 * The tests write into a memory stream, rewind it and read, as writing and reading share one
 * position. Damaged input is covered too: records cut short, lengths and counts beyond what is
 * left, strings without an end and a section without its marker must raise ETaggedStreamError, not
 * look like a normal end.
 */
#include "geometry/TaggedStream.h"
#include "tests/support/WrappedStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace orvane;
using orvane::test::WrappedStream;

namespace {

// Returns a copy, so the result stays as it was when the stream is later written, resized or
// rewound.
std::vector<uint8_t> bytesOf(const TMemoryStream& s)
{
    return {s.Bytes().begin(), s.Bytes().end()};
}

// Writes one property of the tag's range with a payload derived from Seed.
void writeSample(TStream& s, uint8_t tag, int seed)
{
    switch (TagKind(tag)) {
    case TTagKind::tkNone: WriteTaggedData(tag, s, nullptr, 0); break;
    case TTagKind::tkInt: WriteTaggedInt(tag, s, -1000 * seed - 7); break;
    // The product wraps at 256, so seed 100 stores 300 - 256 = 44; expectSample has to apply the
    // same cast.
    case TTagKind::tkByte: WriteTaggedByte(tag, s, static_cast<uint8_t>(seed * 3)); break;
    // The seeds used here stay below 2000, so the sum ends at 0xA7CF and fits 16 bits; that lets
    // expectSample compare it without a cast.
    case TTagKind::tkWord: WriteTaggedWord(tag, s, static_cast<uint16_t>(0xA000 + seed)); break;
    case TTagKind::tkBlock: {
        // Lengths run from 0 to 6, and a seed divisible by 7 gives an empty block, so that edge
        // case turns up among the samples.
        std::vector<uint8_t> block(static_cast<size_t>(seed % 7), static_cast<uint8_t>(seed));
        WriteTaggedBlock(tag, s, block.data(), static_cast<int64_t>(block.size()));
        break;
    }
    case TTagKind::tkString: WriteTaggedString(tag, s, "t\xC3\xA9xt " + std::to_string(seed)); break;
    // Quarters near 1e10 are held exactly by a double, so the reading side can compare with plain
    // equality and no tolerance.
    case TTagKind::tkDouble: WriteTaggedDouble(tag, s, seed * 0.25 - 1e10); break;
    }
}

// Recomputes what writeSample stored for the same tag and seed; a formula changed in one must be
// changed in the other. A failed ASSERT returns from this helper only, so the calling test goes on
// with its next property.
void expectSample(const TTaggedProperty& p, uint8_t tag, int seed)
{
    ASSERT_EQ(p.Tag, tag);
    ASSERT_EQ(p.Kind, TagKind(tag));
    switch (p.Kind) {
    case TTagKind::tkNone: EXPECT_EQ(p.Size(), 0); break;
    case TTagKind::tkInt: EXPECT_EQ(p.IntValue, -1000 * seed - 7); break;
    case TTagKind::tkByte: EXPECT_EQ(p.ByteValue, static_cast<uint8_t>(seed * 3)); break;
    case TTagKind::tkWord: EXPECT_EQ(p.WordValue, 0xA000 + seed); break;
    case TTagKind::tkBlock:
        EXPECT_EQ(p.Block, std::vector<uint8_t>(static_cast<size_t>(seed % 7), static_cast<uint8_t>(seed)));
        break;
    case TTagKind::tkString: EXPECT_EQ(p.Text, "t\xC3\xA9xt " + std::to_string(seed)); break;
    case TTagKind::tkDouble: EXPECT_EQ(p.DoubleValue, seed * 0.25 - 1e10); break;
    }
}

} // namespace

TEST(TaggedStream, EveryTagRangeHasItsPayloadSize)
{
    // The ranges join without a gap from 0 to 255, so the loops below try each possible tag once.
    // Payloads include their framing: the block is a four-byte length plus "abc", the string is
    // "xyz" plus its zero byte.
    const struct {
        int first, last;
        TTagKind kind;
        int payload; // bytes after the tag for the sample written below
    } ranges[] = {
        {0, 19, TTagKind::tkNone, 0},      {20, 89, TTagKind::tkInt, 4},
        {90, 119, TTagKind::tkByte, 1},    {120, 149, TTagKind::tkWord, 2},
        {150, 179, TTagKind::tkBlock, 4 + 3}, {180, 219, TTagKind::tkString, 4},
        {220, 239, TTagKind::tkDouble, 8}, {240, 255, TTagKind::tkNone, 0},
    };
    for (const auto& r : ranges) {
        for (int t = r.first; t <= r.last; ++t) {
            const auto tag = static_cast<uint8_t>(t);
            SCOPED_TRACE(t);
            EXPECT_EQ(TagKind(tag), r.kind);
            TMemoryStream s;
            switch (r.kind) {
            case TTagKind::tkNone: WriteTaggedData(tag, s, nullptr, 0); break;
            case TTagKind::tkInt: WriteTaggedInt(tag, s, 0x01020304); break;
            case TTagKind::tkByte: WriteTaggedBool(tag, s, true); break;
            case TTagKind::tkWord: WriteTaggedWord(tag, s, 0xBEEF); break;
            case TTagKind::tkBlock: WriteTaggedBlock(tag, s, "abc", 3); break;
            case TTagKind::tkString: WriteTaggedString(tag, s, "xyz"); break;
            case TTagKind::tkDouble: WriteTaggedDouble(tag, s, 1.5); break;
            }
            ASSERT_EQ(s.Size(), 1 + r.payload);
            // A marker after the property shows that the reader consumed exactly its payload.
            WriteTaggedInt(77, s, 4242);
            // Writing left the position at the end, where a read would find no property at all.
            s.SetPosition(0);
            TTaggedProperty p;
            ASSERT_TRUE(ReadTaggedProperty(s, p));
            EXPECT_EQ(p.Tag, tag);
            EXPECT_EQ(p.Kind, r.kind);
            EXPECT_EQ(s.Position(), 1 + r.payload);
            switch (r.kind) {
            case TTagKind::tkNone: break;
            case TTagKind::tkInt: EXPECT_EQ(p.IntValue, 0x01020304); break;
            case TTagKind::tkByte: EXPECT_TRUE(p.BoolValue()); break;
            case TTagKind::tkWord: EXPECT_EQ(p.WordValue, 0xBEEF); break;
            case TTagKind::tkBlock: EXPECT_EQ(p.Block, (std::vector<uint8_t>{'a', 'b', 'c'})); break;
            case TTagKind::tkString: EXPECT_EQ(p.Text, "xyz"); break;
            case TTagKind::tkDouble: EXPECT_EQ(p.DoubleValue, 1.5); break;
            }
            // The same p is filled again, so this also shows that the values of the marker replace
            // those of the property before it.
            ASSERT_TRUE(ReadTaggedProperty(s, p));
            EXPECT_EQ(p.Tag, 77);
            EXPECT_EQ(p.IntValue, 4242);
            // Running out of bytes exactly between two properties is the normal end: the reader
            // returns false and does not throw.
            EXPECT_FALSE(ReadTaggedProperty(s, p));
        }
    }
}

TEST(TaggedStream, PayloadBytesAreLittleEndian)
{
    TMemoryStream s;
    WriteTaggedInt(21, s, -2);
    WriteTaggedWord(125, s, 0x1234);
    WriteTaggedDouble(220, s, 1.0);
    WriteTaggedBlock(170, s, "\x01\x02", 2);
    WriteTaggedString(181, s, "A\xC3\xBC"); // UTF-8 passes through as bytes
    WriteTaggedByte(91, s, 0xFE);
    // Multi-byte values have their lowest byte first: -2 is 0xFFFFFFFE and starts with FE, and the
    // double 1.0 is 0x3FF0000000000000, so its F0 3F comes last. The block's length is a 32-bit
    // value in the same order.
    const std::vector<uint8_t> expected = {
        21,  0xFE, 0xFF, 0xFF, 0xFF,                         // int -2
        125, 0x34, 0x12,                                     // word
        220, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,                   // double 1.0
        170, 2, 0, 0, 0, 1, 2,                               // block
        181, 'A', 0xC3, 0xBC, 0,                             // string
        91,  0xFE,                                           // byte
    };
    EXPECT_EQ(bytesOf(s), expected);

    // The setter convention: fixed payloads as stored, strings zero-terminated with size 0.
    s.SetPosition(0);
    TTaggedProperty p;
    const struct {
        int64_t size;
        std::vector<uint8_t> data;
    } views[] = {
        {4, {0xFE, 0xFF, 0xFF, 0xFF}},
        {2, {0x34, 0x12}},
        {8, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {2, {1, 2}},
        {0, {'A', 0xC3, 0xBC, 0}},
        {1, {0xFE}},
    };
    for (const auto& v : views) {
        ASSERT_TRUE(ReadTaggedProperty(s, p));
        EXPECT_EQ(p.Size(), v.size) << int(p.Tag);
        // The compared length comes from the table, not from p.Size(), because a string reports
        // size 0 while its data still holds the text and the zero. For the block, Data starts at
        // the contents, after the stored length.
        EXPECT_EQ(std::memcmp(p.Data(), v.data.data(), v.data.size()), 0) << int(p.Tag);
    }
    // p still holds the last property of the loop, the byte with tag 91.
    EXPECT_FALSE(p.BoolValue()); // 0xFE is not 1
}

TEST(TaggedStream, UnknownTagsAreSkippedBySize)
{
    // A record with a known property between properties of every range.
    TMemoryStream s;
    // Each payload kind occurs at least once: 5, 250, 0 and 255 carry nothing, and 30, 100, 125,
    // 170, 200 and 230 are an int, a byte, a word, a block, a string and a double.
    const uint8_t unknown[] = {5, 250, 30, 100, 125, 170, 200, 230, 0, 255};
    int seed = 1;
    for (uint8_t tag : unknown) {
        // The seed is raised before the known property is written, so the first known value is 2 *
        // 11 = 22 and the last 11 * 11 = 121. This is why the expected values below start at 2.
        writeSample(s, tag, seed++);
        WriteTaggedInt(21, s, seed * 11);
    }
    s.SetPosition(0);
    std::vector<int32_t> known;
    int unknownSeen = 0;
    ReadTaggedProperties(s, [&](const TTaggedProperty& p) {
        if (p.Tag == 21)
            known.push_back(p.IntValue);
        else
            ++unknownSeen;
    });
    EXPECT_EQ(unknownSeen, 10);
    std::vector<int32_t> expected;
    for (int i = 2; i <= 11; ++i)
        expected.push_back(i * 11);
    EXPECT_EQ(known, expected);
    EXPECT_TRUE(s.AtEnd());

    // Tag 125 consumes two bytes, 170 its length and that many bytes, 5 and 250 nothing.
    const std::vector<uint8_t> raw = {125, 9, 9, 170, 3, 0, 0, 0, 7, 7, 7, 5, 250, 22, 1, 0, 0, 0};
    // End positions follow from the sizes: the word ends at 1 + 2 = 3, the block at 3 + 1 + 4 + 3
    // = 11, the two bare tags at 12 and 13, and the int at 13 + 1 + 4 = 18.
    TMemoryStream r(raw);
    const struct {
        uint8_t tag;
        int64_t endPos;
    } steps[] = {{125, 3}, {170, 11}, {5, 12}, {250, 13}, {22, 18}};
    TTaggedProperty p;
    for (const auto& st : steps) {
        ASSERT_TRUE(ReadTaggedProperty(r, p));
        EXPECT_EQ(p.Tag, st.tag);
        EXPECT_EQ(r.Position(), st.endPos);
    }
    EXPECT_EQ(p.IntValue, 1);
    EXPECT_FALSE(ReadTaggedProperty(r, p));
}

TEST(TaggedStream, StringsRoundTripAtAnyLength)
{
    // No length cap: long texts come back whole and the stream stays in step.
    const size_t lengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 14998, 14999, 15000, 15001, 70000};
    // Each length is read once directly from the memory stream and once through WrappedStream, so
    // both kinds of stream must give the same text and end position.
    for (bool general : {false, true}) {
        for (size_t n : lengths) {
            SCOPED_TRACE(n);
            std::string text(n, 'x');
            // Letters that depend on the offset break up the run of x, for example 't' at 97 since
            // 97 % 26 = 19, so pieces of a long text joined in the wrong order would show.
            for (size_t i = 0; i < n; i += 97)
                text[i] = static_cast<char>('a' + i % 26);
            TMemoryStream w;
            WriteTaggedString(181, w, text);
            WriteTaggedInt(21, w, 99);
            // Tag, text, zero byte, then five bytes for the int: a text of 7 gives 1 + 7 + 1 + 5 =
            // 14.
            ASSERT_EQ(w.Size(), static_cast<int64_t>(1 + n + 1 + 5));
            WrappedStream wrapped(bytesOf(w));
            // The cast gives both branches the type TStream&, so s refers to the chosen stream
            // itself and not to a copy.
            TStream& s = general ? static_cast<TStream&>(wrapped) : w;
            s.SetPosition(0);
            TTaggedProperty p;
            ASSERT_TRUE(ReadTaggedProperty(s, p));
            EXPECT_EQ(p.Text, text);
            EXPECT_EQ(s.Position(), static_cast<int64_t>(n + 2));
            ASSERT_TRUE(ReadTaggedProperty(s, p));
            EXPECT_EQ(p.Tag, 21);
            EXPECT_EQ(p.IntValue, 99);
        }
    }
    // An empty string is the single zero byte.
    TMemoryStream e;
    WriteStreamString(e, "");
    EXPECT_EQ(bytesOf(e), std::vector<uint8_t>{0});
    e.SetPosition(0);
    EXPECT_EQ(ReadStreamString(e), "");
    EXPECT_TRUE(e.AtEnd());
}

TEST(TaggedStream, TheFirstZeroAmongSixteenBytesIsFound)
{
    // Bytes a search a word at a time could take for a zero (0x01 and 0x80
    // borrow and carry), and a second zero after the first.
    for (uint8_t fill : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF), uint8_t('a')}) {
        // Position 16 stands for no zero among the bytes, and the function must then return 16.
        // With the zero at 3 the second one lies at 5 and the answer must stay 3; from 14 on there
        // is no room for a second.
        for (size_t at = 0; at <= 16; ++at) {
            SCOPED_TRACE(testing::Message() << int(fill) << " zero at " << at);
            uint8_t bytes[16];
            std::memset(bytes, fill, sizeof bytes);
            if (at < 16)
                bytes[at] = 0;
            if (at + 2 < 16)
                bytes[at + 2] = 0;
            EXPECT_EQ(ZeroAmong16(bytes), at);
        }
    }
}

TEST(TaggedStream, StringWithZeroByteIsCutAtIt)
{
    // A zero byte inside a stored string would end it early and put the rest
    // of the text into the following properties; it is written up to the zero.
    TMemoryStream s;
    // The explicit length 5 is needed: built from the literal alone, the std::string would already
    // end at the zero and the writer would have nothing to cut.
    WriteTaggedString(182, s, std::string("ab\0cd", 5));
    WriteTaggedInt(21, s, 5);
    EXPECT_EQ(bytesOf(s), (std::vector<uint8_t>{182, 'a', 'b', 0, 21, 5, 0, 0, 0}));
}

TEST(TaggedStream, StringWithoutTerminatorIsAnError)
{
    const std::vector<std::vector<uint8_t>> cases = {
        {},                  // already at the end
        {'a'},               // one byte, no zero
        {'a', 'b', 'c', 'd'},
    };
    for (bool general : {false, true}) {
        for (const auto& c : cases) {
            TMemoryStream m(c);
            WrappedStream w(c);
            TStream& s = general ? static_cast<TStream&>(w) : m;
            // Caught by hand instead of with EXPECT_THROW so that the message can be compared as
            // well as the type.
            try {
                ReadStreamString(s);
                ADD_FAILURE() << "no error for " << c.size() << " bytes";
            } catch (const ETaggedStreamError& e) {
                EXPECT_STREQ(e.what(), SStringNotTerminated);
            }
        }
    }
    // Also when the string is long and the stream large.
    std::vector<uint8_t> many(200000, 'q');
    // 190 lies in the string range, so the reader takes the 200000 letters after it as text and
    // reaches the end without finding a zero.
    many.insert(many.begin(), 190);
    TMemoryStream s(many);
    TTaggedProperty p;
    EXPECT_THROW(ReadTaggedProperty(s, p), ETaggedStreamError);
}

TEST(TaggedStream, TruncatedRecordsAreRejected)
{
    TMemoryStream full;
    // Holds the offset at which each record ends, with 0 in front for the empty stream. The first
    // records take 5, 2 and 3 bytes, so the list starts 0, 5, 7, 10.
    std::vector<int64_t> boundaries = {0};
    const uint8_t tags[] = {21, 91, 125, 152, 181, 220, 5, 160, 200, 89};
    int seed = 3;
    for (uint8_t tag : tags) {
        writeSample(full, tag, seed++);
        boundaries.push_back(full.Size());
    }
    const std::vector<uint8_t> bytes = bytesOf(full);
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        TMemoryStream s(std::span<const uint8_t>(bytes.data(), cut));
        size_t complete = 0;
        // Counts the records that fit whole into the cut: a cut of 6 gives complete = 1, as the
        // record ending at 7 is not all there. Since 6 is no boundary, one read must succeed and
        // the next must throw.
        while (complete + 1 < boundaries.size() && boundaries[complete + 1] <= static_cast<int64_t>(cut))
            ++complete;
        const bool atBoundary = boundaries[complete] == static_cast<int64_t>(cut);
        size_t read = 0;
        TTaggedProperty p;
        if (atBoundary) {
            while (ReadTaggedProperty(s, p)) {
                // Records were written with seeds counting up from 3, so the record at index read
                // has the seed 3 + read.
                expectSample(p, tags[read], 3 + static_cast<int>(read));
                ++read;
            }
            EXPECT_EQ(read, complete);
        } else {
            EXPECT_THROW(
                {
                    while (ReadTaggedProperty(s, p))
                        ++read;
                },
                ETaggedStreamError);
            // The count lives outside the macro and survives the throw, which shows that the whole
            // records before the cut were still delivered and the broken one was not.
            EXPECT_EQ(read, complete);
        }
    }
}

TEST(TaggedStream, BlockLengthsAreCheckedBeforeReading)
{
    const struct {
        int32_t length;
        int extra; // bytes actually following the length
        bool ok;
    } cases[] = {
        {-1, 10, false},
        {std::numeric_limits<int32_t>::min(), 10, false},
        {std::numeric_limits<int32_t>::max(), 10, false},
        {11, 10, false},
        {10, 10, true},
        {0, 0, true},
        {3, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TMemoryStream s;
        s.WriteUInt8(155);
        // Tag and length are written by hand because WriteTaggedBlock would store the block's true
        // length, and these cases need one that disagrees with the bytes that follow.
        s.WriteInt32(c.length);
        std::vector<uint8_t> rest(static_cast<size_t>(c.extra), 0x5A);
        s.WriteBuffer(rest.data(), c.extra);
        s.SetPosition(0);
        // Declared anew for each case, so the capacity checked below cannot be left over from an
        // earlier block that was accepted.
        TTaggedProperty p;
        if (c.ok) {
            ASSERT_TRUE(ReadTaggedProperty(s, p));
            EXPECT_EQ(p.Size(), c.length);
            // Tag and length take 5 bytes. With length 3 and 10 bytes following, the position is 8
            // and the other 7 stay for the next read.
            EXPECT_EQ(s.Position(), 5 + c.length);
        } else {
            try {
                ReadTaggedProperty(s, p);
                ADD_FAILURE() << "accepted";
            } catch (const ETaggedStreamError& e) {
                EXPECT_STREQ(e.what(), SBlockLengthOutOfRange);
            }
            EXPECT_EQ(p.Block.OwnedCapacity(), 0u); // nothing was allocated
        }
    }
    // A length cut short by the end of the stream.
    TMemoryStream shortLength(std::vector<uint8_t>{150, 1, 0});
    TTaggedProperty p;
    EXPECT_THROW(ReadTaggedProperty(shortLength, p), ETaggedStreamError);
}

TEST(TaggedStream, ItemCountsAreCheckedAgainstWhatIsLeft)
{
    // The limit is count times item size against the bytes after the count: 2 * 16 fits 32, while
    // 3 * 16 = 48 exceeds 47. With item size 0 an item still counts as one byte, so 5 pass with 5
    // left and 6 do not. The largest count times 4 would not fit 32 bits and must still be
    // refused.
    const struct {
        int32_t count;
        int64_t itemSize;
        int left;
        bool ok;
    } cases[] = {
        {0, 16, 0, true},   {2, 16, 32, true},  {3, 16, 47, false}, {-1, 16, 100, false},
        {5, 0, 5, true},    {6, 0, 5, false},   {std::numeric_limits<int32_t>::max(), 4, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        TMemoryStream s;
        s.WriteInt32(c.count);
        std::vector<uint8_t> rest(static_cast<size_t>(c.left));
        s.WriteBuffer(rest.data(), c.left);
        s.SetPosition(0);
        if (c.ok)
            EXPECT_EQ(ReadItemCount(s, c.itemSize), c.count);
        else
            EXPECT_THROW(ReadItemCount(s, c.itemSize), ETaggedStreamError);
    }
    TMemoryStream empty;
    EXPECT_THROW(ReadBlockLength(empty), ETaggedStreamError);
}

TEST(TaggedStream, NestedStreamsAndCopies)
{
    // An empty nested stream is the tag and a zero length.
    TMemoryStream outer;
    TMemoryStream empty;
    WriteTaggedStream(151, outer, empty);
    EXPECT_EQ(bytesOf(outer), (std::vector<uint8_t>{151, 0, 0, 0, 0}));

    // The whole source is written whatever its position, which ends at its end.
    TMemoryStream inner;
    WriteTaggedInt(24, inner, 3);
    WriteTaggedString(181, inner, "child");
    // Puts the position inside the first property; copying from there would lose its tag and one
    // byte of its value.
    inner.SetPosition(2);
    WriteTaggedStream(155, outer, inner);
    EXPECT_EQ(inner.Position(), inner.Size());
    WriteTaggedInt(21, outer, 1);

    outer.SetPosition(0);
    TTaggedProperty p;
    ASSERT_TRUE(ReadTaggedProperty(outer, p));
    EXPECT_TRUE(p.Block.empty());
    ASSERT_TRUE(ReadTaggedProperty(outer, p));
    EXPECT_EQ(p.Block, bytesOf(inner));
    TMemoryStream child(p.Block);
    std::vector<std::string> seen;
    ReadTaggedProperties(child, [&](const TTaggedProperty& q) {
        seen.push_back(q.Kind == TTagKind::tkString ? q.Text : std::to_string(q.IntValue));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "child"}));
    ASSERT_TRUE(ReadTaggedProperty(outer, p));
    EXPECT_EQ(p.IntValue, 1);

    // CopyStreamBytes copies what the source still holds, up to Count.
    const struct {
        // Only 4 bytes remain from 6, so asking for 100 gives 4. At the end, or with a zero or
        // negative count, nothing is copied, and the largest count takes the whole source.
        int64_t from, count, copied;
    } copies[] = {{0, 4, 4}, {6, 100, 4}, {10, 5, 0}, {3, 0, 0}, {3, -5, 0}, {0, std::numeric_limits<int64_t>::max(), 10}};
    for (const auto& c : copies) {
        TMemoryStream src(std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        TMemoryStream dst;
        src.SetPosition(c.from);
        EXPECT_EQ(CopyStreamBytes(src, dst, c.count), c.copied);
        ASSERT_EQ(dst.Size(), c.copied);
        // Each source byte equals its own offset, so byte i of the copy must be from + i.
        for (int64_t i = 0; i < c.copied; ++i)
            EXPECT_EQ(dst.Bytes()[static_cast<size_t>(i)], c.from + i);
        EXPECT_EQ(src.Position(), c.from + c.copied);
    }
}

TEST(TaggedStream, MarkerEndsASectionAndMustBePresent)
{
    TMemoryStream s;
    WriteTaggedInt(26, s, 3);
    WriteTaggedString(181, s, "info");
    WriteTaggedString(200, s, "BaseEnd");
    WriteTaggedInt(26, s, 99); // the next section
    s.SetPosition(0);
    std::vector<uint8_t> tags;
    ReadTaggedPropertiesToMarker(s, "BaseEnd", [&](const TTaggedProperty& p) { tags.push_back(p.Tag); });
    EXPECT_EQ(tags, (std::vector<uint8_t>{26, 181}));
    TTaggedProperty p;
    // The marker has been consumed without reaching the callback, and the stream stands right
    // after it, ready for the next section.
    ASSERT_TRUE(ReadTaggedProperty(s, p));
    EXPECT_EQ(p.IntValue, 99);

    // A section without its marker ends at the end of the stream with an error.
    s.SetPosition(0);
    // Cuts off the last int, 1 + 4 = 5 bytes, and the marker, tag plus seven letters plus zero =
    // 9, leaving two whole properties.
    s.SetSize(s.Size() - 5 - 9);
    tags.clear();
    try {
        ReadTaggedPropertiesToMarker(s, "BaseEnd", [&](const TTaggedProperty& q) { tags.push_back(q.Tag); });
        ADD_FAILURE() << "no error";
    } catch (const ETaggedStreamError& e) {
        EXPECT_STREQ(e.what(), SRecordMarkerMissing);
    }
    // Properties ahead of the missing marker reach the callback before the error is raised, so a
    // caller may have taken in part of a section when it catches it.
    EXPECT_EQ(tags, (std::vector<uint8_t>{26, 181}));
}

TEST(TaggedStream, MixedRecordRoundTrip)
{
    TMemoryStream s;
    const int n = 2000;
    // 37 shares no factor with 256, so any 256 successive values of i give all the tags once; 2000
    // records use each tag at least seven times, with changing seeds and neighbours.
    for (int i = 0; i < n; ++i)
        writeSample(s, static_cast<uint8_t>((i * 37) % 256), i);
    s.SetPosition(0);
    int i = 0;
    ReadTaggedProperties(s, [&](const TTaggedProperty& p) {
        expectSample(p, static_cast<uint8_t>((i * 37) % 256), i);
        // Counts along with the reader, as tag and seed are worked out from the record's place in
        // the order of writing; one property lost or added would put the later ones out of step.
        ++i;
    });
    EXPECT_EQ(i, n);
}
