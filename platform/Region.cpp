#include "platform/Region.h"

#include "platform/QtRegion.h"

#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orvane {

namespace {

QRect normalised(int32_t l, int32_t t, int32_t r, int32_t b)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    // Right and bottom edges lie outside the region.
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

int kindOf(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

QRegion RegionFromRects(const std::vector<TRect>& rects)
{
    QRegion region;
    for (const TRect& rc : rects) {
        if (rc.IsEmpty())
            continue;
        const int64_t w = static_cast<int64_t>(rc.Right) - rc.Left;
        const int64_t h = static_cast<int64_t>(rc.Bottom) - rc.Top;
        if (w > INT32_MAX || h > INT32_MAX)
            continue;
        region += QRect(rc.Left, rc.Top, static_cast<int>(w), static_cast<int>(h));
    }
    return region;
}

QRegion PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule, const QRectF& bounds)
{
    static constexpr double RectLimit = 1 << 28;
    const QRectF limit(-RegionLimit, -RegionLimit, 2 * RegionLimit, 2 * RegionLimit);
    const QRectF window = bounds.isEmpty() ? limit : bounds.intersected(limit);
    const QRectF rectWindow = bounds.isEmpty() ? QRectF(-RectLimit, -RectLimit, 2 * RectLimit, 2 * RectLimit) : bounds;
    auto clampInt = [](double v) { return static_cast<int>(std::clamp(std::round(v), -RectLimit, RectLimit)); };
    QPolygonF p = polygon;
    if (p.size() == 5 && p.first() == p.last())
        p.removeLast();
    if (p.size() == 4) {
        const bool upright = (p[0].y() == p[1].y() && p[1].x() == p[2].x() && p[2].y() == p[3].y() && p[3].x() == p[0].x()) ||
                             (p[0].x() == p[1].x() && p[1].y() == p[2].y() && p[2].x() == p[3].x() && p[3].y() == p[0].y());
        if (upright) {
            const QRectF r = p.boundingRect().intersected(rectWindow);
            if (r.isEmpty())
                return {};
            const int l = clampInt(r.left()), t = clampInt(r.top()), rr = clampInt(r.right()), b = clampInt(r.bottom());
            return rr > l && b > t ? QRegion(l, t, rr - l, b - t) : QRegion();
        }
    }
    for (const QPointF& pt : polygon) {
        if (!std::isfinite(pt.x()) || !std::isfinite(pt.y()))
            return {};
    }
    // Cut to the window edge by edge (Sutherland-Hodgman).
    QPolygonF cut = polygon;
    for (int edge = 0; edge < 4 && !cut.isEmpty(); ++edge) {
        auto inside = [&](const QPointF& q) {
            switch (edge) {
            case 0: return q.x() >= window.left();
            case 1: return q.x() <= window.right();
            case 2: return q.y() >= window.top();
            default: return q.y() <= window.bottom();
            }
        };
        auto cross = [&](const QPointF& a, const QPointF& b) {
            const double t = edge == 0   ? (window.left() - a.x()) / (b.x() - a.x())
                             : edge == 1 ? (window.right() - a.x()) / (b.x() - a.x())
                             : edge == 2 ? (window.top() - a.y()) / (b.y() - a.y())
                                         : (window.bottom() - a.y()) / (b.y() - a.y());
            return a + (b - a) * t;
        };
        QPolygonF next;
        for (qsizetype i = 0; i < cut.size(); ++i) {
            const QPointF a = cut[i], b = cut[(i + 1) % cut.size()];
            if (inside(a)) {
                next << a;
                if (!inside(b))
                    next << cross(a, b);
            } else if (inside(b)) {
                next << cross(a, b);
            }
        }
        cut.swap(next);
    }
    if (cut.size() < 3)
        return {};
    const QPolygon points = cut.toPolygon();
    // A polygon whose points lie on one line covers nothing (and the
    // platform's scan conversion leaks on large ones of that kind).
    bool flat = true;
    if (!points.isEmpty()) {
        const QPoint p0 = points[0];
        QPoint dir;
        for (const QPoint& q : points) {
            const QPoint d = q - p0;
            if (dir.isNull()) {
                dir = d;
                continue;
            }
            if (static_cast<int64_t>(dir.x()) * d.y() - static_cast<int64_t>(dir.y()) * d.x() != 0) {
                flat = false;
                break;
            }
        }
    }
    if (flat)
        return {};
    return QRegion(points, rule);
}

QRectF RegionWindow(const QRect& device, double margin)
{
    if (device.isEmpty())
        return {};
    return QRectF(device).adjusted(-margin, -margin, margin, margin);
}

QRegion EllipseRegion(const QRectF& box, const QRectF& bounds)
{
    const QRectF b = box.normalized();
    if (!std::isfinite(b.left()) || !std::isfinite(b.top()) || !std::isfinite(b.right()) ||
        !std::isfinite(b.bottom()) || b.isEmpty())
        return {};
    const QRectF limit(-RegionLimit, -RegionLimit, 2 * RegionLimit, 2 * RegionLimit);
    const QRectF window = bounds.isEmpty() ? limit : bounds.intersected(limit);
    if (!b.intersects(window))
        return {};
    // Small ellipses inside the window go to the platform as they are; it
    // fails on large ones, which become a polygon of 1024 sides, within a
    // pixel of the curve up to a radius of about 100,000 pixels.
    constexpr double DirectSize = 4096;
    if (b.width() <= DirectSize && b.height() <= DirectSize && window.contains(b)) {
        const QRect r(QPoint(int(std::lround(b.left())), int(std::lround(b.top()))),
                      QPoint(int(std::lround(b.right())) - 1, int(std::lround(b.bottom())) - 1));
        return QRegion(r, QRegion::Ellipse);
    }
    constexpr int n = 1024;
    const QPointF c = b.center();
    const double rx = b.width() / 2, ry = b.height() / 2;
    QPolygonF poly;
    poly.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        poly << QPointF(c.x() + rx * std::cos(a), c.y() + ry * std::sin(a));
    }
    return PolygonRegion(poly, Qt::OddEvenFill, window);
}

namespace {

QRectF qtRect(const TDeviceRectF& r)
{
    return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom));
}

} // namespace

TDeviceRectF DeviceRegionWindow(int32_t width, int32_t height, double margin)
{
    const QRectF w = RegionWindow(QRect(0, 0, std::max(width, 0), std::max(height, 0)), margin);
    if (w.isEmpty())
        return {};
    return {w.left(), w.top(), w.right(), w.bottom()};
}

HRGN CreateWindowedPolygonRgn(const TDevicePointF* points, int count, TPolyFillMode mode,
                              const TDeviceRectF& window)
{
    QPolygonF poly;
    if (points && count > 0) {
        poly.reserve(count);
        for (int i = 0; i < count; ++i)
            poly << QPointF(points[i].X, points[i].Y);
    }
    return CreateRegion(PolygonRegion(poly, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill,
                                      qtRect(window)));
}

HRGN CreateWindowedEllipticRgn(const TDeviceRectF& box, const TDeviceRectF& window)
{
    return CreateRegion(EllipseRegion(qtRect(box), qtRect(window)));
}

TRegion* RegionFromHandle(HRGN region)
{
    return HandleRegistry::Find<TRegion>(region);
}

HRGN CreateRegion(QRegion region)
{
    return (new TRegion(std::move(region)))->Handle();
}

HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (left == right || top == bottom)
        return CreateRegion(QRegion());
    return CreateRegion(QRegion(normalised(left, top, right, bottom)));
}

HRGN CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (left == right || top == bottom)
        return CreateRegion(QRegion());
    return CreateRegion(EllipseRegion(QRectF(QPointF(left, top), QPointF(right, bottom))));
}

HRGN CreatePolygonRgn(const TPoint* points, int count, TPolyFillMode mode)
{
    QPolygonF poly;
    if (points && count > 2) {
        poly.reserve(count);
        for (int i = 0; i < count; ++i)
            poly << QPointF(points[i].X, points[i].Y);
    }
    return CreateRegion(PolygonRegion(poly, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, TRegionCombine mode)
{
    TRegion* d = RegionFromHandle(dest);
    TRegion* ra = RegionFromHandle(a);
    if (!d || !ra)
        return RGN_ERROR;
    if (mode == RGN_COPY) {
        d->region = ra->region;
        return kindOf(d->region);
    }
    TRegion* rb = RegionFromHandle(b);
    if (!rb)
        return RGN_ERROR;
    switch (mode) {
    case RGN_AND: d->region = ra->region.intersected(rb->region); break;
    case RGN_OR: d->region = ra->region.united(rb->region); break;
    case RGN_XOR: d->region = ra->region.xored(rb->region); break;
    case RGN_DIFF: d->region = ra->region.subtracted(rb->region); break;
    default: return RGN_ERROR;
    }
    return kindOf(d->region);
}

bool PtInRegion(HRGN region, int32_t x, int32_t y)
{
    TRegion* r = RegionFromHandle(region);
    return r && r->region.contains(QPoint(x, y));
}

int GetRgnBox(HRGN region, TRect& box)
{
    TRegion* r = RegionFromHandle(region);
    if (!r) {
        box = {};
        return RGN_ERROR;
    }
    QRect b = r->region.boundingRect();
    if (b.isEmpty())
        box = {};
    else
        box = {b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return kindOf(r->region);
}

bool OffsetRgn(HRGN region, int32_t dx, int32_t dy)
{
    TRegion* r = RegionFromHandle(region);
    if (!r)
        return false;
    r->region.translate(dx, dy);
    return true;
}

bool EqualRgn(HRGN a, HRGN b)
{
    TRegion* ra = RegionFromHandle(a);
    TRegion* rb = RegionFromHandle(b);
    return ra && rb && ra->region == rb->region;
}

bool DeleteRgn(HRGN region)
{
    TRegion* r = RegionFromHandle(region);
    if (!r)
        return false;
    delete r;
    return true;
}

} // namespace orvane
