/*
 * Makes the signed rectangles of a bitmap transfer upright and works out from them where a part of
 * the source lands and which part of it can show. BlitGeometry has to succeed first: TargetOf and
 * SeenSource divide by the extents it has found to be non-zero. SeenSource takes the destination
 * from TargetOf and goes backwards from the device to the source. SourceWithin stands apart and
 * clips a rectangle to a picture without scaling or mirroring.
 */
#include "platform/BlitGeometry.h"

#include <QSize>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace orvane {

bool BlitGeometry(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                  TBlitGeometry& g)
{
    // INT32_MIN is refused because its magnitude does not fit an int, so the std::abs calls below
    // would overflow.
    if (w == 0 || h == 0 || sw == 0 || sh == 0 || w == INT32_MIN || h == INT32_MIN || sw == INT32_MIN
        || sh == INT32_MIN)
        return false;
    // Two negative extents on one axis cancel out: w = -10 with sw = -5 is not mirrored, w = -10
    // with sw = 5 is.
    g.mirrorX = (w < 0) != (sw < 0);
    g.mirrorY = (h < 0) != (sh < 0);
    // A negative extent reaches back from the corner: x = 10 with w = -4 gives the left side 6 and
    // covers 6 to 9.
    const int64_t dl = w < 0 ? int64_t(x) + w : x, dt = h < 0 ? int64_t(y) + h : y;
    const int64_t sl = sw < 0 ? int64_t(sx) + sw : sx, st = sh < 0 ? int64_t(sy) + sh : sy;
    if (dl < INT32_MIN || dt < INT32_MIN || sl < INT32_MIN || st < INT32_MIN)
        return false;
    // A rectangle whose far side passes the 32-bit range lies on no device and in no picture.
    auto fits = [](int64_t from, int32_t extent) { return from + std::abs(int64_t(extent)) - 1 <= INT32_MAX; };
    if (!fits(dl, w) || !fits(dt, h) || !fits(sl, sw) || !fits(st, sh))
        return false;
    g.dest = QRect(static_cast<int>(dl), static_cast<int>(dt), std::abs(w), std::abs(h));
    g.source = QRect(static_cast<int>(sl), static_cast<int>(st), std::abs(sw), std::abs(sh));
    return true;
}

QRectF TargetOf(const TBlitGeometry& g, const QRect& inside)
{
    const double kx = static_cast<double>(g.dest.width()) / g.source.width();
    const double ky = static_cast<double>(g.dest.height()) / g.source.height();
    // The margins in doubles: sides at the ends of the range lie further
    // apart than an int reaches.
    double l = double(inside.left()) - g.source.left(), r = double(g.source.right()) - inside.right();
    double t = double(inside.top()) - g.source.top(), b = double(g.source.bottom()) - inside.bottom();
    // With a source 10 wide, a destination 20 wide and columns 0 to 3 inside, l is 0 and r is 6.
    // Mirrored, l becomes 6, so the target starts 12 in and is 8 wide.
    if (g.mirrorX)
        std::swap(l, r);
    if (g.mirrorY)
        std::swap(t, b);
    return QRectF(g.dest.left() + l * kx, g.dest.top() + t * ky, g.dest.width() - (l + r) * kx,
                  g.dest.height() - (t + b) * ky);
}

QRect SeenSource(const TBlitGeometry& g, const QRectF& seen, const QTransform& m)
{
    bool invertible = false;
    const QTransform back = m.inverted(&invertible);
    if (!invertible)
        return g.source;
    // Seen taken back to the destination's logical units, as a share of it.
    const QRectF area = back.mapRect(seen);
    const QRectF target = TargetOf(g, g.source);
    // The first and the end column (or row) of the source of the share
    // From..To of the destination running from Start over Extent.
    const auto part = [](double from, double to, double start, double extent, bool mirror, int first, int count,
                         int& a, int& b) {
        double lo = (from - start) / extent, hi = (to - start) / extent;
        // Mirrored, the share 0.1 to 0.3 of the destination shows 0.7 to 0.9 of the source.
        if (mirror) {
            const double l = 1 - hi;
            hi = 1 - lo;
            lo = l;
        }
        if (!std::isfinite(lo) || !std::isfinite(hi)) {
            a = first;
            b = first + count;
            return;
        }
        // The share 0.25 to 0.5 of 100 columns gives 23 up to, not including, 52. Clamping before
        // the cast keeps far-off values within an int.
        a = first + int(std::clamp(std::floor(lo * count) - 2, 0.0, double(count)));
        b = first + int(std::clamp(std::ceil(hi * count) + 2, 0.0, double(count)));
    };
    int l = 0, r = 0, t = 0, b = 0;
    part(area.left(), area.right(), target.left(), target.width(), g.mirrorX, g.source.left(), g.source.width(), l,
         r);
    part(area.top(), area.bottom(), target.top(), target.height(), g.mirrorY, g.source.top(), g.source.height(), t,
         b);
    if (r <= l || b <= t)
        return {};
    return QRect(l, t, r - l, b - t);
}

QRect SourceWithin(int32_t x, int32_t y, int32_t w, int32_t h, const QSize& picture)
{
    // With x = -3, w = 10 and a picture 5 wide, l is 0 and r is 5.
    const int64_t l = std::max<int64_t>(std::min<int64_t>(x, int64_t(x) + w), 0);
    const int64_t t = std::max<int64_t>(std::min<int64_t>(y, int64_t(y) + h), 0);
    const int64_t r = std::min<int64_t>(std::max<int64_t>(x, int64_t(x) + w), picture.width());
    const int64_t b = std::min<int64_t>(std::max<int64_t>(y, int64_t(y) + h), picture.height());
    if (r <= l || b <= t)
        return {};
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

} // namespace orvane
