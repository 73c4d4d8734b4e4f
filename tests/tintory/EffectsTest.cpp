/*
 * Pins down the exact pixel results of the paint effects, including rounding, clamping, slider
 * limits and the handling of a transparent colour. Most tests build a small picture, run
 * ApplyEffect on it in place and compare pixels with hand-worked values or with a copy taken
 * beforehand. Simple colour effects share one table; effects that read neighbouring pixels or use
 * random numbers have tests of their own.
 */
#include "plugins/tintory/Effects.h"

#include "PaintImages.h"

#include <gtest/gtest.h>

namespace orvane::paint {
namespace {

using namespace test;

// One row of pixels from (B, G, R) triples, the last of them the transparent colour.
QImage Row(const std::vector<Bgr>& px)
{
    QImage img(int(px.size()), 1, QImage::Format_BGR888);
    for (size_t i = 0; i < px.size(); ++i)
        Put(img, int(i), 0, px[i]);
    return img;
}

// Lists the pixels row by row from the top, so a whole picture can be compared in one expectation.
std::vector<Bgr> Pixels(const QImage& img)
{
    std::vector<Bgr> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            out.push_back(At(img, x, y));
    return out;
}

// Posterize rounds v / S to a whole number, halves to even, multiplies by S and clamps to 255.
// With S 26, 13 is 0.5 steps and gives 0, while 39 (1.5) and 65 (2.5) both give 2 steps, or 52.
// With S 256, 255 rounds to one step, 256, and is clamped to 255. Grayscale also rounds halves to
// even: red counts 0.3, so 5 gives 1.5 and then 2, and 15 gives 4.5 and then 4.
TEST(Effects, TableOfSinglePixelResults)
{
    // In and Out must hold the same number of pixels, as effects work in place and the row keeps
    // its size.
    struct Case {
        const char* What;
        int Effect, Position;
        std::vector<Bgr> In, Out;
    };
    // Saturation pulls channels towards their average and drops fractions of the distance: for
    // {10, 20, 60} the average is 30, and (10 - 30) * 253 / 255 = -19.8 is cut to -19, giving 11.
    // Contrast pushes values away from 127, which itself stays put: 100 drops to 69 and 200 stops
    // at 255. Solorize decides per pixel, not per channel, so {3, 0, 0} turns into {252, 255,
    // 255}, zeros included.
    const std::vector<Case> cases = {
        {"Invert", efInvert, 1, {{0, 100, 255}}, {{255, 155, 0}}},
        {"Lightness 100", efLightness, 100, {{0, 255, 100}}, {{200, 255, 221}}},
        {"Darkness 100", efDarkness, 100, {{255, 0, 100}}, {{55, 0, 22}}},
        {"Contrast 100", efContrast, 100, {{200, 127, 100}}, {{255, 127, 69}}},
        {"Contrast 100 low end", efContrast, 100, {{0, 128, 255}}, {{0, 129, 255}}},
        {"Saturation 100: grey of the average", efSaturation, 100, {{10, 20, 60}}, {{30, 30, 30}}},
        {"Saturation 1 (A 253)", efSaturation, 1, {{10, 20, 60}}, {{11, 21, 59}}},
        {"Solorize 1 inverts above 253 only", efSolorize, 1, {{254, 254, 254}, {253, 253, 253}},
         {{1, 1, 1}, {253, 253, 253}}},
        {"Solorize 100 inverts everything above 0", efSolorize, 100, {{0, 0, 0}, {3, 0, 0}},
         {{0, 0, 0}, {252, 255, 255}}},
        {"Posterize 50 (S 128)", efPosterize, 50, {{63, 64, 192}, {255, 200, 0}},
         {{0, 0, 255}, {255, 255, 0}}},
        {"Posterize 100 (S 256) is clamped, not black", efPosterize, 100, {{255, 128, 127}},
         {{255, 0, 0}}},
        {"Posterize 10 (S 26): halves to even", efPosterize, 10, {{13, 39, 65}}, {{0, 52, 52}}},
        {"Grayscale", efGrayscale, 1, {{0, 0, 100}}, {{30, 30, 30}}},
        {"Grayscale: 1.5 to 2", efGrayscale, 1, {{0, 0, 5}}, {{2, 2, 2}}},
        {"Grayscale: 4.5 to 4", efGrayscale, 1, {{0, 0, 15}}, {{4, 4, 4}}},
        {"Invert at 0 does nothing", efInvert, 0, {{1, 2, 3}}, {{1, 2, 3}}},
        {"Lightness at 0 does nothing", efLightness, 0, {{1, 2, 3}}, {{1, 2, 3}}},
        {"Gaussian Blur at 6 (past its maximum) does nothing", efGaussianBlur, 6, {{1, 2, 3}}, {{1, 2, 3}}},
    };
    for (const Case& c : cases) {
        // Names the failing row in the output, since the expectation below is shared by the whole
        // table.
        SCOPED_TRACE(c.What);
        QImage img = Row(c.In);
        ApplyEffect(img, c.Effect, c.Position, false);
        EXPECT_EQ(Pixels(img), c.Out);
    }
}

TEST(Effects, InvertTwiceGivesTheSamePixels)
{
    QImage img = Gradient(33, 17);
    const QImage before = img.copy();
    ApplyEffect(img, efInvert, 1, false);
    // Without this check, an effect that did nothing at all would pass the test.
    EXPECT_FALSE(SamePixels(img, before));
    ApplyEffect(img, efInvert, 1, false);
    EXPECT_TRUE(SamePixels(img, before));
}

// The key colour is scattered through the picture and fills the bottom row, which includes the
// bottom-left pixel that defines it. Effects that mix neighbours must still leave each key pixel
// exactly as it was.
TEST(Effects, TransparencyKeepsTheBottomLeftColour)
{
    for (int effect = 0; effect < EffectCount; ++effect) {
        if (effect == efMosaic)
            continue; // transparency does not apply
        SCOPED_TRACE(EffectCaption(effect));
        QImage img = Gradient(12, 9);
        const Bgr key{40, 80, 120};
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
                if ((x + y) % 3 == 0 || y == 8)
                    Put(img, x, y, key);
        Put(img, 0, 8, key);
        std::mt19937 random(7);
        // Runs at the slider maximum, where an effect has the most chance to disturb the key; the
        // seeded generator makes the random effects repeatable.
        ApplyEffect(img, effect, EffectSliderMax(effect), true, &random);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 12; ++x) {
                if ((x + y) % 3 == 0 || y == 8) {
                    EXPECT_EQ(At(img, x, y), key) << x << "," << y;
                }
            }
        }
    }
}

TEST(Effects, MosaicBlocks)
{
    // At these low positions the picture must come out unchanged.
    for (int position : {1, 2, 3}) {
        QImage img = Gradient(25, 23);
        const QImage before = img.copy();
        ApplyEffect(img, efMosaic, position, false);
        EXPECT_TRUE(SamePixels(img, before)) << position;
    }
    QImage img = Gradient(25, 23);
    const QImage before = img.copy();
    // Position 20 makes blocks of 10 pixels, each filled with its top-left pixel: (19, 19) takes
    // the colour of (10, 10). The blocks at the right and bottom are only 5 and 3 pixels across,
    // but still use their own corner at (20, 20).
    ApplyEffect(img, efMosaic, 20, false);
    EXPECT_EQ(At(img, 9, 9), At(before, 0, 0));
    EXPECT_EQ(At(img, 10, 0), At(before, 10, 0));
    EXPECT_EQ(At(img, 19, 19), At(before, 10, 10));
    EXPECT_EQ(At(img, 24, 22), At(before, 20, 20)); // cut off by the border
}

// The effect writes into the picture it is reading, row by row from the left, so a pixel sees the
// new values of its upper and left neighbours and the old ones of its right and lower neighbours.
// Working from a separate copy would give different results and fail the check at (2, 1).
TEST(Effects, AntialiasLeavesTheBorderAndAveragesInPlace)
{
    QImage img = Gradient(6, 5);
    const QImage before = img.copy();
    ApplyEffect(img, efAntialias, 1, false);
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(At(img, x, 0), At(before, x, 0));
        EXPECT_EQ(At(img, x, 4), At(before, x, 4));
    }
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(At(img, 0, y), At(before, 0, y));
        EXPECT_EQ(At(img, 5, y), At(before, 5, y));
    }
    // (1, 1): its neighbours above and left are border pixels, unchanged.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(At(img, 1, 1)[k],
                  (At(before, 1, 0)[k] + At(before, 1, 2)[k] + At(before, 0, 1)[k] + At(before, 2, 1)[k]) >> 2);
    // (2, 1) reads the new value of (1, 1).
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(At(img, 2, 1)[k],
                  (At(before, 2, 0)[k] + At(before, 2, 2)[k] + At(img, 1, 1)[k] + At(before, 3, 1)[k]) >> 2);
}

TEST(Effects, GaussianBlurOnePassPerPosition)
{
    // A flat picture stays flat; a spot spreads further with each pass.
    QImage flat = Solid(9, 9, {50, 60, 70});
    ApplyEffect(flat, efGaussianBlur, 5, false);
    EXPECT_EQ(At(flat, 4, 4), (Bgr{50, 60, 70}));
    std::vector<QImage> results;
    // The white spot covers 8 to 11 in both directions. Five passes must carry light to x = 5,
    // three pixels beyond its edge, while a single pass must not reach x = 3, five pixels away.
    for (int p = 1; p <= 5; ++p) {
        QImage img = Solid(20, 20, {0, 0, 0});
        for (int y = 8; y < 12; ++y)
            for (int x = 8; x < 12; ++x)
                Put(img, x, y, {255, 255, 255});
        ApplyEffect(img, efGaussianBlur, p, false);
        results.push_back(img);
    }
    // Each extra position must change the picture again, so no two neighbouring positions may give
    // the same result.
    for (size_t i = 1; i < results.size(); ++i)
        EXPECT_FALSE(SamePixels(results[i], results[i - 1])) << i;
    EXPECT_GT(At(results[4], 5, 10)[0], 0);
    EXPECT_EQ(At(results[0], 3, 10)[0], 0);
}

// On a flat picture the inverted value and the plain one add up to 255 whatever the colour, and
// halving that with a shift gives 127, not 128.
TEST(Effects, EmbossOfAFlatPictureIsMidGrey)
{
    QImage img = Solid(7, 5, {100, 100, 100});
    ApplyEffect(img, efEmboss, 1, false);
    EXPECT_EQ(At(img, 3, 2), (Bgr{127, 127, 127})); // ((255 - 100) + 100) >> 1
    EXPECT_EQ(img.size(), QSize(7, 5));
}

TEST(Effects, NoiseFollowsTheSeedAndStaysInRange)
{
    QImage a = Solid(10, 10, {128, 0, 255});
    QImage b = a.copy();
    // Two separate generators with the same seed: sharing one would give the second picture a
    // later part of the sequence.
    std::mt19937 r1(42), r2(42);
    ApplyEffect(a, efColorNoise, 100, false, &r1);
    ApplyEffect(b, efColorNoise, 100, false, &r2);
    EXPECT_TRUE(SamePixels(a, b));
    bool changed = false;
    // One changed pixel in the row is enough, because the noise may leave a single pixel as it
    // was.
    for (int x = 0; x < 10; ++x)
        changed |= At(a, x, 0)[0] != 128;
    EXPECT_TRUE(changed);
}

TEST(Effects, SliderTable)
{
    EXPECT_EQ(EffectSliderMax(efGaussianBlur), 5);
    // A maximum of 1 makes these plain on or off effects: as the table shows for Invert, 0 leaves
    // the picture alone.
    for (int e : {efAntialias, efEmboss, efGrayscale, efInvert})
        EXPECT_EQ(EffectSliderMax(e), 1);
    for (int e : {efColorNoise, efContrast, efLightness, efDarkness, efSaturation, efMosaic, efSolorize, efPosterize})
        EXPECT_EQ(EffectSliderMax(e), 100);
    // Captions are looked up by plain number here, so reordering the effects fails the test. The
    // spelling Solorize is part of the expected text.
    EXPECT_STREQ(EffectCaption(0), "Gaussian Blur");
    EXPECT_STREQ(EffectCaption(9), "Solorize");
    EXPECT_STREQ(EffectCaption(12), "Invert");
}

} // namespace
} // namespace orvane::paint
