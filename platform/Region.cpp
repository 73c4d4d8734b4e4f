/*
 * Turns rectangles, polygons and ellipses into pixel regions and serves them through handles.
 * ScanPolygons and EllipseRegion both walk pixel rows, gather equal neighbouring rows into bands
 * and give Qt the rectangles from top to bottom; PolygonRegion sends upright rectangles round the
 * scan. Functions that take a handle look up its TRegion first and report an error or false when
 * there is none. A region can carry an Outline, a path recipe beside its pixels, so code that
 * changes the pixels must also carry over, move or drop the Outline.
 */
#include "platform/Region.h"

#include "platform/QtRegion.h"

#include "platform/EllipseRaster.h"

#include "platform/Round.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane {

namespace {

// Takes the edges in either order: (10, 0, 4, 5) becomes columns 4 to 9 and rows 0 to 4. The
// caller has already turned away equal edges, so after the swaps r exceeds l and r - 1 cannot
// overflow.
QRect normalised(int32_t l, int32_t t, int32_t r, int32_t b)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    // Right and bottom edges lie outside the region.
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// Judges by the rectangles the region is stored as, so an L-shaped region, which needs two, is
// COMPLEXREGION.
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
        // The difference of two 32-bit edges may need 33 bits: -2000000000 to 2000000000 is
        // 4000000000 wide. Such a rectangle does not fit a QRect and is left out.
        const int64_t w = static_cast<int64_t>(rc.Right) - rc.Left;
        const int64_t h = static_cast<int64_t>(rc.Bottom) - rc.Top;
        if (w > INT32_MAX || h > INT32_MAX)
            continue;
        region += QRect(rc.Left, rc.Top, static_cast<int>(w), static_cast<int>(h));
    }
    return region;
}

namespace {

// The painter's raster arithmetic, which regions follow so that a region has
// exactly the pixels a fill paints: points are taken in 1/64 pixel, the
// crossings of edges with rows in 1/65536 pixel, each row's crossing the last
// one plus the edge's slope (truncated to 1/65536). A row's pixels are those
// whose centre lies below the top end of an edge and not below its bottom
// end; a span between crossings A and B (biased by half a pixel) takes the
// pixels A up to, not including, B.
constexpr int64_t FixedOne = 65536;

int64_t toSixtyFourths(double v)
{
    // 1.3 becomes 83 (83.2 rounded). The value must be finite and of moderate size, which
    // ScanPolygons ensures before it adds edges.
    return std::llround(v * 64);
}

// The pixel (row or column) a 1/65536-pixel coordinate lies in.
int64_t fixedFloor(int64_t v)
{
    // The shift rounds down for negative values too: -1 gives pixel -1, where a division by 65536
    // would give 0 and make pixel 0 too wide.
    return v >> 16;
}

// An edge for the scan: its crossing with the centre line of FirstRow, the
// step to the next row, rows FirstRow to LastRow, +1 running down, -1 up.
struct TScanEdge {
    // In 1/65536 pixel with half a pixel added, so that fixedFloor gives the first pixel whose
    // centre lies after the crossing: 2.4 gives pixel 2, 2.5 gives pixel 3.
    int64_t X;
    int64_t Slope;
    // Both rows are included, and FirstRow may lie above the window.
    int64_t FirstRow, LastRow;
    int Dir;
};

struct TCrossing {
    int64_t X;
    int Dir;
};

// The first pixel whose centre lies after V (the pixels of a window).
int firstCentreAfter(double v)
{
    return Trunc(std::floor(v + 0.5));
}

// Beyond this, points are first cut to the window, so the fixed-point
// arithmetic stays well within 64 bits.
constexpr double FarCoordinate = 1 << 24;

QPolygonF cutToWindow(const QPolygonF& polygon, const QRectF& window)
{
    // Sutherland-Hodgman, edge by edge.
    QPolygonF cut = polygon;
    // Each pass cuts against one side of the window and feeds its result to the next. The last
    // point is joined to the first, so the polygon needs no closing point. A polygon wholly
    // outside one side ends up empty and stops the loop.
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
            // Called only when a and b lie on different sides of the line, so their coordinates
            // differ and the divisor is not zero.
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
    return cut;
}

} // namespace

// The edges of all the polygons go into one list, so the fill rule works across them: under the
// odd-even rule, the overlap of two polygons is a hole. Polygons of fewer than three points are
// skipped, and a non-finite point in any other empties the whole result.
QRegion ScanPolygons(std::span<const QPolygonF> polygons, Qt::FillRule rule, const QRectF& window)
{
    if (window.isEmpty())
        return {};
    // Rows run from rowLo to rowHi inclusive, columns from colLo up to but not including colHi. A
    // window from 0 to 10 gives rows 0 to 9 and columns 0 to 10 exclusive.
    const int rowLo = firstCentreAfter(window.top());
    const int rowHi = firstCentreAfter(window.bottom()) - 1;
    const int colLo = firstCentreAfter(window.left());
    const int colHi = firstCentreAfter(window.right()); // exclusive
    if (rowHi < rowLo || colHi <= colLo)
        return {};

    std::vector<TScanEdge> edges;
    auto addEdges = [&](const QPolygonF& polygon) {
        const qsizetype n = polygon.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF& p = polygon[i];
            const QPointF& q = polygon[(i + 1) % n];
            int64_t ax = toSixtyFourths(p.x()), ay = toSixtyFourths(p.y());
            int64_t bx = toSixtyFourths(q.x()), by = toSixtyFourths(q.y());
            int dir = 1;
            if (ay > by) {
                std::swap(ax, bx);
                std::swap(ay, by);
                dir = -1;
            }
            // An edge from y 0.5 to 3.5 (32 to 224) takes rows 1 to 3; one going on from 3.5
            // starts at row 4, so a shared corner counts once. A horizontal edge gets bottom = top
            // - 1 and is dropped here, which also keeps the slope's divisor from being zero.
            const int64_t top = (ay + 32) >> 6;
            const int64_t bottom = (by - 32) >> 6;
            if (bottom < top || bottom < rowLo || top > rowHi)
                continue;
            // 1024 turns 1/64 into 1/65536 pixel, and the half pixel is the bias the spans rely
            // on.
            const int64_t x0 = FixedOne / 2 + ax * 1024;
            int64_t slope = 0, x = x0;
            if (bx != ax) {
                // From (0, 0) to (3, 4) the slope is 0.75, or 49152. The first centre line is half
                // a pixel down, so x = 32768 + 24576 = 57344, which is the crossing 0.375 plus the
                // bias.
                slope = static_cast<int64_t>(double(bx - ax) / double(by - ay) * double(FixedOne));
                x = x0
                    + static_cast<int64_t>((__int128(slope) * (top * FixedOne + FixedOne / 2 - ay * 1024))
                                           >> 16);
            }
            edges.push_back({x, slope, top, bottom, dir});
        }
    };
    const QRectF far(-FarCoordinate, -FarCoordinate, 2 * FarCoordinate, 2 * FarCoordinate);
    for (const QPolygonF& polygon : polygons) {
        if (polygon.size() < 3)
            continue;
        // One far point sends the whole polygon through the cut. The cut window is 2 pixels larger
        // on each side, so the edges the cut adds along its border stay outside the wanted pixels.
        bool near = true;
        for (const QPointF& pt : polygon) {
            if (!std::isfinite(pt.x()) || !std::isfinite(pt.y()))
                return {};
            near = near && far.contains(pt);
        }
        if (near)
            addEdges(polygon);
        else
            addEdges(cutToWindow(polygon, window.adjusted(-2, -2, 2, 2)));
    }
    if (edges.empty())
        return {};
    // The scan takes edges in this order through next. From here on edges must not grow or move,
    // because active holds pointers into it.
    std::sort(edges.begin(), edges.end(),
              [](const TScanEdge& p, const TScanEdge& q) { return p.FirstRow < q.FirstRow; });

    std::vector<QRect> rects;
    std::vector<const TScanEdge*> active;
    std::vector<TCrossing> crossings;
    std::vector<std::pair<int, int>> spans, band; // [start, end) columns
    int bandTop = 0;
    // Ends the band above row bandBottom, giving one rectangle for each of its spans. An empty
    // band adds nothing, so flushing twice does no harm.
    auto flush = [&](int bandBottom) {
        for (const auto& [l, r] : band)
            rects.emplace_back(l, bandTop, r - l, bandBottom - bandTop);
        band.clear();
    };

    size_t next = 0;
    // Edges that begin above the window join at its first row; their crossing is worked out from
    // FirstRow, so nothing is lost by starting late.
    int y = int(std::max<int64_t>(edges.front().FirstRow, rowLo));
    while (y <= rowHi && (next < edges.size() || !active.empty())) {
        // With no edge active, the empty rows up to the next edge are jumped over. The band has to
        // be closed at y first, or it would stretch across the gap.
        if (active.empty() && next < edges.size() && edges[next].FirstRow > y) {
            flush(y);
            y = int(edges[next].FirstRow);
        }
        while (next < edges.size() && edges[next].FirstRow <= y)
            active.push_back(&edges[next++]);
        std::erase_if(active, [y](const TScanEdge* e) { return e->LastRow < y; });

        crossings.clear();
        for (const TScanEdge* e : active)
            crossings.push_back({e->X + e->Slope * (y - e->FirstRow), e->Dir});
        // Equal crossings may come in either order, since the span between them is empty and is
        // dropped below.
        std::sort(crossings.begin(), crossings.end(),
                  [](const TCrossing& p, const TCrossing& q) { return p.X < q.X; });

        spans.clear();
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            // Two nested squares running the same way give windings 1, 2, 1 in size, all inside.
            // Under the odd-even rule the counts are 1, 2, 3, and the middle span is a hole.
            winding += rule == Qt::WindingFill ? crossings[i].Dir : 1;
            const bool inside = rule == Qt::WindingFill ? winding != 0 : (winding & 1) != 0;
            if (!inside)
                continue;
            const int l = int(std::max<int64_t>(fixedFloor(crossings[i].X), colLo));
            const int r = int(std::min<int64_t>(fixedFloor(crossings[i + 1].X), colHi));
            if (r <= l)
                continue;
            // Spans that touch are joined, [0, 4) and [4, 9) into [0, 9), so that rows covering
            // the same pixels compare equal and the rectangles of a band never overlap.
            if (!spans.empty() && spans.back().second >= l)
                spans.back().second = std::max(spans.back().second, r);
            else
                spans.emplace_back(l, r);
        }
        // A row equal to the one above only makes the band taller: an area 10 wide and 100 high
        // ends as one rectangle, not 100.
        if (spans != band) {
            flush(y);
            band = spans;
            bandTop = y;
        }
        ++y;
    }
    flush(y);
    QRegion region;
    if (!rects.empty())
        region.setRects(rects.data(), int(rects.size()));
    return region;
}

QRegion PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule, const QRectF& bounds)
{
    // Reach of an upright rectangle without bounds. It costs no scan, so it may go far beyond
    // RegionLimit.
    static constexpr double RectLimit = 1 << 28;
    const QRectF limit(-RegionLimit, -RegionLimit, 2 * RegionLimit, 2 * RegionLimit);
    const QRectF window = bounds.isEmpty() ? limit : bounds.intersected(limit);
    const QRectF rectWindow =
        bounds.isEmpty() ? QRectF(-RectLimit, -RectLimit, 2 * RectLimit, 2 * RectLimit) : bounds;
    QPolygonF p = polygon;
    // A closing point that repeats the first is dropped, so that a closed rectangle passes the
    // four-point test below.
    if (p.size() == 5 && p.first() == p.last())
        p.removeLast();
    if (p.size() == 4) {
        // The first side may be horizontal or vertical. A NaN coordinate fails every comparison
        // and leaves the polygon to the scan, which returns an empty region.
        const bool upright =
            (p[0].y() == p[1].y() && p[1].x() == p[2].x() && p[2].y() == p[3].y() && p[3].x() == p[0].x())
            || (p[0].x() == p[1].x() && p[1].y() == p[2].y() && p[2].x() == p[3].x() && p[3].y() == p[0].y());
        if (upright) {
            // The same pixels the scan gives (centres inside), without the
            // scan, and not limited to the square.
            const QRectF r = p.boundingRect().intersected(rectWindow);
            if (r.isEmpty())
                return {};
            // Edges at 10.2 and 20.6 give 10 and 21, so columns 10 to 20 are covered.
            const int l = firstCentreAfter(r.left()), t = firstCentreAfter(r.top());
            const int rr = firstCentreAfter(r.right()), b = firstCentreAfter(r.bottom());
            return rr > l && b > t ? QRegion(l, t, rr - l, b - t) : QRegion();
        }
    }
    return ScanPolygons(std::span<const QPolygonF>(&polygon, 1), rule, window);
}

// PolygonRegion and EllipseRegion read an empty rectangle as no window, so a device without size
// leaves their regions cut by the square alone.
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
    if (window.isEmpty() || !b.intersects(window))
        return {};
    // The pixels a thin outline of the same box surrounds (TEllipseRaster),
    // row by row within the window, rows of equal runs in one band.
    const TEllipseRaster raster(b.left(), b.top(), b.right(), b.bottom());
    // Only rows inside the window are asked for, so a huge ellipse costs no more than the window's
    // height. Unlike in ScanPolygons, colHi is inclusive here.
    const int64_t rowLo = std::max<int64_t>(firstCentreAfter(window.top()), raster.FirstRow());
    const int64_t rowHi = std::min<int64_t>(firstCentreAfter(window.bottom()) - 1, raster.LastRow());
    const int64_t colLo = firstCentreAfter(window.left());
    const int64_t colHi = firstCentreAfter(window.right()) - 1;
    std::vector<QRect> rects;
    // The run 0 to -1 stands for a row without pixels; flush adds nothing for it.
    int64_t bandTop = 0, bandX0 = 0, bandX1 = -1;
    auto flush = [&](int64_t bandBottom) {
        if (bandX1 >= bandX0)
            rects.emplace_back(int(bandX0), int(bandTop), int(bandX1 - bandX0 + 1), int(bandBottom - bandTop));
    };
    for (int64_t y = rowLo; y <= rowHi; ++y) {
        int64_t x0 = 0, x1 = -1;
        if (raster.Row(y, x0, x1)) {
            x0 = std::max(x0, colLo);
            x1 = std::min(x1, colHi);
        }
        // Every empty row takes the same form, so that neighbouring empty rows compare equal and
        // start no new band.
        if (x1 < x0)
            x0 = 0, x1 = -1;
        if (x0 != bandX0 || x1 != bandX1) {
            flush(y);
            bandTop = y;
            bandX0 = x0;
            bandX1 = x1;
        }
    }
    flush(rowHi + 1);
    QRegion region;
    if (!rects.empty())
        region.setRects(rects.data(), int(rects.size()));
    return region;
}

namespace {

QRectF qtRect(const TDeviceRectF& r)
{
    return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom));
}

} // namespace

// Negative sizes count as 0 and give no window. 800 by 600 with margin 2 gives -2, -2, 802, 602.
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
    // A null pointer or a count of 0 leaves the polygon empty, and the handle returned then stands
    // for an empty region.
    QPolygonF poly;
    if (points && count > 0) {
        poly.reserve(count);
        for (int i = 0; i < count; ++i)
            poly << QPointF(points[i].X, points[i].Y);
    }
    const Qt::FillRule rule = mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    // (The polygon is shared between the two recipes, not copied.)
    auto outline = [poly, rule] {
        QPainterPath path;
        path.setFillRule(rule);
        path.addPolygon(poly);
        path.closeSubpath();
        return path;
    };
    // The outline above has to take its copy before this move empties poly. The window cuts only
    // the pixels, not the outline.
    return CreateOutlinedRegion(
        [poly = std::move(poly), rule, w = qtRect(window)] { return PolygonRegion(poly, rule, w); }, outline);
}

HRGN CreateWindowedEllipticRgn(const TDeviceRectF& box, const TDeviceRectF& window)
{
    auto outline = [b = qtRect(box).normalized()] {
        QPainterPath path;
        path.addEllipse(b);
        return path;
    };
    return CreateOutlinedRegion([b = qtRect(box), w = qtRect(window)] { return EllipseRegion(b, w); },
                                outline);
}

// Must choose shape and fill rule as ShapeRegion does, ALTERNATE here being OddEvenFill there, or
// the two would give different pixels for one shape.
HRGN CreateShapeRgn(const TRegionShape& shape)
{
    if (shape.Ellipse)
        return CreateWindowedEllipticRgn(shape.Box, shape.Window);
    return CreateWindowedPolygonRgn(shape.Points.data(), int(shape.Points.size()), ALTERNATE, shape.Window);
}

QRegion ShapeRegion(const TRegionShape& shape)
{
    if (shape.Ellipse)
        return EllipseRegion(qtRect(shape.Box), qtRect(shape.Window));
    QPolygonF poly;
    poly.reserve(qsizetype(shape.Points.size()));
    for (const TDevicePointF& p : shape.Points)
        poly << QPointF(p.X, p.Y);
    return PolygonRegion(poly, Qt::OddEvenFill, qtRect(shape.Window));
}

// The pointer is borrowed: it is good until DeleteRgn is called for the handle, and callers must
// test it for null.
TRegion* RegionFromHandle(HRGN region)
{
    return HandleRegistry::Find<TRegion>(region);
}

// The new object is left to its handle; DeleteRgn is what frees it.
HRGN CreateRegion(QRegion region)
{
    return (new TRegion(std::move(region)))->Handle();
}

HRGN CreateDeferredRegion(std::function<QRegion()> build)
{
    return (new TRegion(std::move(build)))->Handle();
}

HRGN CreateOutlinedRegion(std::function<QRegion()> build, std::function<QPainterPath()> outline)
{
    // The outline is kept after this call returns, so a recipe must hold its data by value, as the
    // ones in this unit do.
    auto* region = new TRegion(std::move(build));
    region->Outline = std::move(outline);
    return region->Handle();
}

HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Equal edges still give a valid handle, to an empty region, rather than 0.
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
    // Null or fewer than three points give a handle to an empty region. No outline is attached
    // here, unlike in CreateWindowedPolygonRgn.
    if (points && count > 2) {
        poly.reserve(count);
        for (int i = 0; i < count; ++i)
            poly << QPointF(points[i].X, points[i].Y);
    }
    const Qt::FillRule rule = mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    return CreateDeferredRegion([poly = std::move(poly), rule] { return PolygonRegion(poly, rule); });
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, TRegionCombine mode)
{
    TRegion* d = RegionFromHandle(dest);
    TRegion* ra = RegionFromHandle(a);
    if (!d || !ra)
        return RGN_ERROR;
    // A copy needs only A, so it is done before B is looked up, and the outline goes with the
    // pixels.
    if (mode == RGN_COPY) {
        d->Region() = ra->Region();
        d->Outline = ra->Outline;
        return kindOf(d->Region());
    }
    // A path made for the old pixels would not match the combined ones.
    d->Outline = nullptr;
    TRegion* rb = RegionFromHandle(b);
    if (!rb)
        return RGN_ERROR;
    // Each result is complete before it is assigned, which is why Dest may also be A or B.
    switch (mode) {
    case RGN_AND: d->Region() = ra->Region().intersected(rb->Region()); break;
    case RGN_OR: d->Region() = ra->Region().united(rb->Region()); break;
    case RGN_XOR: d->Region() = ra->Region().xored(rb->Region()); break;
    case RGN_DIFF: d->Region() = ra->Region().subtracted(rb->Region()); break;
    default: return RGN_ERROR;
    }
    return kindOf(d->Region());
}

bool PtInRegion(HRGN region, int32_t x, int32_t y)
{
    TRegion* r = RegionFromHandle(region);
    return r && r->Region().contains(QPoint(x, y));
}

int GetRgnBox(HRGN region, TRect& box)
{
    TRegion* r = RegionFromHandle(region);
    if (!r) {
        box = {};
        return RGN_ERROR;
    }
    QRect b = r->Region().boundingRect();
    // QRect's right and bottom are the last pixels inside, while a TRect ends one past them.
    if (b.isEmpty())
        box = {};
    else
        box = {b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return kindOf(r->Region());
}

bool OffsetRgn(HRGN region, int32_t dx, int32_t dy)
{
    TRegion* r = RegionFromHandle(region);
    if (!r)
        return false;
    r->Region().translate(dx, dy);
    // The new recipe wraps the old one and moves its path, so that path and pixels stay together;
    // each further call adds another wrapper.
    if (r->Outline)
        r->Outline = [shape = std::move(r->Outline), dx, dy] {
            QPainterPath path = shape();
            path.translate(dx, dy);
            return path;
        };
    return true;
}

bool EqualRgn(HRGN a, HRGN b)
{
    TRegion* ra = RegionFromHandle(a);
    TRegion* rb = RegionFromHandle(b);
    // Compares pixels only; outlines play no part, and a handle without a region equals nothing,
    // itself included.
    return ra && rb && ra->Region() == rb->Region();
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
