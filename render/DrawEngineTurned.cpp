// Rendering engine: turned and skewed copies of bitmaps (24 bits per pixel).
//
// A skewed copy is as large as the device box of its quadrilateral, so at a
// high zoom only the part of it on the canvas is built; a turned copy keeps
// the source's resolution, and its size is bounded whatever shape the
// corners give it. Degenerate sources and boxes give no picture.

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

TBitmap As24(const TBitmap& src)
{
    TBitmap copy(src);
    if (copy.PixelFormat() != pf24bit)
        copy.SetPixelFormat(pf24bit);
    return copy;
}

struct TBox {
    int64_t left, top, right, bottom;
};

TBox BoxOf(TPoint c1, TPoint c2, TPoint c3, TPoint c4)
{
    return {std::min({int64_t(c1.X), int64_t(c2.X), int64_t(c3.X), int64_t(c4.X)}),
            std::min({int64_t(c1.Y), int64_t(c2.Y), int64_t(c3.Y), int64_t(c4.Y)}),
            std::max({int64_t(c1.X), int64_t(c2.X), int64_t(c3.X), int64_t(c4.X)}),
            std::max({int64_t(c1.Y), int64_t(c2.Y), int64_t(c3.Y), int64_t(c4.Y)})};
}

bool Upright(TPoint c1, TPoint c2, TPoint c3, TPoint c4)
{
    return c1.X == c4.X && c2.X == c3.X && c1.Y == c2.Y && c4.Y == c3.Y;
}

} // namespace

bool TQVDrawEngine::skewPart(TPoint c1, TPoint c2, TPoint c3, TPoint c4, const TBitmap& source,
                             std::unique_ptr<TBitmap>& output, bool transparent, const TRect& part)
{
    output.reset();
    const int W = source.Width();
    const int H = source.Height();
    // The interpolation runs from the first to the last row and column: a
    // source needs two of each.
    if (W < 2 || H < 2)
        return false;
    const TBox box = BoxOf(c1, c2, c3, c4);
    const int64_t ow = box.right - box.left;
    const int64_t oh = box.bottom - box.top;
    if (ow <= 0 || oh <= 0)
        return false;
    // Corners all on one line enclose nothing to show.
    const double area2 = (double(c1.X) * c2.Y - double(c2.X) * c1.Y) + (double(c2.X) * c3.Y - double(c3.X) * c2.Y) +
                         (double(c3.X) * c4.Y - double(c4.X) * c3.Y) + (double(c4.X) * c1.Y - double(c1.X) * c4.Y);
    if (area2 == 0)
        return false;
    // The window of the box to build, in box pixels.
    const int64_t px0 = std::max<int64_t>(0, int64_t(part.Left) - box.left);
    const int64_t py0 = std::max<int64_t>(0, int64_t(part.Top) - box.top);
    const int64_t px1 = std::min<int64_t>(ow, int64_t(part.Right) - box.left);
    const int64_t py1 = std::min<int64_t>(oh, int64_t(part.Bottom) - box.top);
    if (px1 <= px0 || py1 <= py0)
        return false;
    const int64_t pw = px1 - px0;
    const int64_t ph = py1 - py0;
    if (pw * ph > MaxTurnedPixels)
        return false;

    const TBitmap src = As24(source);
    output = std::make_unique<TBitmap>(int(pw), int(ph), pf24bit);
    if (transparent) {
        const TColor fill = src.Pixel(0, H - 1);
        output->Fill(fill);
    }

    // Forward map of the window and the ring of pixels round it (the fill
    // looks one pixel further), each entry the source pixel that landed there.
    const int64_t mx0 = std::max<int64_t>(0, px0 - 1);
    const int64_t my0 = std::max<int64_t>(0, py0 - 1);
    const int64_t mx1 = std::min<int64_t>(ow, px1 + 1);
    const int64_t my1 = std::min<int64_t>(oh, py1 + 1);
    const int64_t mw = mx1 - mx0;
    const int64_t mh = my1 - my0;
    std::vector<int32_t> map(size_t(mw) * size_t(mh) * 2, -1);
    auto entry = [&](int64_t x, int64_t y) { return &map[(size_t(y - my0) * size_t(mw) + size_t(x - mx0)) * 2]; };

    const TDoublePoint d1 = PointToDoublePoint(c1), d2 = PointToDoublePoint(c2);
    const TDoublePoint d3 = PointToDoublePoint(c3), d4 = PointToDoublePoint(c4);
    for (int i = 0; i < H; ++i) {
        TDoublePoint l, r;
        PointAtRatio(d1, d4, l, double(i) / (H - 1));
        PointAtRatio(d2, d3, r, double(i) / (H - 1));
        for (int j = 0; j < W; ++j) {
            TDoublePoint p;
            PointAtRatio(l, r, p, double(j) / (W - 1));
            const TPoint q = RoundPoint(p);
            const int64_t x = std::clamp<int64_t>(int64_t(q.X) - box.left, 0, ow - 1);
            const int64_t y = std::clamp<int64_t>(int64_t(q.Y) - box.top, 0, oh - 1);
            if (x < mx0 || x >= mx1 || y < my0 || y >= my1)
                continue;
            int32_t* e = entry(x, y);
            e[0] = j;
            e[1] = i;
        }
    }

    // Pixels that no source pixel hit take a directly mapped neighbour's.
    static constexpr int nbr[8][2] = {{0, -1}, {-1, 0}, {-1, -1}, {0, 1}, {1, 0}, {1, 1}, {1, -1}, {-1, 1}};
    for (int64_t y = py0; y < py1; ++y) {
        uint8_t* out = output->ScanLine(int(y - py0));
        for (int64_t x = px0; x < px1; ++x) {
            const int32_t* e = entry(x, y);
            if (e[0] < 0) {
                e = nullptr;
                for (const auto& n : nbr) {
                    const int64_t nx = x + n[0];
                    const int64_t ny = y + n[1];
                    if (nx < 0 || ny < 0 || nx >= ow || ny >= oh)
                        continue;
                    const int32_t* f = entry(nx, ny);
                    if (f[0] >= 0) {
                        e = f;
                        break;
                    }
                }
            }
            if (e == nullptr)
                continue;
            const uint8_t* in = src.ScanLine(e[1]) + size_t(e[0]) * 3;
            std::copy(in, in + 3, out + size_t(x - px0) * 3);
        }
    }
    output->SetTransparent(transparent);
    return true;
}

void TQVDrawEngine::SkewBitmap(TPoint c1, TPoint c2, TPoint c3, TPoint c4, const TBitmap& source,
                               std::unique_ptr<TBitmap>& output, bool transparent)
{
    if (source.Empty()) {
        output.reset();
        return;
    }
    if (Upright(c1, c2, c3, c4)) {
        // A plain copy at the source's size, whatever the rectangle's.
        output = std::make_unique<TBitmap>(As24(source));
        output->SetTransparent(transparent);
        return;
    }
    const TBox box = BoxOf(c1, c2, c3, c4);
    const TRect all{int32_t(box.left), int32_t(box.top), int32_t(box.right), int32_t(box.bottom)};
    skewPart(c1, c2, c3, c4, source, output, transparent, all);
}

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
    if (angle == 0)
        return false;
    // A box without height or width has no proportions to take: no picture.
    if (source.Empty() || h <= 0 || w <= 0) {
        output.reset();
        return false;
    }
    // The picture takes the box's proportions at the source's height, made
    // smaller when the turned result would outgrow the bounded size (a long,
    // thin box would otherwise multiply the source's height many times).
    const double k = w / h;
    double th = source.Height();
    double tw = std::max(1.0, std::round(th * k));
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    // Pixels of the turned copy of a TW × TH picture (as RotateBitmap sizes it).
    auto turnedPixels = [&](double tw_, double th_) {
        return double(std::abs(Round64(th_ * s)) + std::abs(Round64(tw_ * c))) *
               double(std::abs(Round64(tw_ * s)) + std::abs(Round64(th_ * c)));
    };
    const double area = turnedPixels(tw, th);
    if (area > double(MaxTurnedPixels)) {
        double f = std::sqrt(double(MaxTurnedPixels) / area);
        for (int tries = 0; tries < 64; ++tries, f *= 0.98) {
            const double nh = std::max(1.0, std::floor(th * f));
            const double nw = std::max(1.0, std::floor(tw * f));
            if (turnedPixels(nw, nh) <= double(MaxTurnedPixels) || tries == 63) {
                th = nh;
                tw = nw;
                break;
            }
        }
    }
    TBitmap temp(Round(tw), Round(th), pf24bit);
    temp.Canvas().StretchBlt(0, 0, temp.Width(), temp.Height(), source, 0, 0, source.Width(),
                             source.Height(), SRCCOPY);
    RotateBitmap(temp, output, angle, transparent);
    return output != nullptr;
}

void TQVDrawEngine::RotateBitmap(const TBitmap& source, std::unique_ptr<TBitmap>& output,
                                 double angle, bool transparent)
{
    const int W = source.Width();
    const int H = source.Height();
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    const int64_t ow = std::abs(Round64(H * s)) + std::abs(Round64(W * c));
    const int64_t oh = std::abs(Round64(W * s)) + std::abs(Round64(H * c));
    if (W == 0 || H == 0 || ow <= 0 || oh <= 0 || ow * oh > MaxTurnedPixels) {
        output.reset();
        return;
    }
    const TBitmap src = As24(source);
    output = std::make_unique<TBitmap>(int(ow), int(oh), pf24bit);
    uint8_t fill[3];
    std::copy(src.ScanLine(0), src.ScanLine(0) + 3, fill);
    if (!transparent)
        for (uint8_t& f : fill)
            f = uint8_t(f + 100);
    for (int64_t r = oh - 1; r >= 0; --r) {
        uint8_t* out = output->ScanLine(int(r));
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
