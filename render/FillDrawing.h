#pragma once
// Drawing the extended fills on a canvas: gradients stretched over an area,
// texture tiles laid over it, the texture picture of a figure's fill, and the
// swatch of a fill code as the fill dialog and the figure fill show it.

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Region.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>

namespace orvane {

class TCanvas;

// Texture pixels per millimetre of a figure's texture scale: 6 for 1 (or
// less), 4 for 2, 3 for 3 and more.
int TexturePixelsPerMM(int TextureScale);

// The tile of a picture texture whose file is missing: 128 x 128 white with
// a black cross (pen width 2) from corner to corner.
std::unique_ptr<TBitmap> MakeMissingPictureTile();

// The largest texture fill picture made, in pixels; larger areas get a
// coarser picture (it is stretched over the area when drawn anyway).
constexpr int64_t MaxTextureFillPixels = int64_t(16) * 1024 * 1024;

// The size of the texture fill picture of an area of WidthMM x HeightMM at
// TextureScale: round(c x |width|) by round(c x |height|) pixels with c from
// TexturePixelsPerMM, shrunk in proportion when it would exceed
// MaxTextureFillPixels; (0, 0) for an empty or undefined area.
TSize TextureFillSize(double WidthMM, double HeightMM, int TextureScale);

// A Width x Height 24-bit picture covered with Tile drawn unscaled at every
// (i x tile width, j x tile height), starting at the top-left corner. Null for
// an empty size or tile, or a size beyond MaxTextureFillPixels.
std::unique_ptr<TBitmap> MakeTiledBitmap(const TBitmap& Tile, int Width, int Height);

// The texture fill picture of an area (the two above together).
std::unique_ptr<TBitmap> MakeTextureFillBitmap(const TBitmap& Tile, double WidthMM, double HeightMM,
                                               int TextureScale);

// The gradient of Style (1..23), Color1 where the style puts it, stretched
// over Rect. Other styles draw nothing.
void FillRectWithGradient(TCanvas& Canvas, const TRect& Rect, TColor Color1, TColor Color2, int Style);
// Tile laid unscaled over Rect from its top-left corner, cut at its edges.
void FillRectWithTexture(TCanvas& Canvas, const TRect& Rect, const TBitmap& Tile);
// The same over the bounding box of Region, clipped to the region (the
// canvas's own clip stays in force). An invalid or empty region draws nothing.
void FillRgnWithGradient(TCanvas& Canvas, HRGN Region, TColor Color1, TColor Color2, int Style);
void FillRgnWithTexture(TCanvas& Canvas, HRGN Region, const TBitmap& Tile);

// The platform hatch brush of a hatch sub-kind 1..6 (1 horizontal, 2 vertical,
// 3 cross, 4 backward diagonal, 5 forward diagonal, 6 diagonal cross); -1 for
// the other sub-kinds, which the figure fill builds from figures.
int HatchBrushStyle(int HatchStyle);

// Draws what fill code Code shows over Rect, the figure's way:
//  - 0 solid Color; 1, 8 and 24..255 nothing;
//  - 2..7 and 21 (with SubKind as the hatch sub-kind 1..6): Rect filled with
//    Color2 unless it is clNone, then the hatch in Color;
//  - 9..14 and 22 (with SubKind as the gradient style): the gradient from
//    Color2 (white when clNone) to Color, stretched over Rect;
//  - 15..20 and 23 (with SubKind as the texture number 1..24): the texture
//    tiled over Rect. A picture texture (25) is the caller's own and is not
//    drawn here.
// The canvas's pen, brush and copy mode are left as they were.
void DrawFillCode(TCanvas& Canvas, const TRect& Rect, int Code, TColor Color, TColor Color2 = clNone,
                  int SubKind = 0);

} // namespace orvane
