#pragma once
// The tagged property stream under every record of the program (figure and
// layer records, drawing-file sections, clipboard and undo copies, block files).
//
// A record is a flat run of properties: one tag byte, then a payload whose
// size follows from the tag's range alone, so a reader steps over tags it does
// not know:
//
//   0-19     nothing (no writer uses these tags)
//   20-89    4-byte signed integer
//   90-119   1 byte
//   120-149  2 bytes
//   150-179  4-byte signed length N, then N bytes (a block)
//   180-219  zero-terminated 8-bit string (UTF-8 text)
//   220-239  8-byte IEEE double
//   240-255  nothing (no writer uses these tags)
//
// Integers are little-endian. Records have no common end marker: a reader that
// owns its stream reads to the end; other records end with a marker string or
// are wrapped in a block.
//
// The readers treat the bytes as hostile: a string without terminator, a block
// length that is negative or larger than what is left, and a payload cut off by
// the end of the stream raise ETaggedStreamError before anything is allocated.
// Blocks of a stream held in memory are read in place (TBlockBytes), and a
// block read as a record of its own is a TViewStream over them, so nested
// records cost no copies however deep they go.

#include "platform/Stream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class ETaggedStreamError : public EReadError {
public:
    using EReadError::EReadError;
};

// The fixed messages of ETaggedStreamError.
inline constexpr const char* SStringNotTerminated = "String without terminator at end of stream";
inline constexpr const char* SBlockLengthOutOfRange = "Block length out of range";
inline constexpr const char* SItemCountOutOfRange = "Item count out of range";
inline constexpr const char* SPropertyTruncated = "Property truncated at end of stream";
inline constexpr const char* SRecordMarkerMissing = "Record end marker missing";
inline constexpr const char* SBlockTooLarge = "Block too large for a tagged stream";

enum class TTagKind : uint8_t {
    tkNone,   // 0-19 and 240-255
    tkInt,    // 20-89
    tkByte,   // 90-119
    tkWord,   // 120-149
    tkBlock,  // 150-179
    tkString, // 180-219
    tkDouble, // 220-239
};

constexpr TTagKind TagKindOfRange(uint8_t tag) noexcept
{
    if (tag < 20)
        return TTagKind::tkNone;
    if (tag < 90)
        return TTagKind::tkInt;
    if (tag < 120)
        return TTagKind::tkByte;
    if (tag < 150)
        return TTagKind::tkWord;
    if (tag < 180)
        return TTagKind::tkBlock;
    if (tag < 220)
        return TTagKind::tkString;
    if (tag < 240)
        return TTagKind::tkDouble;
    return TTagKind::tkNone;
}

// The kind of every tag, looked up (readers ask it once per property).
inline constexpr auto TagKinds = [] {
    std::array<TTagKind, 256> kinds{};
    for (int tag = 0; tag < 256; ++tag)
        kinds[size_t(tag)] = TagKindOfRange(uint8_t(tag));
    return kinds;
}();

constexpr TTagKind TagKind(uint8_t tag) noexcept
{
    return TagKinds[tag];
}

// Payload size of the fixed-size ranges: 0, 4, 1, 2 or 8; -1 for blocks and strings.
constexpr int TagPayloadSize(uint8_t tag) noexcept
{
    switch (TagKind(tag)) {
    case TTagKind::tkNone: return 0;
    case TTagKind::tkInt: return 4;
    case TTagKind::tkByte: return 1;
    case TTagKind::tkWord: return 2;
    case TTagKind::tkDouble: return 8;
    case TTagKind::tkBlock:
    case TTagKind::tkString: return -1;
    }
    return 0;
}

// Writing. None of these checks that a tag belongs to the range its payload needs.

// The bytes of Text, then one zero byte. A stored string cannot hold a zero
// byte: Text is written up to its first zero byte, if it has one.
void WriteStreamString(TStream& stream, std::string_view text);
// The tag byte, then exactly Size bytes from Data (4 for 20-89, 1 for 90-119,
// 2 for 120-149, 8 for 220-239). Data is copied as it lies in memory.
void WriteTaggedData(uint8_t tag, TStream& stream, const void* data, int64_t size);
// The tag byte, then Text as a stream string (tags 180-219).
void WriteTaggedString(uint8_t tag, TStream& stream, std::string_view text);
// The tag byte, Size as a 4-byte integer, then Size bytes from Data (tags 150-179).
void WriteTaggedBlock(uint8_t tag, TStream& stream, const void* data, int64_t size);
// The tag byte, the 4-byte size of Source, then the whole of Source from its
// start; Source's position is left at its end (tags 150-179).
void WriteTaggedStream(uint8_t tag, TStream& stream, TStream& source);
// Reads up to Count bytes from Source's position and writes to Dest exactly what
// was read; returns that number. Count <= 0 copies nothing.
int64_t CopyStreamBytes(TStream& source, TStream& dest, int64_t count);

// Typed writers with explicit little-endian payloads.
void WriteTaggedInt(uint8_t tag, TStream& stream, int32_t value);
void WriteTaggedByte(uint8_t tag, TStream& stream, uint8_t value);
void WriteTaggedBool(uint8_t tag, TStream& stream, bool value);
void WriteTaggedWord(uint8_t tag, TStream& stream, uint16_t value);
void WriteTaggedDouble(uint8_t tag, TStream& stream, double value);

// Reading.

// Where the first zero byte lies among the 16 bytes at Bytes (16: none of
// them is zero). Most stream strings of a record (class names, figure
// names, font names) end within 16 bytes: their readers find the end here
// without a search. The caller has checked that the 16 bytes are there.
inline size_t ZeroAmong16(const uint8_t* bytes)
{
    static_assert(std::endian::native == std::endian::little); // the first byte is the lowest
    constexpr uint64_t Ones = 0x0101010101010101, Highs = 0x8080808080808080;
    uint64_t words[2];
    std::memcpy(words, bytes, 16);
    // The lowest byte marked is the first zero (a borrow marks only bytes above it).
    if (const uint64_t zeros = (words[0] - Ones) & ~words[0] & Highs)
        return size_t(std::countr_zero(zeros)) / 8;
    if (const uint64_t zeros = (words[1] - Ones) & ~words[1] & Highs)
        return 8 + size_t(std::countr_zero(zeros)) / 8;
    return 16;
}

// The length of the stream string Bytes open with (the bytes before their
// first zero), or none when no zero lies among them.
inline std::optional<size_t> StringLengthIn(std::span<const uint8_t> bytes)
{
    if (bytes.size() >= 16)
        if (const size_t length = ZeroAmong16(bytes.data()); length < 16)
            return length;
    const void* zero = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
    if (!zero)
        return std::nullopt;
    return size_t(static_cast<const uint8_t*>(zero) - bytes.data());
}

// Reads a stream string: the bytes from the position up to the next zero byte,
// which is consumed. Raises ETaggedStreamError when the stream ends before a
// zero byte (also when it is already at its end).
std::string ReadStreamString(TStream& stream);
void ReadStreamString(TStream& stream, std::string& text);

// Reads a 4-byte block length (or a length prefix of a nested record) and checks
// it against what is left in the stream: a negative length or one larger than
// the bytes left raises ETaggedStreamError.
int32_t ReadBlockLength(TStream& stream);
// Reads a 4-byte item count of items that take at least MinItemSize bytes each
// (at least 1 is assumed) and checks that they can fit in what is left.
int32_t ReadItemCount(TStream& stream, int64_t minItemSize);

// The bytes of a block property. Read from a stream that holds its bytes in
// memory (a memory stream, a view stream), they are a view of that memory:
// nothing is copied, and the view is good while the stream's bytes are. Read
// from any other stream, they are a copy the property owns.
class TBlockBytes {
public:
    const uint8_t* data() const { return owned_ ? own_.data() : view_.data(); }
    size_t size() const { return owned_ ? own_.size() : view_.size(); }
    bool empty() const { return size() == 0; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size(); }
    std::span<const uint8_t> Span() const { return {data(), size()}; }
    operator std::span<const uint8_t>() const { return Span(); }
    // Bytes this property holds of its own (0 for a view).
    size_t OwnedCapacity() const { return own_.capacity(); }

    void SetView(std::span<const uint8_t> bytes);
    // Room for Size bytes of its own, returned for the reader to fill.
    uint8_t* Own(size_t size);

    friend bool operator==(const TBlockBytes& a, const std::vector<uint8_t>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::span<const uint8_t> view_;
    std::vector<uint8_t> own_;
    bool owned_ = false;
};

// One property read back. The payload of the tag's range is in the matching
// field; the others keep whatever they held.
struct TTaggedProperty {
    uint8_t Tag = 0;
    TTagKind Kind = TTagKind::tkNone;
    int32_t IntValue = 0;
    uint8_t ByteValue = 0;
    uint16_t WordValue = 0;
    double DoubleValue = 0;
    std::string Text;
    TBlockBytes Block;

    bool BoolValue() const { return ByteValue == 1; }
    // The payload as record setters take it: 4, 1, 2 or 8 bytes in stored
    // (little-endian) order, the block's bytes, or the string's text
    // (zero-terminated, Size 0); nothing for tags without payload.
    const void* Data() const;
    int64_t Size() const;

private:
    uint8_t raw_[8] = {};
    friend bool ReadTaggedProperty(TStream&, TTaggedProperty&);
};

// Reads one property at the position. Returns false, reading nothing, when the
// stream is at its end; raises ETaggedStreamError when the payload is cut off,
// a block length is out of range or a string has no terminator.
bool ReadTaggedProperty(TStream& stream, TTaggedProperty& property);

using TPropertySetter = std::function<void(const TTaggedProperty&)>;

// Reads properties to the end of the stream and hands each to Setter.
void ReadTaggedProperties(TStream& stream, const TPropertySetter& setter);
// Reads properties and hands each to Setter until a string property whose text
// is Marker (any tag of the string range); the marker itself is not handed on.
// Raises ETaggedStreamError when the stream ends first.
void ReadTaggedPropertiesToMarker(TStream& stream, std::string_view marker, const TPropertySetter& setter);

} // namespace orvane
