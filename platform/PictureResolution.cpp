/*
 * Recognises the picture format by its first bytes, then walks that format's blocks until one
 * gives a density, which it turns into dots per inch. PictureFileDpi hands the open stream to
 * pngDpi or jpegDpi, and the stream's position carries the walk: it must stand on a block's header
 * at the start of each turn. Whatever does not fit ends the walk with 0.
 */
#include "platform/PictureResolution.h"

#include "platform/Round.h"
#include "platform/Stream.h"

#include <cstdint>
#include <cstring>

namespace orvane {

namespace {

// Chunks or segments looked at before giving up.
constexpr int MaxBlocks = 4096;
constexpr double MetresPerInch = 0.0254;

uint32_t bigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t bigEndian16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

bool readExactly(TStream& stream, void* buffer, int64_t count)
{
    return stream.Read(buffer, count) == count;
}

int dpiOfDotsPerMetre(double dotsPerMetre)
{
    return dotsPerMetre > 0 ? Round(dotsPerMetre * MetresPerInch) : 0;
}

// The pHYs chunk comes before the first IDAT.
int pngDpi(TStream& file)
{
    for (int i = 0; i < MaxBlocks; ++i) {
        uint8_t head[8];
        if (!readExactly(file, head, 8))
            return 0;
        const uint32_t length = bigEndian32(head);
        // The 4 is the checksum after the data. The sum is made in 64 bits, so a huge length
        // cannot wrap round and pass.
        if (length > uint32_t(INT32_MAX) || int64_t(length) + 4 > file.Size() - file.Position())
            return 0;
        if (std::memcmp(head + 4, "IDAT", 4) == 0 || std::memcmp(head + 4, "IEND", 4) == 0)
            return 0;
        if (std::memcmp(head + 4, "pHYs", 4) == 0) {
            uint8_t data[9];
            // Two 4-byte densities and the unit byte make 9. Only the first, horizontal one is
            // used: 2835 per metre * 0.0254 = 72.009, so 72.
            if (length != 9 || !readExactly(file, data, 9))
                return 0;
            // Unit 1 is the metre; 0 gives only the aspect ratio.
            return data[8] == 1 ? dpiOfDotsPerMetre(bigEndian32(data)) : 0;
        }
        file.Seek(int64_t(length) + 4, TSeekOrigin::soCurrent);
    }
    return 0;
}

// The JFIF APP0 segment comes first after the start of image.
int jpegDpi(TStream& file)
{
    for (int i = 0; i < MaxBlocks; ++i) {
        uint8_t head[4];
        if (!readExactly(file, head, 4) || head[0] != 0xFF)
            return 0;
        const uint8_t marker = head[1];
        // The length counts its own two bytes, so length - 2 are left to skip; below 2 the seek
        // would go backwards.
        const uint16_t length = bigEndian16(head + 2);
        // The start of scan ends the header segments.
        if (marker == 0xDA || length < 2 || length - 2 > file.Size() - file.Position())
            return 0;
        if (marker == 0xE0 && length >= 16) {
            uint8_t data[12];
            if (!readExactly(file, data, 12))
                return 0;
            if (std::memcmp(data, "JFIF\0", 5) != 0)
                return 0;
            const uint8_t units = data[7];
            const uint16_t density = bigEndian16(data + 8);
            if (units == 1)
                return density;
            // Dots per centimetre go through metres: 118 * 100 * 0.0254 = 299.72, rounded to 300.
            if (units == 2)
                return dpiOfDotsPerMetre(density * 100.0);
            return 0;
        }
        file.Seek(length - 2, TSeekOrigin::soCurrent);
    }
    return 0;
}

} // namespace

int PictureFileDpi(const std::string& fileName)
{
    TFileStream file(fileName, TFileStream::fmOpenRead);
    uint8_t signature[8] = {};
    const int64_t got = file.Read(signature, 8);
    static constexpr uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got == 8 && std::memcmp(signature, png, 8) == 0)
        return pngDpi(file);
    if (got >= 2 && signature[0] == 0xFF && signature[1] == 0xD8) {
        // The signature read took up to 8 bytes, but the first segment starts right after the
        // two-byte start of image.
        file.SetPosition(2);
        return jpegDpi(file);
    }
    return 0;
}

} // namespace orvane
