/*
 * Turns a device context's bookkeeping into Qt terms: world transforms become QTransforms and
 * clips are QRegions in device pixels. A transform passes through Qt's matrix product and back to
 * floats when it is modified, and its inverse brings the clip's bounds back to logical units.
 * Failure is told by the return value, and only some failures leave the output alone.
 */
#include "platform/CanvasState.h"

#include "platform/QtRegion.h"
#include "platform/Round.h"

namespace orvane {

QTransform XformToQt(const XFORM& x)
{
    return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
}

XFORM XformFromQt(const QTransform& t)
{
    XFORM x;
    x.eM11 = static_cast<float>(t.m11());
    x.eM12 = static_cast<float>(t.m12());
    x.eM21 = static_cast<float>(t.m21());
    x.eM22 = static_cast<float>(t.m22());
    x.eDx = static_cast<float>(t.dx());
    x.eDy = static_cast<float>(t.dy());
    return x;
}

bool ModifyXform(XFORM& current, const XFORM& xf, TModifyWorldTransformMode mode)
{
    switch (mode) {
    case MWT_IDENTITY: current = XFORM{}; return true;
    // Qt maps points as row vectors, so the left factor acts first. With a scale by 2 as current
    // and a shift by 5 as xf, x = 1 goes to 12 here, but to 7 under MWT_RIGHTMULTIPLY.
    case MWT_LEFTMULTIPLY: current = XformFromQt(XformToQt(xf) * XformToQt(current)); return true;
    case MWT_RIGHTMULTIPLY: current = XformFromQt(XformToQt(current) * XformToQt(xf)); return true;
    default: return false;
    }
}

int RegionKind(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool CombineClip(const QRegion& current, const QRegion& with, TRegionCombine mode, QRegion& out)
{
    switch (mode) {
    case RGN_AND: out = current.intersected(with); return true;
    case RGN_OR: out = current.united(with); return true;
    case RGN_XOR: out = current.xored(with); return true;
    case RGN_DIFF: out = current.subtracted(with); return true;
    default: return false;
    }
}

int CopyClipTo(const std::optional<QRegion>& clip, HRGN dest)
{
    TRegion* d = RegionFromHandle(dest);
    if (!d)
        return -1;
    if (!clip)
        return 0;
    // Reached only with a valid handle and a clip; both earlier returns leave dest as it was.
    d->Region() = *clip;
    d->Outline = nullptr;
    return 1;
}

HRGN RegionOfClosedPath(TGdiPath path, const QTransform& toDevice, TPolyFillMode fillMode)
{
    // Built when first read: PathToRegion makes hit regions at every draw
    // after a change, and few of them are ever hit-tested. The flattening
    // waits as well.
    return CreateDeferredRegion([path = std::move(path), toDevice, fillMode]() mutable {
        // Rounding needs the flattened points and happens in logical units, before toDevice maps
        // them. The lambda is mutable because these calls edit its own copy of the path; the
        // transform is copied too, so later changes to the caller's do not reach the region.
        path.CloseAll();
        path.Flatten();
        path.RoundPoints();
        return RegionOfPath(toDevice.map(path.ToPainterPath(fillMode)));
    });
}

bool LogicalClipBox(const QRegion& clip, const QTransform& toDevice, TRect& box)
{
    if (clip.isEmpty()) {
        box = {};
        return false;
    }
    const QRect b = clip.boundingRect();
    bool invertible = false;
    const QTransform inv = toDevice.inverted(&invertible);
    // Built from width and height because QRect::right() is one less than the excluded edge. A
    // clip of 10 pixels from 0 gives right = 10, and under a scale by 2 a logical right of 5.
    QRectF logical(b.left(), b.top(), b.width(), b.height());
    if (invertible)
        logical = inv.mapRect(logical);
    box = {Round(logical.left()), Round(logical.top()), Round(logical.right()), Round(logical.bottom())};
    return true;
}

} // namespace orvane
