/*
 * Checks ReadJpegImage on good and on broken data: well-formed bytes must decode to a BGR image of
 * the right size, and damaged ones must throw EJpegError. JpegBytes makes the input in memory with
 * Qt's JPEG writer, and WithSize then patches the frame header so that it claims a size the data
 * does not have. The last test sets a small read budget and expects EReadBudgetError instead.
 */
#include "plugins/tintory/JpegFile.h"

#include "PaintImages.h"
#include "platform/ReadBudget.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace orvane::paint {
namespace {

using namespace test;

std::vector<uint8_t> JpegBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG", 100));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The bytes with the frame header's height and width replaced.
std::vector<uint8_t> WithSize(std::vector<uint8_t> b, int w, int h)
{
    // Starts past the two-byte start marker and looks for a baseline (C0) or progressive (C2)
    // frame header. Marker, length and precision take five bytes, so the height is at +5 and the
    // width at +7, high byte first.
    for (size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
            b[i + 5] = uint8_t(h >> 8), b[i + 6] = uint8_t(h);
            b[i + 7] = uint8_t(w >> 8), b[i + 8] = uint8_t(w);
            return b;
        }
    ADD_FAILURE() << "no frame header";
    return b;
}

TEST(JpegFile, DecodesToBgrScanLines)
{
    QImage src = Solid(40, 24, {0, 0, 255});
    for (int y = 12; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            Put(src, x, y, {255, 0, 0});
    const std::vector<uint8_t> bytes = JpegBytes(src);
    const QImage img = ReadJpegImage(bytes.data(), bytes.size());
    ASSERT_EQ(img.size(), QSize(40, 24));
    EXPECT_EQ(img.format(), QImage::Format_BGR888);
    const Bgr red = At(img, 20, 4), blue = At(img, 20, 20);
    // JPEG is lossy, so limits are tested, on rows 4 and 20, well away from the colour edge at 12.
    EXPECT_GT(red[2], 240);
    EXPECT_LT(red[0], 20);
    EXPECT_GT(blue[0], 240);
    EXPECT_LT(blue[2], 20);
}

TEST(JpegFile, DamagedFilesAreRefused)
{
    const std::vector<uint8_t> good = JpegBytes(Gradient(64, 48));
    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"not a JPEG", {'B', 'M', 0, 0, 0, 0}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"65535 x 65535 from a few bytes", WithSize(good, 65535, 65535)},
        {"no width", WithSize(good, 0, 48)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_THROW(ReadJpegImage(c.Bytes.data(), c.Bytes.size()), EJpegError);
    }
}

TEST(JpegFile, TruncatedDataGivesAPictureOrAnErrorNeverACrash)
{
    const std::vector<uint8_t> good = JpegBytes(Gradient(64, 48));
    for (size_t n = 0; n < good.size(); n += 7) {
        try {
            const QImage img = ReadJpegImage(good.data(), n);
            // A cut file may still decode, but then at its full size.
            EXPECT_EQ(img.size(), QSize(64, 48));
        } catch (const EJpegError&) {
        }
    }
}

TEST(JpegFile, PixelsAreChargedToTheReadBudget)
{
    const std::vector<uint8_t> bytes = JpegBytes(Gradient(64, 48));
    TReadScope read(1000);
    // 64 x 48 is 3072 pixels, or 9216 bytes at three each, both above 1000.
    EXPECT_THROW(ReadJpegImage(bytes.data(), bytes.size()), EReadBudgetError);
}

} // namespace
} // namespace orvane::paint
