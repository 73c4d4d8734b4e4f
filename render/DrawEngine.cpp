// Rendering engine core: set-up, conversions, path steps, polygons, arrow
// lines and their heads, clipping.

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

// Code 7, the long dash, falls outside the table and comes back as psSolid, so a renderer that
// wants real long dashes has to test for it first, as DrawArrowLine does.
TPenStyle PenStyleOf(int code)
{
    static constexpr TPenStyle table[7] = {psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear,
                                           psInsideFrame};
    return code >= 0 && code < 7 ? table[code] : psSolid;
}

TQVDrawEngine::TQVDrawEngine()
    : ScratchBitmap(std::make_unique<TBitmap>(1, 1))
    , placeholder_(std::make_unique<TBitmap>(1, 1))
{
    // Drawing before SetCanvas then lands on a one-pixel surface owned by the engine instead of
    // going through a null pointer.
    Canvas = &placeholder_->Canvas();
}

TQVDrawEngine::~TQVDrawEngine()
{
    // ClipRegion is borrowed and is not freed here. After RestoreClip it holds this same handle,
    // so deleting both would free one region twice.
    if (SavedClipRegion != 0)
        DeleteRgn(SavedClipRegion);
}

// The canvas is borrowed and must outlive the drawing done through it. Geometric pens are switched
// on for each canvas handed over here.
void TQVDrawEngine::SetCanvas(TCanvas& canvas)
{
    Canvas = &canvas;
    Canvas->SetGeometricPens(true);
}

// ---- conversions ---------------------------------------------------------------

void TQVDrawEngine::ConvertPoint(double& x, double& y, double& z) const
{
    // Calling an empty std::function throws, so this test is what leaves coordinates unchanged
    // while no converter is installed. The three methods below rely on the same test.
    if (OnConvertPoint)
        OnConvertPoint(x, y, z);
}

void TQVDrawEngine::ConvertDim(double& value) const
{
    if (OnConvertDim)
        OnConvertDim(value);
}

void TQVDrawEngine::DeConvertPoint(double& x, double& y, double& z) const
{
    if (OnDeConvertPoint)
        OnDeConvertPoint(x, y, z);
}

void TQVDrawEngine::DeConvertDim(double& value) const
{
    if (OnDeConvertDim)
        OnDeConvertDim(value);
}

double TQVDrawEngine::ConvertedDim(double value) const
{
    ConvertDim(value);
    return value;
}

double TQVDrawEngine::DeConvertedDim(double value) const
{
    DeConvertDim(value);
    return value;
}

// Z is cleared before the conversion, not after it, because the callback receives all three
// coordinates and is free to let Z shift X and Y.
TDoublePoint TQVDrawEngine::ConvertedPoint(const TDoublePoint& p, bool keepZ) const
{
    TDoublePoint q = p;
    if (!keepZ)
        q.Z = 0;
    ConvertPoint(q.X, q.Y, q.Z);
    return q;
}

TPoint TQVDrawEngine::DevicePoint(const TDoublePoint& p, bool keepZ) const
{
    return RoundPoint(ConvertedPoint(p, keepZ));
}

// ---- path steps -----------------------------------------------------------------

void TQVDrawEngine::MoveToPoint(const TDoublePoint& p)
{
    TPoint d = DevicePoint(p);
    Canvas->MoveTo(d.X, d.Y);
}

// Draws from the canvas's current position, so a MoveToPoint or an earlier step must have set the
// start.
void TQVDrawEngine::LineToPoint(const TDoublePoint& p)
{
    TPoint d = DevicePoint(p);
    Canvas->LineTo(d.X, d.Y);
}

// Takes device coordinates and merely rounds them, unlike MoveToPoint, which converts from world
// millimetres first. Mixing the two up compiles without complaint.
void TQVDrawEngine::MoveToXY(double x, double y)
{
    Canvas->MoveTo(Round(x), Round(y));
}

void TQVDrawEngine::LineToXY(double x, double y)
{
    Canvas->LineTo(Round(x), Round(y));
}

// Despite the plain doubles these are world coordinates and are converted. The curve starts at the
// current position; the points are two controls and the end.
void TQVDrawEngine::BezierTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    TPoint pts[3] = {DevicePoint(DoublePoint(x1, y1), false), DevicePoint(DoublePoint(x2, y2), false),
                     DevicePoint(DoublePoint(x3, y3), false)};
    Canvas->PolyBezierTo(pts, 3);
}

// Device coordinates again: the box is rounded, not converted.
void TQVDrawEngine::EllipseXY(double left, double top, double right, double bottom)
{
    TRect r = RoundToRect(left, top, right, bottom);
    Canvas->Ellipse(r.Left, r.Top, r.Right, r.Bottom);
}

void TQVDrawEngine::RectangleXY(double left, double top, double right, double bottom)
{
    TRect r = RoundToRect(left, top, right, bottom);
    Canvas->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

// ---- polygons, polylines and regions -------------------------------------------------

namespace {

// How far beyond the canvas a hit region reaches.
constexpr double RegionMargin = 2048;

TDeviceRectF RegionWindowOf(const TCanvas& canvas)
{
    const TSize s = canvas.Size();
    return DeviceRegionWindow(s.cx, s.cy, RegionMargin);
}

} // namespace

HRGN TQVDrawEngine::boundedPolygonRegion(const TPoint* points, int count) const
{
    std::vector<TDevicePointF> poly;
    // A negative count cast to size_t would ask for an enormous reserve, hence the floor at 0; the
    // loop then adds nothing.
    poly.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        poly.push_back({double(points[i].X), double(points[i].Y)});
    // ALTERNATE makes a part that a self-crossing outline covers twice count as outside the
    // region.
    return CreateWindowedPolygonRgn(poly.data(), int(poly.size()), ALTERNATE, RegionWindowOf(*Canvas));
}

HRGN TQVDrawEngine::boundedEllipticRegion(int64_t left, int64_t top, int64_t right, int64_t bottom) const
{
    const TDeviceRectF box{double(left), double(top), double(right), double(bottom)};
    return CreateWindowedEllipticRgn(box, RegionWindowOf(*Canvas));
}

void TQVDrawEngine::CircleDrawnShape(const TDoublePoint& centre, double radius, TRegionShape& shape) const
{
    // The box and window boundedEllipticRegion makes the region of.
    const TRect box = CircleBox(centre, radius);
    shape.Ellipse = true;
    // The shape may have been used for a polygon before, so its old points are dropped.
    shape.Points.clear();
    shape.Box = {double(box.Left), double(box.Top), double(box.Right), double(box.Bottom)};
    shape.Window = RegionWindowOf(*Canvas);
}

// Z is dropped here, whereas closedOutline keeps it. Where the converter uses Z, this region can
// therefore differ from the one PolygonWithRegion makes for the same points.
HRGN TQVDrawEngine::CreatePolygonRegion(const TDoublePointArr& points) const
{
    std::vector<TPoint> dev;
    dev.reserve(points.size());
    for (const TDoublePoint& p : points)
        dev.push_back(DevicePoint(p, false));
    return boundedPolygonRegion(dev.data(), int(dev.size()));
}

HRGN TQVDrawEngine::CreateQuadRegion(const TDoublePoint& p1, const TDoublePoint& p2,
                                     const TDoublePoint& p3, const TDoublePoint& p4) const
{
    return CreatePolygonRegion({p1, p2, p3, p4});
}

namespace {

// The closed device outline the polygon renderers draw and bound.
std::vector<TPoint> closedOutline(const TQVDrawEngine& engine, const TDoublePointArr& points)
{
    std::vector<TPoint> dev;
    dev.reserve(points.size() + 1);
    for (const TDoublePoint& p : points)
        dev.push_back(engine.DevicePoint(p));
    // front() of an empty vector is undefined, so callers must turn away an empty list first, as
    // both do. A triangle yields four points, the last equal to the first.
    dev.push_back(dev.front());
    return dev;
}

} // namespace

// Region is read as well as written: 0 asks for a hit region of the drawn outline, while any other
// value is left alone and no region is made. An empty list draws nothing and leaves Region as it
// was.
void TQVDrawEngine::PolygonWithRegion(const TDoublePointArr& points, HRGN& region)
{
    if (points.empty())
        return;
    const std::vector<TPoint> dev = closedOutline(*this, points);
    Canvas->Polygon(dev.data(), int(dev.size()));
    if (region == 0)
        region = boundedPolygonRegion(dev.data(), int(dev.size()));
}

HRGN TQVDrawEngine::PolygonDrawnRegion(const TDoublePointArr& points) const
{
    TRegionShape shape;
    if (!PolygonDrawnShape(points, shape))
        return 0;
    return CreateShapeRgn(shape);
}

bool TQVDrawEngine::PolygonDrawnShape(const TDoublePointArr& points, TRegionShape& shape) const
{
    // On false the shape keeps its earlier contents, so the result must be tested before the shape
    // is used.
    if (points.empty())
        return false;
    // The points boundedPolygonRegion makes the drawn outline's region of.
    const std::vector<TPoint> dev = closedOutline(*this, points);
    shape.Ellipse = false;
    shape.Points.clear();
    shape.Points.reserve(dev.size());
    for (const TPoint& p : dev)
        shape.Points.push_back({double(p.X), double(p.Y)});
    shape.Window = RegionWindowOf(*Canvas);
    return true;
}

// Each point is overwritten with its converted value, so passing the same array twice would
// convert it twice. Callers holding points they still need hand in a copy.
void TQVDrawEngine::PolylinePoints(TDoublePointArr& points)
{
    std::vector<TPoint> dev;
    dev.reserve(points.size());
    for (TDoublePoint& p : points) {
        ConvertPoint(p.X, p.Y, p.Z);
        dev.push_back(RoundPoint(p));
    }
    Canvas->Polyline(dev.data(), int(dev.size()));
}

void TQVDrawEngine::DrawPoints(const TDoublePointArr& points, bool filled)
{
    if (filled) {
        // Any nonzero value tells PolygonWithRegion to make no region. Starting from 0 would
        // create one that nobody here keeps or deletes. The 1 is not a real handle and must not be
        // used as one.
        HRGN none = 1;
        PolygonWithRegion(points, none);
    } else {
        TDoublePointArr copy = points;
        PolylinePoints(copy);
    }
}

// ---- arrow lines --------------------------------------------------------------------

namespace {

bool HeadAtEnd(int arrowStyle)
{
    return arrowStyle == rsRightSolid || arrowStyle == rsBothSolid || arrowStyle == rsRightLight ||
           arrowStyle == rsBothLight;
}

bool HeadAtStart(int arrowStyle)
{
    return arrowStyle == rsLeftSolid || arrowStyle == rsBothSolid || arrowStyle == rsLeftLight ||
           arrowStyle == rsBothLight;
}

// Relies on the order of TRowStyle: the solid styles are 1 to 3, so rsNone (0) and the light
// styles (4 to 6) give false. New styles must not be put between them.
bool SolidHeads(int arrowStyle)
{
    return arrowStyle >= rsRightSolid && arrowStyle <= rsBothSolid;
}

// The heads the arrow style puts on the line from (x1, y1) to (x2, y2), in a
// solid pen, filled in COLOR or, hollow, in white.
void DrawArrowHeads(TQVDrawEngine& engine, TColor color, double x1, double y1, double x2, double y2,
                    int arrowStyle, double headLength, double headHalfWidth, bool hollowHeads)
{
    TCanvas& c = *engine.Canvas;
    // The heads are outlined solid even on a dashed line. Pen and brush stay this way afterwards,
    // so a line drawn later needs its own style set again.
    c.Pen().Style = psSolid;
    c.Brush().Style = bsSolid;
    c.Brush().Color = hollowHeads ? clWhite : color;
    const bool filled = SolidHeads(arrowStyle);
    // DrawArrowHead puts the tip at its second point, so the head at the start is drawn with the
    // ends swapped.
    if (HeadAtStart(arrowStyle))
        engine.DrawArrowHead(filled, x2, y2, x1, y1, headLength, headHalfWidth);
    if (HeadAtEnd(arrowStyle))
        engine.DrawArrowHead(filled, x1, y1, x2, y2, headLength, headHalfWidth);
}

} // namespace

// The heads come first and the line is drawn over them, up to the very tips. DrawArrowLineXY works
// the other way round, so there a filled hollow head covers the end of the line with white.
void TQVDrawEngine::DrawArrowLine(const TDoublePoint& p1, const TDoublePoint& p2, TColor color,
                                  int width, int penStyle, int arrowStyle, double headLength,
                                  double headHalfWidth, bool hollowHeads)
{
    TCanvas& c = *Canvas;
    c.Pen().Color = color;
    c.Pen().SetWidth(width);
    DrawArrowHeads(*this, color, p1.X, p1.Y, p2.X, p2.Y, arrowStyle, headLength, headHalfWidth,
                   hollowHeads);
    c.Brush().Color = clNone;
    c.Brush().Style = bsClear;
    // PenStyleOf would turn this code into one unbroken line, so the dashes are laid one by one
    // with a solid pen.
    if (penStyle == PenStyleLongDash) {
        c.Pen().Style = psSolid;
        layLongDash(p1, p2);
    } else {
        c.Pen().Style = PenStyleOf(penStyle);
        MoveToPoint(p1);
        LineToPoint(p2);
    }
}

void TQVDrawEngine::DrawArrowLineXY(TColor color, int width, double x1, double y1, double x2,
                                    double y2, int penStyle, int arrowStyle, double headLength,
                                    double headHalfWidth, bool hollowHeads)
{
    TCanvas& c = *Canvas;
    c.Pen().Color = color;
    c.Pen().SetWidth(width);
    c.Brush().Color = clNone;
    c.Brush().Style = bsClear;
    // The line's pen style has to be in force before the line is drawn, since DrawArrowHeads
    // switches the pen to solid afterwards and leaves it so.
    c.Pen().Style = PenStyleOf(penStyle);
    MoveToPoint(DoublePoint(x1, y1));
    LineToPoint(DoublePoint(x2, y2));
    DrawArrowHeads(*this, color, x1, y1, x2, y2, arrowStyle, headLength, headHalfWidth, hollowHeads);
}

// Intersects the clip box with the surface: a clip from 10 to 300 on a canvas 200 wide gives 10 to
// 200. False means either that no limit is known or that the intersection is empty, and
// layLongDash then lays the whole segment.
bool TQVDrawEngine::visibleBox(TRect& box) const
{
    TRect clip;
    // The error code and NULLREGION both fail this test, so an empty clip is treated like no clip
    // and the surface size alone decides.
    const bool clipped = Canvas->GetClipBox(clip) > NULLREGION;
    const TSize size = Canvas->Size();
    const bool bounded = size.cx > 0 && size.cy > 0;
    if (!clipped && !bounded)
        return false;
    if (clipped && bounded) {
        box.Left = std::max(clip.Left, 0);
        box.Top = std::max(clip.Top, 0);
        box.Right = std::min(clip.Right, size.cx);
        box.Bottom = std::min(clip.Bottom, size.cy);
    } else if (clipped) {
        box = clip;
    } else {
        box = {0, 0, size.cx, size.cy};
    }
    return !box.IsEmpty();
}

namespace {

// Parameter range [t0, t1] of the device segment a→b inside Box (Liang-Barsky);
// false when it misses the box.
bool ClipSegment(double ax, double ay, double bx, double by, const TRect& box, double margin,
                 double& t0, double& t1)
{
    t0 = 0;
    t1 = 1;
    const double dx = bx - ax;
    const double dy = by - ay;
    // One entry for each box edge (left, right, top, bottom); the segment is on the inner side of
    // an edge where p * t <= q. For x from 0 to 100, a box from 20 to 60 and margin 2, the left
    // edge gives -18 / -100 = 0.18 for t0 and the right edge 62 / 100 = 0.62 for t1.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - (box.Left - margin), (box.Right + margin) - ax, ay - (box.Top - margin),
                         (box.Bottom + margin) - ay};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge: dividing would fail, and it lies either wholly
        // outside or is not limited by the edge at all.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        // A negative p means the segment enters across this edge, which raises t0; a positive p
        // means it leaves, which lowers t1. Once they cross, nothing of it is inside.
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    return std::isfinite(t0) && std::isfinite(t1);
}

} // namespace

void TQVDrawEngine::layLongDash(const TDoublePoint& p1, const TDoublePoint& p2)
{
    // Dash and gap lengths are world millimetres, so the walk is done in world points and
    // converted at each step. An infinite or NaN length has no usable end and draws nothing.
    const double length = PointDistance(p1, p2, true);
    if (!std::isfinite(length))
        return;
    // Only the periods that can reach the visible part of the canvas are laid,
    // so a huge segment costs no more than a short one.
    TDoublePoint c = p1;
    double lastVisible = length;
    TRect box;
    if (length > 0 && visibleBox(box)) {
        const TDoublePoint d1 = ConvertedPoint(p1);
        const TDoublePoint d2 = ConvertedPoint(p2);
        // The margin keeps dashes whose centre line is just outside the box but whose pen width
        // reaches into it.
        const double margin = Canvas->Pen().Width() + 2;
        double t0 = 0;
        double t1 = 1;
        if (!ClipSegment(d1.X, d1.Y, d2.X, d2.Y, box, margin, t0, t1))
            return;
        // Whole periods are skipped so that the dashes stay where a walk from P1 would put them,
        // whatever part is visible. With length 100 and t0 = 0.5, 50 / 2.75 is 18.18, so 18
        // periods are skipped and the walk starts at 49.5 mm. The device parameters t0 and t1 are
        // applied to the world length, which presumes a conversion that keeps proportions along a
        // line.
        const double period = LongDashLength + LongDashGap;
        const double skip = std::floor(t0 * length / period);
        if (skip > 0) {
            const double s = skip * period / length;
            c = {p1.X + (p2.X - p1.X) * s, p1.Y + (p2.Y - p1.Y) * s, p1.Z + (p2.Z - p1.Z) * s};
        }
        // One period more than the visible end, so that the dash reaching the edge is still laid.
        lastVisible = t1 * length + period;
    }
    // One advance of D from C towards P2; true when it reached P2.
    auto advance = [&](double d) {
        const double rest = PointDistance(c, p2, true);
        // Snapping to P2 keeps the last step from overshooting and avoids a division by zero when
        // C is already there.
        if (SamePoint(c, p2) || rest < d) {
            c = p2;
            return true;
        }
        const double f = d / rest;
        c = {c.X + (p2.X - c.X) * f, c.Y + (p2.Y - c.Y) * f, c.Z + (p2.Z - c.Z) * f};
        return false;
    };
    // A 5 mm segment gets dashes from 0 to 2 and from 2.75 to 4.75; the next gap needs 0.75 with
    // 0.25 left, so it reaches P2 and the loop ends. A segment of no length still gets one move
    // and one line to the same point.
    for (;;) {
        MoveToPoint(c);
        const bool end = advance(LongDashLength);
        LineToPoint(c);
        if (end || advance(LongDashGap))
            break;
        if (length - PointDistance(c, p2, true) > lastVisible)
            break;
    }
}

void TQVDrawEngine::DrawScreenArrowLine(int x1, int y1, int x2, int y2, TColor color, int width,
                                        int penStyle, int arrowStyle)
{
    TCanvas& c = *Canvas;
    c.Pen().Color = color;
    c.Pen().SetWidth(width);
    c.Brush().Style = bsSolid;
    c.Brush().Color = color;
    // The end points are already pixels, but the head is sized in millimetres and must be
    // converted. At 4 pixels per millimetre it is 14 long and 5 (4.8 rounded) in half width. At a
    // small scale either can round to 0, and DrawScreenArrowHead then draws nothing.
    const int headLength = Round(ConvertedDim(3.5));
    const int headHalfWidth = Round(ConvertedDim(1.2));
    const bool filled = SolidHeads(arrowStyle);
    // Half width comes before length here, the reverse of DrawArrowHead's order.
    if (HeadAtStart(arrowStyle))
        DrawScreenArrowHead(x2, y2, x1, y1, headHalfWidth, headLength, filled);
    if (HeadAtEnd(arrowStyle))
        DrawScreenArrowHead(x1, y1, x2, y2, headHalfWidth, headLength, filled);
    c.Brush().Color = clNone;
    c.Brush().Style = bsClear;
    c.Pen().Style = PenStyleOf(penStyle);
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
}

void TQVDrawEngine::DrawScreenArrowLineXY(TColor color, int width, double x1, double y1, double x2,
                                          double y2, int penStyle, int arrowStyle)
{
    DrawScreenArrowLine(Round(x1), Round(y1), Round(x2), Round(y2), color, width, penStyle, arrowStyle);
}

void TQVDrawEngine::DrawPolylineArrows(const TDoublePointArr& points, TColor color, int width,
                                       int penStyle, int arrowStyle)
{
    // The heads take their direction from the first and last segments, so points[1] and points[n -
    // 2] must exist.
    if (points.size() < 2)
        return;
    TCanvas& c = *Canvas;
    c.Pen().Color = color;
    c.Pen().SetWidth(width);
    c.Pen().Style = psSolid;
    c.Brush().Style = bsSolid;
    c.Brush().Color = color;
    constexpr double headLength = 5;
    constexpr double headHalfWidth = 3;
    const bool filled = SolidHeads(arrowStyle);
    const size_t n = points.size();
    if (HeadAtEnd(arrowStyle)) {
        const TDoublePoint& tail = points[n - 2];
        const TDoublePoint& tip = points[n - 1];
        DrawArrowHead(filled, tail.X, tail.Y, tip.X, tip.Y, headLength, headHalfWidth);
    }
    if (HeadAtStart(arrowStyle)) {
        const TDoublePoint& tail = points[1];
        const TDoublePoint& tip = points[0];
        DrawArrowHead(filled, tail.X, tail.Y, tip.X, tip.Y, headLength, headHalfWidth);
    }
    c.Brush().Color = clNone;
    c.Brush().Style = bsClear;
    c.Pen().Color = color;
    c.Pen().SetWidth(width);
    c.Pen().Style = PenStyleOf(penStyle);
    // PolylinePoints overwrites its argument with device coordinates, and the caller's points are
    // to stay in millimetres.
    TDoublePointArr copy = points;
    PolylinePoints(copy);
}

// Works in world coordinates: the tip is at (x2, y2), and A and B are the back corners. The head
// is built along an axis and then turned about the tip. From (0, 0) to (10, 0) with length 3.5 and
// half width 1.2 the corners are (6.5, -1.2) and (6.5, 1.2).
void TQVDrawEngine::DrawArrowHead(bool filled, double x1, double y1, double x2, double y2,
                                  double headLength, double headHalfWidth)
{
    // Coinciding points have no direction, so no head can be placed.
    if (x1 == x2 && y1 == y2)
        return;
    const double l = headLength;
    const double w = headHalfWidth;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const TDoublePoint tip = DoublePoint(x2, y2);
    // The head of a segment along an axis, pointing in the direction of the
    // axis (Horizontal) with the sign of the step.
    auto horizontalHead = [&](bool right, TDoublePoint& a, TDoublePoint& b) {
        const double back = right ? -l : l;
        a = DoublePoint(x2 + back, y2 - w);
        b = DoublePoint(x2 + back, y2 + w);
    };
    auto verticalHead = [&](bool up, TDoublePoint& a, TDoublePoint& b) {
        const double back = up ? -l : l;
        a = DoublePoint(x2 - w, y2 + back);
        b = DoublePoint(x2 + w, y2 + back);
    };
    TDoublePoint a;
    TDoublePoint b;
    if (dy == 0) {
        horizontalHead(dx > 0, a, b);
    } else if (dx == 0) {
        verticalHead(dy > 0, a, b);
    } else {
        const double slope = std::atan(std::fabs(dy) / std::fabs(dx));
        // With equal signs the head starts horizontal and turns by the slope; with opposite signs
        // it starts vertical and turns by the rest of the right angle, so both cases turn the same
        // way. Towards (3, 4) that is 53.13 degrees from horizontal, towards (-3, 4) it is 36.87
        // degrees from vertical.
        if ((dx > 0) == (dy > 0)) {
            horizontalHead(dx > 0, a, b);
            RotatePoint(tip, a, a, slope);
            RotatePoint(tip, b, b, slope);
        } else {
            verticalHead(dy > 0, a, b);
            RotatePoint(tip, a, a, pi / 2 - slope);
            RotatePoint(tip, b, b, pi / 2 - slope);
        }
    }
    // The tip stands in the middle so that the open form draws the two sides meeting there and
    // leaves the back open; the filled form is closed by closedOutline.
    TDoublePointArr head = {a, tip, b};
    if (filled) {
        HRGN none = 1;
        PolygonWithRegion(head, none);
    } else {
        PolylinePoints(head);
    }
}

void TQVDrawEngine::DrawScreenArrowHead(int x1, int y1, int x2, int y2, int headHalfWidth,
                                        int headLength, bool filled)
{
    if ((x1 == x2 && y1 == y2) || headHalfWidth == 0 || headLength == 0)
        return;
    const int64_t l = headLength;
    const int64_t w = headHalfWidth;
    // The difference of two 32-bit coordinates can exceed 32 bits, so the arithmetic is done in 64
    // bits and the corners are clamped on the way back.
    const int64_t dx = int64_t(x2) - x1;
    const int64_t dy = int64_t(y2) - y1;
    const TPoint tip = Point(x2, y2);
    auto clamp = [](int64_t v) {
        return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    auto horizontalHead = [&](bool right, TPoint& a, TPoint& b) {
        const int64_t back = right ? -l : l;
        a = Point(clamp(x2 + back), clamp(y2 - w));
        b = Point(clamp(x2 + back), clamp(y2 + w));
    };
    auto verticalHead = [&](bool down, TPoint& a, TPoint& b) {
        const int64_t back = down ? -l : l;
        a = Point(clamp(x2 - w), clamp(y2 + back));
        b = Point(clamp(x2 + w), clamp(y2 + back));
    };
    TPoint a;
    TPoint b;
    if (dy == 0) {
        horizontalHead(dx > 0, a, b);
    } else if (dx == 0) {
        verticalHead(dy > 0, a, b);
    } else {
        const double angle = std::atan(std::fabs(double(dy)) / std::fabs(double(dx)));
        // RotateDevicePoint takes whole tenths of a degree, so 900 is a right angle. Towards (30,
        // 40) the angle is 531 and the horizontal head is turned by -531; towards (-30, 40) the
        // vertical head is turned by -369. The sign is opposite to DrawArrowHead's because device
        // Y grows downwards.
        const int tenths = Round(angle * 180 / pi * 10);
        if ((dx > 0) == (dy > 0)) {
            horizontalHead(dx > 0, a, b);
            RotateDevicePoint(-tenths, tip, a, a);
            RotateDevicePoint(-tenths, tip, b, b);
        } else {
            verticalHead(dy > 0, a, b);
            RotateDevicePoint(-(900 - tenths), tip, a, a);
            RotateDevicePoint(-(900 - tenths), tip, b, b);
        }
    }
    TPoint head[3] = {a, tip, b};
    if (filled) {
        TPoint closed[4] = {a, tip, b, a};
        Canvas->Polygon(closed, 4);
    } else {
        Canvas->Polyline(head, 3);
    }
}

// ---- clipping ---------------------------------------------------------------------------

void TQVDrawEngine::SetClipRegion(HRGN region)
{
    ClipRegion = region;
    Canvas->SelectClipRgn(region);
}

// Narrows the present clip and remembers the one before it for RestoreClip. There is one level of
// memory: a second call before RestoreClip discards the first saved copy. ClipRegion itself is not
// changed.
void TQVDrawEngine::IntersectClip(HRGN region)
{
    if (SavedClipRegion != 0) {
        DeleteRgn(SavedClipRegion);
        SavedClipRegion = 0;
    }
    // A clip set on the canvas without SetClipRegion is not noticed here while ClipRegion is 0, so
    // RestoreClip would not bring it back.
    if (ClipRegion != 0) {
        // GetClipRgn fills an existing region, so an empty one is made to receive the copy. A
        // result other than 1 means no clip was copied, and the handle is freed at once.
        SavedClipRegion = CreateRectRgn(0, 0, 0, 0);
        if (Canvas->GetClipRgn(SavedClipRegion) != 1) {
            DeleteRgn(SavedClipRegion);
            SavedClipRegion = 0;
        }
    }
    Canvas->ExtSelectClipRgn(region, RGN_AND);
}

void TQVDrawEngine::RestoreClip()
{
    // The saved copy is kept, not deleted: ClipRegion now refers to it, and the engine frees it at
    // the next IntersectClip or on destruction. With nothing saved this passes 0, which takes the
    // clip away.
    SetClipRegion(SavedClipRegion);
}

// ---- world primitives -------------------------------------------------------------------

void TQVDrawEngine::DrawSegment(const TDoublePoint& p1, const TDoublePoint& p2)
{
    MoveToPoint(p1);
    LineToPoint(p2);
}

// The four points are complete in themselves; unlike BezierTo, the curve does not depend on the
// current position, and Z takes part in the conversion.
void TQVDrawEngine::DrawBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                               const TDoublePoint& p3)
{
    TPoint pts[4] = {DevicePoint(p0), DevicePoint(p1), DevicePoint(p2), DevicePoint(p3)};
    Canvas->PolyBezier(pts, 4);
}

void TQVDrawEngine::DrawRotatedEllipse(const TDoublePoint& centre, double rx, double ry, double angle)
{
    // Centre and radii are converted once and the outline is computed in pixels, so the turn
    // happens in device space.
    const TDoublePoint c = ConvertedPoint(centre);
    const double drx = ConvertedDim(rx);
    const double dry = ConvertedDim(ry);
    const double sa = std::sin(angle);
    const double ca = std::cos(angle);
    TPoint pts[501];
    for (int i = 0; i <= 500; ++i) {
        const double t = i / 500.0 * 2 * pi;
        const double ex = std::cos(t) * drx;
        const double ey = std::sin(t) * dry;
        // At angle 0 the first point lies drx to the left of the centre. A positive angle turns
        // the ellipse counterclockwise as seen, since device Y grows downwards: at a quarter turn
        // that point lies drx below the centre.
        pts[i] = RoundXY(c.X - ex * ca + ey * sa, c.Y + ex * sa + ey * ca);
    }
    // The sine and cosine of a full turn are not exact and could round to a neighbouring pixel, so
    // the start point is copied to close the outline.
    pts[500] = pts[0];
    Canvas->Polygon(pts, 501);
}

void TQVDrawEngine::FillWorldRect(const TDoubleRect& r, TColor color, TBrushStyle brushStyle)
{
    Canvas->Brush().Color = color;
    Canvas->Brush().Style = brushStyle;
    const TPoint a = DevicePoint(DoublePoint(r.Left, r.Top), false);
    const TPoint b = DevicePoint(DoublePoint(r.Right, r.Bottom), false);
    // World Y grows upwards and device Y usually downwards, so conversion can swap the corners;
    // min and max put them back in order. The brush keeps the new colour and style afterwards.
    Canvas->FillRect({std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)});
}

} // namespace orvane
