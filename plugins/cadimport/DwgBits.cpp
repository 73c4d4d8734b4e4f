/*
 * Turns bits at a moving cursor into the numbers, points, handles and strings the object readers
 * ask for. The fixed-width reads go through ReadRawBytes or ReadRC, and the shorter codes build on
 * them: a two-bit prefix from ReadBB picks a constant or a longer read, and the point readers
 * chain the double readers. Cursor and Limit are the shared state; a read advances the cursor, so
 * calls must follow the order in which the file stores the values. Failures end in
 * RaiseDamagedDwg.
 */
#include "plugins/cadimport/DwgBits.h"

#include <cmath>
#include <cstring>

namespace orvane::cad {

namespace {

constexpr double RealLimit = 1e30;

// NaN is tested by itself because a comparison with it is false and would let it through. The sign
// is not kept: -1e31 becomes +1e30.
double Clamp(double v)
{
    if (std::isnan(v) || std::fabs(v) > RealLimit)
        return RealLimit;
    return v;
}

double FromBits(uint64_t bits)
{
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

uint64_t ToBits(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

} // namespace

void RaiseDamagedDwg()
{
    throw EdwgError(DamagedDwg);
}

void TBitStream::SetEndBit(uint64_t bit)
{
    // Size is widened before the multiplication, so a 32-bit size_t cannot wrap the product.
    if (bit > uint64_t(Size) * 8)
        RaiseDamagedDwg();
    Limit = bit;
}

void TBitStream::Seek(uint64_t bit)
{
    // The limit itself is a valid target: the cursor may rest at the end, and the next read fails
    // there.
    if (bit > Limit)
        RaiseDamagedDwg();
    Cursor = bit;
}

void TBitStream::ReadRawBytes(void* dest, size_t n)
{
    // Above this count the multiplication by eight in the next step could wrap 64 bits and pass
    // the check with a small number.
    if (n > (uint64_t(1) << 60))
        RaiseDamagedDwg();
    Need(uint64_t(n) * 8);
    auto* out = static_cast<uint8_t*>(dest);
    const size_t i = size_t(Cursor >> 3);
    const unsigned s = unsigned(Cursor & 7);
    if (s == 0) {
        // With s = 3, an output byte takes the low five bits of one source byte and the high three
        // of the next; aligned data needs no such merge and is copied.
        std::memcpy(out, Data + i, n);
    } else {
        // The last byte's low bits come from the byte behind it, which the
        // check above proved readable.
        for (size_t k = 0; k < n; ++k)
            out[k] = uint8_t((Data[i + k] << s) | (Data[i + k + 1] >> (8 - s)));
    }
    Cursor += uint64_t(n) * 8;
}

int TBitStream::ReadBB()
{
    Need(2);
    // The high bit is read in its own statement, since C++ does not fix the order in which the
    // operands of + are evaluated.
    const int hi = ReadB();
    return hi * 2 + ReadB();
}

int TBitStream::Read3B()
{
    int v = 0;
    for (int i = 0; i < 3; ++i) {
        v = v << 1 | ReadB();
        if ((v & 1) == 0)
            break;
    }
    return v;
}

int32_t TBitStream::ReadRS()
{
    uint8_t b[2];
    ReadRawBytes(b, 2);
    // The cast to int16_t extends the sign: the bytes FF FF give -1.
    return int16_t(uint16_t(b[0] | b[1] << 8));
}

int32_t TBitStream::ReadRL()
{
    uint8_t b[4];
    ReadRawBytes(b, 4);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

double TBitStream::ReadRD()
{
    uint8_t b[8];
    ReadRawBytes(b, 8);
    uint64_t bits = 0;
    for (int k = 7; k >= 0; --k)
        bits = bits << 8 | b[k];
    return Clamp(FromBits(bits));
}

int32_t TBitStream::ReadBS()
{
    // Code 1 holds an unsigned byte, 0 to 255, and 256 has a code of its own; negative values need
    // the full short of code 0.
    switch (ReadBB()) {
    case 0: return ReadRS();
    case 1: return ReadRC();
    case 2: return 0;
    default: return 256;
    }
}

int32_t TBitStream::ReadBL()
{
    switch (ReadBB()) {
    case 0: return ReadRL();
    case 1: return ReadRC();
    default: return 0;
    }
}

uint64_t TBitStream::ReadBLL()
{
    const int n = ReadB() << 2 | ReadBB();
    uint8_t b[8] = {};
    if (n > 0)
        ReadRawBytes(b, size_t(n));
    uint64_t v = 0;
    for (int k = n - 1; k >= 0; --k)
        v = v << 8 | b[k];
    return v;
}

double TBitStream::ReadBD()
{
    switch (ReadBB()) {
    case 0: return ReadRD();
    case 1: return 1.0;
    default: return 0.0;
    }
}

double TBitStream::ReadDD(double defaultValue)
{
    // Codes 1 and 2 patch the default's bytes: 1 replaces the low four, 2 also bytes 4 and 5,
    // which come first in the file. The top two bytes, with the sign and exponent, stay the
    // default's. Code 3 replaces all eight.
    const int code = ReadBB();
    if (code == 0)
        return defaultValue;
    uint8_t b[8];
    uint64_t bits = ToBits(defaultValue);
    for (int k = 0; k < 8; ++k)
        b[k] = uint8_t(bits >> (8 * k));
    if (code == 1) {
        ReadRawBytes(b, 4);
    } else if (code == 2) {
        ReadRawBytes(b + 4, 2);
        ReadRawBytes(b, 4);
    } else {
        ReadRawBytes(b, 8);
    }
    bits = 0;
    for (int k = 7; k >= 0; --k)
        bits = bits << 8 | b[k];
    return FromBits(bits);
}

TPoint TBitStream::Read2RD()
{
    const double x = ReadRD();
    const double y = ReadRD();
    return {float(x), float(y), 0};
}

TPoint TBitStream::Read3RD()
{
    const double x = ReadRD();
    const double y = ReadRD();
    const double z = ReadRD();
    return {float(x), float(y), float(z)};
}

TPoint TBitStream::Read2BD()
{
    const double x = ReadBD();
    const double y = ReadBD();
    return {float(x), float(y), 0};
}

TPoint TBitStream::Read3BD()
{
    const double x = ReadBD();
    const double y = ReadBD();
    const double z = ReadBD();
    return {float(x), float(y), float(z)};
}

double TBitStream::ReadBT(int version)
{
    if (version >= dvR2000 && ReadB())
        return 0.0;
    return ReadBD();
}

TPoint TBitStream::ReadBE(int version)
{
    if (version >= dvR2000 && ReadB())
        return {0, 0, 1};
    return Read3BD();
}

uint32_t TBitStream::ReadH(int& code, uint32_t reference)
{
    const uint8_t head = ReadRC();
    // With reference 0x50, the bytes C1 05 give code 0xC, one value byte and the handle 0x4B; the
    // single byte 60 gives 0x51.
    code = head >> 4;
    const int count = head & 0x0F;
    Need(uint64_t(count) * 8);
    uint64_t value = 0;
    for (int k = 0; k < count; ++k)
        value = value << 8 | ReadRC();
    // Handles are 32-bit here: a longer one would alias another object.
    if (value > UINT32_MAX)
        RaiseDamagedDwg();
    const auto v = uint32_t(value);
    switch (code) {
    case 0x6: return reference + 1;
    case 0x8: return reference - 1;
    case 0xA: return reference + v;
    case 0xC: return reference - v;
    default: return v;
    }
}

uint32_t TBitStream::ReadMC()
{
    uint32_t v = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t b = ReadRC();
        // The bytes 82 01 give 2 + (1 << 7) = 130. Groups beyond bit 31 are consumed but not
        // shifted in, as a shift of 32 or more is undefined.
        if (shift <= 31)
            v |= uint32_t(b & 0x7F) << shift;
        if ((b & 0x80) == 0)
            return v;
    }
}

int32_t TBitStream::ReadSignedMC()
{
    uint32_t v = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t b = ReadRC();
        if (b & 0x80) {
            if (shift <= 31)
                v |= uint32_t(b & 0x7F) << shift;
            continue;
        }
        // The last byte has six value bits and the sign at 0x40: 85 41 gives 5 + (1 << 7) = 133,
        // negated to -133.
        if (shift <= 31)
            v |= uint32_t(b & 0x3F) << shift;
        return int32_t((b & 0x40) ? 0u - v : v);
    }
}

uint32_t TBitStream::ReadMS()
{
    uint32_t v = 0;
    for (int shift = 0;; shift += 15) {
        uint8_t b[2];
        ReadRawBytes(b, 2);
        const unsigned word = b[0] | b[1] << 8;
        // The words 0x8001 and 0x0002 give 1 + (2 << 15) = 65537.
        if (shift <= 31)
            v |= uint32_t(word & 0x7FFF) << shift;
        if ((word & 0x8000) == 0)
            return v;
    }
}

std::string TBitStream::ReadTV()
{
    const int32_t n = ReadBS();
    if (n < 0)
        RaiseDamagedDwg();
    // Checked before the string is allocated, so a false length cannot claim memory the stream has
    // no bytes for.
    Need(uint64_t(n) * 8);
    std::string s(size_t(n), '\0');
    if (n > 0)
        ReadRawBytes(s.data(), s.size());
    return s;
}

} // namespace orvane::cad
