/*
 * Reads BMP data into 24-bit BGR images, writes images as uncompressed BMP, and loads other
 * picture formats through Qt under size limits of the same kind. When a BMP is read, its headers
 * are parsed and bounded first, then the pixel data is measured against the size they claim, and
 * after that the image is allocated and decoded, so the decoders rely on the TLayout they are
 * handed. The stream and file variants gather or deliver bytes around the in-memory reader and
 * writer. Refusals leave as exceptions: EBitmapFileError from fail, EFOpenError for a file that
 * does not open.
 */
#include "platform/BmpFile.h"

#include "platform/Endian.h"
#include "platform/ReadBudget.h"
#include "platform/Stream.h"

#include <QFile>
#include <QImageReader>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

namespace orvane {

namespace {

[[noreturn]] void fail(const char* message)
{
    throw EBitmapFileError(message);
}

// There is no bounds check here or in get32: the caller has to know that the bytes exist.
uint16_t get16(const uint8_t* p)
{
    return LoadLE<uint16_t>(p);
}

uint32_t get32(const uint8_t* p)
{
    return LoadLE<uint32_t>(p);
}

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    AppendLE(out, v);
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    AppendLE(out, v);
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct TChannel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit TChannel(uint32_t m = 0) : mask(m)
    {
        // Without this return a zero mask would give a shift of 32, which is undefined for a
        // 32-bit value.
        if (m == 0)
            return;
        // For the mask 0x07E0 the shift is 5; m >> 5 is 0x3F with 26 leading zeros, so bits is 6.
        // A mask with gaps counts the whole span from its lowest to its highest set bit.
        shift = std::countr_zero(m);
        bits = 32 - std::countl_zero(m >> shift);
    }

    uint8_t operator()(uint32_t pixel) const
    {
        if (bits == 0)
            return 0;
        uint32_t v = (pixel & mask) >> shift;
        // Wide channels keep their top eight bits: ten bits holding 1023 give 1023 >> 2 = 255.
        if (bits >= 8)
            return static_cast<uint8_t>(v >> (bits - 8));
        // Narrow channels are scaled with rounding, so that a full channel reaches 255 and not
        // just 248. Five bits holding 16 give (4080 + 15) / 31 = 132.
        uint64_t max = (uint64_t(1) << bits) - 1;
        return static_cast<uint8_t>((uint64_t(v) * 255 + max / 2) / max);
    }
};

// Everything the pixel decoders need, checked.
struct TLayout {
    TBmpHeader header;
    // These stay zero for paletted and 24-bit pictures, whose decoding does not use them.
    uint32_t masks[3] = {0, 0, 0};     // red, green, blue
    // Counted from the start of the file data, like PixelOffset.
    size_t paletteOffset = 0;
    uint32_t paletteEntrySize = 4;     // 3 for the core header
    uint32_t paletteCount = 0;
};

// Compares each length with size before the bytes behind it are read, so the order of the steps
// matters. On return Width and Height are positive and within the limits, the palette lies inside
// the data, and PixelOffset is no greater than size.
TLayout parseHeaders(const uint8_t* data, size_t size, int64_t maxPixels)
{
    TLayout l;
    TBmpHeader& h = l.header;
    if (!data || size < 2 || data[0] != 'B' || data[1] != 'M')
        fail("Not a bitmap file");
    // The four bytes beyond the file header are the header's own size, read just below.
    if (size < BmpFileHeaderSize + 4)
        fail("Bitmap file is truncated");
    h.PixelOffset = get32(data + 10);
    h.HeaderSize = get32(data + 14);
    // Accepted are exactly the core header, with 16-bit sides and three-byte palette entries, or
    // anything from a full info header upwards. Of a larger header, no more than the info fields
    // and the colour masks are used.
    if (h.HeaderSize != BmpCoreHeaderSize && h.HeaderSize < BmpInfoHeaderSize)
        fail("Unsupported bitmap header");
    if (h.HeaderSize > size - BmpFileHeaderSize)
        fail("Bitmap file is truncated");
    const uint8_t* ih = data + BmpFileHeaderSize;

    int64_t width = 0;
    int64_t height = 0;
    if (h.HeaderSize == BmpCoreHeaderSize) {
        width = get16(ih + 4);
        height = get16(ih + 6);
        h.BitCount = get16(ih + 10);
        h.Compression = BI_RGB;
        l.paletteEntrySize = 3;
    } else {
        width = static_cast<int32_t>(get32(ih + 4));
        height = static_cast<int32_t>(get32(ih + 8));
        h.BitCount = get16(ih + 14);
        h.Compression = get32(ih + 16);
        h.XPelsPerMeter = static_cast<int32_t>(get32(ih + 24));
        h.YPelsPerMeter = static_cast<int32_t>(get32(ih + 28));
        h.ColorsUsed = get32(ih + 32);
    }
    // A negative height marks rows stored from the top. The flip is done in 64 bits because the
    // lowest int32_t has no positive counterpart in 32 bits, and it comes before the test for
    // positive sides, which would otherwise refuse such files.
    if (height < 0) {
        h.TopDown = true;
        height = -height;
    }
    if (width <= 0 || height <= 0)
        fail("Bitmap dimensions are invalid");
    if (width > MaxPictureSide || height > MaxPictureSide || width * height > maxPixels)
        fail("Bitmap is too large");
    h.Width = static_cast<int32_t>(width);
    h.Height = static_cast<int32_t>(height);

    const uint16_t bits = h.BitCount;
    size_t afterHeader = BmpFileHeaderSize + h.HeaderSize;
    switch (h.Compression) {
    case BI_RGB:
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            fail("Unsupported bitmap format");
        // Uncompressed 16-bit pixels have five bits per channel and 32-bit ones hold blue in the
        // lowest byte. Giving them masks here lets decodeUncompressed treat them like bit-field
        // pixels.
        if (bits == 16) {
            l.masks[0] = 0x7C00;
            l.masks[1] = 0x03E0;
            l.masks[2] = 0x001F;
        } else if (bits == 32) {
            l.masks[0] = 0xFF0000;
            l.masks[1] = 0x00FF00;
            l.masks[2] = 0x0000FF;
        }
        break;
    case BI_RLE8:
    case BI_RLE4:
        if (bits != (h.Compression == BI_RLE8 ? 8 : 4))
            fail("Unsupported bitmap format");
        // decodeRle counts its rows from the bottom, so run lengths cannot be combined with
        // top-down order.
        if (h.TopDown)
            fail("Bitmap dimensions are invalid");
        break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS: {
        if (bits != 16 && bits != 32)
            fail("Unsupported bitmap format");
        // The masks follow a plain info header, or sit inside a larger one.
        const uint8_t* m = ih + BmpInfoHeaderSize;
        if (h.HeaderSize < BmpInfoHeaderSize + 12) {
            m = data + afterHeader;
            // BI_ALPHABITFIELDS brings a fourth mask for alpha. It is stepped over but not read,
            // as the decoded image has no alpha.
            size_t maskBytes = h.Compression == BI_ALPHABITFIELDS ? 16 : 12;
            if (afterHeader + maskBytes > size)
                fail("Bitmap file is truncated");
            afterHeader += maskBytes;
        }
        for (int i = 0; i < 3; ++i)
            l.masks[i] = get32(m + 4 * i);
        // A 16-bit pixel has no upper half. Mask bits up there would widen the channel's bit count
        // in TChannel and make its colours too dark.
        if (bits == 16)
            for (uint32_t& mask : l.masks)
                mask &= 0xFFFF;
        break;
    }
    default:
        fail("Unsupported bitmap format");
    }

    if (bits <= 8) {
        uint32_t full = 1u << bits;
        // A count of 0 stands for a full palette, and a larger one than the depth can index is cut
        // down: 300 colours at 4 bits become 16. This keeps the count within the 256 entries of
        // TPalette.
        uint32_t count = (h.ColorsUsed == 0 || h.ColorsUsed > full) ? full : h.ColorsUsed;
        l.paletteOffset = afterHeader;
        // A palette may be shorter than its count says when the pixels follow
        // at once; entries that are missing read as black.
        if (h.PixelOffset > afterHeader) {
            // With four-byte entries and pixels starting 40 bytes after the header, a count of 256
            // becomes 10.
            size_t room = (h.PixelOffset - afterHeader) / l.paletteEntrySize;
            count = static_cast<uint32_t>(std::min<size_t>(count, room));
        }
        // The cut above does not apply when PixelOffset is 0 or lies before this point, and
        // PixelOffset itself has not been compared with size yet. The end of the table is
        // therefore checked here, before readPalette reads it.
        if (afterHeader + size_t(count) * l.paletteEntrySize > size)
            fail("Bitmap file is truncated");
        l.paletteCount = count;
        afterHeader += size_t(count) * l.paletteEntrySize;
        h.ColorsUsed = count;
    } else {
        h.ColorsUsed = 0;
    }

    // An offset of 0 is taken to mean that the pixels follow directly after the headers, masks and
    // palette.
    if (h.PixelOffset == 0)
        h.PixelOffset = static_cast<uint32_t>(afterHeader);
    // After this test size - h.PixelOffset cannot wrap below zero, which checkClaim and the
    // decoders count on.
    if (h.PixelOffset < BmpFileHeaderSize + h.HeaderSize || h.PixelOffset > size)
        fail("Bitmap data offset is invalid");
    return l;
}

struct TPalette {
    // Zeroed, so that an index beyond the entries the file holds finds black.
    uint8_t bgr[256][3] = {};
};

TPalette readPalette(const uint8_t* data, const TLayout& l)
{
    TPalette pal;
    for (uint32_t i = 0; i < l.paletteCount; ++i) {
        const uint8_t* e = data + l.paletteOffset + size_t(i) * l.paletteEntrySize;
        // The entry's bytes are already in the B, G, R order of a Format_BGR888 row, so the
        // decoders can copy all three at once. A fourth byte, where there is one, is ignored.
        pal.bgr[i][0] = e[0];
        pal.bgr[i][1] = e[1];
        pal.bgr[i][2] = e[2];
    }
    return pal;
}

QImage newImage(const TBmpHeader& h)
{
    // QImage does not clear this memory, so a decoder has to write every pixel.
    QImage image(h.Width, h.Height, QImage::Format_BGR888);
    if (image.isNull())
        fail("Not enough memory for the bitmap");
    // Without a positive value in the file the image keeps the resolution QImage gives it.
    if (h.XPelsPerMeter > 0)
        image.setDotsPerMeterX(h.XPelsPerMeter);
    if (h.YPelsPerMeter > 0)
        image.setDotsPerMeterY(h.YPelsPerMeter);
    return image;
}

uint64_t strideOf(const TBmpHeader& h)
{
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is
    // 4 words, so 16 bytes.
    return ((uint64_t(h.Width) * h.BitCount + 31) / 32) * 4;
}

// Whether the pixel data can describe the picture the headers claim; checked
// before anything is allocated for it.
void checkClaim(size_t size, const TLayout& l)
{
    const TBmpHeader& h = l.header;
    const uint64_t data = size - h.PixelOffset;
    // Run-length data has no fixed size to compare with, so the claimed pixel count is weighed
    // against the number of bytes. Uncompressed data must hold all its rows in full.
    if (h.Compression == BI_RLE8 || h.Compression == BI_RLE4) {
        if (!CompressedClaimPlausible(int64_t(h.Width) * h.Height, int64_t(data)))
            fail("Bitmap pixel data is truncated");
    } else if (strideOf(h) * uint64_t(h.Height) > data) {
        fail("Bitmap pixel data is truncated");
    }
}

void decodeUncompressed(const uint8_t* data, size_t size, const TLayout& l, const TPalette& pal,
                        QImage& image)
{
    const TBmpHeader& h = l.header;
    const uint64_t stride = strideOf(h);
    // This bound keeps each src row below inside the data.
    if (stride * uint64_t(h.Height) > size - h.PixelOffset)
        fail("Bitmap pixel data is truncated");
    const TChannel r(l.masks[0]), g(l.masks[1]), b(l.masks[2]);
    for (int32_t row = 0; row < h.Height; ++row) {
        const uint8_t* src = data + h.PixelOffset + stride * uint64_t(row);
        // In a bottom-up picture of height 10, file row 0 goes to image row 9.
        uint8_t* dst = image.scanLine(h.TopDown ? row : h.Height - 1 - row);
        for (int32_t x = 0; x < h.Width; ++x, dst += 3) {
            switch (h.BitCount) {
            case 1:
            case 4:
            case 8: {
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits x = 3 gives
                // bitPos 12, so byte 1 and a shift of 8 - 4 - 4 = 0, the low half. At 8 bits the
                // shift is 0 for all x.
                uint32_t bitPos = uint32_t(x) * h.BitCount;
                uint8_t byte = src[bitPos / 8];
                uint32_t index = (byte >> (8 - h.BitCount - bitPos % 8)) & ((1u << h.BitCount) - 1);
                std::memcpy(dst, pal.bgr[index], 3);
                break;
            }
            case 24:
                std::memcpy(dst, src + size_t(x) * 3, 3);
                break;
            case 16: {
                uint32_t px = get16(src + size_t(x) * 2);
                dst[0] = b(px);
                dst[1] = g(px);
                dst[2] = r(px);
                break;
            }
            case 32: {
                uint32_t px = get32(src + size_t(x) * 4);
                dst[0] = b(px);
                dst[1] = g(px);
                dst[2] = r(px);
                break;
            }
            }
        }
    }
}

// Run-length pixels: runs and literal runs, end of line, end of bitmap and
// position deltas. Pixels outside the picture are dropped; pixels the data
// never reaches keep palette colour 0. Data that ends without the end-of-bitmap
// code ends the picture there.
void decodeRle(const uint8_t* data, size_t size, const TLayout& l, const TPalette& pal,
               QImage& image)
{
    const TBmpHeader& h = l.header;
    const bool rle4 = h.Compression == BI_RLE4;
    // The background goes down before any run is decoded, because a delta, a short line or an
    // early end can leave pixels that no run writes.
    for (int32_t y = 0; y < h.Height; ++y) {
        uint8_t* dst = image.scanLine(y);
        for (int32_t x = 0; x < h.Width; ++x)
            std::memcpy(dst + size_t(x) * 3, pal.bgr[0], 3);
    }
    // Here y counts upwards from the bottom row. Lower bounds need no test, since x and y start at
    // 0 and are otherwise only reset to 0 or increased.
    auto put = [&](int64_t x, int64_t y, uint32_t index) {
        if (x < h.Width && y < h.Height)
            std::memcpy(image.scanLine(h.Height - 1 - int32_t(y)) + size_t(x) * 3, pal.bgr[index], 3);
    };

    size_t pos = h.PixelOffset;
    int64_t x = 0;
    int64_t y = 0;
    while (pos + 2 <= size && y < h.Height) {
        uint8_t count = data[pos];
        uint8_t value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // The writing is cut at the row's end but x moves on by the full count. With width 10,
            // x = 8 and count 5, two pixels are written and x becomes 13; runs after that write
            // nothing until an end of line resets x.
            int64_t n = std::min<int64_t>(count, std::max<int64_t>(0, h.Width - x));
            for (int64_t i = 0; i < n; ++i) {
                // A 4-bit run alternates between the two halves of its byte, high half first: 0x3A
                // gives 3, 10, 3, 10.
                uint32_t index = rle4 ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value;
                put(x + i, y, index);
            }
            x += count;
        } else if (value == 0) {
            // A run never wraps to the next row by itself; this code is what brings x back to 0.
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (pos + 2 > size)
                break;
            // Both distances are unsigned bytes, so a delta moves right and up, never back.
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
        } else {
            // Literal pixels at 4 bits are packed two to a byte: five of them take 3 bytes.
            size_t bytes = rle4 ? (size_t(value) + 1) / 2 : value;
            // When the data ends inside a literal run, the pixels that are there are still drawn,
            // and the loop below stops at the first missing byte.
            if (pos + bytes > size)
                bytes = size - pos;
            for (size_t i = 0; i < value; ++i) {
                size_t at = rle4 ? i / 2 : i;
                if (at >= bytes)
                    break;
                uint8_t byte = data[pos + at];
                uint32_t index = rle4 ? ((i & 1) ? (byte & 0x0F) : (byte >> 4)) : byte;
                put(x + int64_t(i), y, index);
            }
            x += value;
            // Literal data is padded to an even length, so 3 bytes advance pos by 4. At the end of
            // the data this may put pos one past size, which the loop condition catches.
            pos += bytes + (bytes & 1);
        }
    }
}

} // namespace

// The pixel data itself is not measured: a file with its rows cut short passes here and is refused
// by ReadBmpImage. The data must still reach as far as PixelOffset.
TBmpHeader ReadBmpHeader(const uint8_t* data, size_t size, int64_t maxPixels)
{
    return parseHeaders(data, size, maxPixels).header;
}

QImage ReadBmpImage(const uint8_t* data, size_t size, int64_t maxPixels)
{
    TReadScope read;
    const TLayout l = parseHeaders(data, size, maxPixels);
    checkClaim(size, l);
    // The pixels are charged to the read before newImage allocates them.
    ChargeReadPixels(int64_t(l.header.Width) * l.header.Height);
    const TPalette pal = readPalette(data, l);
    QImage image = newImage(l.header);
    if (l.header.Compression == BI_RLE8 || l.header.Compression == BI_RLE4)
        decodeRle(data, size, l, pal, image);
    else
        decodeUncompressed(data, size, l, pal, image);
    return image;
}

// A bitCount of 0 takes the depth from the image's format. The result is a bottom-up file with a
// plain info header; alpha is not kept. Depths of 8 bits or less are lossless or refused: colours
// are never merged to make them fit.
std::vector<uint8_t> WriteBmpImage(const QImage& source, int bitCount)
{
    if (bitCount == 0) {
        switch (source.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB: bitCount = 1; break;
        case QImage::Format_Indexed8: bitCount = 8; break;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied: bitCount = 32; break;
        default: bitCount = 24; break;
        }
    }
    // 16 bits can be read but not written.
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        fail("Unsupported bitmap format");
    // A null image has width 0, by which bandRows divides further down.
    if (source.isNull())
        fail("Bitmap is empty");
    const int w = source.width();
    const int h = source.height();
    // What the readers refuse is never written.
    if (w > MaxPictureSide || h > MaxPictureSide || int64_t(w) * h > DefaultPictureMaxPixels)
        fail("Bitmap is too large");
    const uint64_t stride = ((uint64_t(w) * bitCount + 31) / 32) * 4;
    const uint64_t imageBytes = stride * uint64_t(h);

    // The pixels as 32-bit rows, a band of rows at a time, so that a large
    // picture is never held twice.
    const int bandRows = int(std::clamp<int64_t>((int64_t(1) << 20) / w, 1, h));
    int bandTop = -1;
    QImage band;
    auto row32 = [&](int y) -> const QRgb* {
        if (bandTop < 0 || y < bandTop || y >= bandTop + band.height()) {
            // Bands start at multiples of bandRows (row 600 with 262 rows per band loads the one
            // from 524), so walking down for the palette and up for the pixels both convert a band
            // once. The returned pointer holds until a row of another band is asked for.
            bandTop = y / bandRows * bandRows;
            band = source.copy(0, bandTop, w, std::min(bandRows, h - bandTop)).convertToFormat(QImage::Format_RGB32);
            if (band.isNull())
                fail("Not enough memory for the bitmap");
        }
        return reinterpret_cast<const QRgb*>(band.constScanLine(y - bandTop));
    };

    // The palette of the paletted depths: the image's colours in order of appearance.
    std::vector<QRgb> palette;
    std::unordered_map<QRgb, uint32_t> indexOf;
    // An image already at the wanted depth keeps its own table and numbering, including repeated
    // and unused colours. The table must not be empty and must fit the depth; otherwise the
    // colours are collected anew.
    const bool ownIndices = ((bitCount == 8 && source.format() == QImage::Format_Indexed8)
                             || (bitCount == 1 && (source.format() == QImage::Format_Mono
                                                   || source.format() == QImage::Format_MonoLSB)))
                            && source.colorCount() > 0 && source.colorCount() <= (1 << bitCount);
    if (ownIndices) {
        for (QRgb c : source.colorTable())
            palette.push_back(c);
    } else if (bitCount <= 8) {
        const size_t limit = size_t(1) << bitCount;
        for (int y = 0; y < h; ++y) {
            const QRgb* line = row32(y);
            for (int x = 0; x < w; ++x) {
                // Alpha is forced to one value so that the key depends on the colour alone. The
                // lookup while writing has to do the same.
                QRgb c = line[x] | 0xFF000000u;
                // emplace succeeds just for a colour not seen before, and its index is the
                // palette's size before it is added. The limit is tested in that case alone, so at
                // 4 bits 16 colours pass and the 17th fails.
                if (indexOf.emplace(c, uint32_t(palette.size())).second) {
                    if (palette.size() == limit)
                        fail("Too many colours for the bitmap format");
                    palette.push_back(c);
                }
            }
        }
    }

    // Above 8 bits the palette is empty and the pixels begin right after the headers.
    const uint64_t offset = BmpFileHeaderSize + BmpInfoHeaderSize + palette.size() * 4;
    const uint64_t fileSize = offset + imageBytes;
    // The size is known exactly at this point, so a file beyond the limit is refused before memory
    // is reserved for it.
    if (fileSize > uint64_t(MaxPictureFileBytes))
        fail("Bitmap is too large");

    std::vector<uint8_t> out;
    out.reserve(size_t(fileSize));
    out.push_back('B');
    out.push_back('M');
    put32(out, uint32_t(fileSize));
    put32(out, 0);
    put32(out, uint32_t(offset));
    put32(out, BmpInfoHeaderSize);
    put32(out, uint32_t(w));
    // A positive height declares the rows bottom-up, which is the order of the loop at the end.
    put32(out, uint32_t(h));
    put16(out, 1);
    put16(out, uint16_t(bitCount));
    put32(out, BI_RGB);
    put32(out, uint32_t(imageBytes));
    put32(out, uint32_t(source.dotsPerMeterX()));
    put32(out, uint32_t(source.dotsPerMeterY()));
    put32(out, uint32_t(palette.size()));
    put32(out, 0);
    for (QRgb c : palette) {
        out.push_back(uint8_t(qBlue(c)));
        out.push_back(uint8_t(qGreen(c)));
        out.push_back(uint8_t(qRed(c)));
        out.push_back(0);
    }

    std::vector<uint8_t> row(stride);
    for (int y = h - 1; y >= 0; --y) {
        // Paletted pixels are ORed into the row, so the previous row's bits must be gone. The
        // clearing also leaves zeros in the padding and in the fourth byte of 32-bit pixels.
        std::fill(row.begin(), row.end(), 0);
        if (ownIndices) {
            for (int x = 0; x < w; ++x) {
                // The remainder keeps the stored index inside the written palette: with 200
                // colours, index 210 becomes 10.
                const uint32_t index = uint32_t(source.pixelIndex(x, y)) % uint32_t(palette.size());
                const uint32_t bitPos = uint32_t(x) * bitCount;
                // The reverse of the unpacking in decodeUncompressed: at 1 bit x = 5 is shifted
                // left by 8 - 1 - 5 = 2.
                row[bitPos / 8] |= uint8_t(index << (8 - bitCount - bitPos % 8));
            }
        } else {
            const QRgb* line = row32(y);
            for (int x = 0; x < w; ++x) {
                QRgb c = line[x];
                switch (bitCount) {
                case 24:
                case 32: {
                    uint8_t* p = row.data() + size_t(x) * (bitCount / 8);
                    p[0] = uint8_t(qBlue(c));
                    p[1] = uint8_t(qGreen(c));
                    p[2] = uint8_t(qRed(c));
                    break;
                }
                default: {
                    // The palette pass has entered all colours of the image, so this lookup finds
                    // its entry and adds none.
                    const uint32_t index = indexOf[c | 0xFF000000u];
                    const uint32_t bitPos = uint32_t(x) * bitCount;
                    row[bitPos / 8] |= uint8_t(index << (8 - bitCount - bitPos % 8));
                    break;
                }
                }
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Takes just the bytes the file header claims, so that whatever follows the bitmap in the stream
// stays unread.
QImage ReadBmpImage(TStream& stream, int64_t maxPixels)
{
    uint8_t head[BmpFileHeaderSize];
    if (stream.Read(head, sizeof head) != int64_t(sizeof head))
        fail("Bitmap file is truncated");
    if (head[0] != 'B' || head[1] != 'M')
        fail("Not a bitmap file");
    const int64_t remaining = stream.Remaining();
    int64_t size = get32(head + 2);
    // A size field of 0 is taken as everything left in the stream.
    if (size == 0)
        size = int64_t(BmpFileHeaderSize) + remaining;
    // The claimed size must be backed by bytes in the stream before a buffer of that size is made.
    // The lower bound is tested first because the subtraction would otherwise go negative and
    // pass.
    if (size < int64_t(BmpFileHeaderSize) || size - int64_t(BmpFileHeaderSize) > remaining)
        fail("Bitmap file is truncated");
    if (size > MaxPictureFileBytes)
        fail("Bitmap is too large");
    std::vector<uint8_t> bytes(size_t(size), 0);
    // The header goes back in front, since the offsets in the file count from its first byte.
    std::memcpy(bytes.data(), head, sizeof head);
    const int64_t body = size - int64_t(BmpFileHeaderSize);
    if (stream.Read(bytes.data() + BmpFileHeaderSize, body) != body)
        fail("Bitmap file is truncated");
    return ReadBmpImage(bytes.data(), bytes.size(), maxPixels);
}

void WriteBmpImage(TStream& stream, const QImage& image, int bitCount)
{
    // Encoding is complete before the stream is touched, so an image that is refused adds nothing
    // to it.
    const std::vector<uint8_t> bytes = WriteBmpImage(image, bitCount);
    stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

std::vector<uint8_t> ReadPictureFileBytes(const std::string& fileName)
{
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError("Cannot open file \"" + fileName + "\"");
    const qint64 size = file.size();
    if (size > MaxPictureFileBytes)
        fail("Picture file is too large");
    std::vector<uint8_t> bytes(size_t(std::max<qint64>(size, 0)));
    // An empty file gives an empty vector, which the BMP reader then refuses as not a bitmap.
    qint64 got = bytes.empty() ? 0 : file.read(reinterpret_cast<char*>(bytes.data()), size);
    if (got < 0)
        fail("Cannot read file");
    // The read may bring fewer bytes than the size promised. Cutting the vector keeps its zero
    // filling from passing for file content.
    bytes.resize(size_t(got));
    return bytes;
}

QImage LoadBmpImageFile(const std::string& fileName, int64_t maxPixels)
{
    const std::vector<uint8_t> bytes = ReadPictureFileBytes(fileName);
    return ReadBmpImage(bytes.data(), bytes.size(), maxPixels);
}

void SaveBmpImageFile(const QImage& image, const std::string& fileName, int bitCount)
{
    const std::vector<uint8_t> bytes = WriteBmpImage(image, bitCount);
    // QSaveFile collects the data in a temporary file and replaces the target on commit, so a
    // failed save leaves an existing file as it was. The image is encoded before that, so one that
    // is refused creates no file.
    QSaveFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::WriteOnly))
        throw EFOpenError("Cannot create file \"" + fileName + "\"");
    if (file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())
        || !file.commit())
        fail("Cannot write file");
}

QImage LoadPictureImageFile(const std::string& fileName, int64_t maxPixels)
{
    TReadScope read;
    const QString name = QString::fromStdString(fileName);
    qint64 fileBytes = 0;
    {
        QFile probe(name);
        if (!probe.open(QIODevice::ReadOnly))
            throw EFOpenError("Cannot open file \"" + fileName + "\"");
        char sig[2] = {0, 0};
        // The first two bytes decide, not the file's name. BMP files go to the reader above, the
        // rest to Qt.
        if (probe.read(sig, 2) == 2 && sig[0] == 'B' && sig[1] == 'M') {
            probe.close();
            return LoadBmpImageFile(fileName, maxPixels);
        }
        fileBytes = probe.size();
    }
    if (fileBytes > MaxPictureFileBytes)
        fail("Picture file is too large");
    // Every other format is compressed: it may claim no more pixels than its
    // bytes can describe, nor more than the read has left.
    const int64_t allowed = std::min({maxPixels, TReadScope::PixelsLeft(),
                                      FreeCompressedPixels + int64_t(fileBytes) * MaxPixelsPerCompressedByte});
    QImageReader reader(name);
    // size() can often tell the dimensions without decoding. If it cannot, claimed stays 0 and the
    // checks wait until the image has been decoded.
    const QSize s = reader.size();
    int64_t claimed = 0;
    if (s.isValid()) {
        claimed = int64_t(s.width()) * s.height();
        if (s.width() > MaxPictureSide || s.height() > MaxPictureSide || claimed > maxPixels)
            fail("Picture is too large");
        if (!CompressedClaimPlausible(claimed, fileBytes))
            fail("Unsupported or damaged picture file");
        ChargeReadPixels(claimed);
    }
    // The limit counts megabytes of the decoded 32-bit image; it is
    // process-wide: put the previous one back afterwards.
    const int64_t limitMb = std::clamp<int64_t>((allowed * 4 + (1 << 20) - 1) >> 20, 1, 1 << 30);
    const int previousLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(int(limitMb));
    QImage image = reader.read();
    // Restored before the result is tested, so that the exceptions below cannot leave the changed
    // limit behind.
    QImageReader::setAllocationLimit(previousLimit);
    if (image.isNull())
        fail("Unsupported or damaged picture file");
    const int64_t pixels = int64_t(image.width()) * image.height();
    if (image.width() > MaxPictureSide || image.height() > MaxPictureSide || pixels > maxPixels)
        fail("Picture is too large");
    if (pixels > claimed) {
        // The size was not known (or not kept) before decoding: check it now.
        if (!CompressedClaimPlausible(pixels, fileBytes))
            fail("Unsupported or damaged picture file");
        // Just the difference is charged, as the claimed pixels have been charged already: 1000
        // claimed and 1200 decoded adds 200.
        ChargeReadPixels(pixels - claimed);
    }
    // Callers get the same pixel format here as from the BMP reader; transparency is lost.
    QImage out = image.convertToFormat(QImage::Format_BGR888);
    if (out.isNull())
        fail("Not enough memory for the bitmap");
    return out;
}

} // namespace orvane
