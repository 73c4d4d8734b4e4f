#include "render/MagicWand.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace orvane;

namespace {

tbool2darray emptyMask(int w, int h)
{
    return tbool2darray(static_cast<size_t>(w), std::vector<bool>(static_cast<size_t>(h), false));
}

size_t marked(const tbool2darray& m)
{
    size_t n = 0;
    for (const auto& c : m)
        for (bool b : c)
            n += b;
    return n;
}

QImage filled(int w, int h, QColor c, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(c);
    return image;
}

} // namespace

TEST(MagicWand, UniformBitmapMarksEverythingAndHasNoOutline)
{
    for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_BGR888,
                             QImage::Format_Indexed8, QImage::Format_Mono, QImage::Format_ARGB32}) {
        SCOPED_TRACE(int(f));
        QImage image = filled(40, 30, Qt::white, QImage::Format_RGB32).convertToFormat(f);
        for (const TPoint seed : {TPoint{0, 0}, TPoint{39, 29}, TPoint{20, 0}, TPoint{17, 11}}) {
            auto mask = emptyMask(40, 30);
            MagicWand(TBitmap(image), seed.X, seed.Y, mask, 0.0, clWhite);
            EXPECT_EQ(marked(mask), 40u * 30u);
            TPointArray outline{{1, 1}};
            bool closed = true;
            TraceMaskOutline(mask, outline, closed);
            EXPECT_TRUE(outline.empty());
            EXPECT_FALSE(closed);
        }
    }
}

TEST(MagicWand, ToleranceIsPerChannelAndScaledBy150)
{
    // Columns of grey 100, 150, 250, then red 251 and blue 255 on grey 100.
    QImage image(5, 3, QImage::Format_RGB32);
    const QRgb columns[5] = {qRgb(100, 100, 100), qRgb(150, 150, 150), qRgb(250, 250, 250),
                             qRgb(251, 100, 100), qRgb(100, 100, 255)};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, columns[x]);
    const struct {
        double tolerance;
        size_t columnsMarked;
    } cases[] = {{0.0, 1}, {1.0 / 3.0, 2}, {0.99, 2}, {1.0, 3}, {1.01, 4}, {1.03, 4}, {1.04, 5}, {2.0, 5}};
    for (const auto& c : cases) {
        auto mask = emptyMask(5, 3);
        MagicWand(TBitmap(image), 0, 1, mask, c.tolerance, RGB(100, 100, 100));
        EXPECT_EQ(marked(mask), c.columnsMarked * 3) << c.tolerance;
    }
}

TEST(MagicWand, LonePixelAndSeedsOutsideTheBitmap)
{
    QImage image = filled(5, 5, Qt::black);
    image.setPixel(2, 2, qRgb(255, 255, 255));
    // The seed is marked only through a neighbour: a lone pixel marks nothing.
    auto mask = emptyMask(5, 5);
    MagicWand(TBitmap(image), 2, 2, mask, 0.0, clWhite);
    EXPECT_EQ(marked(mask), 0u);
    // A neighbour of the same colour marks both.
    image.setPixel(3, 2, qRgb(255, 255, 255));
    MagicWand(TBitmap(image), 2, 2, mask, 0.0, clWhite);
    EXPECT_EQ(marked(mask), 2u);
    EXPECT_TRUE(mask[2][2] && mask[3][2]);

    for (const TPoint seed : {TPoint{-1, 0}, TPoint{5, 0}, TPoint{0, 5}, TPoint{0, -1}}) {
        auto m = emptyMask(5, 5);
        MagicWand(TBitmap(image), seed.X, seed.Y, m, 1.0, clBlack);
        EXPECT_EQ(marked(m), 0u);
    }
    // A mask smaller than the bitmap limits the flood instead of overrunning it.
    tbool2darray small = emptyMask(3, 4);
    small[1].resize(2);
    MagicWand(TBitmap(image), 0, 0, small, 0.0, clBlack);
    EXPECT_EQ(marked(small), 6u); // 3 columns by the shortest column's 2 rows
    EXPECT_TRUE(small[0][0] && small[2][1]);
    tbool2darray none;
    MagicWand(TBitmap(image), 0, 0, none, 1.0, clBlack);
    MagicWand(TBitmap(), 0, 0, small, 1.0, clBlack);
}

TEST(MagicWand, ReadsBitmapsOfEveryPixelFormat)
{
    for (TPixelFormat f : {pf24bit, pf32bit, pf8bit, pf1bit}) {
        SCOPED_TRACE(int(f));
        TBitmap bitmap(9, 7, f); // white
        for (int y = 0; y < 7; ++y)
            bitmap.SetPixel(4, y, clBlack); // a black wall down the middle
        auto mask = emptyMask(9, 7);
        MagicWand(bitmap, 1, 1, mask, 0.0, clWhite);
        EXPECT_EQ(marked(mask), 4u * 7u);
        EXPECT_TRUE(mask[0][0] && mask[3][6] && !mask[4][3] && !mask[5][3]);
        EXPECT_EQ(bitmap.PixelFormat(), f); // the bitmap itself is left as it was
    }
}

TEST(MagicWand, CombLargerThanTheOldFixedQueue)
{
    // A spine along the top row with teeth down every second column: the
    // flood's front holds every tooth at once, far more than 80,000 pixels.
    const int w = 170001, h = 3;
    QImage image = filled(w, h, Qt::black);
    for (int x = 0; x < w; ++x) {
        image.setPixel(x, 0, qRgb(0, 200, 0));
        if (x % 2 == 0)
            for (int y = 1; y < h; ++y)
                image.setPixel(x, y, qRgb(0, 200, 0));
    }
    auto mask = emptyMask(w, h);
    MagicWand(TBitmap(image), 0, 0, mask, 0.1, RGB(0, 200, 0));
    const size_t teeth = (w + 1) / 2;
    EXPECT_EQ(marked(mask), static_cast<size_t>(w) + teeth * (h - 1));
    for (int x = 0; x < w; ++x)
        for (int y = 1; y < h; ++y)
            ASSERT_EQ(mask[x][y], x % 2 == 0) << x << "," << y;
}

TEST(MagicWand, OutlineWalksTheEdgeFromTheTopLeft)
{
    auto mask = emptyMask(10, 10);
    for (int x = 2; x <= 6; ++x)
        for (int y = 3; y <= 7; ++y)
            mask[x][y] = true;
    TPointArray outline;
    bool closed = false;
    TraceMaskOutline(mask, outline, closed);
    ASSERT_EQ(outline.size(), 17u); // 16 edge pixels and the start again
    EXPECT_EQ(outline.front(), (TPoint{2, 3}));
    EXPECT_EQ(outline[1], (TPoint{3, 3}));
    EXPECT_EQ(outline[4], (TPoint{6, 3}));
    EXPECT_EQ(outline[5], (TPoint{6, 4}));
    EXPECT_EQ(outline.back(), (TPoint{2, 3}));
    EXPECT_TRUE(closed);

    // One marked pixel: one point, closed.
    auto one = emptyMask(5, 5);
    one[2][2] = true;
    TraceMaskOutline(one, outline, closed);
    EXPECT_EQ(outline, (TPointArray{{2, 2}}));
    EXPECT_TRUE(closed);

    // An area touching the border has no edge pixels on the border itself.
    auto side = emptyMask(6, 6);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 3; ++y)
            side[x][y] = true;
    TraceMaskOutline(side, outline, closed);
    ASSERT_FALSE(outline.empty());
    for (const TPoint& p : outline) {
        EXPECT_EQ(p.Y, 2);
        EXPECT_GE(p.X, 1);
        EXPECT_LE(p.X, 4);
    }

    // An open line of pixels ends away from its start.
    auto line = emptyMask(12, 5);
    for (int x = 1; x <= 10; ++x)
        line[x][2] = true;
    TraceMaskOutline(line, outline, closed);
    EXPECT_EQ(outline.size(), 10u);
    EXPECT_FALSE(closed);
}

TEST(MagicWand, DegenerateMasksGiveEmptyOutlines)
{
    TPointArray outline{{7, 7}};
    bool closed = true;
    for (const tbool2darray& m : {tbool2darray{}, emptyMask(2, 10), emptyMask(10, 2),
                                  tbool2darray(5, std::vector<bool>{}), emptyMask(3, 3)}) {
        TraceMaskOutline(m, outline, closed);
        EXPECT_TRUE(outline.empty());
        EXPECT_FALSE(closed);
    }
    // Ragged columns are read only as far as the shortest.
    tbool2darray ragged = emptyMask(5, 5);
    ragged[3].resize(1);
    for (auto& c : ragged)
        std::fill(c.begin(), c.end(), true);
    TraceMaskOutline(ragged, outline, closed);
    EXPECT_TRUE(outline.empty());
}
