/*
 * Changes 24-bit images by effect and slider position. ApplyEffect is the entry: it brings the
 * image to three bytes per pixel, drops positions outside the slider's range, turns the position
 * into the effect's own amount and calls that effect. Effects whose result hangs on one byte go
 * through a 256-entry table, those that need a whole pixel through eachPixel, and those that look
 * at neighbours walk the rows themselves. Invert, Lightness, Darkness, Contrast, Saturation,
 * ColorNoise and Grayscale do not convert the format, so a direct caller must hand them a BGR888
 * image.
 */
#include "plugins/tintory/Effects.h"

#include "plugins/tintory/PaintLayers.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace orvane::paint {

namespace {

// Indexed by the TEffect value, so the strings must stand in the order of the enum. A string too
// few would leave a null pointer at the end of the table.
constexpr const char* Captions[EffectCount] = {
    "Gaussian Blur", "Add Color Noise", "Antialias", "Contrast", "Lightness", "Darkness", "Saturation",
    "Mosaic", "Emboss", "Solorize", "Posterize", "Grayscale", "Invert"};

// Without the limits the conversion would wrap: 300 would become 44 instead of 255.
inline uint8_t clampByte(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Runs F on every pixel's three bytes, skipping the transparent colour.
template <typename F>
void eachPixel(QImage& image, bool transparent, F f)
{
    if (image.isNull())
        return;
    // Taken once before the first write, so that all pixels are compared with the colour the
    // picture had at the start.
    const uint32_t key = BottomLeftKey(image);
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        uint8_t* p = image.scanLine(y);
        // Ends at the last pixel, not at the end of the scan line: a row 5 pixels wide uses 15
        // bytes, and Qt pads it to 16.
        uint8_t* end = p + 3 * w;
        if (transparent) {
            for (; p != end; p += 3)
                if (PixelKey(p) != key)
                    f(p);
        } else {
            for (; p != end; p += 3)
                f(p);
        }
    }
}

// Every byte through one table: the effects where a byte's result depends
// on the byte alone.
void byTable(QImage& image, bool transparent, const std::array<uint8_t, 256>& table)
{
    eachPixel(image, transparent, [&](uint8_t* p) {
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
    });
}

// Calls f once for each byte value, whatever the size of the image. The result is clamped here, so
// f may return values outside 0..255.
template <typename F>
std::array<uint8_t, 256> makeTable(F f)
{
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v)
        t[size_t(v)] = clampByte(f(v));
    return t;
}

// v / d rounded to the nearest integer, halves to even (v >= 0, d > 0).
inline int divRoundEven(int v, int d)
{
    int q = v / d;
    // Compares twice the remainder with d, which keeps halves exact in integers: 5 / 2 has q = 2
    // and stays 2, 7 / 2 has q = 3, which is odd, and becomes 4.
    const int r2 = 2 * (v % d);
    if (r2 > d || (r2 == d && (q & 1)))
        ++q;
    return q;
}

// Puts back the pixels of Before that had its transparent colour: for the
// effects that stretch the picture first, so that a pixel's own colour does
// not decide alone what becomes of it.
void restoreTransparent(QImage& image, const QImage& before)
{
    // The key comes from the untouched picture, since the effect may have changed the bottom-left
    // pixel of image. Image must be at least as large as before and have three bytes per pixel
    // too.
    const uint32_t key = BottomLeftKey(before);
    for (int y = 0; y < before.height(); ++y) {
        const uint8_t* b = before.constScanLine(y);
        uint8_t* p = image.scanLine(y);
        for (int x = 0; x < before.width(); ++x, b += 3, p += 3)
            if (PixelKey(b) == key)
                p[0] = b[0], p[1] = b[1], p[2] = b[2];
    }
}

// The effects that call this address pixels as three bytes. The caller's own image is replaced, so
// its format can change even when the effect then does nothing.
void ensureFormat(QImage& image)
{
    if (!image.isNull() && image.format() != QImage::Format_BGR888)
        image = ToPaintImage(image);
}

} // namespace

const char* EffectCaption(int effect)
{
    return effect >= 0 && effect < EffectCount ? Captions[effect] : "";
}

// ApplyEffect uses the same maximum to decide whether a position runs at all, so a change here
// moves both the slider's end and the accepted range. A maximum of 1 makes the effect a plain
// on/off switch.
int EffectSliderMax(int effect)
{
    switch (effect) {
    case efGaussianBlur: return 5;
    case efAntialias:
    case efEmboss:
    case efGrayscale:
    case efInvert: return 1;
    default: return 100;
    }
}

void Invert(QImage& image, bool transparent)
{
    byTable(image, transparent, makeTable([](int v) { return 255 - v; }));
}

// Moves each byte amount/255 of its way to 255. With amount 200, byte 100 gains 200 * 155 / 255 =
// 121 and becomes 221; amount 0 changes nothing and 255 gives white.
void Lightness(QImage& image, int amount, bool transparent)
{
    byTable(image, transparent, makeTable([amount](int v) { return v + amount * (255 - v) / 255; }));
}

// Takes amount/255 of each byte away: with amount 200, byte 100 loses 78 and becomes 22.
void Darkness(QImage& image, int amount, bool transparent)
{
    byTable(image, transparent, makeTable([amount](int v) { return v - amount * v / 255; }));
}

// Pushes bytes away from 127 in proportion to their distance. With amount 150, 200 moves up by 42
// to 242, 50 moves down by 45 to 5, and 250 would reach 322 and is clamped to 255.
void Contrast(QImage& image, int amount, bool transparent)
{
    byTable(image, transparent, makeTable([amount](int v) {
                const int d = std::abs(127 - v) * amount / 255;
                return v > 127 ? v + d : v - d;
            }));
}

void Saturation(QImage& image, int amount, bool transparent)
{
    eachPixel(image, transparent, [amount](uint8_t* p) {
        // The mean is taken before the loop overwrites the bytes. Amount 255 gives each byte back
        // exactly and 0 makes all three the mean; with 127, the bytes 40, 100, 160 become 71, 100,
        // 129.
        const int m = (p[0] + p[1] + p[2]) / 3;
        for (int k = 0; k < 3; ++k)
            p[k] = clampByte(m + amount * (p[k] - m) / 255);
    });
}

void ColorNoise(QImage& image, int amount, bool transparent, std::mt19937& random)
{
    // The distribution needs an upper bound that is not below 0, so an amount of 0 or less ends
    // here.
    if (amount <= 0)
        return;
    std::uniform_int_distribution<int> draw(0, amount - 1);
    const int half = amount / 2;
    // Draws separately for each of the three bytes, which is what makes the noise coloured. Amount
    // 30 shifts a byte by -15 to +14. Skipped pixels draw nothing, so they also change which
    // numbers later pixels get.
    eachPixel(image, transparent, [&](uint8_t* p) {
        for (int k = 0; k < 3; ++k)
            p[k] = clampByte(draw(random) + p[k] - half);
    });
}

void Grayscale(QImage& image, bool transparent)
{
    // 0.3 R + 0.59 G + 0.11 B in hundredths, so that halves are exact.
    eachPixel(image, transparent, [](uint8_t* p) {
        // Red is p[2], as the bytes lie blue first. The weights add up to 100, so white stays 255;
        // B 10, G 20, R 30 gives 2190 / 100, rounded to 22.
        const uint8_t g = clampByte(divRoundEven(30 * p[2] + 59 * p[1] + 11 * p[0], 100));
        p[0] = p[1] = p[2] = g;
    });
}

void Antialias(QImage& image, bool transparent)
{
    ensureFormat(image);
    const int w = image.width();
    const int h = image.height();
    // The outermost pixels lack a neighbour and are left alone, so a smaller image has nothing to
    // change. A null image has width 0 and leaves here too.
    if (w < 3 || h < 3)
        return;
    const uint32_t key = BottomLeftKey(image);
    for (int y = 1; y < h - 1; ++y) {
        const uint8_t* above = image.constScanLine(y - 1);
        const uint8_t* below = image.constScanLine(y + 1);
        uint8_t* row = image.scanLine(y);
        for (int x = 1; x < w - 1; ++x) {
            uint8_t* p = row + 3 * x;
            if (transparent && PixelKey(p) == key)
                continue;
            // The mean of the four direct neighbours. The pixels above and to the left already
            // hold their new values, so the smoothing carries on to the right and down. Four bytes
            // add up to 1020 at most, so the shifted sum fits a byte.
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t((above[3 * x + k] + below[3 * x + k] + p[k - 3] + p[k + 3]) >> 2);
        }
    }
}

// Works on a copy stretched by one column and one row, replaces each pixel there by the mean of
// its four diagonal neighbours once per pass, and copies the upper left w x h pixels back.
void GaussianBlur(QImage& image, int passes, bool transparent)
{
    ensureFormat(image);
    if (image.isNull() || passes <= 0)
        return;
    const QImage before = transparent ? image.copy() : QImage();
    const int w = image.width();
    const int h = image.height();
    const int ww = w + 1;
    const int wh = h + 1;
    // The picture stretched onto a working image one pixel wider and higher.
    std::vector<uint8_t> work(size_t(3) * ww * wh);
    // The source column for each working column, worked out once for all rows. For w = 4 the five
    // columns read 0, 0, 1, 2, 3, so the index stays below w.
    std::vector<int> srcX(static_cast<size_t>(ww));
    for (int x = 0; x < ww; ++x)
        srcX[size_t(x)] = int(int64_t(x) * w / ww);
    for (int y = 0; y < wh; ++y) {
        const uint8_t* s = image.constScanLine(int(int64_t(y) * h / wh));
        uint8_t* d = work.data() + size_t(3) * ww * y;
        for (int x = 0; x < ww; ++x, d += 3) {
            const uint8_t* sp = s + 3 * srcX[size_t(x)];
            d[0] = sp[0], d[1] = sp[1], d[2] = sp[2];
        }
    }
    const uint32_t key = BottomLeftKey(image);
    const size_t stride = size_t(3) * ww;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < wh; ++y) {
            const uint8_t* up = work.data() + stride * size_t(y == 0 ? 0 : y - 1);
            const uint8_t* down = work.data() + stride * size_t(y == wh - 1 ? 1 : y + 1);
            uint8_t* row = work.data() + stride * size_t(y);
            for (int x = 0; x < ww; ++x) {
                uint8_t* p = row + 3 * x;
                // Tests the working pixel, which the stretch may have moved from its place;
                // restoreTransparent settles the original places at the end.
                if (transparent && PixelKey(p) == key)
                    continue;
                const size_t l = size_t(3) * size_t(x == 0 ? 0 : x - 1);
                const size_t r = size_t(3) * size_t(x == ww - 1 ? 1 : x + 1);
                for (int k = 0; k < 3; ++k)
                    p[k] = uint8_t((up[l + k] + down[l + k] + up[r + k] + down[r + k]) >> 2);
            }
        }
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(work.data() + stride * size_t(y), size_t(3) * w, image.scanLine(y));
    if (transparent)
        restoreTransparent(image, before);
}

void Mosaic(QImage& image, int blockSize)
{
    ensureFormat(image);
    const int n = std::max(1, blockSize);
    if (n == 1 || image.isNull())
        return;
    const int w = image.width();
    const int h = image.height();
    for (int by = 0; by < h; by += n) {
        const uint8_t* head = image.constScanLine(by);
        for (int y = by; y < std::min(h, by + n); ++y) {
            uint8_t* row = image.scanLine(y);
            for (int bx = 0; bx < w; bx += n) {
                // The block takes the colour of its upper left pixel, not a mean. That pixel is
                // written with its own value, so the later rows of the block still find it in
                // head. At the edges blocks are cut: width 10 with n = 4 gives blocks of 4, 4 and
                // 2.
                uint8_t c[3] = {head[3 * bx], head[3 * bx + 1], head[3 * bx + 2]};
                for (int x = bx; x < std::min(w, bx + n); ++x)
                    row[3 * x] = c[0], row[3 * x + 1] = c[1], row[3 * x + 2] = c[2];
            }
        }
    }
}

void Emboss(QImage& image, bool transparent)
{
    ensureFormat(image);
    if (image.isNull())
        return;
    const int w = image.width();
    const int h = image.height();
    // The extra columns and row give every pixel of the result a partner three to the right and
    // one below.
    const int ew = w + 3;
    const int eh = h + 1;
    // The picture stretched over an image 3 pixels wider and 1 higher.
    QImage big = image.scaled(ew, eh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const uint32_t key = BottomLeftKey(image);
    // Goes downwards, so that the row below still holds unchanged bytes when it is read. Flat
    // areas turn mid-grey: 100 beside 100 gives (155 + 100) >> 1 = 127.
    for (int y = 0; y <= eh - 2; ++y) {
        uint8_t* row = big.scanLine(y);
        const uint8_t* below = big.constScanLine(y + 1);
        for (int x = 0; x <= ew - 4; ++x) {
            uint8_t* p = row + 3 * x;
            if (transparent && PixelKey(p) == key)
                continue;
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t(((255 - below[3 * (x + 3) + k]) + p[k]) >> 1);
        }
    }
    const QImage before = transparent ? image.copy() : QImage();
    for (int y = 0; y < h; ++y)
        std::copy_n(big.constScanLine(y), size_t(3) * w, image.scanLine(y));
    if (transparent)
        restoreTransparent(image, before);
}

void Solorize(const QImage& source, QImage& target, int threshold, bool transparent)
{
    const QImage src = ToPaintImage(source); // shares Target's pixels until Target is written
    if (src.isNull())
        return;
    if (target.size() != src.size() || target.format() != QImage::Format_BGR888)
        target = src.copy();
    const uint32_t key = BottomLeftKey(src);
    for (int y = 0; y < src.height(); ++y) {
        const uint8_t* s = src.constScanLine(y);
        // Writing detaches target from src, so that s keeps reading the original bytes even when
        // source and target are one image.
        uint8_t* t = target.scanLine(y);
        for (int x = 0; x < src.width(); ++x, s += 3, t += 3) {
            // The mean decides for the whole pixel, so its three bytes are inverted together or
            // not at all. With threshold 127, 200, 180, 160 has mean 180 and becomes 55, 75, 95;
            // threshold 255 keeps everything.
            const bool keep = (s[0] + s[1] + s[2]) / 3 <= threshold || (transparent && PixelKey(s) == key);
            for (int k = 0; k < 3; ++k)
                t[k] = keep ? s[k] : uint8_t(255 - s[k]);
        }
    }
}

void Posterize(const QImage& source, QImage& target, int step, bool transparent)
{
    const QImage src = ToPaintImage(source);
    if (src.isNull() || step <= 0)
        return;
    if (target.size() != src.size() || target.format() != QImage::Format_BGR888)
        target = src.copy();
    std::array<uint8_t, 256> table{};
    // Rounds each byte to a multiple of step. Step 128 leaves three levels: 0..64 become 0,
    // 65..191 become 128, and 192..255 would become 256 and are clamped to 255.
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = clampByte(divRoundEven(v, step) * step); // never past 255
    const uint32_t key = BottomLeftKey(src);
    for (int y = 0; y < src.height(); ++y) {
        const uint8_t* s = src.constScanLine(y);
        uint8_t* t = target.scanLine(y);
        for (int x = 0; x < src.width(); ++x, s += 3, t += 3) {
            const bool keep = transparent && PixelKey(s) == key;
            for (int k = 0; k < 3; ++k)
                t[k] = keep ? s[k] : table[s[k]];
        }
    }
}

void ApplyEffect(QImage& image, int effect, int position, bool transparent, std::mt19937* random)
{
    ensureFormat(image);
    const int p = position;
    // Position 0 switches any effect off, and a position past the maximum is ignored rather than
    // clamped.
    const bool on = p >= 1 && p <= EffectSliderMax(effect);
    if (!on || image.isNull())
        return;
    switch (effect) {
    case efGaussianBlur: GaussianBlur(image, p, transparent); break; // one pass per position
    case efColorNoise: {
        if (random) {
            ColorNoise(image, 3 * p, transparent, *random);
        } else {
            std::mt19937 own{std::random_device{}()};
            ColorNoise(image, 3 * p, transparent, own);
        }
        break;
    }
    case efAntialias: Antialias(image, transparent); break;
    case efContrast: Contrast(image, 3 * p, transparent); break;
    case efLightness: Lightness(image, 2 * p, transparent); break;
    case efDarkness: Darkness(image, 2 * p, transparent); break;
    case efSaturation: Saturation(image, 255 - (255 * p) / 100, transparent); break;
    // Positions 1 to 3 give a block size of 0 or 1, which changes nothing; 100 gives blocks of 50.
    case efMosaic: Mosaic(image, p / 2); break;
    case efEmboss: Emboss(image, transparent); break;
    case efSolorize: Solorize(image, image, 255 - (255 * p) / 100, transparent); break;
    // The step runs from 3 at position 1 to 256 at position 100, where only 0 and 255 are left.
    case efPosterize: Posterize(image, image, (255 * p) / 100 + 1, transparent); break;
    case efGrayscale: Grayscale(image, transparent); break;
    case efInvert: Invert(image, transparent); break;
    default: break;
    }
}

} // namespace orvane::paint
