/*
 * Checks TBitStream, the reader of the packed values in a drawing, at three levels: encodings
 * spelled out bit by bit, a round trip through DwgBitWriter, and spans that end too early. The
 * stream keeps its position as a bit number in Cursor, and bits are taken from the high end of
 * each byte. The tests watch the position as closely as the value, because a read that takes one
 * bit too many or too few spoils every field after it. Reads beyond the end must throw EdwgError.
 */
#include "plugins/cadimport/DwgBits.h"
#include "tests/support/DwgBitWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace orvane::cad {
namespace {

using test::ByteString;
using test::DwgBitWriter;

// Lets doubles be compared bit by bit. With == a NaN differs from itself and -0.0 equals 0.0, so a
// changed or kept pattern could be misjudged.
uint64_t BitsOf(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Values read at odd bit offsets, both across byte boundaries and aligned.
TEST(CadDwgBits, PrimitivesTable)
{
    // Results of all types pass through double, which holds every integer of up to 32 bits
    // exactly, so one table serves them all. For the RS at bit 5, the bytes 02 20 40 give the bits
    // 01000100 00001000, that is 0x44 then 0x08, and the low byte comes first: 0x0844. MC takes
    // seven bits a byte, lowest group first: 0x81 0x01 is 1 + 128 = 129. In signed MC, bit 0x40 of
    // the last byte is the sign. MS takes fifteen bits a word: 1 + 0x8000 = 0x8001.
    struct Case {
        const char* what;
        std::string bytes;
        uint64_t start;
        std::function<double(TBitStream&)> read;
        double want;
        uint64_t bitsUsed;
    } cases[] = {
        {"B on the last bit of a byte", ByteString({0x01, 0x00}), 7, [](TBitStream& s) { return s.ReadB(); },
         1, 1},
        {"B across into the next byte", ByteString({0x01, 0x80}), 7,
         [](TBitStream& s) { return s.ReadB() * 2 + s.ReadB(); }, 3, 2},
        {"BB first bit most significant", ByteString({0x40}), 0, [](TBitStream& s) { return s.ReadBB(); }, 1,
         2},
        {"RS at bit 5", ByteString({0x07, 0xFF, 0xF8}), 5, [](TBitStream& s) { return s.ReadRS(); }, -1, 16},
        {"RS at bit 5, little-endian", ByteString({0x02, 0x20, 0x40}), 5,
         [](TBitStream& s) { return s.ReadRS(); }, 0x0844, 16},
        {"RC", ByteString({0xAB}), 0, [](TBitStream& s) { return s.ReadRC(); }, 0xAB, 8},
        {"RL negative", ByteString({0xFE, 0xFF, 0xFF, 0xFF}), 0, [](TBitStream& s) { return s.ReadRL(); }, -2,
         32},
        {"BS code 11 is 256 with no more bits", ByteString({0xC0}), 0,
         [](TBitStream& s) { return s.ReadBS(); }, 256, 2},
        {"BS code 10 is 0", ByteString({0x80}), 0, [](TBitStream& s) { return s.ReadBS(); }, 0, 2},
        {"BS code 01 is a byte", ByteString({0x7F, 0xC0}), 0, [](TBitStream& s) { return s.ReadBS(); }, 0xFF,
         10},
        {"BL code 11 is 0 with no more bits", ByteString({0xC0}), 0, [](TBitStream& s) { return s.ReadBL(); },
         0, 2},
        {"BD code 11 is 0 with no more bits", ByteString({0xC0}), 0, [](TBitStream& s) { return s.ReadBD(); },
         0, 2},
        {"BD code 01 is 1", ByteString({0x40}), 0, [](TBitStream& s) { return s.ReadBD(); }, 1, 2},
        {"3B 0", ByteString({0x00}), 0, [](TBitStream& s) { return s.Read3B(); }, 0, 1},
        {"3B 10", ByteString({0x80}), 0, [](TBitStream& s) { return s.Read3B(); }, 2, 2},
        {"3B 110", ByteString({0xC0}), 0, [](TBitStream& s) { return s.Read3B(); }, 6, 3},
        {"3B 111", ByteString({0xE0}), 0, [](TBitStream& s) { return s.Read3B(); }, 7, 3},
        {"BLL of no bytes", ByteString({0x00}), 0, [](TBitStream& s) { return double(s.ReadBLL()); }, 0, 3},
        {"BLL of two bytes", ByteString({0x40, 0x20, 0x20}), 0,
         [](TBitStream& s) { return double(s.ReadBLL()); }, 0x0101, 19},
        {"H 0x61 is reference + 1 and takes its byte", ByteString({0x61, 0x99}), 0,
         [](TBitStream& s) {
             // The high digit of the first byte is the code and the low digit the count of bytes
             // that follow. Code 6 does not use the value of its byte 0x99, but the cursor must
             // still pass it, hence 16 bits.
             int code = 0;
             return s.ReadH(code, 0x40);
         },
         0x41, 16},
        {"H 0x50 is 0", ByteString({0x50}), 0,
         [](TBitStream& s) {
             int code = 0;
             return s.ReadH(code, 0x40) + code * 1000;
         },
         5000, 8},
        {"H 0x81 is reference - 1", ByteString({0x81, 0x01}), 0,
         [](TBitStream& s) {
             int code = 0;
             return s.ReadH(code, 0x40);
         },
         0x3F, 16},
        {"H 0xA is reference + value", ByteString({0xA1, 0x10}), 0,
         [](TBitStream& s) {
             // Code 0xA adds the stored value to the reference: 0x40 + 0x10 = 0x50. Code 0xC in
             // the next case subtracts it and gives 0x30.
             int code = 0;
             return s.ReadH(code, 0x40);
         },
         0x50, 16},
        {"H 0xC is reference - value", ByteString({0xC1, 0x10}), 0,
         [](TBitStream& s) {
             int code = 0;
             return s.ReadH(code, 0x40);
         },
         0x30, 16},
        {"H absolute, most significant byte first", ByteString({0x32, 0x01, 0x02}), 0,
         [](TBitStream& s) {
             // Code 3 is absolute, so the reference 0x40 must not show in the result. Unlike RS
             // and RL, the bytes of a handle come highest first.
             int code = 0;
             return s.ReadH(code, 0x40);
         },
         0x0102, 24},
        {"H of five bytes whose value fits", ByteString({0x45, 0, 0, 0, 1, 2}), 0,
         [](TBitStream& s) {
             // A count above four is accepted as long as the extra leading bytes are zero. All
             // five bytes are consumed: 8 + 40 = 48 bits.
             int code = 0;
             return s.ReadH(code, 0);
         },
         0x0102, 48},
        {"MC 0x81 0x01", ByteString({0x81, 0x01}), 0, [](TBitStream& s) { return s.ReadMC(); }, 129, 16},
        {"MC: a sixth byte's data is dropped", ByteString({0xFF, 0xFF, 0xFF, 0xFF, 0x8F, 0x7F}), 0,
         [](TBitStream& s) { return s.ReadMC(); }, 0xFFFFFFFF, 48},
        {"signed MC 0x41", ByteString({0x41}), 0, [](TBitStream& s) { return s.ReadSignedMC(); }, -1, 8},
        {"signed MC 0x81 0x41", ByteString({0x81, 0x41}), 0, [](TBitStream& s) { return s.ReadSignedMC(); },
         -129, 16},
        {"MS of two words", ByteString({0x01, 0x80, 0x01, 0x00}), 0, [](TBitStream& s) { return s.ReadMS(); },
         0x8001, 32},
        {"BT R14 is a BD", ByteString({0x40}), 0, [](TBitStream& s) { return s.ReadBT(dvR14); }, 1, 2},
        {"BT R2000 with the zero bit", ByteString({0x80}), 0, [](TBitStream& s) { return s.ReadBT(dvR2000); },
         0, 1},
        {"BT R2004 without the bit", ByteString({0x20}), 0, [](TBitStream& s) { return s.ReadBT(dvR2004); },
         1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TBitStream s(c.bytes);
        s.Cursor = c.start;
        EXPECT_EQ(c.read(s), c.want);
        // For the H codes this also proves that the value bytes were passed, even where the result
        // does not depend on them.
        EXPECT_EQ(s.Cursor, c.start + c.bitsUsed);
    }
}

// RD, and BD through it, replace a NaN and anything beyond 1e30 in size by +1e30. The sign is lost
// in this: -1e31 also becomes +1e30, while -1e30 lies on the limit and stays as it is.
TEST(CadDwgBits, RawDoublesAreClampedAt1e30)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        double want;
    } cases[] = {{1e31, 1e30}, {-1e31, 1e30},  {nan, 1e30}, {inf, 1e30},
                 {1e30, 1e30}, {-1e30, -1e30}, {2.5, 2.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        DwgBitWriter w;
        w.B(1); // off the byte boundary
        w.RD(c.in);
        // The explicit code 0 makes the writer store all eight bytes, even for values that have a
        // shorter form.
        w.BD(0, c.in);
        w.DD(3, c.in);
        TBitStream s(w.Bytes());
        // Skips the single bit written first, so the doubles straddle byte boundaries.
        s.Cursor = 1;
        EXPECT_EQ(s.ReadRD(), c.want);
        EXPECT_EQ(s.ReadBD(), c.want);
        // DD takes its eight bytes as they are.
        const double dd = s.ReadDD(0);
        // Compared as bits because the NaN row could never pass an ordinary comparison.
        EXPECT_EQ(BitsOf(dd), BitsOf(c.in));
    }
}

TEST(CadDwgBits, DefaultedDoubles)
{
    // 1.0 is 0x3FF0000000000000, so replaced bytes stand out against zeros. Code 01 turns it into
    // 0x3FF0000004030201 with 2 + 32 bits. Code 10 reads 05 06 into bytes 4 and 5 first, then 01
    // to 04 into the low four, and gives 0x3FF0060504030201 with 2 + 48 bits.
    const uint64_t one = BitsOf(1.0);
    struct Case {
        const char* what;
        std::string bytes;
        double defaultValue;
        uint64_t want;
        uint64_t bitsUsed;
    } cases[] = {
        {"code 00 keeps the default", ByteString({0x00}), 1.0, one, 2},
        {"code 01 replaces the low four bytes", ByteString({0x40, 0x40, 0x80, 0xC1, 0x00}), 1.0,
         (one & 0xFFFFFFFF00000000ull) | 0x04030201ull, 34},
        {"code 10 replaces bytes 4, 5 then 0..3", ByteString({0x81, 0x41, 0x80, 0x40, 0x80, 0xC1, 0x00}), 1.0,
         (one & 0xFFFF000000000000ull) | 0x0000060504030201ull, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TBitStream s(c.bytes);
        EXPECT_EQ(BitsOf(s.ReadDD(c.defaultValue)), c.want);
        EXPECT_EQ(s.Cursor, c.bitsUsed);
    }
}

// Whatever the writer produces, the reader gives back, at every bit offset.
TEST(CadDwgBits, WriterRoundTripsEveryPrimitive)
{
    // The fields have no marks between them, so the reads below must follow the writes in exactly
    // the same order and with the same versions and defaults. A field added on one side alone
    // would shift all that follow.
    for (int offset = 0; offset < 8; ++offset) {
        SCOPED_TRACE(offset);
        DwgBitWriter w;
        w.Bits(0, offset);
        w.B(1);
        w.BB(2);
        w.ThreeB(6);
        w.RC(0xFE);
        w.RS(-300);
        w.RL(-70000);
        w.RD(-12.25);
        // BS has short forms for 0, 256 and 1 to 255. The values lie on both sides of these
        // limits, and -5 needs the full sixteen bits.
        for (int v : {0, 1, 255, 256, 257, -5, 32767})
            w.BS(v);
        for (int v : {0, 7, 255, 256, -1, 0x7FFFFFFF})
            w.BL(v);
        w.BLL(0x0102030405ull);
        for (double v : {0.0, 1.0, -0.0, 3.5})
            w.BD(v);
        // The second argument is the default the reader must be given too. 1.5 equals its default,
        // 1.0000001 differs from 1.0 only in the low four bytes, and 1.25 differs already in the
        // top two.
        w.DD(1.5, 1.5);
        w.DD(1.0000001, 1.0);
        w.DD(1.25, 1.0);
        w.DD(-7e5, 3.0);
        w.RD2(1, 2);
        w.RD3(3, 4, 5);
        w.BD2(6, 7);
        w.BD3(8, 9, 1);
        for (int version : {dvR13, dvR14, dvR2000, dvR2004}) {
            w.BT(0, version);
            w.BT(2.5, version);
            w.BE(0, 0, 1, version);
            w.BE(0, 1, 0, version);
        }
        w.H(4, 0x1234u);
        w.H(0xA, 0x10u);
        w.H(2, 0u);
        w.TV("");
        w.TV("Layer 1");
        w.TV(std::string(300, 'x'));
        // The MC and MS values below are read from a byte boundary, so the reader rounds its
        // cursor up at the same place.
        w.Align();
        for (uint32_t v : {0u, 127u, 128u, 0x12345678u, 0xFFFFFFFFu})
            w.MC(v);
        // The last byte has six bits for data beside its sign, so 63 and -64 are next to a change
        // of length: 63 fits one byte, while 64 and -64 need two.
        for (int32_t v : {0, 63, 64, -1, -64, -65, 100000, -100000})
            w.SignedMC(v);
        for (uint32_t v : {0u, 0x7FFFu, 0x8000u, 0x12345678u})
            w.MS(v);

        TBitStream s(w.Bytes());
        s.Cursor = uint64_t(offset);
        EXPECT_EQ(s.ReadB(), 1);
        EXPECT_EQ(s.ReadBB(), 2);
        EXPECT_EQ(s.Read3B(), 6);
        EXPECT_EQ(s.ReadRC(), 0xFE);
        EXPECT_EQ(s.ReadRS(), -300);
        EXPECT_EQ(s.ReadRL(), -70000);
        EXPECT_EQ(s.ReadRD(), -12.25);
        for (int v : {0, 1, 255, 256, 257, -5, 32767})
            EXPECT_EQ(s.ReadBS(), v);
        for (int v : {0, 7, 255, 256, -1, 0x7FFFFFFF})
            EXPECT_EQ(s.ReadBL(), v);
        EXPECT_EQ(s.ReadBLL(), 0x0102030405ull);
        EXPECT_EQ(s.ReadBD(), 0.0);
        EXPECT_EQ(s.ReadBD(), 1.0);
        // -0.0 equals 0.0, so only the sign bit shows that it was not written in the short form
        // for zero.
        EXPECT_TRUE(std::signbit(s.ReadBD()));
        EXPECT_EQ(s.ReadBD(), 3.5);
        EXPECT_EQ(s.ReadDD(1.5), 1.5);
        EXPECT_EQ(s.ReadDD(1.0), 1.0000001);
        EXPECT_EQ(s.ReadDD(1.0), 1.25);
        EXPECT_EQ(s.ReadDD(3.0), -7e5);
        EXPECT_EQ(s.Read2RD(), (TPoint{1, 2, 0}));
        EXPECT_EQ(s.Read3RD(), (TPoint{3, 4, 5}));
        EXPECT_EQ(s.Read2BD(), (TPoint{6, 7, 0}));
        EXPECT_EQ(s.Read3BD(), (TPoint{8, 9, 1}));
        for (int version : {dvR13, dvR14, dvR2000, dvR2004}) {
            SCOPED_TRACE(version);
            EXPECT_EQ(s.ReadBT(version), 0.0);
            EXPECT_EQ(s.ReadBT(version), 2.5);
            EXPECT_EQ(s.ReadBE(version), (TPoint{0, 0, 1}));
            EXPECT_EQ(s.ReadBE(version), (TPoint{0, 1, 0}));
        }
        int code = 0;
        // Code 4 is absolute and ignores the reference 0x99. Code 0xA below adds to it: 0x99 +
        // 0x10 = 0xA9.
        EXPECT_EQ(s.ReadH(code, 0x99), 0x1234u);
        EXPECT_EQ(code, 4);
        EXPECT_EQ(s.ReadH(code, 0x99), 0xA9u);
        EXPECT_EQ(code, 0xA);
        EXPECT_EQ(s.ReadH(code, 0x99), 0u);
        EXPECT_EQ(code, 2);
        // An empty text is its length alone: the two-bit BS form for 0, with no characters after
        // it.
        const uint64_t beforeEmpty = s.Cursor;
        EXPECT_EQ(s.ReadTV(), "");
        EXPECT_EQ(s.Cursor, beforeEmpty + 2); // only the BS
        EXPECT_EQ(s.ReadTV(), "Layer 1");
        EXPECT_EQ(s.ReadTV(), std::string(300, 'x'));
        // Rounds up to the next whole byte and leaves a cursor already on one in place: 13 becomes
        // 16, and 16 stays 16.
        s.Cursor = (s.Cursor + 7) / 8 * 8;
        for (uint32_t v : {0u, 127u, 128u, 0x12345678u, 0xFFFFFFFFu})
            EXPECT_EQ(s.ReadMC(), v);
        for (int32_t v : {0, 63, 64, -1, -64, -65, 100000, -100000})
            EXPECT_EQ(s.ReadSignedMC(), v);
        for (uint32_t v : {0u, 0x7FFFu, 0x8000u, 0x12345678u})
            EXPECT_EQ(s.ReadMS(), v);
        // Nothing may be left over, which shows that reader and writer agree on the total length
        // as well as on each value.
        EXPECT_EQ(s.BitsLeft(), 0u);
    }
}

// Every read that needs more bits than the span holds fails cleanly and
// reads nothing past the span: the data lies at the very end of its buffer,
// so a sanitizer sees any look-ahead.
TEST(CadDwgBits, ReadsPastTheEndThrow)
{
    // Some rows run short in the code or counter, others in the data it announces. The negative TV
    // length is the RS value -1, which must not be turned into a huge unsigned count. The unending
    // MC and MS rows have the continuation bit set in each unit, so only the end of the data stops
    // them.
    struct Case {
        const char* what;
        std::string bytes;
        uint64_t start;
        std::function<void(TBitStream&)> read;
    } cases[] = {
        {"B at the end", ByteString({0xFF}), 8, [](TBitStream& s) { s.ReadB(); }},
        {"BB with one bit left", ByteString({0xFF}), 7, [](TBitStream& s) { s.ReadBB(); }},
        {"3B with two bits left", ByteString({0xFF}), 6, [](TBitStream& s) { s.Read3B(); }},
        {"RC off the byte boundary", ByteString({0xFF}), 1, [](TBitStream& s) { s.ReadRC(); }},
        {"RS short by a bit", ByteString({0xFF, 0xFF}), 1, [](TBitStream& s) { s.ReadRS(); }},
        {"RL", ByteString({1, 2, 3}), 0, [](TBitStream& s) { s.ReadRL(); }},
        {"RD", ByteString({1, 2, 3, 4, 5, 6, 7}), 0, [](TBitStream& s) { s.ReadRD(); }},
        {"BS code 00 short", ByteString({0x00, 0x00}), 0, [](TBitStream& s) { s.ReadBS(); }},
        {"BL code 00 short", ByteString({0x00, 0x00, 0x00, 0x00}), 0, [](TBitStream& s) { s.ReadBL(); }},
        {"BLL short", ByteString({0xE0}), 0, [](TBitStream& s) { s.ReadBLL(); }},
        {"BD code 00 short", ByteString({0x00, 1, 2, 3, 4, 5, 6, 7}), 0, [](TBitStream& s) { s.ReadBD(); }},
        {"DD code 10 short", ByteString({0x80, 1, 2, 3, 4, 5}), 0, [](TBitStream& s) { s.ReadDD(0); }},
        {"BE R2000 short", ByteString({0x00}), 0, [](TBitStream& s) { s.ReadBE(dvR2000); }},
        {"H counter past the end", ByteString({0x44, 1, 2}), 0,
         [](TBitStream& s) {
             int code;
             s.ReadH(code, 0);
         }},
        {"MC never ending", ByteString({0x80, 0x80, 0x80}), 0, [](TBitStream& s) { s.ReadMC(); }},
        {"signed MC never ending", ByteString({0x80, 0x80}), 0, [](TBitStream& s) { s.ReadSignedMC(); }},
        {"MS never ending", ByteString({0xFF, 0xFF, 0xFF}), 0, [](TBitStream& s) { s.ReadMS(); }},
        {"TV longer than the data", ByteString({0x7F, 0xC0, 'a', 'b'}), 0, [](TBitStream& s) { s.ReadTV(); }},
        {"TV of negative length", ByteString({0x3F, 0xFF, 0xC0, 'a'}), 0, [](TBitStream& s) { s.ReadTV(); }},
        {"raw bytes of a huge count", ByteString({1, 2}), 0,
         [](TBitStream& s) {
             // There is room for one byte only, so the throw must come before anything is copied.
             // Multiplying this count by eight to get bits would wrap around, and a bounds check
             // based on that product could not be relied on.
             char c;
             s.ReadRawBytes(&c, size_t(-1));
         }},
        {"seek past the end", ByteString({1}), 0, [](TBitStream& s) { s.Seek(9); }},
        {"skip past the end", ByteString({1}), 3, [](TBitStream& s) { s.Skip(6); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A std::string keeps a terminating zero behind its text, so reading one byte too far
        // would go unnoticed there. The vector is built with exactly the bytes of the case.
        std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.end());
        TBitStream s(exact.data(), exact.size());
        s.Cursor = c.start;
        try {
            c.read(s);
            ADD_FAILURE() << "no error";
        } catch (const EdwgError& e) {
            EXPECT_STREQ(e.what(), "Damaged DWG file");
        }
    }
}

TEST(CadDwgBits, HandlesLongerThan32BitsAreRefused)
{
    // The value is 0x0100000000, one bit too long. Its low 32 bits are all zero, so cutting it
    // short would silently give handle 0. The five-byte handle in the primitives table is accepted
    // because its first byte is zero.
    const std::string bytes = ByteString({0x45, 0x01, 0, 0, 0, 0});
    TBitStream s(bytes);
    int code = 0;
    EXPECT_THROW(s.ReadH(code, 0), EdwgError);
}

// An object's data ends before the section does: reads stop at its end.
TEST(CadDwgBits, EndBitBoundsReadsWithinTheSpan)
{
    const std::string bytes = ByteString({0xFF, 0xFF, 0xFF, 0xFF});
    TBitStream s(bytes);
    s.SetEndBit(12);
    // Eight bits from 4 reach 12 exactly, so the read may use the last bit before the end.
    // BitsLeft counts to that end and not to the 32 bits of the span.
    s.Cursor = 4;
    EXPECT_EQ(s.ReadRC(), 0xFF);
    EXPECT_EQ(s.BitsLeft(), 0u);
    EXPECT_THROW(s.ReadB(), EdwgError);
    // The end may be moved within the span but not beyond its 32 bits. Moving it back out to 32
    // opens the rest again, so one stream can serve several objects in turn.
    EXPECT_THROW(s.SetEndBit(33), EdwgError);
    s.SetEndBit(32);
    EXPECT_EQ(s.ReadRS(), -1);
}

} // namespace
} // namespace orvane::cad
