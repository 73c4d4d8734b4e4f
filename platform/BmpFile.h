#pragma once
// Windows BMP files, read and written by our own code: the file header with a
// core (OS/2 1.x), info, V4 or V5 header; 1, 4, 8, 16, 24 and 32 bits per
// pixel; uncompressed, RLE8, RLE4 and bit-field pixels on read; bottom-up and
// top-down rows. Pictures always decode to 24 bits (B, G, R scan lines) and
// keep their resolution in pixels per metre.
//
// The reader takes hostile bytes: every header field is checked against the
// bytes there are before it is used, the picture size is capped, a picture
// may not claim more pixels than its data can describe (uncompressed: the
// bytes present; run-length: CompressedClaimPlausible), and any fault raises
// EBitmapFileError with a fixed message. Only then is the picture allocated,
// its pixels charged to the read's budget (platform/ReadBudget.h, which
// raises EReadBudgetError when they are not left). Other picture formats load
// through Qt's image readers under the same rules.
//
// The writers refuse, with EBitmapFileError, every picture the readers would
// refuse (same limits), so that what is written always reads back.

#include "platform/Bitmap.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

class TStream;

class EBitmapFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest picture any loader here decodes: 256 megapixels.
constexpr int64_t DefaultPictureMaxPixels = int64_t(256) * 1024 * 1024;
// The longest side of a picture, in pixels, for the readers and the writers
// alike (far beyond any screen or printer page; Qt cannot hold 32-bit rows
// past 2^26 pixels).
constexpr int32_t MaxPictureSide = 1 << 20;
// The largest file the loaders read into memory, and the largest one the
// writers write.
constexpr int64_t MaxPictureFileBytes = int64_t(1) << 30;
// A compressed picture (run-length BMP, PNG, JPEG, ...) may claim at most this
// many pixels per byte of its data, plus FreeCompressedPixels: far more than
// real pictures need, far less than a file made to exhaust memory claims.
constexpr int64_t MaxPixelsPerCompressedByte = 1024;
constexpr int64_t FreeCompressedPixels = int64_t(1) << 20;

// Whether a compressed picture of Pixels pixels can honestly come from
// DataBytes bytes.
constexpr bool CompressedClaimPlausible(int64_t pixels, int64_t dataBytes)
{
    return pixels <= FreeCompressedPixels
           || (dataBytes > 0 && (pixels - FreeCompressedPixels) / MaxPixelsPerCompressedByte < dataBytes);
}

// Compression codes of the info header.
enum TBmpCompression : uint32_t {
    BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5,
    BI_ALPHABITFIELDS = 6
};

constexpr uint32_t BmpFileHeaderSize = 14;
constexpr uint32_t BmpCoreHeaderSize = 12;
constexpr uint32_t BmpInfoHeaderSize = 40;

// What the headers of a BMP file say, after checking.
struct TBmpHeader {
    uint32_t PixelOffset = 0;   // of the pixel data from the start of the file
    uint32_t HeaderSize = 0;    // 12 for the core header, 40 or more otherwise
    int32_t Width = 0;
    int32_t Height = 0;         // always positive; see TopDown
    bool TopDown = false;
    uint16_t BitCount = 0;
    uint32_t Compression = BI_RGB;
    int32_t XPelsPerMeter = 0;  // 0 for the core header
    int32_t YPelsPerMeter = 0;
    uint32_t ColorsUsed = 0;    // palette entries present (0 above 8 bits)
};

// Parses and checks the headers of the BMP file in Data; pixels are not read.
TBmpHeader ReadBmpHeader(const uint8_t* data, size_t size,
                         int64_t maxPixels = DefaultPictureMaxPixels);

// Decodes a whole BMP file held in memory to a 24-bit image (QImage::Format_BGR888).
QImage ReadBmpImage(const uint8_t* data, size_t size, int64_t maxPixels = DefaultPictureMaxPixels);
inline QImage ReadBmpImage(const std::vector<uint8_t>& bytes,
                           int64_t maxPixels = DefaultPictureMaxPixels)
{
    return ReadBmpImage(bytes.data(), bytes.size(), maxPixels);
}

// Encodes Image as a BMP file with an info header, bottom-up, uncompressed, at
// 1, 4, 8, 24 or 32 bits per pixel. The paletted depths take the image's
// distinct colours and fail when there are more than the depth holds. The
// resolution is the image's dots per metre. An indexed image written at its
// own depth (Indexed8 at 8 bits, Mono at 1) keeps its colour table and indices.
// A bit count of 0 is the image's own depth: 1, 8, 32 for Mono, Indexed8 and
// RGB32 images, 24 for every other format. Raises EBitmapFileError for an
// empty image, one the readers would refuse (a side past MaxPictureSide,
// more than DefaultPictureMaxPixels, a file past MaxPictureFileBytes) or one
// that cannot be converted.
std::vector<uint8_t> WriteBmpImage(const QImage& image, int bitCount = 24);

// A BMP file stored in a stream at its position (the bitmap's stream form):
// the file header's size field says how many bytes belong to it; the stream
// is left after them. A size field of 0 takes the rest of the stream.
QImage ReadBmpImage(TStream& stream, int64_t maxPixels = DefaultPictureMaxPixels);
void WriteBmpImage(TStream& stream, const QImage& image, int bitCount = 24);

// The file loaders raise EFOpenError (platform/Stream.h) for a file that
// cannot be opened, EBitmapFileError for its content.

// Reads a whole file into memory, failing past MaxPictureFileBytes.
std::vector<uint8_t> ReadPictureFileBytes(const std::string& fileName);

QImage LoadBmpImageFile(const std::string& fileName, int64_t maxPixels = DefaultPictureMaxPixels);
void SaveBmpImageFile(const QImage& image, const std::string& fileName, int bitCount = 24);

// Any picture file: BMP through our reader, every other format through Qt's
// image readers with an allocation limit. The result is 24-bit.
QImage LoadPictureImageFile(const std::string& fileName,
                            int64_t maxPixels = DefaultPictureMaxPixels);

// The same on TBitmap; the writers keep the bitmap's pixel format unless told
// another bit count.
inline std::unique_ptr<TBitmap> ReadBmpBitmap(const uint8_t* data, size_t size,
                                              int64_t maxPixels = DefaultPictureMaxPixels)
{
    return std::make_unique<TBitmap>(ReadBmpImage(data, size, maxPixels));
}
inline std::unique_ptr<TBitmap> LoadBitmapFromStream(TStream& stream,
                                                     int64_t maxPixels = DefaultPictureMaxPixels)
{
    return std::make_unique<TBitmap>(ReadBmpImage(stream, maxPixels));
}
inline void SaveBitmapToStream(TStream& stream, const TBitmap& bitmap, int bitCount = 0)
{
    WriteBmpImage(stream, bitmap.Image(), bitCount);
}
inline std::unique_ptr<TBitmap> LoadBmpFile(const std::string& fileName,
                                            int64_t maxPixels = DefaultPictureMaxPixels)
{
    return std::make_unique<TBitmap>(LoadBmpImageFile(fileName, maxPixels));
}
inline std::unique_ptr<TBitmap> LoadPictureFile(const std::string& fileName,
                                                int64_t maxPixels = DefaultPictureMaxPixels)
{
    return std::make_unique<TBitmap>(LoadPictureImageFile(fileName, maxPixels));
}
inline std::vector<uint8_t> WriteBmp(const TBitmap& bitmap, int bitCount = 0)
{
    return WriteBmpImage(bitmap.Image(), bitCount);
}
inline void SaveBmpFile(const TBitmap& bitmap, const std::string& fileName, int bitCount = 0)
{
    SaveBmpImageFile(bitmap.Image(), fileName, bitCount);
}

} // namespace orvane
