#pragma once
// The Qt side of regions, for the platform's own code: the region object
// behind a handle and the builders that work on Qt's geometry types. Code
// above the platform uses platform/Region.h only.

#include "platform/Region.h"
#include "platform/Round.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>

#include <algorithm>
#include <climits>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace orvane {

// The device pixels of a rectangle given by its edges in device units: the
// left and top edges rounded, the right and bottom ones rounded and left
// out, held to the 32-bit range (a rectangle from outside input may reach
// past it).
inline QRect EdgesToPixelRect(const QRectF& edges)
{
    auto lastPixel = [](double edge) { return std::max(Round(edge), INT32_MIN + 1) - 1; };
    return QRect(QPoint(Round(edges.left()), Round(edges.top())), QPoint(lastPixel(edges.right()), lastPixel(edges.bottom())));
}

// The object behind a region handle. A region may be made from a recipe and
// built the first time anything reads it: hit regions are made at every
// draw after a change, but only the ones a hit test touches are ever built.
class TRegion : public Registered<TRegion> {
public:
    TRegion() = default;
    explicit TRegion(QRegion r) : region_(std::move(r)) {}
    explicit TRegion(std::function<QRegion()> build) : build_(std::move(build)) {}

    // The region, built first if it was made from a recipe.
    const QRegion& Region() const
    {
        if (build_) {
            region_ = build_();
            build_ = nullptr;
        }
        return region_;
    }
    QRegion& Region()
    {
        std::as_const(*this).Region();
        return region_;
    }
    bool Built() const { return !build_; }

    // Makes the exact shape the region was made from, in device units, when
    // it was made from one polygon, ellipse or path (the region itself is
    // cut to a window and to whole pixels; this is not); empty otherwise.
    // Combining regions drops it; moving the region moves it. Kept as a
    // recipe: hit regions are made at every draw, and few shapes are read.
    std::function<QPainterPath()> Outline;

private:
    // Building on first read changes no value a reader can see.
    mutable QRegion region_;
    mutable std::function<QRegion()> build_;
};

// The one rasterisation rule of regions, the canvas's own fill rule: a pixel
// belongs to the region when its centre lies inside the polygons (under the
// fill rule); a centre exactly on an edge belongs to the pixel right of it or
// below it. Only pixels whose centres lie in Window are taken.
QRegion ScanPolygons(std::span<const QPolygonF> polygons, Qt::FillRule rule, const QRectF& window);

// The window round a device box (grown by Margin); none (an empty rectangle)
// when the device has no size.
QRectF RegionWindow(const QRect& device, double margin = 2);
// A region from rectangles (inclusive-exclusive edges as GDI keeps them).
QRegion RegionFromRects(const std::vector<TRect>& rects);
// The region of a polygon in device pixels, cut to Window and to the square
// (see CreateWindowedPolygonRgn).
QRegion PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule = Qt::OddEvenFill,
                      const QRectF& window = QRectF());
// The region of the ellipse in Box (the pixels of TEllipseRaster, which a
// thin outline of the same box surrounds), cut to Window and to the square.
QRegion EllipseRegion(const QRectF& box, const QRectF& window = QRectF());

// The region CreateShapeRgn makes of Shape, built at once and held by value.
QRegion ShapeRegion(const TRegionShape& shape);

HRGN CreateRegion(QRegion region);
// A region handle whose region Build makes when it is first read.
HRGN CreateDeferredRegion(std::function<QRegion()> build);
// The same, with Outline making the shape the region was made from.
HRGN CreateOutlinedRegion(std::function<QRegion()> build, std::function<QPainterPath()> outline);
// The region object behind a handle, or nullptr.
TRegion* RegionFromHandle(HRGN region);

} // namespace orvane
