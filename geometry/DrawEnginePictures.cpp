// Rendering engine: graphics aligned in a box, graphics and bitmaps drawn
// into four world corners, and the turned and skewed copies of bitmaps.

#include "geometry/DrawEngine.h"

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

// Scales the whole picture into box. A key of clNone means the picture's own bottom-left pixel
// decides what is transparent; a caller drawing a cut-out piece passes the key itself, because the
// piece may have another colour in that corner.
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

// Picks the route by target. On screen the canvas handles transparency itself; in printing an
// opaque picture is copied straight, and a transparent one is first merged with ViewBitmap if
// there is one.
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
        // The scratch bitmap has the picture's size, not the box's. A 100 by 50 picture in a 400
        // by 200 box shrinks the background to 100 by 50, is merged there at one to one, and the
        // result is enlarged four times.
        ScratchBitmap = std::make_unique<TBitmap>(w, h);
        TCanvas& sc = ScratchBitmap->Canvas();
        // The box serves unchanged as the source area, so ViewBitmap has to share Canvas's device
        // coordinates. The background must go in before the picture, to show through where the key
        // colour is.
        sc.StretchBlt(0, 0, w, h, *ViewBitmap, box.Left, box.Top, box.Width(), box.Height(), SRCCOPY);
        StretchPicture(sc, {0, 0, w, h}, picture, true, key);
        Canvas->StretchBlt(box.Left, box.Top, box.Width(), box.Height(), *ScratchBitmap, 0, 0, w, h,
                           SRCCOPY);
        return;
    }
    Canvas->StretchBlt(box.Left, box.Top, box.Width(), box.Height(), picture, 0, 0, picture.Width(),
                       picture.Height(), SRCCOPY);
}

// The graphic keeps its own pixel size; the box just gives the place, and the graphic may reach
// beyond it.
void TQVDrawEngine::DrawAlignedGraphic(const TDoubleRect& box, uint8_t vAlign, double offsetX,
                                       double offsetY, uint8_t hAlign, const TBitmap& graphic,
                                       bool transparent)
{
    const TDoublePoint a = ConvertedPoint(DoublePoint(box.Left, box.Top));
    const TDoublePoint b = ConvertedPoint(DoublePoint(box.Right, box.Bottom));
    // Conversion to device coordinates may reverse the order of the edges, so they are sorted
    // here.
    const TRect r = RoundToRect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X),
                                std::max(a.Y, b.Y));
    const int64_t ox = Round(ConvertedDim(offsetX));
    const int64_t oy = Round(ConvertedDim(offsetY));
    const int64_t gw = graphic.Width();
    const int64_t gh = graphic.Height();
    int64_t y;
    switch (vAlign) {
    // At the bottom and in the centre a positive offset moves the graphic up, in the default case
    // down. With Top 100, Bottom 200, height 50 and offset 10, y is 140, 115 or 110.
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
    // Two opposite corners define the box, so the picture stays upright even when p2 and p4
    // describe a turned shape.
    const TPoint a = DevicePoint(p1);
    const TPoint c = DevicePoint(p3);
    drawPicture({a.X, a.Y, c.X, c.Y}, graphic, transparent);
}

bool TQVDrawEngine::CornersRotated(const TPoint& a, const TPoint& b, const TPoint& /*c*/,
                                   const TPoint& /*d*/)
{
    // Looks at the first edge alone. A shape slanted with a level first edge is not reported, so
    // DrawBitmapObject depends on its skew flag for that.
    return b.Y != a.Y;
}

// Draws the picture through a clip shaped like the four corners, then outlines them. A turned or
// skewed copy is kept in the caller's cache and rebuilt when changed is set or the cache is empty,
// so whoever moves the corners or replaces the bitmap must set changed or the old copy is drawn.
void TQVDrawEngine::DrawBitmapObject(const TDoublePoint& p1, const TDoublePoint& p2,
                                     const TDoublePoint& p3, const TDoublePoint& p4, TColor color,
                                     int width, int penStyle, bool transparent, bool& changed,
                                     const TBitmap* bitmap, std::unique_ptr<TBitmap>& cache,
                                     int /*reserved*/, bool skew, HRGN& region)
{
    TPoint c[4] = {DevicePoint(p1), DevicePoint(p2), DevicePoint(p3), DevicePoint(p4)};
    // Swapping both pairs keeps the corners in ring order, so the outline does not cross itself.
    // Corners (50,0), (10,0), (10,30), (50,30) become (10,0), (50,0), (50,30), (10,30).
    if (c[1].X < c[0].X) {
        std::swap(c[0], c[1]);
        std::swap(c[2], c[3]);
    }
    if (c[3].Y < c[0].Y) {
        std::swap(c[0], c[3]);
        std::swap(c[1], c[2]);
    }
    // Made when the caller passes 0 and left for the caller to own; a nonzero handle is kept as it
    // is.
    if (region == 0)
        region = boundedPolygonRegion(c, 4);
    // Leaves changed as it was, so a pending rebuild is still done once there is a bitmap.
    if (bitmap == nullptr)
        return;
    // A second region, private to this call, so that deleting it below does not touch the caller's
    // handle.
    HRGN clip = boundedPolygonRegion(c, 4);

    TCanvas& cv = *Canvas;
    cv.Pen().Style = PenStyleOf(penStyle);
    cv.Pen().Mode = pmCopy;
    cv.Pen().SetWidth(width);
    cv.Pen().Color = color;
    cv.Brush().Style = bsClear;

    const bool turned = CornersRotated(c[0], c[1], c[2], c[3]);
    const TBitmap* source = bitmap;
    if (skew || turned) {
        if (changed || !cache) {
            if (skew)
                SkewBitmap(c[0], c[1], c[2], c[3], *bitmap, cache, transparent);
            else if (!TurnBitmap(c[0], c[1], c[2], c[3], *bitmap, cache, transparent))
                cache = std::make_unique<TBitmap>(*bitmap);
        }
        if (cache)
            source = cache.get();
    }

    // The picture is stretched over the bounding box of the corners, which is also the area a
    // turned or skewed copy covers. 64 bits keep the differences from overflowing.
    int64_t minX = c[0].X, maxX = c[0].X, minY = c[0].Y, maxY = c[0].Y;
    for (const TPoint& p : c) {
        minX = std::min<int64_t>(minX, p.X);
        maxX = std::max<int64_t>(maxX, p.X);
        minY = std::min<int64_t>(minY, p.Y);
        maxY = std::max<int64_t>(maxY, p.Y);
    }
    TRect clipBox;
    // An error or an empty clip region gives no usable box, so the whole canvas stands in.
    if (cv.GetClipBox(clipBox) <= NULLREGION) {
        const TSize s = cv.Size();
        clipBox = {0, 0, s.cx, s.cy};
    }
    const bool bounded = clipBox.Right > 0 && clipBox.Bottom > 0;
    const bool outside = bounded && ((minX < 0 && maxX < 0) || (minX > clipBox.Right && maxX > clipBox.Right) ||
                                      (minY < 0 && maxY < 0) || (minY > clipBox.Bottom && maxY > clipBox.Bottom));
    if (!outside && !source->Empty() && maxX > minX && maxY > minY) {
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
            // A picture 200 pixels wide placed from -100 to 300 with a right limit of 200 gives l
            // 0 and r 200, so sx is 50 and cw is 100: source columns 50 to 149 fill the visible
            // half.
            const int sx = Round(sw * ((l - minX) / bw));
            const int sy = Round(sh * ((t - minY) / bh));
            const int cw = std::max(1, Round(sw * ((r - l) / bw)));
            const int ch = std::max(1, Round(sh * ((b - t) / bh)));
            part = std::make_unique<TBitmap>(cw, ch);
            part->Canvas().StretchBlt(0, 0, cw, ch, *source, sx, sy, cw, ch, SRCCOPY);
            src = part.get();
        }
        // The polygon cuts off the filler that a turned or skewed copy has around it inside the
        // bounding box. The clip is restored before the outline is drawn, so a wide pen is not cut
        // along the edge.
        IntersectClip(clip);
        // The cut part keeps the whole picture's transparent colour.
        drawPicture({int32_t(l), int32_t(t), int32_t(r), int32_t(b)}, *src, transparent,
                    TransparentColorOf(*source));
        RestoreClip();
    }
    DeleteRgn(clip);

    if (cv.Pen().Style != psClear) {
        // Polyline does not close a shape, so the first corner is repeated.
        TPoint frame[5] = {c[0], c[1], c[2], c[3], c[0]};
        cv.Polyline(frame, 5);
    }
    changed = false;
}

// ---- turned and skewed copies ---------------------------------------------------------

namespace {

std::unique_ptr<TBitmap> NewBitmap24(int w, int h)
{
    auto b = std::make_unique<TBitmap>(std::max(w, 1), std::max(h, 1), pf24bit);
    return b;
}

// The pixel loops below find a pixel at row start plus three times its column, which holds for
// pf24bit.
TBitmap As24(const TBitmap& src)
{
    TBitmap copy(src);
    if (copy.PixelFormat() != pf24bit)
        copy.SetPixelFormat(pf24bit);
    return copy;
}

// Output sizes are bounded so that a hostile corner set cannot ask for a
// picture the size of the address space.
constexpr int64_t MaxPictureSide = 16384;

} // namespace

// Works forwards: each source pixel is projected into the corner shape and leaves its column and
// row in a map, then a second pass colours the output from that map. Where several source pixels
// land on one spot, the last one wins.
void TQVDrawEngine::SkewBitmap(TPoint c1, TPoint c2, TPoint c3, TPoint c4, const TBitmap& source,
                               std::unique_ptr<TBitmap>& output, bool transparent)
{
    const TBitmap src = As24(source);
    // An upright rectangle needs no skewing; the caller's stretch does the scaling.
    if (c1.X == c4.X && c2.X == c3.X && c1.Y == c2.Y && c4.Y == c3.Y) {
        output = std::make_unique<TBitmap>(src);
        return;
    }
    const int64_t left = std::min({c1.X, c2.X, c3.X, c4.X});
    const int64_t top = std::min({c1.Y, c2.Y, c3.Y, c4.Y});
    const int64_t right = std::max({c1.X, c2.X, c3.X, c4.X});
    const int64_t bottom = std::max({c1.Y, c2.Y, c3.Y, c4.Y});
    const int ow = int(std::clamp<int64_t>(right - left, 1, MaxPictureSide));
    const int oh = int(std::clamp<int64_t>(bottom - top, 1, MaxPictureSide));
    output = NewBitmap24(ow, oh);
    const int W = src.Width();
    const int H = src.Height();
    if (transparent && W > 0 && H > 0) {
        // Output pixels that nothing maps to show the source's bottom-left colour, the one
        // TransparentColorOf reads.
        const TColor fill = src.Pixel(0, H - 1);
        output->Image().fill(QColor(GetRValue(fill), GetGValue(fill), GetBValue(fill)));
    }
    if (W == 0 || H == 0)
        return;
    // Two numbers per output pixel, column then row, with -1 for unmapped. At the largest size
    // this takes 2 GiB.
    std::vector<int32_t> map(size_t(ow) * size_t(oh) * 2, -1);
    const TDoublePoint d1 = PointToDoublePoint(c1), d2 = PointToDoublePoint(c2);
    const TDoublePoint d3 = PointToDoublePoint(c3), d4 = PointToDoublePoint(c4);
    // A source one pixel wide or high maps onto the first edge.
    const double hd = H > 1 ? H - 1 : 1;
    const double wd = W > 1 ? W - 1 : 1;
    for (int i = 0; i < H; ++i) {
        TDoublePoint l, r;
        // Dividing by H - 1 makes the ratio reach 1 at the last row: five rows give 0, 0.25, 0.5,
        // 0.75 and 1.
        PointAtRatio(d1, d4, l, i / hd);
        PointAtRatio(d2, d3, r, i / hd);
        for (int j = 0; j < W; ++j) {
            TDoublePoint p;
            PointAtRatio(l, r, p, j / wd);
            const TPoint q = RoundPoint(p);
            // The far edge lands one past the last column: with left 10 and right 60, ow is 50 and
            // x would be 50, so it becomes 49.
            const int x = int(std::clamp<int64_t>(int64_t(q.X) - left, 0, ow - 1));
            const int y = int(std::clamp<int64_t>(int64_t(q.Y) - top, 0, oh - 1));
            const size_t k = (size_t(y) * size_t(ow) + size_t(x)) * 2;
            map[k] = j;
            map[k + 1] = i;
        }
    }
    static constexpr int nbr[8][2] = {{0, -1}, {-1, 0}, {-1, -1}, {0, 1}, {1, 0}, {1, 1}, {1, -1}, {-1, 1}};
    for (int y = 0; y < oh; ++y) {
        uint8_t* out = output->ScanLine(y);
        for (int x = 0; x < ow; ++x) {
            const int32_t* e = &map[(size_t(y) * size_t(ow) + size_t(x)) * 2];
            if (e[0] < 0) {
                e = nullptr;
                // Rounding leaves holes, filled from the first mapped neighbour in nbr order. The
                // map itself is not updated, so a filled hole does not spread further, and a pixel
                // with no mapped neighbour keeps its background.
                for (const auto& n : nbr) {
                    const int nx = x + n[0];
                    const int ny = y + n[1];
                    if (nx < 0 || ny < 0 || nx >= ow || ny >= oh)
                        continue;
                    const int32_t* f = &map[(size_t(ny) * size_t(ow) + size_t(nx)) * 2];
                    if (f[0] >= 0) {
                        e = f;
                        break;
                    }
                }
            }
            if (e == nullptr)
                continue;
            const uint8_t* in = src.ScanLine(e[1]) + size_t(e[0]) * 3;
            std::copy(in, in + 3, out + size_t(x) * 3);
        }
    }
}

// Takes the angle from the first edge, brings the source to the proportions of the shape and has
// RotateBitmap turn it. On false, output is untouched and the caller caches a plain copy.
bool TQVDrawEngine::TurnBitmap(TPoint c1, TPoint c2, TPoint c3, TPoint c4, const TBitmap& source,
                               std::unique_ptr<TBitmap>& output, bool transparent)
{
    (void)c3;
    const double w = Round(std::hypot(double(c1.X) - c2.X, double(c1.Y) - c2.Y));
    const double h = Round(std::hypot(double(c1.X) - c4.X, double(c1.Y) - c4.Y));
    double angle;
    if (c1.Y == c2.Y) {
        angle = 0;
    } else if (c1.X == c2.X) {
        angle = c2.Y < c1.Y ? pi / 2 : 3 * pi / 2;
    } else {
        // Y grows downwards, so the angle runs counter-clockwise as seen on screen. From (0,100)
        // to (100,0) it is pi / 4; from (0,100) to (100,200) it is 7 pi / 4.
        const double a = std::atan(std::fabs(double(c2.Y) - c1.Y) / std::fabs(double(c2.X) - c1.X));
        if (c2.X > c1.X && c2.Y <= c1.Y)
            angle = a;
        else if (c2.X < c1.X && c2.Y < c1.Y)
            angle = pi - a;
        else if (c2.X < c1.X)
            angle = a + pi;
        else
            angle = 2 * pi - a;
    }
    if (angle == 0 || source.Empty() || h <= 0)
        return false;
    const double k = w / h;
    const int th = int(std::min<int64_t>(source.Height(), MaxPictureSide));
    // Keeps the source's height and adapts the width. A 40 by 20 source on edges of 300 and 100
    // has k 3 and becomes 60 by 20, so turning does not distort it.
    const int tw = int(std::clamp<int64_t>(Round64(source.Height() * k), 1, MaxPictureSide));
    TBitmap temp(tw, th, pf24bit);
    temp.Canvas().StretchBlt(0, 0, tw, th, source, 0, 0, source.Width(), source.Height(), SRCCOPY);
    RotateBitmap(temp, output, angle, transparent);
    return true;
}

// Works backwards, from each output pixel to its source pixel, so it leaves no holes to patch as
// SkewBitmap must.
void TQVDrawEngine::RotateBitmap(const TBitmap& source, std::unique_ptr<TBitmap>& output,
                                 double angle, bool transparent)
{
    const TBitmap src = As24(source);
    const int W = src.Width();
    const int H = src.Height();
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    // The bounding box of the turned picture: 60 by 20 at pi / 4 gives 42 + 14, so 56 by 56.
    const int64_t ow = std::clamp<int64_t>(std::abs(Round64(H * s)) + std::abs(Round64(W * c)), 1, MaxPictureSide);
    const int64_t oh = std::clamp<int64_t>(std::abs(Round64(W * s)) + std::abs(Round64(H * c)), 1, MaxPictureSide);
    output = NewBitmap24(int(ow), int(oh));
    if (W == 0 || H == 0)
        return;
    uint8_t fill[3];
    std::copy(src.ScanLine(0), src.ScanLine(0) + 3, fill);
    // An opaque picture gets a filler shifted by 100 per channel, wrapping at 256, so 200 becomes
    // 44.
    if (!transparent)
        for (uint8_t& f : fill)
            f = uint8_t(f + 100);
    for (int64_t r = oh - 1; r >= 0; --r) {
        uint8_t* out = output->ScanLine(int(r));
        // Offsets from the centre are doubled plus one, so they stand for pixel middles. Unturned
        // with oh and H both 4, row 0 gives v -3, dy -2 and source row 0; row 3 gives v 3, dy 1
        // and source row 3.
        const int64_t v = (r - (oh - H) / 2 - H / 2) * 2 + 1;
        for (int64_t x = ow - 1; x >= 0; --x) {
            const int64_t u = (x - (ow - W) / 2 - W / 2) * 2 + 1;
            const int64_t dx = (Round64(c * double(u) - s * double(v)) - 1) / 2;
            const int64_t dy = (Round64(s * double(u) + c * double(v)) - 1) / 2;
            const int64_t sx = W / 2 + dx;
            const int64_t sy = H / 2 + dy;
            uint8_t* px = out + x * 3;
            if (sx >= 0 && sy >= 0 && sx < W && sy < H) {
                const uint8_t* in = src.ScanLine(int(sy)) + sx * 3;
                std::copy(in, in + 3, px);
            } else {
                std::copy(fill, fill + 3, px);
            }
        }
    }
}

} // namespace orvane
