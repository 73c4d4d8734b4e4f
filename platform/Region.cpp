#include "platform/Region.h"

#include <QPolygon>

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
    return CreateRegion(QRegion(normalised(left, top, right, bottom), QRegion::Ellipse));
}

HRGN CreatePolygonRgn(const TPoint* points, int count, TPolyFillMode mode)
{
    QPolygon poly;
    if (points && count > 2) {
        poly.reserve(count);
        for (int i = 0; i < count; ++i)
            poly << QPoint(points[i].X, points[i].Y);
    }
    return CreateRegion(QRegion(poly, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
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
