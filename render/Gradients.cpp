/*
 * Builds gradient pictures by giving each pixel an index 0..255 and painting it with that entry of
 * a 256-colour ramp. GradientSize fixes the picture's measures and GradientIndex maps a pixel to
 * its index; the two belong together, since the formulas count on those ranges of x and y. The
 * radial styles 1..9 take a shortcut in MakeGradientImage: GradientIndexSquare supplies a term per
 * column and row, and a table shared by later calls turns their sum into the rounded root. A
 * change to a radial style must be made in both functions, or GradientIndex and the picture
 * disagree.
 */
#include "render/Gradients.h"

#include "platform/Round.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane {

namespace {

// Squared distance from the middle of a 362-pixel side, whose two middle
// pixels 180 and 181 both lie at distance 0.
int middleSquare(int k)
{
    // Symmetric about the gap between the middle pixels: k = 0 and k = 361 both give 180² = 32400.
    return k <= 180 ? (180 - k) * (180 - k) : (k - 181) * (k - 181);
}

int radial(int squared)
{
    return Round(std::sqrt(static_cast<double>(squared)));
}

// The largest squared distance of the radial styles: 180² + 181².
constexpr int MaxRadialSquare = 180 * 180 + 181 * 181;

// round(√d) for d = 0 .. MaxRadialSquare (all within 0..255).
const std::vector<uint8_t>& roundedRoots()
{
    // Built on the first call and kept for the program's life. The last entry, d = 65161, is
    // round(255.27) = 255, so the values fit a byte.
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(MaxRadialSquare + 1);
        for (int d = 0; d <= MaxRadialSquare; ++d)
            t[static_cast<size_t>(d)] = static_cast<uint8_t>(std::clamp(radial(d), 0, 255));
        return t;
    }();
    return table;
}

// One axis's term of the squared distance of a radial style (1..9).
int GradientIndexSquare(int style, int k, bool column)
{
    switch (style) {
    // The row term centres on 180 alone, so row 361 lies 181 away; that is where MaxRadialSquare
    // gets its 181².
    case 1: return column ? middleSquare(k) : (180 - k) * (180 - k);
    case 2: return column ? middleSquare(k) : k * k;
    case 3: return column ? middleSquare(k) : (180 - k) * (180 - k);
    case 4: return column ? k * k : middleSquare(k);
    case 5: return column ? (180 - k) * (180 - k) : middleSquare(k);
    case 6: return k * k;
    case 7: return column ? (180 - k) * (180 - k) : k * k;
    case 8: return column ? k * k : (180 - k) * (180 - k);
    case 9: return (180 - k) * (180 - k);
    default: return 0;
    }
}

} // namespace

TColorRamp MakeColorRamp(TColor Color1, TColor Color2)
{
    const TColor c1 = ColorToRGB(Color1), c2 = ColorToRGB(Color2);
    const int r1 = GetRValue(c1), g1 = GetGValue(c1), b1 = GetBValue(c1);
    const int r2 = GetRValue(c2), g2 = GetGValue(c2), b2 = GetBValue(c2);
    TColorRamp ramp{};
    for (int i = 0; i < 256; ++i) {
        // Multiplying before dividing keeps the precision, and the ends come out exact at i = 0
        // and i = 255. From 200 to 100 at i = 128: -12800 / 255 is cut to -50, giving 150.
        ramp[static_cast<size_t>(i)] = {static_cast<uint8_t>(r1 + (i * (r2 - r1)) / 255),
                                        static_cast<uint8_t>(g1 + (i * (g2 - g1)) / 255),
                                        static_cast<uint8_t>(b1 + (i * (b2 - b1)) / 255)};
    }
    return ramp;
}

TSize GradientSize(int Style)
{
    switch (Style) {
    case 1: return {362, 362};
    case 2: case 3: return {362, 181};
    case 4: case 5: return {181, 362};
    case 6: case 7: case 8: case 9: return {181, 181};
    case 10: return {1, 256};
    case 11: return {256, 1};
    case 12: return {1, 512};
    case 13: return {512, 1};
    case 14: case 15: return {128, 129};
    case 16: case 17: return {256, 256};
    case 18: case 19: return {129, 256};
    case 20: case 21: return {256, 129};
    case 22: case 23: return {256, 256};
    default: return {0, 0};
    }
}

int GradientIndex(int Style, int x, int y)
{
    switch (Style) {
    case 1: return radial(middleSquare(x) + (180 - y) * (180 - y));
    case 2: return radial(middleSquare(x) + y * y);
    case 3: return radial(middleSquare(x) + (180 - y) * (180 - y));
    case 4: return radial(x * x + middleSquare(y));
    case 5: return radial((180 - x) * (180 - x) + middleSquare(y));
    case 6: return radial(x * x + y * y);
    case 7: return radial((180 - x) * (180 - x) + y * y);
    case 8: return radial(x * x + (180 - y) * (180 - y));
    case 9: return radial((180 - x) * (180 - x) + (180 - y) * (180 - y));
    case 10: return y;
    case 11: return x;
    // Two ramps back to back: the index falls from 255 at y = 0 to 0 at 255 and 256, then climbs
    // to 255 at 511.
    case 12: return y <= 255 ? 255 - y : y - 256;
    case 13: return x <= 255 ? 255 - x : x - 256;
    case 14: return y - x + 127;
    case 15: return x + y;
    case 16: return std::abs(x - y);
    case 17: return std::abs(255 - x - y);
    // The halves meet at the right middle: (128, 127) and (128, 128) both give 0, while (0, 0) and
    // (0, 255) give 255.
    case 18: return y <= 127 ? 255 - x - y : y - x;
    case 19: return y <= 127 ? x - y + 127 : x + y - 128;
    case 20: return x <= 127 ? 255 - x - y : x - y;
    case 21: return x <= 127 ? y - x + 127 : x + y - 128;
    // Four quadrants: the corners give 255 and the four middle pixels 1.
    case 22:
        if (x <= 127 && y <= 127)
            return 255 - x - y;
        if (y <= 127)
            return x - y;
        if (x <= 127)
            return y - x;
        return x + y - 255;
    // The corners and the centre sit near 128; the index peaks near 255 at the top and bottom
    // middle and sinks to 0 or 1 at the left and right middle.
    case 23:
        if (x <= 127 && y <= 127)
            return x - y + 128;
        if (y <= 127)
            return 383 - x - y;
        if (x <= 127)
            return x + y - 128;
        return y - x + 128;
    default: return 0;
    }
}

void MakeGradientImage(TColor Color1, TColor Color2, int Style, TBitmap& Bitmap)
{
    if (Style < 1 || Style > GradientStyleCount)
        return;
    const TColorRamp ramp = MakeColorRamp(Color1, Color2);
    const TSize size = GradientSize(Style);
    const TPixelFormat format = !Bitmap.Empty() && Bitmap.PixelFormat() == pf32bit ? pf32bit : pf24bit;
    TBitmap out(size.cx, size.cy, format);
    if (!Bitmap.Empty())
        out.SetPelsPerMeter(Bitmap.XPelsPerMeter(), Bitmap.YPelsPerMeter());
    // The radial styles: the squared distance of each column and of each row
    // to the style's centre, added per pixel and looked up in a table of
    // rounded square roots.
    const bool radialStyle = Style <= 9;
    std::vector<int> columnSquares, rowSquares;
    if (radialStyle) {
        columnSquares.resize(static_cast<size_t>(size.cx));
        rowSquares.resize(static_cast<size_t>(size.cy));
        for (int x = 0; x < size.cx; ++x)
            columnSquares[static_cast<size_t>(x)] = GradientIndexSquare(Style, x, true);
        for (int y = 0; y < size.cy; ++y)
            rowSquares[static_cast<size_t>(y)] = GradientIndexSquare(Style, y, false);
    }
    const std::vector<uint8_t>& roots = roundedRoots();
    // At most 362 x 362 pixels, written once per fill; rows hold B, G, R
    // (and a fourth byte in 32 bits).
    const int step = format == pf32bit ? 4 : 3;
    for (int y = 0; y < size.cy; ++y) {
        uint8_t* line = out.ScanLine(y);
        for (int x = 0; x < size.cx; ++x) {
            // The sums stay within MaxRadialSquare, the table's last index, because the terms come
            // from the style's own columns and rows.
            const int index = radialStyle
                ? roots[static_cast<size_t>(columnSquares[static_cast<size_t>(x)] + rowSquares[static_cast<size_t>(y)])]
                : std::clamp(GradientIndex(Style, x, y), 0, 255);
            const TRampEntry& e = ramp[static_cast<size_t>(index)];
            uint8_t* px = line + step * x;
            px[0] = e.B;
            px[1] = e.G;
            px[2] = e.R;
            if (step == 4)
                px[3] = 0xFF;
        }
    }
    Bitmap = out;
}

void MakeGradientBitmap(TColor Color1, TColor Color2, int Style, std::unique_ptr<TBitmap>& Bitmap)
{
    // With a bad style a new bitmap stays empty, which is why FillRectWithGradient tests Empty()
    // as well as null.
    if (!Bitmap)
        Bitmap = std::make_unique<TBitmap>();
    MakeGradientImage(Color1, Color2, Style, *Bitmap);
}

} // namespace orvane
