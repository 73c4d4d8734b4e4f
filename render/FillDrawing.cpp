/*
 * Paints solid, hatch, gradient and texture fills on a canvas, and builds the tiled picture that
 * serves as the texture of a figure's area. DrawFillCode sets aside the canvas's tools, picks a
 * branch by the kind of its code and calls the same rectangle functions that the region functions
 * run behind a clip. A texture picture takes another path: TextureFillSize turns millimetres into
 * pixels, and MakeTiledBitmap copies the tile's rows into a new bitmap. Empty areas, unknown
 * gradient styles and empty tiles lead to no drawing or a null result.
 */
#include "render/FillDrawing.h"

#include "platform/Canvas.h"
#include "platform/Round.h"
#include "render/FillCodes.h"
#include "render/Gradients.h"
#include "render/Textures.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvane {

int TexturePixelsPerMM(int TextureScale)
{
    if (TextureScale <= 1)
        return 6;
    if (TextureScale == 2)
        return 4;
    return 3;
}

std::unique_ptr<TBitmap> MakeMissingPictureTile()
{
    auto tile = std::make_unique<TBitmap>(TextureTileSize, TextureTileSize, pf24bit);
    TCanvas& c = tile->Canvas();
    c.Brush().Bitmap.reset();
    c.Brush().Style = bsSolid;
    c.Brush().Color = clWhite;
    c.FillRect({0, 0, TextureTileSize, TextureTileSize});
    c.Pen().Color = clBlack;
    c.Pen().Style = psSolid;
    c.Pen().Mode = pmCopy;
    c.Pen().SetRawWidth(2);
    c.MoveTo(0, 0);
    c.LineTo(TextureTileSize, TextureTileSize);
    c.MoveTo(TextureTileSize, 0);
    c.LineTo(0, TextureTileSize);
    tile->FinishDrawing();
    return tile;
}

TSize TextureFillSize(double WidthMM, double HeightMM, int TextureScale)
{
    const double c = TexturePixelsPerMM(TextureScale);
    double w = c * std::fabs(WidthMM), h = c * std::fabs(HeightMM);
    if (!std::isfinite(w) || !std::isfinite(h))
        return {0, 0};
    // Shrink in proportion until the picture fits the pixel budget.
    // (The square roots keep the product of two huge sides finite.)
    if (w * h > static_cast<double>(MaxTextureFillPixels)) {
        // k is the square root of budget over area, so both sides shrink alike and their product
        // lands on the budget. At 6 pixels per mm an area of 1000 x 1000 mm wants 6000 x 6000
        // pixels; k is 4096 / 6000, about 0.683, and the sides come to about 4096 x 4096.
        const double k = std::sqrt(static_cast<double>(MaxTextureFillPixels)) / std::sqrt(w) / std::sqrt(h);
        w *= k;
        h *= k;
        // Cutting instead of rounding keeps the product within the budget, and the floor of 1
        // saves a thin side from vanishing: 1e9 x 0.1 pixels scale to about 4.1e8 x 0.04, and the
        // short side becomes 1.
        int32_t iw = std::max(1, Trunc(w)), ih = std::max(1, Trunc(h));
        // A very long thin area: keep each side within the budget too.
        iw = static_cast<int32_t>(std::min<int64_t>(iw, MaxTextureFillPixels));
        // The division yields at least 1 because iw was capped first; the order of the two caps
        // matters.
        ih = static_cast<int32_t>(std::min<int64_t>(ih, MaxTextureFillPixels / iw));
        return {iw, ih};
    }
    const int32_t iw = Round(w), ih = Round(h);
    if (iw <= 0 || ih <= 0)
        return {0, 0};
    return {iw, ih};
}

std::unique_ptr<TBitmap> MakeTiledBitmap(const TBitmap& Tile, int Width, int Height)
{
    // The product is taken in 64 bits, since two int sides can overflow 32 bits before the
    // comparison.
    if (Width <= 0 || Height <= 0 || Tile.Empty()
        || int64_t(Width) * Height > MaxTextureFillPixels)
        return nullptr;
    std::optional<TBitmap> converted;
    if (Tile.PixelFormat() != pf24bit) {
        converted.emplace(Tile);
        converted->SetPixelFormat(pf24bit);
    }
    const TBitmap& tile = converted ? *converted : Tile;
    auto out = std::make_unique<TBitmap>(Width, Height, pf24bit);
    const int tw = tile.Width(), th = tile.Height();
    const size_t rowBytes = static_cast<size_t>(tw) * 3;
    for (int y = 0; y < Height; ++y) {
        const uint8_t* src = tile.ScanLine(y % th);
        uint8_t* dst = out->ScanLine(y);
        for (int x = 0; x < Width; x += tw) {
            // The last copy of a row is cut at the right edge. With a 128-pixel tile and Width
            // 300, copies start at 0, 128 and 256, and the last takes 44 x 3 = 132 bytes instead
            // of 384.
            const size_t n = std::min(rowBytes, static_cast<size_t>(Width - x) * 3);
            std::copy(src, src + n, dst + static_cast<size_t>(x) * 3);
        }
    }
    return out;
}

std::unique_ptr<TBitmap> MakeTextureFillBitmap(const TBitmap& Tile, double WidthMM, double HeightMM,
                                               int TextureScale)
{
    const TSize size = TextureFillSize(WidthMM, HeightMM, TextureScale);
    return MakeTiledBitmap(Tile, size.cx, size.cy);
}

namespace {

// Keeps the canvas's drawing objects and copy mode across a fill.
class TCanvasKeeper {
public:
    explicit TCanvasKeeper(TCanvas& canvas)
        : canvas_(canvas), pen_(canvas.Pen()), brush_(canvas.Brush()), copyMode_(canvas.CopyMode()),
          bkMode_(canvas.BkMode()), bkColor_(canvas.BkColor())
    {
    }
    ~TCanvasKeeper()
    {
        // Runs on each way out of the scope, so the branches of DrawFillCode need no restoring of
        // their own. The canvas must outlive this object.
        canvas_.Pen() = pen_;
        canvas_.Brush() = brush_;
        canvas_.SetCopyMode(copyMode_);
        canvas_.SetBkMode(bkMode_);
        canvas_.SetBkColor(bkColor_);
    }

private:
    TCanvas& canvas_;
    TPen pen_;
    TBrush brush_;
    uint32_t copyMode_;
    TBkMode bkMode_;
    TColor bkColor_;
};

// Runs Draw with the canvas clipped to Region (on top of its own clip) over
// the region's box.
template <typename Draw>
void withRegion(TCanvas& canvas, HRGN region, Draw draw)
{
    TRect box;
    if (GetRgnBox(region, box) == RGN_ERROR || box.IsEmpty())
        return;
    // The clip set below lasts until RestoreDC, which also runs when the region could not be
    // selected, so the saved state does not pile up.
    const int saved = canvas.SaveDC();
    if (canvas.ExtSelectClipRgn(region, RGN_AND) != RGN_ERROR)
        draw(box);
    canvas.RestoreDC(saved);
}

void fillSolid(TCanvas& canvas, const TRect& rect, TColor color)
{
    canvas.Brush().Bitmap.reset();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = color;
    canvas.FillRect(rect);
}

} // namespace

void FillRectWithGradient(TCanvas& Canvas, const TRect& Rect, TColor Color1, TColor Color2, int Style)
{
    if (Style < 1 || Style > GradientStyleCount || Rect.IsEmpty())
        return;
    std::unique_ptr<TBitmap> gradient;
    MakeGradientBitmap(Color1, Color2, Style, gradient);
    if (!gradient || gradient->Empty())
        return;
    Canvas.StretchBlt(Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), *gradient, 0, 0, gradient->Width(),
                      gradient->Height(), SRCCOPY);
}

void FillRectWithTexture(TCanvas& Canvas, const TRect& Rect, const TBitmap& Tile)
{
    if (Rect.IsEmpty() || Tile.Empty())
        return;
    const int tw = Tile.Width(), th = Tile.Height();
    // 64-bit counters: with an edge near the largest 32-bit value, the step past it would overflow
    // an int and the loop might not end.
    for (int64_t y = Rect.Top; y < Rect.Bottom; y += th) {
        const int h = static_cast<int>(std::min<int64_t>(th, Rect.Bottom - y));
        for (int64_t x = Rect.Left; x < Rect.Right; x += tw) {
            const int w = static_cast<int>(std::min<int64_t>(tw, Rect.Right - x));
            Canvas.StretchBlt(static_cast<int32_t>(x), static_cast<int32_t>(y), w, h, Tile, 0, 0, w, h, SRCCOPY);
        }
    }
}

void FillRgnWithGradient(TCanvas& Canvas, HRGN Region, TColor Color1, TColor Color2, int Style)
{
    withRegion(Canvas, Region, [&](const TRect& box) { FillRectWithGradient(Canvas, box, Color1, Color2, Style); });
}

void FillRgnWithTexture(TCanvas& Canvas, HRGN Region, const TBitmap& Tile)
{
    withRegion(Canvas, Region, [&](const TRect& box) { FillRectWithTexture(Canvas, box, Tile); });
}

int HatchBrushStyle(int HatchStyle)
{
    switch (HatchStyle) {
    case 1: return bsHorizontal;
    case 2: return bsVertical;
    case 3: return bsCross;
    case 4: return bsBDiagonal;
    case 5: return bsFDiagonal;
    case 6: return bsDiagCross;
    default: return -1;
    }
}

void DrawFillCode(TCanvas& Canvas, const TRect& Rect, int Code, TColor Color, TColor Color2, int SubKind)
{
    if (Rect.IsEmpty())
        return;
    TCanvasKeeper keep(Canvas);
    switch (FillCodeKind(Code)) {
    case fkSolid:
        fillSolid(Canvas, Rect, Color);
        break;
    case fkHatch: {
        // Code 21 carries its hatch in SubKind, the fixed codes in themselves: code 21 with
        // SubKind 4 gives bsBDiagonal.
        const int hatch = HatchBrushStyle(Code == 21 ? SubKind : FillCodeToHatch(Code));
        // The background goes down before the check of the hatch, so a sub-kind without a platform
        // brush still shows Color2.
        if (Color2 != clNone)
            fillSolid(Canvas, Rect, Color2);
        if (hatch < 0)
            break;
        Canvas.Brush().Bitmap.reset();
        Canvas.Brush().Style = static_cast<TBrushStyle>(hatch);
        Canvas.Brush().Color = Color;
        // In opaque mode the hatch brush would paint its gaps in the background colour and cover
        // the Color2 fill.
        Canvas.SetBkMode(TRANSPARENT);
        Canvas.FillRect(Rect);
        break;
    }
    case fkGradient: {
        const int style = Code == 22 ? SubKind : FillCodeToGradient(Code);
        // Color2 is passed as the first colour, so ramp index 0 shows Color2 and index 255 shows
        // Color.
        FillRectWithGradient(Canvas, Rect, Color2 == clNone ? clWhite : Color2, Color, style);
        break;
    }
    case fkTexture: {
        const int number = Code == 23 ? SubKind : FillCodeToTexture(Code);
        if (std::unique_ptr<TBitmap> tile = GetTextureBitmap(number))
            FillRectWithTexture(Canvas, Rect, *tile);
        break;
    }
    default:
        break;
    }
}

} // namespace orvane
