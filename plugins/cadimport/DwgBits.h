#pragma once
// The bit-packed values of a DWG file (R13 to R2004). The file image, or one
// part of it, is read in place through a 64-bit bit cursor: values start at
// any bit, the first bit of a byte being its most significant. Every read
// checks the bits it needs against the end of the span it reads and fails
// with "Damaged DWG file" rather than look past it.

#include "platform/Stream.h"
#include "plugins/cadimport/CadTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::cad {

// Every failure of the DWG readers, with its fixed message.
class EdwgError : public EReadError {
public:
    using EReadError::EReadError;
};

inline constexpr const char* DamagedDwg = "Damaged DWG file";
[[noreturn]] void RaiseDamagedDwg();

// Which variant of a field the file holds.
enum TDwgVersion : int { dvR13 = 0, dvR14 = 1, dvR2000 = 2, dvR2004 = 3 };

class TBitStream {
public:
    TBitStream() = default;
    TBitStream(const uint8_t* data, size_t size) : Data(data), Size(size), Limit(uint64_t(size) * 8) {}
    explicit TBitStream(std::string_view bytes)
        : TBitStream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())
    {
    }
    // The stream reads the bytes in place: they must outlive it.
    explicit TBitStream(std::string&&) = delete;

    // The bit address of the next read: byte offset × 8 + bit number.
    uint64_t Cursor = 0;

    const uint8_t* Bytes() const { return Data; }
    size_t ByteSize() const { return Size; }
    // Reads stop at this bit (the end of the section or object being read);
    // it never lies past the span's end.
    uint64_t EndBit() const { return Limit; }
    void SetEndBit(uint64_t bit);
    uint64_t BitsLeft() const { return Cursor < Limit ? Limit - Cursor : 0; }
    // Moves the cursor to Bit, which must lie within the readable bits.
    void Seek(uint64_t bit);
    void Skip(uint64_t bits) { Need(bits), Cursor += bits; }
    // Fails unless Bits more bits can be read.
    void Need(uint64_t bits) const
    {
        if (Cursor > Limit || bits > Limit - Cursor)
            RaiseDamagedDwg();
    }

    // N whole bytes starting at any bit, in file order.
    void ReadRawBytes(void* dest, size_t n);

    int ReadB()
    {
        Need(1);
        const int bit = (Data[Cursor >> 3] >> (7 - (Cursor & 7))) & 1;
        ++Cursor;
        return bit;
    }
    int ReadBB();
    // 1 to 3 bits: 0, 2 (10), 6 (110) or 7 (111).
    int Read3B();
    uint8_t ReadRC()
    {
        Need(8);
        const size_t i = size_t(Cursor >> 3);
        const unsigned shift = unsigned(Cursor & 7);
        // With the byte's bits read, the byte behind a split one is readable.
        const uint8_t b = shift == 0 ? Data[i] : uint8_t(Data[i] << shift | Data[i + 1] >> (8 - shift));
        Cursor += 8;
        return b;
    }
    int32_t ReadRS();
    int32_t ReadRL();
    // A raw double; a magnitude above 1e30 or a NaN reads as +1e30.
    double ReadRD();
    int32_t ReadBS();
    int32_t ReadBL();
    // Three bits of byte count, then that many bytes, low byte first.
    uint64_t ReadBLL();
    double ReadBD();
    // A double coded against Default (the previous value of the coordinate).
    double ReadDD(double defaultValue);
    TPoint Read2RD();
    TPoint Read3RD();
    TPoint Read2BD();
    TPoint Read3BD();
    // Thickness and extrusion: from R2000 on a leading bit stands for the
    // usual value (0 and (0, 0, 1)).
    double ReadBT(int version);
    TPoint ReadBE(int version);
    // A handle reference: the absolute handle, relative codes (6, 8, 0xA, 0xC)
    // taken from Reference, the handle of the object being read. Code gets
    // the reference's code.
    uint32_t ReadH(int& code, uint32_t reference);
    // Byte-aligned variable-length integers of the object map, read bytewise
    // from the cursor: seven bits a byte, low group first.
    uint32_t ReadMC();
    int32_t ReadSignedMC();
    // The modular short in front of an object: fifteen bits a little-endian
    // word, low group first, while the word's high bit is set.
    uint32_t ReadMS();
    // A BS length and that many bytes, as stored.
    std::string ReadTV();

private:
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    uint64_t Limit = 0;
};

} // namespace orvane::cad
