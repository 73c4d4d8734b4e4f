#pragma once
// Writes the bit-packed values of a DWG file, first bit of a byte most
// significant, so that tests, fuzz seeds and benchmarks can build DWG data of
// their own. Each value has a form that picks the shortest code, as a DWG
// writer would, and a form that takes the code explicitly.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace orvane::test {

// Bytes given as numbers, for hand-made data.
inline std::string ByteString(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(char(uint8_t(b)));
    return s;
}

// Little-endian 32-bit values in byte strings.
inline void PutLe32(std::string& s, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        s.push_back(char(uint8_t(v >> (8 * k))));
}
inline void SetLe32(std::string& s, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        s[at + size_t(k)] = char(uint8_t(v >> (8 * k)));
}

class DwgBitWriter {
public:
    // The bytes written; the last byte's unused low bits are zero.
    const std::string& Bytes() const { return Out; }
    uint64_t BitCount() const { return Count; }
    // Pads with zero bits to the next byte boundary.
    void Align();

    void Bit(int b);
    void Bits(uint64_t value, int count); // most significant first
    void RawBytes(std::string_view bytes);

    void B(int b) { Bit(b); }
    void BB(int code) { Bits(unsigned(code), 2); }
    void ThreeB(int value); // 0, 2, 6 or 7
    void RC(uint8_t v);
    void RS(int16_t v);
    void RL(int32_t v);
    void RD(double v);
    void RDBits(uint64_t bits); // any eight bytes, a NaN for instance
    void BS(int32_t v);         // shortest code
    void BS(int code, int32_t v);
    void BL(int32_t v);
    void BL(int code, int32_t v);
    void BLL(uint64_t v);
    void BD(double v);
    void BD(int code, double v);
    // The shortest code that turns Default into V.
    void DD(double v, double defaultValue);
    void DD(int code, double v);
    void RD2(double x, double y) { RD(x), RD(y); }
    void RD3(double x, double y, double z) { RD(x), RD(y), RD(z); }
    void BD2(double x, double y) { BD(x), BD(y); }
    void BD3(double x, double y, double z) { BD(x), BD(y), BD(z); }
    void BT(double thickness, int version);
    void BE(double x, double y, double z, int version);
    // A handle reference: code, then the value in as few bytes as it needs.
    void H(int code, uint32_t value);
    void H(int code, std::string_view valueBytes);
    void MC(uint32_t v);
    void SignedMC(int32_t v);
    void MS(uint32_t v);
    void TV(std::string_view text);

private:
    std::string Out;
    uint64_t Count = 0;
};

} // namespace orvane::test
