/*
 * Tests the BMP reader and writer from both ends: pictures written by the library are read back,
 * and files assembled byte by byte by TBmpBuilder go to the reader alone. The builder writes its
 * fields without checking them, so the same code makes valid files of many header kinds and depths
 * and files whose headers lie. Refusals are expected as EBitmapFileError, while a path that does
 * not exist gives EFOpenError. The last tests fix the limits on pixel counts and side lengths.
 */
#include "platform/BmpFile.h"
#include "platform/Stream.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace orvane;

namespace {

// Stores the low byte first, as BMP files do, whatever the byte order of the machine. The vector
// must already reach at + 1.
void put16(std::vector<uint8_t>& v, size_t at, uint16_t x)
{
    v[at] = uint8_t(x);
    v[at + 1] = uint8_t(x >> 8);
}

// Low byte first: 0x12345678 is stored as 78 56 34 12. The vector must already reach at + 3.
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = uint8_t(x >> (8 * i));
}

// A hand-made BMP file: headers, optional masks, palette and pixel bytes.
struct TBmpBuilder {
    // 12 selects the short core layout. Any other value must be at least 40, because build() then
    // writes fields up to byte 49 of the file.
    uint32_t headerSize = 40;
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bits = 24;
    uint32_t compression = BI_RGB;
    // The two resolutions differ so that a reader that swaps the axes fails.
    int32_t xppm = 3780;
    int32_t yppm = 2835;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> masks;          // written after a 40-byte header, or inside a larger one
    std::vector<uint32_t> palette;        // 0x00RRGGBB
    std::vector<uint8_t> pixels;
    // A negative value means that build() computes the offset; zero or more is written as it
    // stands, even when it is nonsense.
    int64_t offsetOverride = -1;

    // Sizes the buffer for headers, masks and palette, fills in the fields at their fixed places,
    // then appends the pixels. Nothing is checked against anything else, so a test can claim a
    // width or colour count that the data does not back.
    std::vector<uint8_t> build() const
    {
        const bool core = headerSize == 12;
        const size_t entry = core ? 3 : 4;
        // Masks need room of their own only after a 40-byte header. In a larger header the same
        // position, byte 54, already lies inside it.
        const size_t maskBytes = headerSize == 40 ? masks.size() * 4 : 0;
        const size_t offset = 14 + headerSize + maskBytes + palette.size() * entry;
        std::vector<uint8_t> v(offset, 0);
        v[0] = 'B';
        v[1] = 'M';
        put32(v, 10, offsetOverride >= 0 ? uint32_t(offsetOverride) : uint32_t(offset));
        put32(v, 14, headerSize);
        if (core) {
            put16(v, 18, uint16_t(width));
            put16(v, 20, uint16_t(height));
            put16(v, 22, 1);
            put16(v, 24, bits);
        } else {
            put32(v, 18, uint32_t(width));
            put32(v, 22, uint32_t(height));
            put16(v, 26, 1);
            put16(v, 28, bits);
            put32(v, 30, compression);
            put32(v, 34, uint32_t(pixels.size()));
            put32(v, 38, uint32_t(xppm));
            put32(v, 42, uint32_t(yppm));
            put32(v, 46, colorsUsed);
            for (size_t i = 0; i < masks.size(); ++i)
                put32(v, 54 + 4 * i, masks[i]);
        }
        size_t at = 14 + headerSize + maskBytes;
        // Entries are stored blue, green, red. With 4-byte entries the fourth byte stays 0 from
        // the initial fill.
        for (uint32_t c : palette) {
            v[at] = uint8_t(c);
            v[at + 1] = uint8_t(c >> 8);
            v[at + 2] = uint8_t(c >> 16);
            at += entry;
        }
        v.insert(v.end(), pixels.begin(), pixels.end());
        // Comes last because the total is known only after the pixels are appended.
        put32(v, 2, uint32_t(v.size()));
        return v;
    }
};

// The colour at (x, y) as 0x00RRGGBB.
uint32_t rgbAt(const QImage& image, int x, int y)
{
    // Drops the alpha byte, so images with and without alpha compare equal.
    return image.pixel(x, y) & 0xFFFFFF;
}

// Makes a picture with a predictable pattern. Up to 16 colours come from the table: with 16, pixel
// (1, 0) takes entry 7, and with 2 the pattern is a checkerboard. Above 16 the colour is computed
// from the position, so the number is then no strict limit on distinct colours.
QImage testImage(int w, int h, int colours)
{
    static const uint32_t table[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456,
                                     0xABCDEF, 0x808080, 0x400080, 0xC0C0C0, 0x0080FF, 0xFF8000,
                                     0x10E010, 0x7F7F00, 0x00007F, 0x3F2F1F};
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int i = (x * 7 + y * 3) % colours;
            uint32_t c = colours <= 16 ? table[i] : uint32_t((i * 0x010305 + x * 0x20000 + y * 0x40) & 0xFFFFFF);
            image.setPixel(x, y, 0xFF000000u | c);
        }
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(2835);
    return image;
}

} // namespace

TEST(BmpFile, RoundTripKeepsPixelsAndResolutionAtEveryDepth)
{
    // The widths try the row padding: 13 pixels at 1 bit leave part of a byte unused, 32 fill four
    // bytes exactly, and 17 at 24 bits take 51 bytes and need one more.
    const struct {
        int bits;
        int colours;
        int w, h;
    } cases[] = {
        {1, 2, 13, 5}, {4, 16, 7, 4}, {8, 200, 33, 9}, {24, 100000, 17, 11}, {32, 100000, 5, 3},
        {24, 100000, 1, 1}, {1, 2, 32, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        QImage source = testImage(c.w, c.h, c.colours);
        // The 33 × 9 picture has 297 pixels, and testImage could give it too many colours for a
        // palette. It is repainted with 200 greys, from 0 to 199.
        if (c.bits == 8) // 8 bits holds at most 256 distinct colours
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    source.setPixel(x, y, 0xFF000000u | uint32_t(((x + y * c.w) % 200) * 0x010101));
        std::vector<uint8_t> bytes = WriteBmpImage(source, c.bits);
        TBmpHeader h = ReadBmpHeader(bytes.data(), bytes.size());
        EXPECT_EQ(h.BitCount, c.bits);
        EXPECT_EQ(h.XPelsPerMeter, 3780);
        EXPECT_EQ(h.YPelsPerMeter, 2835);
        QImage back = ReadBmpImage(bytes);
        ASSERT_EQ(back.width(), c.w);
        ASSERT_EQ(back.height(), c.h);
        // The reader returns this one format whatever the depth of the file.
        EXPECT_EQ(back.format(), QImage::Format_BGR888);
        EXPECT_EQ(back.dotsPerMeterX(), 3780);
        EXPECT_EQ(back.dotsPerMeterY(), 2835);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(rgbAt(back, x, y), rgbAt(source, x, y)) << x << "," << y;
        // Rows are B, G, R bytes.
        const uint8_t* row = back.constScanLine(0);
        QRgb p = source.pixel(0, 0);
        EXPECT_EQ(row[0], qBlue(p));
        EXPECT_EQ(row[2], qRed(p));
    }
}

TEST(BmpFile, WriterRefusesWhatItCannotHold)
{
    // Sixteen colours do not fit in 1 bit. The writer throws instead of losing colours, and also
    // refuses a depth of 16 and a null image.
    EXPECT_THROW(WriteBmpImage(testImage(8, 8, 16), 1), EBitmapFileError);
    EXPECT_THROW(WriteBmpImage(testImage(2, 2, 2), 16), EBitmapFileError);
    EXPECT_THROW(WriteBmpImage(QImage(), 24), EBitmapFileError);
}

TEST(BmpFile, ReadsTheHeaderKindsDepthsAndRowOrders)
{
    // Every case is a 2 × 2 picture: top-left red, top-right green,
    // bottom-left blue, bottom-right white.
    const uint32_t want[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
    std::vector<TBmpBuilder> cases;
    {
        TBmpBuilder b; // 24 bits bottom-up: bottom row first, B G R, rows padded to 4
        // A row is 6 bytes of pixels and 2 of padding. The first row reads blue, white and the
        // second red, green, which is the wanted picture from the bottom up.
        b.pixels = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
        cases.push_back(b);
        b.height = -2; // top-down: the same rows the other way round
        b.pixels = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0};
        cases.push_back(b);
    }
    {
        TBmpBuilder b; // core header, 8 bits, 3-byte palette
        b.headerSize = 12;
        b.bits = 8;
        // A core header has no colour count, and 256 entries would run into the pixels. The reader
        // must accept the four entries that fit before the pixel offset.
        b.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
        b.pixels = {2, 3, 0, 0, 0, 1, 0, 0};
        cases.push_back(b);
    }
    {
        TBmpBuilder b; // 4 bits with a short palette
        b.bits = 4;
        b.colorsUsed = 4;
        b.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
        // The high nibble is the left pixel: 0x23 is colour 2 (blue), then colour 3 (white).
        b.pixels = {0x23, 0, 0, 0, 0x01, 0, 0, 0};
        cases.push_back(b);
    }
    {
        TBmpBuilder b; // 1 bit can hold only two colours: use red/green top, red/green bottom
        b.bits = 1;
        b.palette = {0xFF0000, 0x00FF00};
        // 0x40 is 01 in its top two bits: colour 0 on the left, colour 1 on the right.
        b.pixels = {0x40, 0, 0, 0, 0x40, 0, 0, 0};
        cases.push_back(b);
    }
    {
        TBmpBuilder b; // 16 bits 5-5-5
        b.bits = 16;
        // Little-endian words 0x001F, 0x7FFF, 0x7C00 and 0x03E0: blue, white, red, green. A full
        // 5-bit channel of 31 must widen to 255 to match the wanted colours.
        b.pixels = {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03};
        cases.push_back(b);
    }
    {
        TBmpBuilder b; // 16 bits 5-6-5 bit fields after an info header
        b.bits = 16;
        b.compression = BI_BITFIELDS;
        // The masks come in the order red, green, blue. Green has six bits here, so its full value
        // is 63 and still has to become 255.
        b.masks = {0xF800, 0x07E0, 0x001F};
        b.pixels = {0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07};
        cases.push_back(b);
    }
    for (uint32_t headerSize : {108u, 124u}) {
        TBmpBuilder b; // 32 bits bit fields inside a V4 / V5 header, top-down
        b.headerSize = headerSize;
        b.height = -2;
        b.bits = 32;
        b.compression = BI_BITFIELDS;
        // Red, green and blue sit in bytes 1, 2 and 3, and byte 0 is unused. A reader that ignored
        // the masks and assumed blue first would get wrong colours.
        b.masks = {0x0000FF00, 0x00FF0000, 0xFF000000};
        b.pixels = {0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF};
        cases.push_back(b);
    }
    {
        TBmpBuilder b; // RLE8: a run, end of line, a literal run, end of bitmap
        b.bits = 8;
        b.compression = BI_RLE8;
        b.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
        // A literal run has at least three pixels, since counts 0 to 2 are codes, so this one
        // carries a third pixel on a two-pixel line. That pixel, colour 7, must be dropped; the 0
        // after it pads the run to an even length.
        b.pixels = {1, 2, 1, 3, 0, 0, 0, 3, 0, 1, 7, 0, 0, 1};
        cases.push_back(b);
    }
    {
        TBmpBuilder b; // RLE4: a two-pixel run of alternating nibbles, then a literal run
        b.bits = 4;
        b.compression = BI_RLE4;
        b.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
        // The literal run holds nibbles 0, 1 and 7 in two bytes, so it needs no padding byte. The
        // 7 falls off the right edge and is dropped.
        b.pixels = {2, 0x23, 0, 0, 0, 3, 0x01, 0x70, 0, 0, 0, 1};
        cases.push_back(b);
    }
    int i = 0;
    for (const TBmpBuilder& b : cases) {
        SCOPED_TRACE(i++);
        std::vector<uint8_t> bytes = b.build();
        QImage image = ReadBmpImage(bytes);
        ASSERT_EQ(image.size(), QSize(2, 2));
        // Both rows of the 1-bit picture are compared with the top pair, red and green.
        const bool oneBit = b.bits == 1;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(rgbAt(image, x, y), oneBit ? want[0][x] : want[y][x]) << x << "," << y;
        // A core header has no resolution fields, so there is nothing to compare.
        if (b.headerSize != 12) {
            EXPECT_EQ(image.dotsPerMeterX(), 3780);
            EXPECT_EQ(image.dotsPerMeterY(), 2835);
        }
    }
}

TEST(BmpFile, RleDeltasAndRunsOffThePictureAreClipped)
{
    TBmpBuilder b;
    b.width = 3;
    b.height = 3;
    b.bits = 8;
    b.compression = BI_RLE8;
    b.palette = {0x000000, 0xFF0000};
    // A run of 255 on the bottom line, end of line, two runs, a delta far
    // beyond the picture, a run there and no end code.
    b.pixels = {255, 1, 0, 0, 1, 0, 2, 1, 0, 2, 200, 200, 5, 1};
    QImage image = ReadBmpImage(b.build());
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(rgbAt(image, x, 2), 0xFF0000u);
    EXPECT_EQ(rgbAt(image, 0, 1), 0x000000u);
    EXPECT_EQ(rgbAt(image, 1, 1), 0xFF0000u);
    EXPECT_EQ(rgbAt(image, 2, 1), 0xFF0000u);
    EXPECT_EQ(rgbAt(image, 1, 0), 0x000000u);
}

TEST(BmpFile, BadFilesAreRefusedWithAClearError)
{
    // Two rows of 8 bytes make 16, so this 24-bit 2 × 2 picture is valid. The cases below start
    // from it and damage it.
    auto base = [] {
        TBmpBuilder b;
        b.pixels.assign(16, 0);
        return b;
    };
    struct TCase {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<TCase> cases;
    std::vector<uint8_t> good = base().build();
    cases.push_back({"empty", {}});
    cases.push_back({"signature", [&] { auto v = good; v[0] = 'X'; return v; }()});
    // The cuts fall just after the signature, one byte short of the 14-byte file header, twice
    // inside the info header, one byte short of its end at 54, and one byte short of the last
    // pixel.
    for (size_t n : {size_t(2), size_t(13), size_t(20), size_t(40), size_t(53), good.size() - 1})
        cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(n))});
    {
        TBmpBuilder b = base();
        // In 32 bits the product of the two sides wraps to 0, so a size check has to multiply in a
        // wider type.
        b.width = 0x10000;
        b.height = 0x10000; // 4 gigapixels
        cases.push_back({"huge", b.build()});
        b.width = 1;
        // Negating this value does not fit in 32 bits, so a reader cannot simply flip the sign of
        // a top-down height.
        b.height = INT32_MIN;
        cases.push_back({"most negative height", b.build()});
        b.width = -5;
        b.height = 2;
        cases.push_back({"negative width", b.build()});
        b.width = 0;
        cases.push_back({"zero width", b.build()});
    }
    {
        TBmpBuilder b = base();
        // Each row would need 3000 bytes, and the file has 16 bytes of pixels in all.
        b.width = 1000; // the header says far more pixels than the file holds
        cases.push_back({"lying size", b.build()});
    }
    {
        TBmpBuilder b = base();
        b.offsetOverride = 0x7FFFFFF0;
        cases.push_back({"offset past the end", b.build()});
        b.offsetOverride = 20;
        cases.push_back({"offset inside the header", b.build()});
    }
    {
        auto v = good;
        put32(v, 14, 0xFFFFFF00);
        cases.push_back({"header size past the end", v});
        // The size is patched into a finished file because build() cannot lay out a 20-byte
        // header.
        put32(v, 14, 20);
        cases.push_back({"unknown header size", v});
        // The header would end at byte 122, but the file has only 70 bytes.
        put32(v, 14, 108);
        cases.push_back({"V4 header longer than the file", v});
    }
    // In turn: an unknown depth, RLE8 at 24 bits, RLE4 at 8 bits, bit fields at 24 bits, the JPEG
    // and PNG codes, and an unknown compression.
    for (auto [bits, compression] : {std::pair{7, 0}, {24, 1}, {8, 2}, {24, 3}, {8, 4}, {8, 5}, {8, 9}}) {
        TBmpBuilder b = base();
        b.bits = uint16_t(bits);
        b.compression = uint32_t(compression);
        cases.push_back({"format", b.build()});
    }
    {
        TBmpBuilder b = base();
        b.bits = 8;
        b.compression = BI_RLE8;
        // Run-length data is defined for bottom-up pictures only, so a negative height is refused
        // here although plain pictures may have one.
        b.height = -2;
        cases.push_back({"top-down RLE", b.build()});
    }
    {
        TBmpBuilder b = base();
        b.bits = 8;
        b.colorsUsed = 200;
        b.pixels.clear(); // the palette runs off the end of the file
        auto v = b.build();
        // Two hundred entries need 800 bytes after byte 54, where this file ends. With the offset
        // at 0, the field no longer tells where the palette stops.
        put32(v, 10, 0);
        cases.push_back({"palette past the end", v});
    }
    {
        TBmpBuilder b = base();
        b.bits = 32;
        b.compression = BI_BITFIELDS;
        b.pixels.clear();
        auto v = b.build(); // the masks after the info header are missing
        cases.push_back({"masks past the end", v});
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(ReadBmpImage(c.bytes), EBitmapFileError);
    }
    // The control case: the undamaged file loads, so the refusals above come from the damage.
    EXPECT_NO_THROW(ReadBmpImage(good));
    EXPECT_THROW(ReadBmpImage(nullptr, 0), EBitmapFileError);
}

TEST(BmpFile, PixelLimitIsTheCallersChoice)
{
    TBmpBuilder b;
    b.width = 100;
    b.height = 100;
    b.bits = 8;
    b.compression = BI_RLE8;
    b.palette = {0x00FF00};
    // The data is just the end-of-picture code, so no pixel is ever set.
    b.pixels = {0, 1};
    std::vector<uint8_t> bytes = b.build();
    // 100 × 100 is 10000 pixels: a limit of 9999 refuses the picture and a limit of 10000 admits
    // it.
    EXPECT_THROW(ReadBmpImage(bytes, 9999), EBitmapFileError);
    QImage image = ReadBmpImage(bytes, 10000);
    EXPECT_EQ(rgbAt(image, 99, 99), 0x00FF00u); // never-reached pixels take palette colour 0
}

TEST(BmpFile, FilesAndOtherFormats)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string bmp = QDir(dir.path()).filePath("a.bmp").toStdString();
    const std::string png = QDir(dir.path()).filePath("a.png").toStdString();
    const std::string junk = QDir(dir.path()).filePath("junk.png").toStdString();
    QImage source = testImage(9, 4, 100000);
    SaveBmpImageFile(source, bmp, 24);
    QImage back = LoadBmpImageFile(bmp);
    EXPECT_EQ(rgbAt(back, 8, 3), rgbAt(source, 8, 3));
    EXPECT_EQ(LoadPictureImageFile(bmp).size(), QSize(9, 4));

    ASSERT_TRUE(source.save(QString::fromStdString(png), "PNG"));
    QImage fromPng = LoadPictureImageFile(png);
    EXPECT_EQ(fromPng.format(), QImage::Format_BGR888);
    EXPECT_EQ(rgbAt(fromPng, 3, 2), rgbAt(source, 3, 2));
    // Qt keeps this limit for the whole process. A load that changes it has to put it back even
    // when it throws, or later image reads elsewhere would be affected.
    const int limit = QImageReader::allocationLimit();
    // The picture has 9 × 4 = 36 pixels, one more than allowed.
    EXPECT_THROW(LoadPictureImageFile(png, 35), EBitmapFileError);
    EXPECT_EQ(QImageReader::allocationLimit(), limit);

    // The PNG signature is right but no valid chunk follows, so the file passes for a PNG and
    // fails in decoding.
    std::ofstream(junk, std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
    EXPECT_THROW(LoadPictureImageFile(junk), EBitmapFileError);
    EXPECT_THROW(LoadPictureImageFile(QDir(dir.path()).filePath("missing").toStdString()), EFOpenError);
    EXPECT_THROW(LoadBmpImageFile(QDir(dir.path()).filePath("missing").toStdString()), EFOpenError);
    // A folder is not a picture.
    EXPECT_ANY_THROW(LoadPictureImageFile(dir.path().toStdString()));
    EXPECT_ANY_THROW(LoadBmpImageFile(dir.path().toStdString()));
}

TEST(BmpFile, StreamFormTakesTheBytesTheHeaderCounts)
{
    QImage a = testImage(5, 3, 16);
    QImage b = testImage(2, 7, 100000);
    TMemoryStream stream;
    // With this byte in front, the first picture starts at position 1, so offsets must be counted
    // from the picture's start, not the stream's.
    stream.WriteUInt8(0xAA);
    WriteBmpImage(stream, a, 4);
    WriteBmpImage(stream, b, 24);
    stream.WriteUInt8(0x55);

    stream.SetPosition(1);
    QImage backA = ReadBmpImage(stream);
    QImage backB = ReadBmpImage(stream);
    // The marker can be read only if each load stopped exactly at the end of its own picture.
    EXPECT_EQ(stream.ReadUInt8(), 0x55);
    ASSERT_EQ(backA.size(), a.size());
    ASSERT_EQ(backB.size(), b.size());
    EXPECT_EQ(rgbAt(backA, 4, 2), rgbAt(a, 4, 2));
    EXPECT_EQ(rgbAt(backB, 1, 6), rgbAt(b, 1, 6));

    // A size field larger than the stream, a short header, a foreign signature.
    std::vector<uint8_t> bytes = WriteBmpImage(a, 24);
    // Each entry damages its own copy of a good file. A size of 60 cuts the pixels because three
    // rows of 16 bytes need 48, which do not fit beside the headers, even though the stream still
    // holds them.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"size past the end", [&] { auto v = bytes; put32(v, 2, uint32_t(v.size() + 1)); return v; }()},
        {"size inside the header", [&] { auto v = bytes; put32(v, 2, 5); return v; }()},
        {"size cuts the pixels", [&] { auto v = bytes; put32(v, 2, 60); return v; }()},
        {"short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10)},
        {"signature", [&] { auto v = bytes; v[1] = 'A'; return v; }()},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        TMemoryStream s(c.bytes);
        EXPECT_THROW(ReadBmpImage(s), EBitmapFileError);
    }
    // A size field of 0 takes the rest of the stream.
    auto zero = bytes;
    // Bytes 2 to 5 of the file header are the size field.
    std::fill(zero.begin() + 2, zero.begin() + 6, uint8_t(0));
    TMemoryStream s(zero);
    EXPECT_EQ(ReadBmpImage(s).size(), a.size());
}


TEST(BmpFile, PicturesMayNotClaimMorePixelsThanTheirDataDescribes)
{
    // Run-length pictures: up to FreeCompressedPixels whatever the data, then
    // MaxPixelsPerCompressedByte per byte of it.
    struct Case {
        int32_t width, height;
        size_t dataBytes;
        bool loads;
    } cases[] = {
        {1024, 1024, 4, true},                       // the free allowance
        {1024, 1100, 4, false},
        {2048, 1024, 1026, true},                    // 2 Mi pixels from 1 KiB and a bit
        {2048, 1024, 1020, false},
        {16384, 16384, 4, false},                    // the 60-byte file of the finding
    };
    // The 2048 × 1024 pair brackets the limit: 1026 bytes claim about 2044 pixels each and pass,
    // while 1020 bytes claim about 2056 each and fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " from " + std::to_string(c.dataBytes));
        TBmpBuilder spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.bits = 8;
        spec.compression = BI_RLE8;
        spec.palette = {0x000000, 0xFF0000};
        // Each pair of zeros is an end-of-line code, so the data only steps through lines until
        // the closing 0, 1. The byte count must therefore be even and at least 2.
        spec.pixels.assign(c.dataBytes, 0);
        spec.pixels[c.dataBytes - 2] = 0; // end of the picture
        spec.pixels[c.dataBytes - 1] = 1;
        if (c.loads)
            EXPECT_EQ(ReadBmpImage(spec.build()).size(), QSize(c.width, c.height));
        else
            EXPECT_THROW(ReadBmpImage(spec.build()), EBitmapFileError);
    }
    // Uncompressed pictures need every row; the check comes before the picture is made.
    TBmpBuilder huge;
    // The rows would take 90000 bytes each, about 2.7 GB in all, against 64 bytes of data.
    huge.width = 30000;
    huge.height = 30000;
    huge.pixels.assign(64, 0);
    EXPECT_THROW(ReadBmpImage(huge.build()), EBitmapFileError);
    // The free allowance is inclusive: exactly that many pixels pass with no data at all, and one
    // more does not.
    EXPECT_TRUE(CompressedClaimPlausible(FreeCompressedPixels, 0));
    EXPECT_FALSE(CompressedClaimPlausible(FreeCompressedPixels + 1, 0));
}

TEST(BmpFile, ReaderAndWriterShareTheirLimits)
{
    // One pixel row longer than the longest side: neither writes nor reads.
    QImage wide(MaxPictureSide + 1, 1, QImage::Format_Mono);
    wide.fill(1);
    // A plain EXPECT_THROW would accept any EBitmapFileError. Comparing the message shows that the
    // side length was the reason.
    try {
        WriteBmpImage(wide, 1);
        FAIL();
    } catch (const EBitmapFileError& e) {
        EXPECT_STREQ(e.what(), "Bitmap is too large");
    }
    TBmpBuilder spec;
    spec.width = MaxPictureSide + 1;
    spec.height = 1;
    spec.bits = 1;
    spec.palette = {0, 0xFFFFFF};
    // Enough bytes for the whole padded row, so the refusal cannot be blamed on missing data.
    spec.pixels.assign(size_t(MaxPictureSide) / 8 + 4, 0);
    EXPECT_THROW(ReadBmpImage(spec.build()), EBitmapFileError);
    // Written in bands, a picture keeps its pixels in every format.
    QImage tall(3, 5000, QImage::Format_ARGB32_Premultiplied);
    // Green repeats every 256 rows, and blue rises by 10 each time it does (up to 190), so each
    // row has its own colours and a misplaced one would show.
    for (int y = 0; y < tall.height(); ++y)
        for (int x = 0; x < 3; ++x)
            tall.setPixel(x, y, qRgb(x * 100, y % 256, (y / 256) * 10));
    const QImage back = ReadBmpImage(WriteBmpImage(tall, 24));
    ASSERT_EQ(back.size(), tall.size());
    // The first and last rows, and the two on either side of the first wrap of green.
    for (int y : {0, 255, 256, 4999})
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.pixel(x, y) & 0xFFFFFF, tall.pixel(x, y) & 0xFFFFFF) << x << "," << y;
}

