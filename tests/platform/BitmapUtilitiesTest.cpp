/*
 * Sends bitmaps out as BMP bytes and reads them back, by file, by stream, from memory and as a
 * preview embedded in a drawing file. Each test compares pixels, and most also compare resolution
 * or depth, with what went in. The preview test builds its container by hand, so the order of its
 * writes is the layout the loader expects.
 */
#include "platform/BmpFile.h"
#include "platform/PictureFiles.h"
#include "platform/Stream.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace orvane;

TEST(DrawingPreview, LoadsIntoABitmapOrGivesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TBitmap picture(85, 40);
    picture.SetPixel(10, 20, clRed);
    picture.SetPelsPerMeter(2835, 2835);
    TMemoryStream file;
    const uint8_t signature[] = {0x7B, 0x7D, 0xD4, 0xEA, 0x4C, 0x41, 0xA9, 0xD6, 0x2C, 0x01, 5};
    file.WriteBuffer(signature, sizeof signature);
    TMemoryStream bmp;
    SaveBitmapToStream(bmp, picture);
    // The picture is saved to its own stream first because its length has to stand before its
    // bytes.
    file.WriteInt32(int32_t(bmp.Size()));
    // Eight bytes are the seven letters and the closing zero.
    file.WriteBuffer("Preview", 8);
    file.WriteBuffer(bmp.Memory(), bmp.Size());
    const std::string good = QDir(dir.path()).filePath("good.qvd").toStdString();
    file.SaveToFile(good);

    std::unique_ptr<TBitmap> preview = LoadDrawingPreview(good);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->Width(), 85);
    EXPECT_EQ(preview->Height(), 40);
    EXPECT_EQ(preview->Pixel(10, 20), clRed);
    EXPECT_EQ(preview->Pixel(11, 20), clWhite);
    EXPECT_EQ(preview->XPelsPerMeter(), 2835);

    // The fields before the picture take 11 + 4 + 8 = 23 bytes, so 7 bytes of BMP remain, less
    // than its 14-byte file header. The loader answers with null, not an exception.
    file.SetSize(30); // cut inside the picture
    const std::string cut = QDir(dir.path()).filePath("cut.qvd").toStdString();
    file.SaveToFile(cut);
    EXPECT_EQ(LoadDrawingPreview(cut), nullptr);
}

TEST(BmpBitmap, BitmapsRoundTripThroughFilesAndStreams)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TBitmap b(7, 5);
    // The factors keep each channel within a byte (at most 180 and 160) and give each pixel its
    // own colour, so swapped rows or columns would show.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            b.SetPixel(x, y, RGB(uint8_t(x * 30), uint8_t(y * 40), 77));
    b.SetPelsPerMeter(11811, 5906);
    const std::string file = QDir(dir.path()).filePath("b.bmp").toStdString();
    SaveBmpFile(b, file);
    std::unique_ptr<TBitmap> back = LoadBmpFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PixelFormat(), pf24bit);
    EXPECT_EQ(back->XPelsPerMeter(), 11811);
    EXPECT_EQ(back->YPelsPerMeter(), 5906);
    // 11811 pixels per metre × 0.0254 is 299.9994, rounded to 300. The vertical 5906 would give
    // 150, so the answer comes from the horizontal value.
    EXPECT_EQ(GetBitmapFileDPI(file), 300);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(back->Pixel(x, y), b.Pixel(x, y));

    TMemoryStream s;
    SaveBitmapToStream(s, b);
    // Saving leaves the position behind the picture, so the stream must be rewound before loading.
    s.SetPosition(0);
    std::unique_ptr<TBitmap> fromStream = LoadBitmapFromStream(s);
    EXPECT_EQ(fromStream->Pixel(6, 4), b.Pixel(6, 4));
    EXPECT_TRUE(s.AtEnd());
}

TEST(BmpBitmap, WritersKeepTheBitmapsDepthAndPalette)
{
    const struct {
        TPixelFormat format;
        int bits;
    } cases[] = {{pf1bit, 1}, {pf8bit, 8}, {pf24bit, 24}, {pf32bit, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        TBitmap b(6, 3, c.format);
        b.SetPixel(2, 1, clBlack);
        // Grey is left out at one bit, where a pixel has only two colours to choose from.
        if (c.format != pf1bit)
            b.SetPixel(4, 2, RGB(128, 128, 128));
        std::vector<uint8_t> bytes = WriteBmp(b);
        TBmpHeader h = ReadBmpHeader(bytes.data(), bytes.size());
        EXPECT_EQ(h.BitCount, c.bits);
        if (c.format == pf8bit) {
            // The header must count the colours the image's table really has, not a fixed 256.
            EXPECT_EQ(h.ColorsUsed, uint32_t(b.Image().colorCount()));
        }
        std::unique_ptr<TBitmap> back = ReadBmpBitmap(bytes.data(), bytes.size());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(back->Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
    }
}
