/*
 * Checks the 24 built-in texture tiles and the mapping from fill codes to fills. The tiles lie one
 * below the other in a single strip, and GetTextureImage and GetTextureBitmap cut out tile n,
 * counted from 1. The tests compare those cuts with the strip, measure that tiles have contrast
 * and repeat without a seam, and hold the fill code functions to a table written out by hand. The
 * last test can save the strip to a file.
 */
#include "render/FillCodes.h"
#include "render/Textures.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

using namespace orvane;

namespace {

// Mean absolute channel difference between column/row pairs.
double columnStep(const QImage& tile, int a, int b)
{
    // The sum is divided by the height alone, so the three channels add up: a black column against
    // a white one gives 765.
    double sum = 0;
    for (int y = 0; y < tile.height(); ++y) {
        const QRgb p = tile.pixel(a, y), q = tile.pixel(b, y);
        sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
    return sum / tile.height();
}

double rowStep(const QImage& tile, int a, int b)
{
    // The quarter turn makes row r column height - 1 - r, so a and b count rows from the bottom.
    // Neighbours stay neighbours, and the pair 127 and 0 stays the wrap, so the loops below still
    // cover the same pairs.
    return columnStep(tile.transformed(QTransform().rotate(90)), a, b);
}

} // namespace

TEST(Textures, StripHoldsTwentyFourTilesTopToBottom)
{
    const QImage& strip = TextureStrip().Image();
    ASSERT_EQ(strip.width(), 128);
    ASSERT_EQ(strip.height(), 128 * 24);
    EXPECT_EQ(strip.format(), QImage::Format_BGR888);
    EXPECT_EQ(MakeTextureStrip().Image(), strip); // drawn the same every time

    EXPECT_EQ(GetTextureImage(1).Image(), strip.copy(0, 0, 128, 128));
    EXPECT_EQ(GetTextureImage(24).Image(), strip.copy(0, 23 * 128, 128, 128));
    // Numbers outside 1 to 24 give an empty image and a null bitmap. INT32_MIN is included because
    // n - 1 would overflow if it were computed before the range check.
    for (int n : {0, 25, 26, -1, 1000, INT32_MIN}) {
        EXPECT_TRUE(GetTextureImage(n).Empty()) << n;
        EXPECT_EQ(GetTextureBitmap(n), nullptr) << n;
    }
    for (int n : {1, 13, 24}) {
        std::unique_ptr<TBitmap> tile = GetTextureBitmap(n);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->Width(), 128);
        EXPECT_EQ(tile->Height(), 128);
        EXPECT_EQ(tile->PixelFormat(), pf24bit);
        // Tile n starts at strip row (n - 1) * 128, so for tile 13 this reads row 1545. The
        // channels are repacked with RGB because a QRgb orders them differently from a TColor.
        const QRgb p = strip.pixel(5, (n - 1) * 128 + 9);
        EXPECT_EQ(tile->Pixel(5, 9), RGB(qRed(p), qGreen(p), qBlue(p)));
    }

    std::set<std::string> names;
    for (const char* name : TextureNames)
        names.insert(name);
    // The set drops duplicates, so a repeated name would lower the count.
    EXPECT_EQ(names.size(), 24u);
    // The tiles that the fill codes 15..20 offer by name.
    EXPECT_STREQ(TextureNames[FillCodeToTexture(15) - 1], "NewsPrint");
    // Texture numbers start at 1 and the array at 0: code 16 gives texture 4, which is
    // TextureNames[3].
    EXPECT_STREQ(TextureNames[FillCodeToTexture(16) - 1], "Stationery");
    EXPECT_STREQ(TextureNames[FillCodeToTexture(17) - 1], "WhiteMarble");
    EXPECT_STREQ(TextureNames[FillCodeToTexture(18) - 1], "WovenMat");
    EXPECT_STREQ(TextureNames[FillCodeToTexture(19) - 1], "PaperBag");
    EXPECT_STREQ(TextureNames[FillCodeToTexture(20) - 1], "MediumWood");
}

TEST(Textures, TilesAreDistinctTexturedAndSeamless)
{
    for (int n = 1; n <= 24; ++n) {
        SCOPED_TRACE(TextureNames[n - 1]);
        const QImage tile = GetTextureImage(n).Image();
        ASSERT_EQ(tile.size(), QSize(128, 128));
        double sum = 0, squares = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const double v = qGray(tile.pixel(x, y));
                sum += v;
                squares += v * v;
            }
        // 16384 is the 128 * 128 pixels of a tile. The root of the mean square less the squared
        // mean is the standard deviation of the grey values, which is 0 for a flat tile.
        const double mean = sum / 16384;
        EXPECT_GT(std::sqrt(squares / 16384 - mean * mean), 2.0); // a texture, not a flat colour
        // Across the wrap the step is no larger than the steps inside the
        // tile (give or take a random strip boundary): no seam.
        double most = 0;
        for (int x = 0; x < 127; ++x)
            most = std::max(most, columnStep(tile, x, x + 1));
        // Column 127 meets column 0 when the tile is repeated, so this pair is measured against
        // the largest step between inner neighbours.
        EXPECT_LE(columnStep(tile, 127, 0), most * 1.25);
        most = 0;
        for (int y = 0; y < 127; ++y)
            most = std::max(most, rowStep(tile, y, y + 1));
        EXPECT_LE(rowStep(tile, 127, 0), most * 1.25);
        for (int m = 1; m < n; ++m)
            EXPECT_NE(GetTextureImage(m).Image(), tile) << m;
    }
}

TEST(FillCodes, EveryCodeHasItsKindAndSubKind)
{
    // Sub-kinds that a case does not set stay 0, so each code is also checked for not answering to
    // the wrong kind, such as a hatch code yielding a texture.
    for (int code = 0; code <= 255; ++code) {
        SCOPED_TRACE(code);
        int kind = 0, hatch = 0, gradient = 0, texture = 0;
        switch (code) {
        case 0: kind = 1; break;
        case 2: kind = 2; hatch = 1; break;
        case 3: kind = 2; hatch = 2; break;
        case 4: kind = 2; hatch = 5; break;
        case 5: kind = 2; hatch = 4; break;
        case 6: kind = 2; hatch = 3; break;
        case 7: kind = 2; hatch = 6; break;
        case 9: kind = 3; gradient = 10; break;
        case 10: kind = 3; gradient = 11; break;
        case 11: kind = 3; gradient = 1; break;
        case 12: kind = 3; gradient = 14; break;
        case 13: kind = 3; gradient = 15; break;
        case 14: kind = 3; gradient = 23; break;
        case 15: kind = 4; texture = 1; break;
        case 16: kind = 4; texture = 4; break;
        case 17: kind = 4; texture = 6; break;
        case 18: kind = 4; texture = 16; break;
        case 19: kind = 4; texture = 18; break;
        case 20: kind = 4; texture = 24; break;
        // Codes 21 to 23 name a kind without a sub-kind, so all three mappings give 0.
        case 21: kind = 2; break;
        case 22: kind = 3; break;
        case 23: kind = 4; break;
        default: break; // 1 no fill, 8 and 24..255 no kind
        }
        EXPECT_EQ(FillCodeKind(code), kind);
        EXPECT_EQ(FillCodeToHatch(code), hatch);
        EXPECT_EQ(FillCodeToGradient(code), gradient);
        EXPECT_EQ(FillCodeToTexture(code), texture);
    }
    for (int code : {-1, 256, 1000})
        EXPECT_EQ(FillCodeKind(code), 0);
}

// Writes the strip as a picture when ORVANE_TEXTURES_BMP names a file, so it
// can be looked at or shipped as a resource.
TEST(Textures, WritesTheStripWhenAsked)
{
    const char* path = std::getenv("ORVANE_TEXTURES_BMP");
    if (!path || !*path)
        GTEST_SKIP() << "set ORVANE_TEXTURES_BMP to write the strip";
    EXPECT_TRUE(TextureStrip().Image().save(QString::fromLocal8Bit(path), "BMP"));
}
