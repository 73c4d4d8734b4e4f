/*
 * Appends values bit by bit to a byte string; the running bit count gives the place within the
 * last byte. Values follow one another without padding, so a whole byte may straddle two bytes of
 * the output until Align is called. The forms that choose a code test the value first, while those
 * that are given one write it unchecked, which lets a caller pick a longer code than needed.
 */
#include "tests/support/DwgBitWriter.h"

#include <cmath>
#include <cstring>

namespace orvane::test {

namespace {

uint64_t ToBits(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

} // namespace

void DwgBitWriter::Align()
{
    while (Count % 8)
        Bit(0);
}

void DwgBitWriter::Bit(int b)
{
    // A fresh byte starts as zero, so a 0 bit needs no more than the count; 1, 0, 1 leaves 0xA0.
    if (Count % 8 == 0)
        Out.push_back('\0');
    if (b)
        Out.back() = char(uint8_t(Out.back()) | (0x80 >> (Count % 8)));
    ++Count;
}

void DwgBitWriter::Bits(uint64_t value, int count)
{
    // Bits above the value's 64 are zero: a long run of zeros pads.
    for (int i = count - 1; i >= 0; --i)
        Bit(i < 64 ? int((value >> i) & 1) : 0);
}

void DwgBitWriter::RawBytes(std::string_view bytes)
{
    for (char c : bytes)
        RC(uint8_t(c));
}

void DwgBitWriter::ThreeB(int value)
{
    switch (value) {
    case 0: Bits(0, 1); break;
    case 2: Bits(2, 2); break;
    case 6: Bits(6, 3); break;
    default: Bits(7, 3); break;
    }
}

void DwgBitWriter::RC(uint8_t v)
{
    Bits(v, 8);
}

void DwgBitWriter::RS(int16_t v)
{
    const auto u = uint16_t(v);
    RC(uint8_t(u));
    RC(uint8_t(u >> 8));
}

void DwgBitWriter::RL(int32_t v)
{
    const auto u = uint32_t(v);
    for (int k = 0; k < 4; ++k)
        RC(uint8_t(u >> (8 * k)));
}

void DwgBitWriter::RD(double v)
{
    RDBits(ToBits(v));
}

void DwgBitWriter::RDBits(uint64_t bits)
{
    for (int k = 0; k < 8; ++k)
        RC(uint8_t(bits >> (8 * k)));
}

void DwgBitWriter::BS(int32_t v)
{
    // 256 has a code of its own without data; 255 takes 10 bits and 257 takes 18.
    if (v == 0)
        BS(2, v);
    else if (v == 256)
        BS(3, v);
    else if (v > 0 && v < 256)
        BS(1, v);
    else
        BS(0, v);
}

void DwgBitWriter::BS(int code, int32_t v)
{
    BB(code);
    if (code == 0)
        RS(int16_t(v));
    else if (code == 1)
        RC(uint8_t(v));
}

void DwgBitWriter::BL(int32_t v)
{
    if (v == 0)
        BL(2, v);
    else if (v > 0 && v < 256)
        BL(1, v);
    else
        BL(0, v);
}

void DwgBitWriter::BL(int code, int32_t v)
{
    BB(code);
    if (code == 0)
        RL(v);
    else if (code == 1)
        RC(uint8_t(v));
}

void DwgBitWriter::BLL(uint64_t v)
{
    // The three-bit length counts seven bytes at most, so the value must stay below 2^56. 0x1234
    // gives length 2, then 34 12.
    int n = 0;
    while (n < 7 && (v >> (8 * n)) != 0)
        ++n;
    Bits(unsigned(n), 3);
    for (int k = 0; k < n; ++k)
        RC(uint8_t(v >> (8 * k)));
}

void DwgBitWriter::BD(double v)
{
    // Negative zero equals 0.0, so the sign is tested too; it goes out in full to keep its bits.
    if (v == 1.0)
        BD(1, v);
    else if (v == 0.0 && !std::signbit(v))
        BD(2, v);
    else
        BD(0, v);
}

void DwgBitWriter::BD(int code, double v)
{
    BB(code);
    if (code == 0)
        RD(v);
}

void DwgBitWriter::DD(double v, double defaultValue)
{
    // Bit patterns are compared, not values, so negative zero and NaN survive. From 1.0 to 1.03125
    // the top 16 bits agree and code 2 takes 50 bits instead of 66.
    const uint64_t a = ToBits(v);
    const uint64_t d = ToBits(defaultValue);
    if (a == d) {
        BB(0);
    } else if ((a >> 32) == (d >> 32)) {
        BB(1);
        for (int k = 0; k < 4; ++k)
            RC(uint8_t(a >> (8 * k)));
    } else if ((a >> 48) == (d >> 48)) {
        BB(2);
        RC(uint8_t(a >> 32));
        RC(uint8_t(a >> 40));
        for (int k = 0; k < 4; ++k)
            RC(uint8_t(a >> (8 * k)));
    } else {
        DD(3, v);
    }
}

void DwgBitWriter::DD(int code, double v)
{
    const uint64_t a = ToBits(v);
    BB(code);
    if (code == 1) {
        for (int k = 0; k < 4; ++k)
            RC(uint8_t(a >> (8 * k)));
    } else if (code == 2) {
        RC(uint8_t(a >> 32));
        RC(uint8_t(a >> 40));
        for (int k = 0; k < 4; ++k)
            RC(uint8_t(a >> (8 * k)));
    } else if (code == 3) {
        RD(v);
    }
}

void DwgBitWriter::BT(double thickness, int version)
{
    if (version >= 2) {
        const bool zero = thickness == 0.0;
        B(zero);
        if (zero)
            return;
    }
    BD(thickness);
}

void DwgBitWriter::BE(double x, double y, double z, int version)
{
    if (version >= 2) {
        const bool up = x == 0.0 && y == 0.0 && z == 1.0;
        B(up);
        if (up)
            return;
    }
    BD3(x, y, z);
}

void DwgBitWriter::H(int code, uint32_t value)
{
    // Highest byte first, and zero has no bytes: code 5 with 0x1234 gives 52 12 34.
    std::string bytes;
    for (uint32_t v = value; v; v >>= 8)
        bytes.insert(bytes.begin(), char(uint8_t(v)));
    H(code, bytes);
}

void DwgBitWriter::H(int code, std::string_view valueBytes)
{
    RC(uint8_t(code << 4 | (valueBytes.size() & 0x0F)));
    RawBytes(valueBytes);
}

void DwgBitWriter::MC(uint32_t v)
{
    // Seven bits a byte, lowest first, 0x80 meaning more follow: 300 gives AC 02, and zero still
    // gets one byte.
    do {
        const auto low = uint8_t(v & 0x7F);
        v >>= 7;
        RC(uint8_t(low | (v ? 0x80 : 0)));
    } while (v);
}

void DwgBitWriter::SignedMC(int32_t v)
{
    const bool negative = v < 0;
    // Negated as unsigned so the smallest int32 does not overflow. The last byte keeps 0x40 for
    // the sign, so 63 fits one byte, -5 is 45 and 64 needs C0 00.
    uint32_t m = negative ? 0u - uint32_t(v) : uint32_t(v);
    while (m >= 0x40) {
        RC(uint8_t((m & 0x7F) | 0x80));
        m >>= 7;
    }
    RC(uint8_t(m | (negative ? 0x40 : 0)));
}

void DwgBitWriter::MS(uint32_t v)
{
    // Words of 15 bits, low byte first: 40000 gives 40 9C 01 00.
    do {
        const auto low = uint16_t(v & 0x7FFF);
        v >>= 15;
        const auto word = uint16_t(low | (v ? 0x8000 : 0));
        RC(uint8_t(word));
        RC(uint8_t(word >> 8));
    } while (v);
}

void DwgBitWriter::TV(std::string_view text)
{
    BS(int32_t(text.size()));
    RawBytes(text);
}

} // namespace orvane::test
