// Rendering engine: filled polygons, circles with their hatch, dots and
// crosses, ellipses and arcs as Bezier paths, the general path.

#include "render/DrawEngine.h"

#include "geometry/Bezier.h"
#include "geometry/EllipseArcs.h"
#include "geometry/Intersections.h"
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

// Selects a pattern brush made from a bitmap for as long as it lives and
// gives the canvas its previous brush back afterwards.
class TPatternBrushScope {
public:
    // The canvas reference is kept until the destructor runs, so the canvas must outlive the
    // scope. A null or empty pattern leaves the scope inactive, and the brush is then touched
    // neither here nor at the end.
    TPatternBrushScope(TCanvas& canvas, const TBitmap* pattern)
        : canvas_(canvas)
        , active_(pattern != nullptr && !pattern->Empty())
    {
        if (active_) {
            saved_ = canvas.Brush().Bitmap;
            // The brush gets its own copy of the pattern, so it does not depend on how long the
            // caller's bitmap lives.
            canvas.Brush().Bitmap = std::make_shared<TBitmap>(*pattern);
        }
    }
    ~TPatternBrushScope()
    {
        if (active_)
            canvas_.Brush().Bitmap = saved_;
    }
    // A copy would put the saved bitmap back a second time, perhaps over a brush set in between.
    TPatternBrushScope(const TPatternBrushScope&) = delete;
    TPatternBrushScope& operator=(const TPatternBrushScope&) = delete;

private:
    TCanvas& canvas_;
    bool active_;
    std::shared_ptr<const TBitmap> saved_;
};

// Copies a chain into world points. The extra count only reserves room, so that CloseArc can
// append its closing points without another allocation; the returned array holds just the chain.
TDoublePointArr ToPointArr(const T2DPointArray& chain, size_t extra)
{
    TDoublePointArr out;
    out.reserve(chain.size() + extra);
    for (const T2DPoint& p : chain)
        out.push_back(DoublePoint(p.X, p.Y));
    return out;
}

} // namespace

void TQVDrawEngine::DrawFilledPolygon(const TDoublePointArr& points, TColor color, int width,
                                      int penStyle, TColor brushColor, TBrushStyle brushStyle,
                                      HRGN& region, const TBitmap* pattern)
{
    TCanvas& c = *Canvas;
    c.Pen().Color = color;
    c.Pen().SetWidth(width);
    c.Pen().Style = PenStyleOf(penStyle);
    c.Brush().Color = brushColor;
    c.Brush().Style = brushStyle;
    // The scope has to stay alive across PolygonWithRegion, because its destructor takes the
    // pattern off the brush again.
    TPatternBrushScope brush(c, pattern);
    PolygonWithRegion(points, region);
}

void TQVDrawEngine::DrawCircle(TColor penColor, int width, double x, double y, double radius,
                               int penStyle, TColor brushColor, TBrushStyle brushStyle, HRGN& region,
                               int /*reserved*/, bool hatched)
{
    DrawCirclePoint(DoublePoint(x, y), penColor, radius, width, penStyle, brushColor, brushStyle,
                    region, hatched);
}

// Draws the circle with the given pen and brush, makes the region if the caller has none, and
// then, if asked, lays 45 degree hatch lines clipped to that region. A region handed in by the
// caller is kept and also serves as the hatch clip.
void TQVDrawEngine::DrawCirclePoint(const TDoublePoint& center, TColor penColor, double radius,
                                    int width, int penStyle, TColor brushColor,
                                    TBrushStyle brushStyle, HRGN& region, bool hatched)
{
    TCanvas& c = *Canvas;
    c.Pen().Style = PenStyleOf(penStyle);
    c.Pen().SetWidth(width);
    c.Pen().Color = penColor;
    c.Brush().Color = brushColor;
    c.Brush().Style = brushStyle;
    const TRect box = CircleBox(center, radius);
    c.Ellipse(box.Left, box.Top, box.Right, box.Bottom);
    if (region == 0)
        region = boundedEllipticRegion(box.Left, box.Top, box.Right, box.Bottom);
    // Without a usable region there is nothing to clip the hatch to, so the method ends here,
    // before the clip of the canvas is changed.
    if (!hatched || region == 0 || region == 1)
        return;
    const TDoublePoint d = ConvertedPoint(center);

    // The hatch stays inside the circle and inside whatever clip the caller
    // had; that clip is given back afterwards.
    TRgnOwner saved(CreateRectRgn(0, 0, 0, 0));
    // GetClipRgn returns 1 only when a clip region is set. The two cases need different calls: an
    // existing clip is intersected with the circle, while with none the circle's region becomes
    // the clip.
    const bool hadClip = c.GetClipRgn(saved) == 1;
    if (hadClip)
        c.ExtSelectClipRgn(region, RGN_AND);
    else
        c.SelectClipRgn(region);

    // Hatch line k is the horizontal chord at height -R + k·Step below the
    // centre, turned by 45 degrees about the centre: its signed distance from
    // the centre along the normal (-sin 45, cos 45) is -R + k·Step. Only the
    // lines that can cross the visible box are drawn.
    constexpr double step = 1.2;
    const double lastK = std::floor((2 * radius + step) / step);
    double kFrom = 0;
    double kTo = lastK;
    TRect vis;
    // The bound needs the inverse conversion; an owner that installed none
    // (or a mismatched one) gets the whole hatch.
    double bx = d.X, by = d.Y, bz = 0;
    DeConvertPoint(bx, by, bz);
    // The centre is converted to the device and back and must return to where it started. The
    // tolerance grows with the coordinate: at 99 it is 0.001 * 100 = 0.1.
    const bool inverts = std::fabs(bx - center.X) <= 1e-3 * (1 + std::fabs(center.X)) &&
                         std::fabs(by - center.Y) <= 1e-3 * (1 + std::fabs(center.Y));
    if (inverts && visibleBox(vis)) {
        const double s = std::sqrt(0.5);
        double lo = INFINITY;
        double hi = -INFINITY;
        const double cornersX[4] = {double(vis.Left), double(vis.Right), double(vis.Right), double(vis.Left)};
        const double cornersY[4] = {double(vis.Top), double(vis.Top), double(vis.Bottom), double(vis.Bottom)};
        for (int i = 0; i < 4; ++i) {
            double x = cornersX[i];
            double y = cornersY[i];
            double z = 0;
            DeConvertPoint(x, y, z);
            // The signed distance of a visible corner from the centre along the hatch normal. The
            // smallest and largest of the four bound the lines that can reach the visible box.
            const double dist = -(x - center.X) * s + (y - center.Y) * s;
            lo = std::min(lo, dist);
            hi = std::max(hi, dist);
        }
        if (std::isfinite(lo) && std::isfinite(hi)) {
            // Solves -R + k * step for k at both bounds, with one spare line on each side, and
            // stays within 0 to lastK. With radius 5, lo = -1 and hi = 2, kFrom is floor(4 / 1.2)
            // - 1 = 2 and kTo is ceil(7 / 1.2) + 1 = 7. If the box lies wholly to one side of the
            // circle, kFrom can exceed kTo and no line is drawn.
            kFrom = std::max(kFrom, std::floor((lo + radius) / step) - 1);
            kTo = std::min(kTo, std::ceil((hi + radius) / step) + 1);
        }
    }
    // An infinite radius would otherwise give a loop that never ends.
    if (std::isfinite(kFrom) && std::isfinite(kTo)) {
        for (double k = kFrom; k <= kTo; k += 1) {
            const double y = center.Y - radius + k * step;
            TDoublePoint q = DoublePoint(center.X - radius, y);
            TDoublePoint s = DoublePoint(center.X + radius, y);
            RotatePoint(center, q, q, pi / 4);
            RotatePoint(center, s, s, pi / 4);
            // The line through the centre is exactly one diameter long, so its ends would lie on
            // the circle itself. Lengthening moves them clear of it before the intersection is
            // computed.
            LengthenSegment(q, s, 10);
            TDoublePoint a;
            TDoublePoint b;
            int count = 0;
            IntersectLineCircle(q, s, center, radius, a, b, count, false);
            if (count == 2)
                DrawArrowLine(a, b, penColor, 1, 0, rsNone, 3.5, 1.2, false);
        }
    }
    // Selecting 0 removes the clip altogether, which is the state found when the caller had none.
    c.SelectClipRgn(hadClip ? saved.Get() : 0);
}

// The device box of a circle. The edges are rounded after the radius is applied, not the radius
// itself: a converted centre at 10.4 with radius 2.3 gives edges 8.1 and 12.7, rounded to 8 and
// 13.
TRect TQVDrawEngine::CircleBox(const TDoublePoint& centre, double radius) const
{
    const TDoublePoint d = ConvertedPoint(centre);
    const double r = ConvertedDim(radius);
    return RoundToRect(d.X - r, d.Y - r, d.X + r, d.Y + r);
}

// Builds the region from the shape that CircleDrawnShape fills in. It is made anew on each call
// and not kept here, so it is the caller's to release.
HRGN TQVDrawEngine::CircleDrawnRegion(const TDoublePoint& centre, double radius) const
{
    TRegionShape shape;
    CircleDrawnShape(centre, radius, shape);
    return CreateShapeRgn(shape);
}

// Draws with whatever pen and brush the canvas holds, and makes no region.
void TQVDrawEngine::DrawCircleAt(const TDoublePoint& center, double radius)
{
    const TDoublePoint d = ConvertedPoint(center);
    const double r = ConvertedDim(radius);
    EllipseXY(d.X - r, d.Y - r, d.X + r, d.Y + r);
}

// The arms are turned in world coordinates, before conversion, so they keep their length: with
// halfSize 2 a turned arm ends about 1.41 from the centre on both axes.
void TQVDrawEngine::DrawCross(const TDoublePoint& center, TColor color, int width, int penStyle,
                              double halfSize, bool turned)
{
    TDoublePoint a = DoublePoint(center.X, center.Y - halfSize);
    TDoublePoint b = DoublePoint(center.X, center.Y + halfSize);
    TDoublePoint c = DoublePoint(center.X - halfSize, center.Y);
    TDoublePoint d = DoublePoint(center.X + halfSize, center.Y);
    if (turned) {
        RotatePoint(center, a, a, pi / 4);
        RotatePoint(center, b, b, pi / 4);
        RotatePoint(center, c, c, pi / 4);
        RotatePoint(center, d, d, pi / 4);
    }
    DrawArrowLine(a, b, color, width, penStyle, rsNone, 3.5, 1.2, false);
    DrawArrowLine(c, d, color, width, penStyle, rsNone, 3.5, 1.2, false);
}

// The box reaches one device pixel to each side of the point whatever the scale, so a dot does not
// grow with zoom. The current pen and brush are used.
void TQVDrawEngine::DrawDot(const TDoublePoint& p)
{
    const TDoublePoint d = ConvertedPoint(p, false);
    EllipseXY(d.X - 1, d.Y - 1, d.X + 1, d.Y + 1);
}

// Pen and brush are left changed afterwards, and the pen width is whatever was set before.
void TQVDrawEngine::DrawDotColored(const TDoublePoint& p, TColor color)
{
    Canvas->Pen().Color = color;
    Canvas->Brush().Color = color;
    Canvas->Brush().Style = bsSolid;
    Canvas->Pen().Style = psSolid;
    DrawDot(p);
}

// Takes device pixels, so nothing is converted.
void TQVDrawEngine::DrawScreenCircle(int x, int y, int radius, TColor color, int width, int penStyle,
                                     TColor brushColor, TBrushStyle brushStyle, HRGN& region)
{
    TCanvas& c = *Canvas;
    c.Pen().Color = color;
    c.Pen().SetWidth(width);
    c.Pen().Style = PenStyleOf(penStyle);
    c.Brush().Color = brushColor;
    c.Brush().Style = brushStyle;
    // The edges are computed in 64 bits because x + radius can pass the int range: 2147483647 + 10
    // is held at 2147483647 for the ellipse, where 32-bit arithmetic would overflow. The region
    // call gets the edges before clamping.
    const int64_t l = int64_t(x) - radius;
    const int64_t t = int64_t(y) - radius;
    const int64_t r = int64_t(x) + radius;
    const int64_t b = int64_t(y) + radius;
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    c.Ellipse(clamp(l), clamp(t), clamp(r), clamp(b));
    if (region == 0)
        region = boundedEllipticRegion(l, t, r, b);
}

// Draws a full turn of Bezier segments through DrawPath. With open set, DrawPath returns before
// filling and before making a region, so region stays as it was passed in.
void TQVDrawEngine::DrawEllipse(TColor color, int width, double cx, double cy, double rx, double ry,
                                double rotation, int penStyle, TColor brushColor,
                                TBrushStyle brushStyle, HRGN& region, bool open)
{
    Canvas->Pen().Color = color;
    Canvas->Pen().SetWidth(width);
    Canvas->Pen().Style = PenStyleOf(penStyle);
    Canvas->Brush().Style = bsClear;
    T2DPointArray chain;
    EllipseArcToBezier(chain, cx, cy, rx, ry, rotation, 0, 2 * pi);
    const TDoublePointArr points = ToPointArr(chain, 0);
    DrawPath(points, int(points.size()), color, width, penStyle, brushColor, brushStyle, true, open,
             nullptr, region, rsNone, 3.5, 1.2, nullptr);
}

namespace {

// Closes an arc chain as a pie (through the centre) or a chord and reports
// its end points.
TDoublePointArr CloseArc(const T2DPointArray& chain, double cx, double cy, TArcStyle style,
                         TDoublePoint& startPoint, TDoublePoint& endPoint)
{
    // Each straight side costs one Bezier segment of three points: a pie has two sides, a chord
    // one. A four-point arc thus becomes 10 points as a pie and 7 as a chord; other styles stay as
    // they are.
    const size_t extra = style == asPie ? 6 : style == asChord ? 3 : 0;
    TDoublePointArr points = ToPointArr(chain, extra);
    // An empty chain leaves startPoint and endPoint untouched.
    if (points.empty())
        return points;
    // The ends are taken before anything is appended; afterwards the last point of a pie or chord
    // is the first point again, not the end of the arc.
    const TDoublePoint first = points.front();
    const TDoublePoint last = points.back();
    const TDoublePoint centre = DoublePoint(cx, cy);
    // A segment whose control points coincide with its ends is a straight line. The first three
    // points lead from the arc's end to the centre, the next three back to its start. layPattern
    // recognises such segments by exact comparison.
    if (style == asPie)
        points.insert(points.end(), {last, centre, centre, centre, first, first});
    else if (style == asChord)
        points.insert(points.end(), {last, first, first});
    startPoint = DoublePoint(first.X, first.Y);
    endPoint = DoublePoint(last.X, last.Y);
    return points;
}

} // namespace

void TQVDrawEngine::DrawEllipseArc(TColor color, int width, double cx, double cy, double rx,
                                   double ry, double startAngle, double endAngle, double rotation,
                                   int penStyle, TColor brushColor, TBrushStyle brushStyle,
                                   TArcStyle arcStyle, HRGN& region, TDoublePoint& startPoint,
                                   TDoublePoint& endPoint, bool open, int arrowStyle)
{
    T2DPointArray chain;
    EllipseArcToBezier(chain, cx, cy, rx, ry, rotation, startAngle, endAngle);
    const TDoublePointArr points = CloseArc(chain, cx, cy, arcStyle, startPoint, endPoint);
    DrawPath(points, int(points.size()), color, width, penStyle, brushColor, brushStyle, true, open,
             nullptr, region, arrowStyle, 3.5, 1.2, nullptr);
}

void TQVDrawEngine::DrawCircleArc(TColor color, int width, double cx, double cy, double r,
                                  double startAngle, double endAngle, int penStyle, TColor brushColor,
                                  TBrushStyle brushStyle, TArcStyle arcStyle, HRGN& region,
                                  TDoublePoint& startPoint, TDoublePoint& endPoint, bool open,
                                  int arrowStyle, double headLength, double headHalfWidth)
{
    T2DPointArray chain;
    CircleArcToBezier(chain, cx, cy, r, startAngle, endAngle);
    const TDoublePointArr points = CloseArc(chain, cx, cy, arcStyle, startPoint, endPoint);
    DrawPath(points, int(points.size()), color, width, penStyle, brushColor, brushStyle, true, open,
             nullptr, region, arrowStyle, headLength, headHalfWidth, nullptr);
}

// Puts arrow heads on the ends of a Bezier chain. The count must be 1 plus a multiple of 3, as
// DrawPath passes it, or the last four points would straddle two segments.
void TQVDrawEngine::drawPathArrows(const TDoublePointArr& points, int count, int arrowStyle,
                                   double headLength, double headHalfWidth)
{
    if (count < 4 || arrowStyle < rsRightSolid || arrowStyle > rsBothLight)
        return;
    // Left and right share one head style because each tail is drawn from inside the curve out to
    // its end point, so the head always sits on the second point. The comparisons rely on the
    // order of the rs constants, solid ones before light ones.
    const int headStyle = arrowStyle <= rsBothSolid ? rsRightSolid : rsRightLight;
    const bool atStart = arrowStyle == rsLeftSolid || arrowStyle == rsBothSolid ||
                         arrowStyle == rsLeftLight || arrowStyle == rsBothLight;
    const bool atEnd = arrowStyle == rsRightSolid || arrowStyle == rsBothSolid ||
                       arrowStyle == rsRightLight || arrowStyle == rsBothLight;
    const TColor color = Canvas->Pen().Color;
    constexpr double tailLength = 5;
    constexpr int samples = 500;
    if (atStart) {
        TDoublePoint s;
        // The tail starts at a point on the curve 5 away from its end, so the head follows the
        // curve's direction there.
        BezierPointFromStart(points[0], points[1], points[2], points[3], tailLength, samples, s);
        DrawArrowLineXY(s, points[0], {1, psDot, color}, {headStyle, headLength, headHalfWidth});
    }
    if (atEnd) {
        const int last = count - 1;
        TDoublePoint s;
        BezierPointFromEnd(points[last - 3], points[last - 2], points[last - 1], points[last],
                           tailLength, samples, s);
        DrawArrowLineXY(s, points[last], {1, psDot, color}, {headStyle, headLength, headHalfWidth});
    }
}

// Lays a line pattern along the chain, segment by segment. Strokes go down in a first pass and
// objects in a second, each starting again at the first point, so objects lie over strokes.
void TQVDrawEngine::layPattern(const TDoublePointArr& points, int count, TLinePattern& pattern)
{
    Canvas->Pen().Style = psSolid;
    const double unit = pattern.UnitLength() + pattern.GapLength();
    // Written as a negation so that NaN is refused as well as zero and negative lengths; a pattern
    // that does not advance could not be laid.
    if (!(unit > 0))
        return;
    if (count < 1)
        return;
    constexpr int samples = 500;
    pattern.BeginPath();
    for (const bool objects : {false, true}) {
        if (objects ? !pattern.HasObjects() : !pattern.HasStrokes())
            continue;
        pattern.BeginStroke(*this, objects, points[0]);
        for (int i = 0; i + 3 < count; i += 3) {
            const TDoublePoint* seg = &points[size_t(i)];
            const bool straight = seg[1].X == seg[0].X && seg[1].Y == seg[0].Y &&
                                  seg[2].X == seg[3].X && seg[2].Y == seg[3].Y;
            if (straight)
                pattern.LayStraight(*this, objects, seg[0], seg[3], samples);
            else
                pattern.LayCurve(*this, objects, seg, samples);
        }
    }
}

// Draws a Bezier chain, with arrows and optional line pattern. An open path is painted directly
// and ends there; otherwise the drawing is collected between BeginPath and EndPath, then stroked
// and perhaps filled, and a region is made if the caller has none.
void TQVDrawEngine::DrawPath(const TDoublePointArr& points, int count, TColor color, int width,
                             int penStyle, TColor brushColor, TBrushStyle brushStyle, bool filled,
                             bool open, TLinePattern* linePattern, HRGN& region, int arrowStyle,
                             double headLength, double headHalfWidth, const TBitmap* patternBitmap)
{
    count = std::clamp(count, 0, int(points.size()));
    // A chain is a start point and three points per segment.
    const int used = count >= 4 ? 1 + (count - 1) / 3 * 3 : 0;
    TCanvas& c = *Canvas;
    c.Pen().Color = color;
    c.Pen().SetWidth(width);
    c.Brush().Style = bsClear;
    std::vector<TPoint> dev;
    dev.reserve(size_t(used));
    for (int i = 0; i < used; ++i)
        dev.push_back(DevicePoint(points[size_t(i)], false));

    if (!open)
        c.BeginPath();
    drawPathArrows(points, used, arrowStyle, headLength, headHalfWidth);
    // The arrows are drawn with their own one-pixel dotted pen, so the pen and brush are set again
    // for the curve.
    c.Pen().Color = color;
    c.Pen().SetWidth(width);
    c.Brush().Style = bsClear;
    if (linePattern != nullptr) {
        layPattern(points, used, *linePattern);
    } else {
        c.Pen().Style = PenStyleOf(penStyle);
        if (used >= 4)
            c.PolyBezier(dev.data(), used);
    }
    if (open)
        return;

    c.EndPath();
    // A collected path is painted with the pen and brush selected when it is stroked, not those in
    // use while it was recorded, so they are set here once more.
    c.Pen().Color = color;
    c.Pen().SetWidth(width);
    c.Brush().Color = brushColor;
    c.Brush().Style = brushStyle;
    {
        // The filled flag decides only whether the pattern bitmap is used; filling itself follows
        // from the brush.
        TPatternBrushScope brush(c, filled ? patternBitmap : nullptr);
        // Tested inside the scope so that a pattern counts: a clear brush style with a pattern
        // bitmap still fills.
        if (c.Brush().Style == bsClear && !c.Brush().Bitmap)
            c.StrokePath();
        else
            c.StrokeAndFillPath();
    }
    if (region == 0 && used >= 4) {
        const TSize size = c.Size();
        // On an 800 by 600 canvas the limit is 800 + 2048 = 2848 for both axes; a canvas without a
        // size uses 16384.
        const int64_t limit = size.cx > 0 && size.cy > 0 ? std::max(size.cx, size.cy) + 2048 : 16384;
        // A Bezier curve stays within the hull of its control points, so testing the points is
        // enough to bound the curve.
        const bool near = std::all_of(dev.begin(), dev.end(), [&](const TPoint& p) {
            return p.X >= -2048 && p.Y >= -2048 && p.X <= limit && p.Y <= limit;
        });
        if (near) {
            // Stroking or filling used up the first path, so the curve is recorded again to turn
            // it into a region. The arrows are left out this time.
            c.BeginPath();
            c.PolyBezier(dev.data(), used);
            c.EndPath();
            region = c.PathToRegion();
        } else {
            // A path reaching far off the canvas: its outline, flattened, is
            // cut to the window round the canvas.
            std::vector<TPoint> outline;
            constexpr int steps = 32;
            outline.push_back(dev[0]);
            for (int i = 0; i + 3 < used; i += 3) {
                const TDoublePoint* q = &points[size_t(i)];
                const TDoublePoint p0 = ConvertedPoint(q[0], false), p1 = ConvertedPoint(q[1], false);
                const TDoublePoint p2 = ConvertedPoint(q[2], false), p3 = ConvertedPoint(q[3], false);
                // Starts at 1 because the point at t = 0 already ended the previous segment. Four
                // segments give 1 + 4 * 32 = 129 points.
                for (int k = 1; k <= steps; ++k) {
                    const double t = double(k) / steps;
                    const double u = 1 - t;
                    // The cubic Bernstein weights, which add up to 1: at t = 0.5 they are 0.125,
                    // 0.375, 0.375 and 0.125. They are applied to unrounded device points, so
                    // rounding happens once per outline point.
                    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
                    outline.push_back(RoundXY(b0 * p0.X + b1 * p1.X + b2 * p2.X + b3 * p3.X,
                                              b0 * p0.Y + b1 * p1.Y + b2 * p2.Y + b3 * p3.Y));
                }
            }
            region = boundedPolygonRegion(outline.data(), int(outline.size()));
        }
    }
}

} // namespace orvane
