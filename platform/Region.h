#pragma once
// Regions with handle semantics: a region is created, combined, queried and
// deleted through its 32-bit handle (an id of the handle registry). A stale or
// forged handle behaves as no region.

#include "platform/Handles.h"
#include "platform/Types.h"

#include <QPolygonF>
#include <QRectF>
#include <QRegion>

#include <vector>

namespace orvane {

using HRGN = THandle;

enum TPolyFillMode { ALTERNATE = 1, WINDING = 2 };

enum TRegionCombine { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

// Results of the region queries.
enum TRegionKind { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

// The object behind a region handle.
class TRegion : public Registered<TRegion> {
public:
    TRegion() = default;
    explicit TRegion(QRegion r) : region(std::move(r)) {}
    QRegion region;
};

// Regions are lists of rectangles, one band per scan line: building one for a
// slanted polygon costs the square of its height, and the platform fails
// beyond 16-bit coordinates. So every polygon and ellipse region is cut to a
// window: the caller's, and never more than this square around the origin.
constexpr double RegionLimit = 16384;

// The window round a device box (grown by Margin); none (an empty rectangle)
// when the device has no size.
QRectF RegionWindow(const QRect& device, double margin = 2);
// A region from rectangles (inclusive-exclusive edges as GDI keeps them).
QRegion RegionFromRects(const std::vector<TRect>& rects);
// The region of a polygon in device pixels, cut to Window and to the square.
// An upright rectangle is taken directly, without scan conversion, and with
// no window may reach beyond the square. A polygon with non-finite points, or
// whose points lie on one line, covers nothing.
QRegion PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule = Qt::OddEvenFill,
                      const QRectF& window = QRectF());
// The region of the ellipse in Box, cut to Window and to the square.
QRegion EllipseRegion(const QRectF& box, const QRectF& window = QRectF());

HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
HRGN CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
HRGN CreatePolygonRgn(const TPoint* points, int count, TPolyFillMode mode);
HRGN CreateRegion(QRegion region);
// Combines A and B into Dest (all three existing regions; Dest may be A or B).
int CombineRgn(HRGN dest, HRGN a, HRGN b, TRegionCombine mode);
bool PtInRegion(HRGN region, int32_t x, int32_t y);
int GetRgnBox(HRGN region, TRect& box);
bool OffsetRgn(HRGN region, int32_t dx, int32_t dy);
bool EqualRgn(HRGN a, HRGN b);
// Frees the region; false for 0 or a handle that is not a live region.
bool DeleteRgn(HRGN region);
// The region object behind a handle, or nullptr.
TRegion* RegionFromHandle(HRGN region);

} // namespace orvane
