/*
 * Writes and reads runs of tagged properties, where the tag byte alone tells how the payload is
 * stored. The fixed-size typed writers meet in writeTaggedFixed, while strings and blocks add a
 * terminator or a length prefix. On the way back, ReadTaggedProperty picks the payload reader by
 * the tag's kind and fills one property, and the two record loops pass that same property object
 * to the setter again and again. Lengths and counts are checked against the bytes left before they
 * are used, and bad input ends in an exception rather than a partial result.
 */
#include "geometry/TaggedStream.h"

#include "platform/Endian.h"
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace orvane {

// WriteTaggedData and TTaggedProperty::Data pass payloads as they lie in memory;
// the stored order is little-endian, so that is only right on a little-endian host.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr int64_t CopyChunk = 64 * 1024;

void writeTag(TStream& stream, uint8_t tag)
{
    stream.WriteBuffer(&tag, 1);
}

// The length prefix is a signed 32-bit integer. Callers check before writing the tag, so a refused
// block leaves the destination as it was.
void checkBlockSize(int64_t size)
{
    if (size < 0 || size > std::numeric_limits<int32_t>::max())
        throw EWriteError(SBlockTooLarge);
}

// Asks for the whole payload in one Read; a shorter result counts as truncation and is not
// retried.
void readPayload(TStream& stream, void* buffer, int64_t count)
{
    if (stream.Read(buffer, count) != count)
        throw ETaggedStreamError(SPropertyTruncated);
}

} // namespace

// Writing

void WriteStreamString(TStream& stream, std::string_view text)
{
    // Without a zero byte, find gives npos and substr keeps the whole text. "ab\0cd" is stored as
    // a, b, 0, because a reader would take the rest for the next tag.
    text = text.substr(0, text.find('\0'));
    stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    const uint8_t zero = 0;
    stream.WriteBuffer(&zero, 1);
}

void WriteTaggedData(uint8_t tag, TStream& stream, const void* data, int64_t size)
{
    writeTag(stream, tag);
    if (size > 0)
        stream.WriteBuffer(data, size);
}

void WriteTaggedString(uint8_t tag, TStream& stream, std::string_view text)
{
    writeTag(stream, tag);
    WriteStreamString(stream, text);
}

void WriteTaggedBlock(uint8_t tag, TStream& stream, const void* data, int64_t size)
{
    checkBlockSize(size);
    writeTag(stream, tag);
    stream.WriteInt32(static_cast<int32_t>(size));
    if (size > 0)
        stream.WriteBuffer(data, size);
}

void WriteTaggedStream(uint8_t tag, TStream& stream, TStream& source)
{
    int64_t size = source.Size();
    checkBlockSize(size);
    writeTag(stream, tag);
    stream.WriteInt32(static_cast<int32_t>(size));
    // The size just written covers the whole source, so the copy has to start at its first byte
    // wherever its position was.
    source.SetPosition(0);
    CopyStreamBytes(source, stream, size);
}

int64_t CopyStreamBytes(TStream& source, TStream& dest, int64_t count)
{
    // The buffer is bounded by what the source still holds, not by Count.
    int64_t left = std::min(count, source.Remaining());
    if (left <= 0)
        return 0;
    // A copy of 100 bytes allocates 100; anything above CopyChunk goes through the same buffer in
    // rounds.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min(left, CopyChunk)));
    int64_t copied = 0;
    while (left > 0) {
        int64_t n = source.Read(buffer.data(), std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
        if (n <= 0)
            break;
        dest.WriteBuffer(buffer.data(), n);
        copied += n;
        left -= n;
    }
    return copied;
}

namespace {

// The tag and a fixed payload in one write.
template <typename U>
void writeTaggedFixed(uint8_t tag, TStream& stream, U value)
{
    // The type U fixes the payload width, so the callers' argument types must match the tag's
    // range: a uint32_t gives 5 bytes in all, a uint16_t 3.
    uint8_t buffer[1 + sizeof(U)];
    buffer[0] = tag;
    StoreLE(buffer + 1, value);
    stream.WriteBuffer(buffer, sizeof buffer);
}

} // namespace

void WriteTaggedInt(uint8_t tag, TStream& stream, int32_t value)
{
    writeTaggedFixed(tag, stream, static_cast<uint32_t>(value));
}

void WriteTaggedByte(uint8_t tag, TStream& stream, uint8_t value)
{
    writeTaggedFixed(tag, stream, value);
}

void WriteTaggedBool(uint8_t tag, TStream& stream, bool value)
{
    WriteTaggedByte(tag, stream, value ? 1 : 0);
}

void WriteTaggedWord(uint8_t tag, TStream& stream, uint16_t value)
{
    writeTaggedFixed(tag, stream, value);
}

void WriteTaggedDouble(uint8_t tag, TStream& stream, double value)
{
    writeTaggedFixed(tag, stream, std::bit_cast<uint64_t>(value));
}

// Reading

void ReadStreamString(TStream& stream, std::string& text)
{
    // The caller may reuse the string, and the chunked path below only appends.
    text.clear();
    // A stream that holds its bytes in memory is searched in place.
    const std::span<const uint8_t> rest = stream.InPlaceBytes();
    if (!rest.empty()) {
        const std::optional<size_t> length = StringLengthIn(rest);
        if (!length) {
            // Leaves the stream at its end before raising, where the chunked path also stands once
            // it has run out of bytes.
            stream.Seek(0, TSeekOrigin::soEnd);
            throw ETaggedStreamError(SStringNotTerminated);
        }
        text.assign(reinterpret_cast<const char*>(rest.data()), *length);
        stream.Seek(static_cast<int64_t>(*length) + 1, TSeekOrigin::soCurrent);
        return;
    }
    // Any other stream: read in growing chunks, never more than is left, and
    // step back over what follows the terminator.
    int64_t chunk = 64;
    char buffer[4096];
    for (;;) {
        // Chunks run 64, 128, 256 and so on up to the 4096 of the buffer. With nothing left, want
        // is 0 and the missing terminator is reported.
        int64_t want = std::min({chunk, stream.Remaining(), static_cast<int64_t>(sizeof buffer)});
        int64_t got = want > 0 ? stream.Read(buffer, want) : 0;
        if (got <= 0)
            throw ETaggedStreamError(SStringNotTerminated);
        const void* zero = std::memchr(buffer, 0, static_cast<size_t>(got));
        if (zero) {
            int64_t length = static_cast<const char*>(zero) - buffer;
            text.append(buffer, static_cast<size_t>(length));
            // With 64 bytes read and the zero at index 10, this seeks by 10 + 1 - 64 = -53, to
            // just after the terminator.
            stream.Seek(length + 1 - got, TSeekOrigin::soCurrent);
            return;
        }
        text.append(buffer, static_cast<size_t>(got));
        chunk *= 2;
    }
}

std::string ReadStreamString(TStream& stream)
{
    std::string text;
    ReadStreamString(stream, text);
    return text;
}

int32_t ReadBlockLength(TStream& stream)
{
    uint8_t raw[4];
    readPayload(stream, raw, 4);
    int32_t length = LoadLE<int32_t>(raw);
    // Remaining is taken after the prefix was read, so it counts only bytes that can belong to the
    // block.
    if (length < 0 || length > stream.Remaining())
        throw ETaggedStreamError(SBlockLengthOutOfRange);
    return length;
}

int32_t ReadItemCount(TStream& stream, int64_t minItemSize)
{
    uint8_t raw[4];
    readPayload(stream, raw, 4);
    int32_t count = LoadLE<int32_t>(raw);
    minItemSize = std::max<int64_t>(minItemSize, 1);
    // Dividing avoids the overflow that count times size could cause. With 100 bytes left and
    // items of at least 8, a count of 12 passes and 13 raises.
    if (count < 0 || count > stream.Remaining() / minItemSize)
        throw ETaggedStreamError(SItemCountOutOfRange);
    return count;
}

void TBlockBytes::SetView(std::span<const uint8_t> bytes)
{
    own_ = {};
    view_ = bytes;
    owned_ = false;
}

// The returned pointer holds until the next Own or SetView on this object.
uint8_t* TBlockBytes::Own(size_t size)
{
    view_ = {};
    own_.assign(size, 0);
    owned_ = true;
    return own_.data();
}

// The pointer leads into the property or its block's memory, so reading the next property into the
// same object can invalidate it or change what it points to.
const void* TTaggedProperty::Data() const
{
    switch (Kind) {
    case TTagKind::tkNone: return nullptr;
    case TTagKind::tkBlock: return Block.data();
    case TTagKind::tkString: return Text.c_str();
    default: return raw_;
    }
}

int64_t TTaggedProperty::Size() const
{
    switch (Kind) {
    case TTagKind::tkBlock: return static_cast<int64_t>(Block.size());
    case TTagKind::tkString: return 0;
    default: return TagPayloadSize(Tag);
    }
}

bool ReadTaggedProperty(TStream& stream, TTaggedProperty& property)
{
    uint8_t tag = 0;
    // Only a missing tag byte is a normal end; once a tag is read, a missing payload raises.
    if (stream.Read(&tag, 1) != 1)
        return false;
    property.Tag = tag;
    property.Kind = TagKind(tag);
    switch (property.Kind) {
    case TTagKind::tkNone: break;
    case TTagKind::tkInt:
        readPayload(stream, property.raw_, 4);
        property.IntValue = LoadLE<int32_t>(property.raw_);
        break;
    case TTagKind::tkByte:
        readPayload(stream, property.raw_, 1);
        property.ByteValue = property.raw_[0];
        break;
    case TTagKind::tkWord:
        readPayload(stream, property.raw_, 2);
        property.WordValue = LoadLE<uint16_t>(property.raw_);
        break;
    case TTagKind::tkDouble:
        readPayload(stream, property.raw_, 8);
        property.DoubleValue = LoadLE<double>(property.raw_);
        break;
    case TTagKind::tkBlock: {
        const int32_t length = ReadBlockLength(stream);
        const std::span<const uint8_t> ahead = stream.InPlaceBytes();
        // ReadBlockLength has already bounded the length, so this only decides between view and
        // copy. A zero length always takes the view branch.
        if (static_cast<int64_t>(ahead.size()) >= length) {
            property.Block.SetView(ahead.first(static_cast<size_t>(length)));
            stream.Seek(length, TSeekOrigin::soCurrent);
        } else {
            readPayload(stream, property.Block.Own(static_cast<size_t>(length)), length);
        }
        break;
    }
    case TTagKind::tkString: ReadStreamString(stream, property.Text); break;
    }
    return true;
}

void ReadTaggedProperties(TStream& stream, const TPropertySetter& setter)
{
    // One object serves the whole run: a setter must copy what it keeps, and go by Kind, since
    // fields of other kinds still hold earlier values.
    TTaggedProperty property;
    while (ReadTaggedProperty(stream, property))
        setter(property);
}

void ReadTaggedPropertiesToMarker(TStream& stream, std::string_view marker, const TPropertySetter& setter)
{
    TTaggedProperty property;
    for (;;) {
        if (!ReadTaggedProperty(stream, property))
            throw ETaggedStreamError(SRecordMarkerMissing);
        // The stream is left just after the marker, so the caller can go on reading from there.
        if (property.Kind == TTagKind::tkString && property.Text == marker)
            return;
        setter(property);
    }
}

} // namespace orvane
