#include "render/Glyph.h"

#include <vector>

namespace orvane {

namespace {

constexpr TColor BtnFace = TColor(0x8000000F);
constexpr TColor BtnShadow = TColor(0x80000010);
constexpr TColor BtnHighlight = TColor(0x80000014);

// A layer of the embossed glyph: Color where the glyph is not white, and a
// key colour (left out when drawn) elsewhere.
TBitmap layer(const TBitmap& graphic, const std::vector<bool>& mask, TColor color, TColor key)
{
    const int w = graphic.Width();
    const int h = graphic.Height();
    TBitmap out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.SetPixel(x, y, mask[size_t(y) * size_t(w) + size_t(x)] ? color : key);
    return out;
}

} // namespace

void DrawGlyph(TCanvas& canvas, const TBitmap& graphic, int x, int y, bool enabled)
{
    if (graphic.Empty())
        return;
    const int w = graphic.Width();
    const int h = graphic.Height();
    if (enabled) {
        canvas.Draw(x, y, graphic);
        return;
    }
    // The monochrome form: white stays white, every other colour is black.
    std::vector<bool> mask(size_t(w) * size_t(h));
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            mask[size_t(py) * size_t(w) + size_t(px)] = ColorToRGB(graphic.Pixel(px, py)) != clWhite;

    const TColor face = ColorToRGB(BtnFace);
    const TColor highlight = ColorToRGB(BtnHighlight);
    const TColor shadow = ColorToRGB(BtnShadow);
    const TBrush saved = canvas.Brush();
    canvas.Brush().Bitmap.reset();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = face;
    canvas.FillRect(Rect(x, y, x + w, y + h));
    const TColor highlightKey = highlight ^ 1;
    const TColor shadowKey = shadow ^ 1;
    canvas.TransparentBlt(x + 1, y + 1, w, h, layer(graphic, mask, highlight, highlightKey), 0, 0, w, h,
                          highlightKey);
    canvas.TransparentBlt(x, y, w, h, layer(graphic, mask, shadow, shadowKey), 0, 0, w, h, shadowKey);
    canvas.Brush() = saved;
}

} // namespace orvane
