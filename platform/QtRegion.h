#pragma once
// The Qt side of regions, for the platform's own code: the region object
// behind a handle and the builders that work on Qt's geometry types. Code
// above the platform uses platform/Region.h only.

#include "platform/Region.h"

#include <QPolygonF>
#include <QRectF>
#include <QRegion>

#include <vector>

namespace orvane {

// The object behind a region handle.
class TRegion : public Registered<TRegion> {
public:
    TRegion() = default;
    explicit TRegion(QRegion r) : region(std::move(r)) {}
    QRegion region;
};

// The window round a device box (grown by Margin); none (an empty rectangle)
// when the device has no size.
QRectF RegionWindow(const QRect& device, double margin = 2);
// A region from rectangles (inclusive-exclusive edges as GDI keeps them).
QRegion RegionFromRects(const std::vector<TRect>& rects);
// The region of a polygon in device pixels, cut to Window and to the square
// (see CreateWindowedPolygonRgn).
QRegion PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule = Qt::OddEvenFill,
                      const QRectF& window = QRectF());
// The region of the ellipse in Box, cut to Window and to the square.
QRegion EllipseRegion(const QRectF& box, const QRectF& window = QRectF());

HRGN CreateRegion(QRegion region);
// The region object behind a handle, or nullptr.
TRegion* RegionFromHandle(HRGN region);

} // namespace orvane
