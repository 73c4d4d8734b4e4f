#pragma once
// The thirteen raster effects of the editor's "Filters" page. Each works in
// place on a 24-bit image, byte by byte in the order blue, green, red, row by
// row over the scan lines. With Transparent, every pixel of the image's
// transparent colour (its bottom-left pixel, taken before the effect starts)
// is left as it is (Mosaic excepted).

#include <QImage>

#include <cstdint>
#include <random>

namespace orvane::paint {

enum TEffect {
    efGaussianBlur, efColorNoise, efAntialias, efContrast, efLightness, efDarkness, efSaturation,
    efMosaic, efEmboss, efSolorize, efPosterize, efGrayscale, efInvert, EffectCount
};

// The captions of the effect list, in its order.
const char* EffectCaption(int effect);
// The slider's maximum for the effect (its minimum is 0).
int EffectSliderMax(int effect);

// Runs Effect at slider position Position on Image; positions at which the
// effect does not run leave the image unchanged. Noise draws from Random
// (a generator seeded here when none is given).
void ApplyEffect(QImage& image, int effect, int position, bool transparent, std::mt19937* random = nullptr);

// The effects with their own parameter, for the tests and the benchmark.
void Invert(QImage& image, bool transparent);
void Lightness(QImage& image, int amount, bool transparent);
void Darkness(QImage& image, int amount, bool transparent);
void Contrast(QImage& image, int amount, bool transparent);
void Saturation(QImage& image, int amount, bool transparent);
void ColorNoise(QImage& image, int amount, bool transparent, std::mt19937& random);
void Grayscale(QImage& image, bool transparent);
void Antialias(QImage& image, bool transparent);
void GaussianBlur(QImage& image, int passes, bool transparent);
void Mosaic(QImage& image, int blockSize);
void Emboss(QImage& image, bool transparent);
void Solorize(const QImage& source, QImage& target, int threshold, bool transparent);
void Posterize(const QImage& source, QImage& target, int step, bool transparent);

} // namespace orvane::paint
