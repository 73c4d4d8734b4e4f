/*
 * Pins the little-endian byte layout that AppendLE, StoreLE and LoadLE share, and the bounds
 * checks of TLittleEndianCursor. Append results are compared with literal bytes, while stores are
 * read back through loads at shifting offsets. The cursor test walks one buffer in order, so each
 * of its checks depends on the position left by the earlier reads.
 */
#include "platform/Endian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace orvane;

namespace {

// Callers name T explicitly because it sets the byte count: a bare 0xA5 would deduce int and
// append four bytes.
template <typename T>
std::vector<uint8_t> appended(T value)
{
    std::vector<uint8_t> bytes;
    AppendLE(bytes, value);
    return bytes;
}

} // namespace

TEST(Endian, StoresLowByteFirstForEveryWidth)
{
    EXPECT_EQ(appended<uint8_t>(0xA5), (std::vector<uint8_t>{0xA5}));
    EXPECT_EQ(appended<uint16_t>(0x1234), (std::vector<uint8_t>{0x34, 0x12}));
    // In two's complement, -2 in 16 bits is 0xFFFE, so FE comes first.
    EXPECT_EQ(appended<int16_t>(-2), (std::vector<uint8_t>{0xFE, 0xFF}));
    EXPECT_EQ(appended<uint32_t>(0x11223344), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(appended<int32_t>(-1), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(appended<int64_t>(0x0102030405060708),
              (std::vector<uint8_t>{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}));
    // IEEE 754: 1.0 is 0x3FF0000000000000, 1.0f is 0x3F800000.
    EXPECT_EQ(appended<double>(1.0), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(appended<float>(1.0f), (std::vector<uint8_t>{0, 0, 0x80, 0x3F}));
}

TEST(Endian, LoadsWhatItStoresAtAnyAlignment)
{
    // The widest value is 8 bytes and the last offset is 7, so 15 of the 16 bytes are touched.
    uint8_t buffer[16] = {};
    for (size_t at = 0; at < 8; ++at) {
        StoreLE(buffer + at, int32_t(INT32_MIN + 7));
        EXPECT_EQ(LoadLE<int32_t>(buffer + at), INT32_MIN + 7);
        StoreLE(buffer + at, uint64_t(0xFEDCBA9876543210));
        EXPECT_EQ(LoadLE<uint64_t>(buffer + at), 0xFEDCBA9876543210u);
        StoreLE(buffer + at, -0.1);
        EXPECT_EQ(LoadLE<double>(buffer + at), -0.1);
    }
    // Special values keep their bits.
    StoreLE(buffer, std::numeric_limits<double>::quiet_NaN());
    // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(LoadLE<double>(buffer)));
    StoreLE(buffer, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(LoadLE<double>(buffer), -std::numeric_limits<double>::infinity());
}

TEST(Endian, CursorReadsFieldsInTurnAndRefusesWhatIsNotThere)
{
    // The fields take 1 + 2 + 4 = 7 bytes, leaving 0xAA alone at position 7.
    const std::vector<uint8_t> bytes = {0x01, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0xAA};
    TLittleEndianCursor cursor(bytes);
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t d = 0;
    ASSERT_TRUE(cursor.Read(b));
    ASSERT_TRUE(cursor.Read(w));
    ASSERT_TRUE(cursor.Read(d));
    EXPECT_EQ(b, 1);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(d, 3u);
    EXPECT_EQ(cursor.Remaining(), 1u);
    // Four bytes asked, one left: nothing is read, the position stays.
    d = 99;
    EXPECT_FALSE(cursor.Read(d));
    EXPECT_EQ(d, 99u);
    EXPECT_EQ(cursor.Position(), 7u);
    std::span<const uint8_t> rest;
    // The refused read must not consume the last byte, or the one-byte read after it would fail.
    EXPECT_FALSE(cursor.ReadBytes(2, rest));
    ASSERT_TRUE(cursor.ReadBytes(1, rest));
    EXPECT_EQ(rest[0], 0xAA);
    EXPECT_FALSE(cursor.Skip(1));
    EXPECT_TRUE(cursor.Skip(0));
}
