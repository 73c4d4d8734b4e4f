// Rendering engine: graphics aligned in a box, graphics and bitmaps drawn
// into four world corners.

#include "render/DrawEngine.h"

#include "geometry/PointGeometry.h"
#include "platform/Bitmap.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orvane {

using std::numbers::pi;

namespace {

// The transparent colour of a picture: its bottom-left pixel.
TColor TransparentColorOf(const TBitmap& bmp)
{
    return bmp.Empty() ? clNone : bmp.Pixel(0, bmp.Height() - 1);
}

void StretchPicture(TCanvas& canvas, const TRect& box, const TBitmap& picture, bool transparent,
                    TColor key = clNone)
{
    if (picture.Empty())
        return;
    if (transparent)
        canvas.TransparentBlt(box.Left, box.Top, box.Width(), box.Height(), picture, 0, 0,
                              picture.Width(), picture.Height(),
                              key == clNone ? TransparentColorOf(picture) : key);
    else
        canvas.StretchBlt(box.Left, box.Top, box.Width(), box.Height(), picture, 0, 0,
                          picture.Width(), picture.Height(), SRCCOPY);
}

} // namespace

void TQVDrawEngine::drawPicture(const TRect& box, const TBitmap& picture, bool transparent, TColor key)
{
    if (picture.Empty())
        return;
    if (!Printing) {
        StretchPicture(*Canvas, box, picture, transparent, key);
        return;
    }
    if (transparent && ViewBitmap == nullptr) {
        // No page bitmap to take the background from: the printer keeps what
        // is under the picture, so its transparency mask does the work.
        StretchPicture(*Canvas, box, picture, true, key);
        return;
    }
    if (transparent) {
        // Compose the picture over the part of the page it covers, then copy
        // the result as an opaque block (printers do not blend).
        const int w = picture.Width();
        const int h = picture.Height();
        ScratchBitmap = std::make_unique<TBitmap>(w, h);
        TCanvas& sc = ScratchBitmap->Canvas();
        sc.StretchBlt(0, 0, w, h, *ViewBitmap, box.Left, box.Top, box.Width(), box.Height(), SRCCOPY);
        StretchPicture(sc, {0, 0, w, h}, picture, true, key);
        Canvas->StretchBlt(box.Left, box.Top, box.Width(), box.Height(), *ScratchBitmap, 0, 0, w, h,
                           SRCCOPY);
        return;
    }
    Canvas->StretchBlt(box.Left, box.Top, box.Width(), box.Height(), picture, 0, 0, picture.Width(),
                       picture.Height(), SRCCOPY);
}

void TQVDrawEngine::DrawAlignedGraphic(const TDoubleRect& box, uint8_t vAlign, double offsetX,
                                       double offsetY, uint8_t hAlign, const TBitmap& graphic,
                                       bool transparent)
{
    const TDoublePoint a = ConvertedPoint(DoublePoint(box.Left, box.Top));
    const TDoublePoint b = ConvertedPoint(DoublePoint(box.Right, box.Bottom));
    const TRect r = RoundToRect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X),
                                std::max(a.Y, b.Y));
    const int64_t ox = Round(ConvertedDim(offsetX));
    const int64_t oy = Round(ConvertedDim(offsetY));
    const int64_t gw = graphic.Width();
    const int64_t gh = graphic.Height();
    int64_t y;
    switch (vAlign) {
    case 1: y = r.Bottom - gh - oy; break;
    case 2: y = (int64_t(r.Top) + r.Bottom) / 2 - gh / 2 - oy; break;
    default: y = r.Top + oy; break; // 0, and any unknown value
    }
    int64_t x;
    switch (hAlign) {
    case 1: x = r.Right - gw - ox; break;
    case 2: x = (int64_t(r.Left) + r.Right) / 2 - gw / 2 - ox; break;
    default: x = r.Left + ox; break;
    }
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    StretchPicture(*Canvas, {clamp(x), clamp(y), clamp(x + gw), clamp(y + gh)}, graphic, transparent);
}

void TQVDrawEngine::DrawGraphic(const TDoublePoint& p1, const TDoublePoint& /*p2*/,
                                const TDoublePoint& p3, const TDoublePoint& /*p4*/, TColor /*color*/,
                                int /*width*/, int /*penStyle*/, bool transparent,
                                const TBitmap& graphic)
{
    const TPoint a = DevicePoint(p1);
    const TPoint c = DevicePoint(p3);
    drawPicture({a.X, a.Y, c.X, c.Y}, graphic, transparent);
}

bool TQVDrawEngine::CornersRotated(const TPoint& a, const TPoint& b, const TPoint& /*c*/,
                                   const TPoint& /*d*/)
{
    return b.Y != a.Y;
}

void TQVDrawEngine::DrawBitmapObject(const TDoublePoint& p1, const TDoublePoint& p2,
                                     const TDoublePoint& p3, const TDoublePoint& p4, TColor color,
                                     int width, int penStyle, bool transparent, bool& changed,
                                     const TBitmap* bitmap, std::unique_ptr<TBitmap>& cache,
                                     int /*reserved*/, bool skew, HRGN& region)
{
    TPoint c[4] = {DevicePoint(p1), DevicePoint(p2), DevicePoint(p3), DevicePoint(p4)};
    if (c[1].X < c[0].X) {
        std::swap(c[0], c[1]);
        std::swap(c[2], c[3]);
    }
    if (c[3].Y < c[0].Y) {
        std::swap(c[0], c[3]);
        std::swap(c[1], c[2]);
    }
    if (region == 0)
        region = boundedPolygonRegion(c, 4);
    if (bitmap == nullptr)
        return;
    // A plain region (made by combining, it keeps no shape): this clip only
    // bounds the picture, and a recording made for vector output must not
    // take it for a figure's area that a fill or hatch is cut to.
    TRgnOwner clip(CreateRectRgn(0, 0, 0, 0));
    {
        const TRgnOwner quad(boundedPolygonRegion(c, 4));
        CombineRgn(clip, quad, quad, RGN_AND);
    }

    TCanvas& cv = *Canvas;
    cv.Pen().Style = PenStyleOf(penStyle);
    cv.Pen().Mode = pmCopy;
    cv.Pen().SetWidth(width);
    cv.Pen().Color = color;
    cv.Brush().Style = bsClear;

    int64_t minX = c[0].X, maxX = c[0].X, minY = c[0].Y, maxY = c[0].Y;
    for (const TPoint& p : c) {
        minX = std::min<int64_t>(minX, p.X);
        maxX = std::max<int64_t>(maxX, p.X);
        minY = std::min<int64_t>(minY, p.Y);
        maxY = std::max<int64_t>(maxY, p.Y);
    }

    const bool turned = CornersRotated(c[0], c[1], c[2], c[3]);
    const TBitmap* source = bitmap;
    // A skewed copy is as large as its device box: when the box is not
    // wholly on the canvas, only the visible part is built (for this draw;
    // it is not kept). Degenerate boxes and sources give no picture. A
    // device without bounds (a recorder) gets the whole copy, bounded in size.
    std::unique_ptr<TBitmap> visiblePart;
    TRect partBox;
    if (changed)
        cache.reset();
    if (skew || turned) {
        const bool upright = c[0].X == c[3].X && c[1].X == c[2].X && c[0].Y == c[1].Y && c[3].Y == c[2].Y;
        TRect visible;
        const bool bounded = visibleBox(visible);
        const bool wholly = bounded && minX >= visible.Left && maxX <= visible.Right &&
                            minY >= visible.Top && maxY <= visible.Bottom;
        if (skew && !upright && !cache && bounded && !wholly) {
            partBox = {int32_t(std::max<int64_t>(minX, visible.Left)),
                       int32_t(std::max<int64_t>(minY, visible.Top)),
                       int32_t(std::min<int64_t>(maxX, visible.Right)),
                       int32_t(std::min<int64_t>(maxY, visible.Bottom))};
            skewPart(c[0], c[1], c[2], c[3], *bitmap, visiblePart, transparent, partBox);
            source = nullptr;
        } else {
            if (!cache) {
                if (skew)
                    SkewBitmap(c[0], c[1], c[2], c[3], *bitmap, cache, transparent);
                else
                    TurnBitmap(c[0], c[1], c[2], c[3], *bitmap, cache, transparent);
            }
            source = cache.get();
        }
    }

    if (visiblePart) {
        // Built at device size for exactly this part of the box.
        IntersectClip(clip);
        drawPicture(partBox, *visiblePart, transparent, TransparentColorOf(*bitmap));
        RestoreClip();
    }
    TRect clipBox;
    if (cv.GetClipBox(clipBox) <= NULLREGION) {
        const TSize s = cv.Size();
        clipBox = {0, 0, s.cx, s.cy};
    }
    const bool bounded = clipBox.Right > 0 && clipBox.Bottom > 0;
    const bool outside = bounded && ((minX < 0 && maxX < 0) || (minX > clipBox.Right && maxX > clipBox.Right) ||
                                      (minY < 0 && maxY < 0) || (minY > clipBox.Bottom && maxY > clipBox.Bottom));
    if (!outside && source != nullptr && !source->Empty() && maxX > minX && maxY > minY) {
        // Cut a partly visible picture to its visible part before stretching.
        std::unique_ptr<TBitmap> part;
        const TBitmap* src = source;
        int64_t l = minX, t = minY, r = maxX, b = maxY;
        if (bounded && (l < 0 || t < 0 || r > clipBox.Right || b > clipBox.Bottom)) {
            const double bw = double(maxX - minX);
            const double bh = double(maxY - minY);
            l = std::max<int64_t>(l, 0);
            t = std::max<int64_t>(t, 0);
            r = std::min<int64_t>(r, clipBox.Right);
            b = std::min<int64_t>(b, clipBox.Bottom);
            const int sw = source->Width();
            const int sh = source->Height();
            const int sx = Round(sw * ((l - minX) / bw));
            const int sy = Round(sh * ((t - minY) / bh));
            const int cw = std::max(1, Round(sw * ((r - l) / bw)));
            const int ch = std::max(1, Round(sh * ((b - t) / bh)));
            part = std::make_unique<TBitmap>(cw, ch);
            part->Canvas().StretchBlt(0, 0, cw, ch, *source, sx, sy, cw, ch, SRCCOPY);
            src = part.get();
        }
        IntersectClip(clip);
        // The cut part keeps the whole picture's transparent colour.
        drawPicture({int32_t(l), int32_t(t), int32_t(r), int32_t(b)}, *src, transparent,
                    TransparentColorOf(*source));
        RestoreClip();
    }

    if (cv.Pen().Style != psClear) {
        TPoint frame[5] = {c[0], c[1], c[2], c[3], c[0]};
        cv.Polyline(frame, 5);
    }
    changed = false;
}

} // namespace orvane
