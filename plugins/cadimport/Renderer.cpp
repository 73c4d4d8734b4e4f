// The picture's Draw: the current layout is mapped onto the target
// rectangle, the converter walks the entity tree, and each entity that is
// visible and meets the canvas's clip area is painted by the draw procedure
// of its class. Mapped coordinates are clamped and pen widths capped before
// they reach the canvas, so a hostile drawing cannot make the painter work
// on numbers beyond its range.

#include "plugins/cadimport/Renderer.h"

#include "platform/Bitmap.h"
#include "platform/CodePages.h"
#include "platform/MetafileCanvas.h"
#include "platform/Region.h"
#include "platform/Round.h"
#include "plugins/cadimport/CadFont.h"
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/Hatch.h"
#include "plugins/cadimport/Insert.h"
#include "plugins/cadimport/Picture.h"
#include "plugins/cadimport/Polyline.h"
#include "plugins/cadimport/RasterPicture.h"
#include "plugins/cadimport/Spline.h"
#include "plugins/cadimport/TableEntries.h"
#include "plugins/cadimport/Text.h"
#include "plugins/cadimport/Viewport.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <typeinfo>
#include <vector>

namespace orvane::cad {

using DevPoint = orvane::TPoint;

// Device coordinates beyond this are clamped: far outside any surface, and
// well inside what the painter computes with.
inline constexpr double MaxDeviceCoordinate = double(1 << 22);
// No pen is wider than this many pixels.
inline constexpr int MaxPenWidth = 1024;

namespace {

double ClampCoordinate(double v)
{
    // std::clamp hands NaN back unchanged, because comparisons with it are false, and rounding NaN
    // gives no usable integer. An infinite value needs no such test: it ends at the limit, 4194304
    // or its negative.
    if (std::isnan(v))
        return 0;
    return std::clamp(v, -MaxDeviceCoordinate, MaxDeviceCoordinate);
}

// Gives a whole number of pixels from 0 to MaxPenWidth. The limit is tested before rounding, so a
// huge width does not reach Round. NaN and negative widths give 0, which SetPen takes as no width
// at all. DrawText uses it for font sizes too.
int ClampPenWidth(double w)
{
    if (std::isnan(w) || w < 0)
        return 0;
    return w > MaxPenWidth ? MaxPenWidth : Round(w);
}

// An entity without a pattern counts as solid. A false result therefore also means that the
// pointer is not null, which Draw3dFace relies on when it calls the pattern.
bool IsSolidPattern(const TLines* lines)
{
    return !lines || lines->IsSolid();
}

// Colour names a line-weight line may give.
bool IdentToColor(std::string_view name, TColor& color)
{
    // Names are compared without regard to case. The last two are second names for clSilver and
    // clGray.
    static const std::pair<const char*, TColor> names[] = {
        {"clBlack", clBlack},   {"clMaroon", clMaroon}, {"clGreen", clGreen},     {"clOlive", clOlive},
        {"clNavy", clNavy},     {"clPurple", clPurple}, {"clTeal", clTeal},       {"clGray", clGray},
        {"clSilver", clSilver}, {"clRed", clRed},       {"clLime", clLime},       {"clYellow", clYellow},
        {"clBlue", clBlue},     {"clFuchsia", clFuchsia}, {"clAqua", clAqua},     {"clWhite", clWhite},
        {"clLtGray", clSilver}, {"clDkGray", clGray},
    };
    for (const auto& [n, c] : names) {
        if (LowerAscii(n) == LowerAscii(name)) {
            color = c;
            return true;
        }
    }
    // The colour is left untouched when the name is unknown; SetPen then reads the name as a
    // number instead.
    return false;
}

} // namespace

// The state of one Draw; the draw procedures reach it through the picture
// being drawn.
struct TRenderer {
    // Params refers to the picture's own FParams, the same object Draw hands to the converter. A
    // matrix changed there during the walk takes effect at the next Map, without being copied
    // here.
    TImage& Pic;
    TCanvas& Canvas;
    TConverter& C;
    TDrawParams& Params;
    double MmPerPixel = 0.25;
    bool IsMetafile = false;
    TRect VisibleBox;
    bool HasVisibleBox = false;

    // Kept between entities so that their memory is reused. Each Convert into a buffer empties it
    // first, so no draw procedure may count on what another left in it.
    std::vector<DevPoint> DevicePoints;
    std::vector<DevPoint> DevicePoints2;
    // The points of the entity being drawn, when they are cut as walked.
    std::vector<TPoint> Drawn;
    // Set while no point may be dropped by Convert. Whoever sets it puts the former value back.
    bool NoThinning = false;
    // RenderEntity fills these through AddCorner before the draw procedure runs. CornersArePoints
    // says that the corners are the entity's own points, already mapped, so DrawLine need not map
    // them again. Drawing the children of an insert overwrites them.
    DevPoint Corners[8];
    int CornerCount = 0;
    TRect EntityRect;
    bool CornersArePoints = false;
    TColor PenColor = clBlack;

    // The font of the texts drawn last, and what it was made of.
    struct TFontKey {
        // A view, not a copy: in the key being looked up it points into the text entity, in the
        // stored key into FontName.
        std::string_view Name;
        bool Bold, Italic, Underline;
        int Height, Width, Escapement;
        uint8_t Charset;
        TColor Color;
        bool operator==(const TFontKey&) const = default;
    };
    TFontKey FontKeyOf{};
    std::string FontName;
    TFont Font;
    bool FontValid = false;

    // The clip of the viewport being drawn. DrawViewport sets it, ViewportDC being the canvas
    // state saved before; the OnViewport handler undoes it, or Draw's restore if the walk ends
    // first.
    bool ClipActive = false;
    int ViewportDC = 0;
    TRgnOwner ViewportRgn;

    TRenderer(TImage& pic, TCanvas& canvas) : Pic(pic), Canvas(canvas), C(pic.Converter()), Params(pic.FParams) {}

    // Multiplies the point as a row by the matrix, whose fourth row, m[9] and m[10], is the shift.
    // With m[0] = 2, m[9] = 10 and no other x terms, X = 5 lands on 20. The sums are made in
    // double and clamped before rounding, so the result fits an int.
    DevPoint Map(const TPoint& p) const
    {
        const TMatrix& m = Params.Matrix;
        const double x = double(p.X) * m[0] + double(p.Y) * m[3] + double(p.Z) * m[6] + m[9];
        const double y = double(p.X) * m[1] + double(p.Y) * m[4] + double(p.Z) * m[7] + m[10];
        return {Round(ClampCoordinate(x)), Round(ClampCoordinate(y))};
    }

    // The same mapping as Map without the rounding, for region outlines and text origins, which
    // keep their fractions until later.
    void MapF(const TPoint& p, double& x, double& y) const
    {
        const TMatrix& m = Params.Matrix;
        x = ClampCoordinate(double(p.X) * m[0] + double(p.Y) * m[3] + double(p.Z) * m[6] + m[9]);
        y = ClampCoordinate(double(p.X) * m[1] + double(p.Y) * m[4] + double(p.Z) * m[7] + m[10]);
    }

    // Must run again after each change of the canvas's clip, or RectVisible would test against the
    // old one. Without a clip box the whole surface counts; if that has no size either,
    // HasVisibleBox stays false and nothing is skipped. A metafile ends there too.
    void RefreshVisibleBox()
    {
        TRect box;
        HasVisibleBox = !IsMetafile && Canvas.GetClipBox(box) != 0;
        if (HasVisibleBox)
            VisibleBox = box;
        else if (!IsMetafile) {
            const TSize s = Canvas.Size();
            if (s.cx > 0 && s.cy > 0) {
                VisibleBox = Rect(0, 0, s.cx, s.cy);
                HasVisibleBox = true;
            }
        }
    }

    bool RectVisible(const TRect& r) const
    {
        if (!HasVisibleBox)
            return true;
        // Rectangles that merely touch do not meet, since right and bottom lie outside.
        // RenderEntity therefore widens an entity's rectangle by one: a vertical line at x = 10
        // spans 10 to 11 and still meets a box starting at 10.
        return r.Left < VisibleBox.Right && r.Right > VisibleBox.Left && r.Top < VisibleBox.Bottom &&
               r.Bottom > VisibleBox.Top;
    }

    TColor ModeColor(TColor color) const
    {
        // White is kept in each mode, so shapes drawn in white do not turn grey or into the
        // default colour.
        if (color == clWhite)
            return color;
        switch (Pic.DrawMode()) {
        case dmDefaultColor:
            return Pic.DefaultColor();
        case dmGray:
            return clGray;
        default:
            return color;
        }
    }

    // The pen of an entity with line weight Weight (millimetres).
    void SetPen(float weight)
    {
        int width = 0;
        // The entity's own weight comes first: 0.5 mm at 0.25 mm per pixel makes 2 pixels.
        if (weight != 0 && Pic.UseLineWeights)
            width = ClampPenWidth(double(weight) / MmPerPixel);
        // A weight that rounds to no pixel is treated like a missing one: 0.1 mm at 0.25 mm per
        // pixel is 0.4, so 0. The picture's default then applies, unless a line of LineWeights
        // names the pen colour.
        if (width < 1) {
            width = Pic.DefaultPenWidth;
            if (Pic.UseLineWeights) {
                // Each line reads colour=millimetres, and lines without an equals sign are passed
                // over. The loop does not stop at a match, so the last line for a colour wins.
                for (const std::string& line : Pic.LineWeights) {
                    const size_t eq = line.find('=');
                    if (eq == std::string::npos)
                        continue;
                    const std::string_view name = TrimBlanks(std::string_view(line).substr(0, eq));
                    TColor color = 0;
                    // What is not a colour name is read as the colour's number, and text that is
                    // no number counts as 0.
                    if (!IdentToColor(name, color))
                        color = TColor(StrToFloatDefault(name, 0));
                    // A pen still holding clDefaultColor takes the width given for colour 0.
                    if (color == PenColor || (PenColor == clDefaultColor && color == 0)) {
                        const long double mm = StrToFloatDefault(std::string_view(line).substr(eq + 1), 0);
                        width = ClampPenWidth(double(mm) / MmPerPixel);
                    }
                }
            }
        }
        // Comes after the choice above because it overrides it: with line weights hidden, each pen
        // has the default width.
        if (!Pic.ShowLineWeight)
            width = Pic.DefaultPenWidth;
        width = std::clamp(width, 0, MaxPenWidth);
        orvane::TPen& pen = Canvas.Pen();
        pen.Style = psSolid;
        pen.Mode = pmCopy;
        // A default width of 0 still draws a pen of one pixel.
        pen.SetWidth(std::max(width, 1));
        pen.Color = ModeColor(PenColor);
    }

    void SetPen(const TPenLine* pen) { SetPen(pen ? pen->LineWeight : 0.0f); }

    // Model points to device points, with the thinning of near points
    // unless NoThinning.
    void Convert(std::span<const TPoint> points, std::vector<DevPoint>& out)
    {
        out.clear();
        out.reserve(points.size());
        DevPoint previous{};
        for (size_t i = 0; i < points.size(); ++i) {
            const DevPoint mapped = Map(points[i]);
            DevPoint p = mapped;
            // Odd points end a segment when the points are pairs. If both ends fall on the same
            // pixel, the second moves one to the right: (7,7), (7,7) becomes (7,7), (8,7).
            if ((i & 1) && p == previous)
                ++p.X; // a segment of no length still shows a pixel
            // Keeps the place before the shift, so that a moved end does not affect the comparison
            // for the next point.
            previous = mapped;
            // A point is dropped when it lies within one pixel, in x and y, of both points kept
            // last. After (10,10) and (11,10), the point (11,11) is dropped, but (12,10) stays,
            // being two away from the first. The first two points are therefore kept whatever
            // their distance.
            if (!NoThinning && out.size() >= 2) {
                const DevPoint& a = out[out.size() - 1];
                const DevPoint& b = out[out.size() - 2];
                if (std::abs(int64_t(p.X) - a.X) <= 1 && std::abs(int64_t(p.Y) - a.Y) <= 1 &&
                    std::abs(int64_t(p.X) - b.X) <= 1 && std::abs(int64_t(p.Y) - b.Y) <= 1)
                    continue;
            }
            out.push_back(p);
        }
    }

    void DrawPointList(std::span<const TPoint> points, bool solid)
    {
        if (solid) {
            Convert(points, DevicePoints);
            if (DevicePoints.size() >= 2)
                Canvas.Polyline(DevicePoints.data(), int(DevicePoints.size()));
            return;
        }
        DrawPairs(points);
    }

    // Consecutive pairs of Points as separate segments.
    void DrawPairs(std::span<const TPoint> points)
    {
        // Thinning must be off here: one dropped point would shift the pairing of those after it,
        // and the gaps of a dashed line would be drawn instead of its dashes.
        const bool saved = NoThinning;
        NoThinning = true;
        Convert(points, DevicePoints);
        NoThinning = saved;
        DrawDevicePairs(DevicePoints);
    }

    void DrawDevicePairs(const std::vector<DevPoint>& pts)
    {
        // A last point without a partner is left out.
        for (size_t i = 0; i + 1 < pts.size(); i += 2)
            Canvas.Polyline(&pts[i], 2);
    }
};

namespace {

// The draw procedures ignore their first argument and find the renderer here. One pointer per
// thread lets pictures be drawn on several threads without mixing their state.
thread_local TRenderer* GRenderer = nullptr;
thread_local TImage* GDrawingPicture = nullptr;

void AddCorner(void* data, const TPoint& p)
{
    auto& r = *static_cast<TRenderer*>(data);
    const DevPoint d = r.Map(p);
    r.EntityRect.Left = std::min(r.EntityRect.Left, d.X);
    r.EntityRect.Top = std::min(r.EntityRect.Top, d.Y);
    r.EntityRect.Right = std::max(r.EntityRect.Right, d.X);
    r.EntityRect.Bottom = std::max(r.EntityRect.Bottom, d.Y);
    // The rectangle grows with each corner passed in, but no more than eight are stored, the size
    // of the array.
    if (r.CornerCount < 8)
        r.Corners[r.CornerCount++] = d;
}

// ---- the draw procedures, one per class ----

void DrawLine(void*, TEntity& e)
{
    TRenderer& r = *GRenderer;
    auto& line = static_cast<TLine&>(e);
    r.SetPen(&line);
    const bool solid = IsSolidPattern(line.Lines);
    // The clip test has already mapped both ends, so the plain line is drawn straight from them.
    if (r.CornersArePoints && solid && r.CornerCount >= 2) {
        DevPoint pts[2] = {r.Corners[0], r.Corners[1]};
        // The same one-pixel rule as in Convert, which this path goes round.
        if (pts[0] == pts[1])
            ++pts[1].X;
        r.Canvas.Polyline(pts, 2);
        return;
    }
    if (solid) {
        const bool saved = r.NoThinning;
        r.NoThinning = true;
        r.DrawPointList(line.Points.Expand(r.Drawn), true);
        r.NoThinning = saved;
    } else {
        r.DrawPairs(line.Points.Expand(r.Drawn));
    }
}

void DrawPoint(void*, TEntity& e)
{
    TRenderer& r = *GRenderer;
    // The clip test has usually mapped the point already; with no corner stored, it is mapped
    // here.
    const DevPoint p = r.CornerCount > 0 ? r.Corners[0] : r.Map(static_cast<TLine&>(e).Point1);
    r.Canvas.SetPixel(p.X, p.Y, r.ModeColor(r.PenColor));
}

void DrawSolid(void*, TEntity& e)
{
    TRenderer& r = *GRenderer;
    auto& s = static_cast<TSolid&>(e);
    r.SetPen(&s);
    // SetPen may have chosen a wide pen for the line weight. The outline goes back to one pixel so
    // that it does not make the filled shape larger.
    r.Canvas.Pen().SetWidth(1);
    TBrush& brush = r.Canvas.Brush();
    brush.Style = bsSolid;
    brush.Color = r.ModeColor(r.PenColor);
    // The stored order of a solid's corners is 1, 2, 4, 3 round it.
    const DevPoint pts[4] = {r.Map(s.Point1), r.Map(s.Point2), r.Map(s.Point4), r.Map(s.Point3)};
    r.Canvas.Polygon(pts, 4);
    // Draw starts the walk with a clear brush, and a procedure that fills puts it back, so that
    // the next closed shape is not filled by accident.
    r.Canvas.Brush().Style = bsClear;
}

void Draw3dFace(void*, TEntity& e)
{
    TRenderer& r = *GRenderer;
    auto& f = static_cast<T3dFace&>(e);
    r.SetPen(&f);
    const TPoint* corners[4] = {&f.Point1, &f.Point2, &f.Point3, &f.Point4};
    const bool solid = IsSolidPattern(f.Lines);
    for (int i = 0; i < 4; ++i) {
        // Bit i hides the edge from corner i to the next one, the fourth edge leading back to the
        // first corner. Flags of 5, bits 0 and 2, leave the second and fourth edges visible.
        if (f.EdgeFlags & (1 << i))
            continue;
        const TPoint& a = *corners[i];
        const TPoint& b = *corners[(i + 1) % 4];
        if (solid) {
            DevPoint pts[2] = {r.Map(a), r.Map(b)};
            r.Canvas.Polyline(pts, 2);
            continue;
        }
        std::vector<TPoint> dashes;
        // The pattern has to be scaled before Line cuts the edge into dashes with it.
        f.ScalePattern(r.C, f.LineTypeScale);
        f.Lines->Line(a, b, dashes);
        r.Convert(dashes, r.DevicePoints);
        r.DrawDevicePairs(r.DevicePoints);
    }
}

void DrawPolyline(void*, TEntity& e)
{
    TRenderer& r = *GRenderer;
    auto& pl = static_cast<TPolyline&>(e);
    r.DevicePoints2.clear();
    r.SetPen(pl.PenLine.get());
    const bool solid = IsSolidPattern(pl.GetLines());
    if (pl.IsMesh()) {
        if (!solid)
            return;
        const int m = pl.MeshM, n = pl.MeshN;
        const auto& pts = pl.Points.Kept();
        // The product is taken in 64 bits because two large counts could overflow an int. A mesh
        // with fewer points than its grid needs is not drawn, as the loops below index the whole
        // grid.
        if (int64_t(pts.size()) < int64_t(m) * n)
            return;
        for (int i = 0; i < m; ++i) {
            // Points are stored row by row. With n = 4, row 2 takes points 8 to 11.
            r.Convert(std::span<const TPoint>(pts).subspan(size_t(i) * size_t(n), size_t(n)), r.DevicePoints);
            if (r.DevicePoints.size() >= 2)
                r.Canvas.Polyline(r.DevicePoints.data(), int(r.DevicePoints.size()));
        }
        const bool closedN = (pl.PolyFlags & 32) != 0;
        std::vector<TPoint> column;
        for (int j = 0; j < n; ++j) {
            // Gathers every n-th point, since a column does not lie together in memory. With n =
            // 4, column 1 takes points 1, 5, 9 and so on.
            column.clear();
            for (int i = 0; i < m; ++i)
                column.push_back(pts[size_t(i) * size_t(n) + size_t(j)]);
            if (closedN)
                column.push_back(column.front());
            r.Convert(column, r.DevicePoints);
            if (r.DevicePoints.size() >= 2)
                r.Canvas.Polyline(r.DevicePoints.data(), int(r.DevicePoints.size()));
        }
        return;
    }
    if (pl.IsPolyface()) {
        if (!solid)
            return;
        const auto& vertices = pl.PolyPointList();
        const auto& faces = pl.FaceIndices;
        for (size_t f = 0; f + 3 < faces.size() + 3 && f < faces.size(); f += 4) {
            r.DevicePoints.clear();
            for (size_t k = f; k < f + 4 && k < faces.size(); ++k) {
                // Faces hold four indexes each, counted from 1. Zero, negative and too large ones
                // are passed over, so a face with three usable indexes becomes a triangle.
                const int index = faces[k];
                if (index > 0 && size_t(index) <= vertices.size())
                    r.DevicePoints.push_back(r.Map(vertices[size_t(index) - 1]));
            }
            if (r.DevicePoints.empty())
                continue;
            // Closes the outline by returning to its first vertex.
            r.DevicePoints.push_back(r.DevicePoints.front());
            r.Canvas.Polyline(r.DevicePoints.data(), int(r.DevicePoints.size()));
        }
        return;
    }
    // A constant width is given in drawing units and replaces the width SetPen chose. At a scale
    // of 4, a width of 2.5 gives 10 pixels. ComputeMatrixScale goes first, because ScaleX is read
    // from Params right after it.
    if (pl.ConstantWidth != 0) {
        ComputeMatrixScale(r.Params);
        const int w = std::max(1, std::abs(ClampPenWidth(std::fabs(double(pl.ConstantWidth) * r.Params.ScaleX))));
        r.Canvas.Pen().SetWidth(w);
    }
    if (solid) {
        r.Convert(pl.Points.Expand(r.Drawn), r.DevicePoints);
        // The closing point is added after the conversion, where thinning can no longer drop it.
        if (pl.Closed && r.DevicePoints.size() >= 2)
            r.DevicePoints.push_back(r.DevicePoints.front());
        // As thinning keeps the first two points, a single device point means that the polyline
        // had one point. It shows as one pixel.
        if (r.DevicePoints.size() >= 2)
            r.Canvas.Polyline(r.DevicePoints.data(), int(r.DevicePoints.size()));
        else if (r.DevicePoints.size() == 1)
            r.Canvas.SetPixel(r.DevicePoints[0].X, r.DevicePoints[0].Y, r.Canvas.Pen().Color);
    } else {
        r.DrawPairs(pl.Points.Expand(r.Drawn));
    }
    // Wide segments are filled outlines, four points each.
    const auto& outline = pl.WidthOutline;
    // The outline is a flat list of x, y, z: four corners of three numbers make 12 for each
    // quadrilateral. A rest shorter than that is ignored.
    if (outline.size() >= 12) {
        TBrush& brush = r.Canvas.Brush();
        brush.Style = bsSolid;
        brush.Color = r.ModeColor(r.PenColor);
        const int savedWidth = r.Canvas.Pen().Width();
        // The wide pen used for the centre line would broaden the filled pieces beyond their
        // outline.
        r.Canvas.Pen().SetWidth(1);
        for (size_t i = 0; i + 12 <= outline.size(); i += 12) {
            DevPoint quad[4];
            for (int k = 0; k < 4; ++k)
                quad[k] = r.Map({outline[i + size_t(k) * 3], outline[i + size_t(k) * 3 + 1], outline[i + size_t(k) * 3 + 2]});
            r.Canvas.Polygon(quad, 4);
        }
        r.Canvas.Pen().SetRawWidth(savedWidth);
        r.Canvas.Brush().Style = bsClear;
    }
}

// The canvas draws ellipses and arcs with their axes along the device's. They fit when the view
// looks straight down the z axis and is not turned; otherwise the curve is drawn from its points
// as a polyline.
bool NativeCurvesAllowed(const TRenderer& r)
{
    return r.Pic.UseArcs() && r.C.ViewDir == TPoint{0, 0, 1} && !HasRotation(r.C.GetViewMatrix());
}

void DrawCircle(void* data, TEntity& e)
{
    TRenderer& r = *GRenderer;
    auto& circle = static_cast<TCircle&>(e);
    if (NativeCurvesAllowed(r) && !r.C.View3D && IsSolidPattern(circle.GetLines())) {
        r.SetPen(circle.PenLine.get());
        ComputeMatrixScale(r.Params);
        const DevPoint c = r.Map(circle.GetCenter());
        // The radii are scaled apart, because a stretched picture has different scales in x and y
        // and its circles become ellipses. The absolute value keeps the box in order whatever the
        // sign of the scale.
        const int ry = std::abs(Round(ClampCoordinate(double(circle.Radius) * r.Params.ScaleY)));
        const int rx = std::abs(Round(ClampCoordinate(double(circle.Radius) * r.Params.ScaleX)));
        r.Canvas.Brush().Style = bsClear;
        r.Canvas.Ellipse(c.X - rx, c.Y - ry, c.X + rx, c.Y + ry);
        return;
    }
    DrawPolyline(data, e);
}

void DrawArc(void* data, TEntity& e)
{
    TRenderer& r = *GRenderer;
    auto& arc = static_cast<TCircle&>(e);
    if (NativeCurvesAllowed(r) && IsSolidPattern(arc.GetLines())) {
        r.SetPen(arc.PenLine.get());
        TArcDescription d;
        arc.MakeArcDescription(r.Params, d);
        const auto& poly = arc.PolyPointList();
        // Without a valid description, or with fewer than three points to take a middle one from,
        // the arc is drawn as a polyline.
        if (d.Valid && poly.size() >= 3) {
            // The canvas draws counterclockwise as seen on the device: the
            // ends go in the order whose sweep passes the arc's middle point.
            const TPoint mid = TransformPoint(poly[poly.size() / 2], r.Params.Matrix);
            // Device y grows downwards. The minus sign turns it round, so angles grow
            // counterclockwise as seen on the screen.
            const auto angle = [&](const TPoint& p) {
                return std::atan2(-(double(p.Y) - d.Center.Y), double(p.X) - d.Center.X);
            };
            // The way counterclockwise from one angle to the other, brought into the range from 0
            // up to a full turn.
            const auto sweep = [](double from, double to) {
                double a = to - from;
                while (a < 0)
                    a += 2 * Pi;
                return a;
            };
            const double a0 = angle(d.StartPoint), a1 = angle(d.EndPoint), am = angle(mid);
            // With the start at 0, the end at 90 and the middle at 225 degrees, the sweep to the
            // middle, 225, exceeds the sweep to the end, 90. The arc runs the other way round, so
            // its ends are swapped.
            if (sweep(a0, am) > sweep(a0, a1))
                std::swap(d.StartPoint, d.EndPoint);
            const auto R = [](float v) { return Round(ClampCoordinate(v)); };
            // The bounds are sorted because mapping can reverse them, the y axis being flipped.
            const int l = R(std::min(d.Bounds.Left, d.Bounds.Right)), rt = R(std::max(d.Bounds.Left, d.Bounds.Right));
            const int t = R(std::min(d.Bounds.Top, d.Bounds.Bottom)), b = R(std::max(d.Bounds.Top, d.Bounds.Bottom));
            r.Canvas.Arc(l, t, rt, b, R(d.StartPoint.X), R(d.StartPoint.Y), R(d.EndPoint.X), R(d.EndPoint.Y));
            return;
        }
    }
    DrawPolyline(data, e);
}

void DrawSpline(void* data, TEntity& e)
{
    DrawPolyline(data, e);
}

// Works recursively: the children go back through RenderEntity, and an insert among them arrives
// here again through its DoDraw. The table sends TMText here as well.
void DrawInsert(void*, TEntity& e)
{
    TRenderer& r = *GRenderer;
    auto& insert = static_cast<TInsert&>(e);
    if (!insert.Block && insert.Attribs.empty())
        return;
    // Walking the block may change the matrix and the current insert in Params. The copy puts them
    // back, so that the attributes and the entities after this one are mapped as before.
    const TDrawParams saved = r.Params;
    if (insert.Block) {
        // The insert walks its block now; the inserts inside it come back
        // through the entity step one by one (OnInsert switches expanding
        // off again inside).
        r.C.ExpandInserts = true;
        try {
            insert.Iterate(r.C, [](void* data, TEntity& child) { RenderEntity(data, child); }, &r);
        } catch (...) {
            // The flag must be off again on this path too. Left on, later inserts would be
            // expanded by the converter instead of coming through the entity step.
            r.C.ExpandInserts = false;
            throw;
        }
        r.C.ExpandInserts = false;
    }
    r.Params = saved;
    // Attributes stand in the drawing's coordinates, beside the block.
    for (TEntity* attrib : insert.Attribs)
        if (attrib)
            attrib->Iterate(r.C, [](void* data, TEntity& child) { RenderEntity(data, child); }, &r);
}

bool IsAscii(std::string_view bytes)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // for ASCII.
    for (const char ch : bytes)
        if (static_cast<unsigned char>(ch) >= 0x80)
            return false;
    return true;
}

// The model's text bytes as UTF-8: Windows-1252, or OEM 850 for a drawing
// written in OEM characters.
std::string TextBytesToUtf8(std::string_view bytes, uint8_t charset)
{
    // If the conversion gives nothing, the bytes are handed on as they are, so the text is not
    // lost.
    const std::string utf8 = AnsiToWideCP(std::string(bytes), charset == 255 ? 850 : 1252);
    return utf8.empty() ? std::string(bytes) : utf8;
}

// The canvas font of a text: made again only when what it is made of
// changes (a drawing's texts mostly share one).
const TFont& TextFont(TRenderer& r, const TText& text, int height, int width, int escapement, uint8_t charset,
                      TColor color)
{
    // A text without a font name uses Arial. The key borrows the name from the entity, so a lookup
    // that hits copies no string.
    TRenderer::TFontKey key{text.Font.Name.empty() ? std::string_view("Arial") : std::string_view(text.Font.Name),
                            text.Font.Bold, text.Font.Italic, text.Font.Underline, height, width, escapement, charset,
                            color};
    if (r.FontValid && key == r.FontKeyOf) {
        return r.Font;
    }
    TExtFont font;
    font.SetName(std::string(key.Name));
    TFontStyles style = 0;
    if (key.Bold)
        style |= FontStyle(fmBold);
    if (key.Italic)
        style |= FontStyle(fmItalic);
    if (key.Underline)
        style |= FontStyle(fmUnderline);
    font.SetStyle(style);
    font.Height = height;
    // The width is stored in 16 bits; the clamp keeps a larger value from wrapping round.
    font.SetWidth(uint16_t(std::clamp(width, 0, 0xFFFF)));
    font.SetEscapement(escapement);
    font.Charset = charset;
    font.Color = color;
    r.Font = font.CanvasFont();
    r.FontName = font.Name();
    // The key must point at the renderer's own copy before it is stored, because the entity's
    // string need not outlive this text.
    key.Name = r.FontName;
    r.FontKeyOf = key;
    r.FontValid = true;
    return r.Font;
}

void DrawText(void*, TEntity& e)
{
    TRenderer& r = *GRenderer;
    auto& text = static_cast<TText&>(e);
    if (text.WidthFactor == 0)
        return;
    std::string_view s = text.Text;
    const float factor = text.WidthFactor;
    const float rotation = text.Rotation;
    const TBox& box = text.TextBox;
    const TPoint origin = text.Origin;
    const bool isAttribute = dynamic_cast<TAttdef*>(&e) != nullptr;
    if (isAttribute && !dynamic_cast<TAttrib*>(&e)) {
        // A definition inside an insert gives way to the insert's attribute
        // of its tag; elsewhere it shows its tag.
        auto& def = static_cast<TAttdef&>(e);
        if (r.Params.Insert) {
            TPoint at;
            if (r.Params.Insert->FindAttrib(def.Tag, at))
                return;
        }
        if (!def.Tag.empty())
            s = def.Tag;
    }
    const bool wide = text.HasWideText && !text.WideText.empty();
    // Text of blanks draws nothing, unless the entity also carries wide text, which is shown in
    // its place.
    if (TrimBlanks(s).empty() && !wide)
        return;
    ComputeMatrixScale(r.Params);
    if (r.Params.ScaleX == 0)
        return;
    double ox = 0, oy = 0;
    r.MapF(origin, ox, oy);
    const double scaleY = r.Params.ScaleY;
    // A height of 2.5 at a scale of 4 gives 2.5 * 1.6 * 4 = 16 pixels. The pen width limit serves
    // here too, so no font is higher than 1024 pixels.
    int height = std::abs(ClampPenWidth(std::fabs(double(text.Height)) * 1.6 * scaleY));
    int width = 0;
    // A TrueType text keeps width 0, which leaves the width to the font. Others get one from the
    // height: 2.5 * 0.64 * 4 = 6.4, so 6 pixels at a width factor of 1.
    if (!text.TrueTypeFont)
        width = std::abs(ClampPenWidth(std::fabs(double(text.Height)) * 0.64 * factor * scaleY));
    if (height == 0)
        height = 1;
    // Attributes stand in the drawing's coordinates, so the angle in Params is not taken off their
    // rotation.
    const double angle = isAttribute ? rotation : rotation - r.Params.Angle;
    // Fonts take the angle in tenths of a degree. Whole turns are removed first: 450 degrees
    // becomes 90, so 900.
    const int escapement = Round(std::fmod(angle, 360.0) * 10);
    const bool controlCodes = s.find_first_of("\x88\xB1\xB0") != std::string_view::npos;
    // The charset also decides how TextBytesToUtf8 reads the bytes: with DEFAULT_CHARSET it takes
    // Windows-1252.
    const uint8_t charset = controlCodes ? DEFAULT_CHARSET : r.Pic.Charset;
    // Unlike ModeColor, this does not spare white: outside the normal mode, white text takes the
    // default colour or grey.
    const TColor color = r.Pic.DrawMode() == dmNormal         ? r.PenColor
                         : r.Pic.DrawMode() == dmDefaultColor ? r.Pic.DefaultColor()
                                                              : clGray;
    r.Canvas.Pen().Color = r.ModeColor(r.PenColor);
    if (height >= 2) {
        const TFont& font = TextFont(r, text, height, width, escapement, charset, color);
        if (!(r.Canvas.Font() == font))
            r.Canvas.Font() = font;
        r.Canvas.SetTextAlign(TA_LEFT | TA_TOP);
        r.Canvas.SetBkMode(TRANSPARENT);
        // A run of spaces is widened as the drawing's own fonts space it.
        const size_t run = wide ? std::string_view::npos : s.find("  ");
        // Plain ASCII is the same in UTF-8, so the usual text goes to the canvas without a copy or
        // a conversion.
        if (run == std::string_view::npos && !wide && IsAscii(s)) {
            r.Canvas.TextOut(Round(ox), Round(oy), s);
            return;
        }
        std::string shown = wide ? CodePointsToUtf8(text.WideText) : std::string(s);
        if (run != std::string_view::npos) {
            size_t end = run;
            while (end < shown.size() && shown[end] == ' ')
                ++end;
            // A run of n spaces grows by twice what exceeds two: two stay two, three become five,
            // four become eight. The first run found is the one widened. This comes before the
            // conversion to UTF-8, because run is a place in the original bytes.
            shown.insert(run, (end - run - 2) * 2, ' ');
        }
        if (!wide && !IsAscii(shown))
            shown = TextBytesToUtf8(shown, charset);
        r.Canvas.TextOut(Round(ox), Round(oy), shown);
        return;
    }
    // Too small to read: the text's box stands for it.
    if (box.Right < box.Left || box.Top < box.Bottom)
        return;
    r.Canvas.Pen().SetWidth(1);
    r.Canvas.Brush().Style = bsClear;
    const DevPoint a = r.Map({box.Left, box.Top, 0});
    const DevPoint b = r.Map({box.Right, box.Bottom, 0});
    // A whole turn is 3600 tenths of a degree, so this is text that is not rotated. Its box is
    // drawn one pixel smaller on each side.
    if (escapement % 3600 == 0) {
        r.Canvas.Rectangle(std::min(a.X, b.X) + 1, std::min(a.Y, b.Y) + 1, std::max(a.X, b.X) - 1,
                           std::max(a.Y, b.Y) - 1);
        return;
    }
    const DevPoint o{Round(ox), Round(oy)};
    // Rotated text becomes a line from its origin to the side of the box farther away, chosen for
    // x and y apart. With sides at 10 and 50 and the origin at 10, x goes to 50.
    const int fx = std::abs(a.X - o.X) > std::abs(b.X - o.X) ? a.X : b.X;
    const int fy = std::abs(a.Y - o.Y) > std::abs(b.Y - o.Y) ? a.Y : b.Y;
    const DevPoint line[2] = {o, {fx, fy}};
    r.Canvas.Polyline(line, 2);
}

void DrawHatch(void*, TEntity& e)
{
    TRenderer& r = *GRenderer;
    auto& hatch = static_cast<THatch&>(e);
    r.SetPen(&hatch);
    if (hatch.SolidFill) {
        const TSize size = r.Canvas.Size();
        const TDeviceRectF window = DeviceRegionWindow(size.cx, size.cy);
        // Starts empty, so that the first path combined into it gives just that path.
        TRgnOwner region(CreateRectRgn(0, 0, 0, 0));
        std::vector<TDevicePointF> polygon;
        for (const auto& path : hatch.Paths) {
            polygon.clear();
            for (const THatchEdge& edge : path) {
                double x = 0, y = 0;
                r.MapF({edge.X, edge.Y, 0}, x, y);
                polygon.push_back({x, y});
            }
            // Fewer than three points enclose no area.
            if (polygon.size() < 3)
                continue;
            TRgnOwner part(CreateWindowedPolygonRgn(polygon.data(), int(polygon.size()), WINDING, window));
            // Combining by XOR leaves out what an even number of paths cover: a path inside
            // another cuts a hole, and a third inside that is filled again.
            if (part.Get())
                CombineRgn(region, region, part, RGN_XOR);
        }
        TRect box;
        // A hatch too small to cover a pixel can leave the region empty. Its rectangle, which
        // RenderEntity has widened by one, is filled instead, so the hatch still shows.
        if (GetRgnBox(region, box) == NULLREGION)
            region = CreateRectRgn(r.EntityRect.Left, r.EntityRect.Top, r.EntityRect.Right, r.EntityRect.Bottom);
        TBrush& brush = r.Canvas.Brush();
        brush.Style = bsSolid;
        brush.Color = r.ModeColor(r.PenColor);
        r.Canvas.FillRgn(region);
        r.Canvas.Brush().Style = bsClear;
        return;
    }
    // Here HatchLines holds separate segments, two points each; in the other case it is drawn as
    // one connected line with no point dropped.
    if (hatch.LastFamilyKind != 0)
        r.DrawPairs(hatch.HatchLines);
    else {
        const bool saved = r.NoThinning;
        r.NoThinning = true;
        r.DrawPointList(hatch.HatchLines, true);
        r.NoThinning = saved;
    }
}

void DrawImageEnt(void*, TEntity& e)
{
    TRenderer& r = *GRenderer;
    auto& image = static_cast<TImageEnt&>(e);
    image.ResolvePicture(r.C);
    // The cast gives null for a missing picture as well as for one of another class, and neither
    // is drawn.
    auto* picture = dynamic_cast<TImagePicture*>(image.Picture);
    if (!picture || picture->Empty())
        return;
    // The image stays one pixel inside its rectangle on each side. A rectangle two pixels wide has
    // nothing left and is skipped.
    const TRect dest = Rect(r.EntityRect.Left + 1, r.EntityRect.Top + 1, r.EntityRect.Right - 1, r.EntityRect.Bottom - 1);
    if (dest.IsEmpty())
        return;
    r.Canvas.StretchDraw(dest, TBitmap(picture->Image));
}

void DrawViewport(void*, TEntity& e)
{
    TRenderer& r = *GRenderer;
    auto& vp = static_cast<TViewport&>(e);
    // Saved before the clip is changed, since restoring this state is how the viewport's clip is
    // taken away again.
    r.ViewportDC = r.Canvas.SaveDC();
    const DevPoint a = r.Map({vp.PaperBox.Left, vp.PaperBox.Top, 0});
    const DevPoint b = r.Map({vp.PaperBox.Right, vp.PaperBox.Bottom, 0});
    TRgnOwner region;
    TEntity* clip = vp.FindClipEntity(r.C);
    // A clip entity that is not a polyline gives no region here, and the viewport's paper
    // rectangle is used below.
    if (auto* pl = dynamic_cast<TPolyline*>(clip)) {
        std::vector<TDevicePointF> polygon;
        for (const TPoint& p : pl->Points.Expand(r.Drawn)) {
            double x = 0, y = 0;
            r.MapF(p, x, y);
            polygon.push_back({x, y});
        }
        const TSize size = r.Canvas.Size();
        region = CreateWindowedPolygonRgn(polygon.data(), int(polygon.size()), ALTERNATE,
                                          DeviceRegionWindow(size.cx, size.cy));
    }
    if (!region.Get())
        region = CreateRectRgn(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
    // The frame is drawn before the clip is set, so the viewport's own region cannot cut off its
    // edges. A viewport with a clip entity has no frame here.
    if (!clip && vp.Shown) {
        int32_t color = EffectiveColor(vp, nullptr);
        if (color == clDefaultColor || color == clByLayer || color == clByBlock)
            color = r.Pic.DefaultColor();
        // SetPen colours the pen from PenColor, so the frame's own colour has to be set after it.
        r.SetPen(0.0f);
        r.Canvas.Pen().Color = r.ModeColor(color);
        r.Canvas.Brush().Style = bsClear;
        r.Canvas.Rectangle(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
    }
    const XFORM xf = r.Canvas.WorldTransform();
    // The clip region is taken in device coordinates and does not follow the canvas's world
    // transform, so its shift is added by hand.
    OffsetRgn(region, Round(xf.eDx), Round(xf.eDy));
    // The viewport never draws outside the clip the canvas had.
    r.Canvas.ExtSelectClipRgn(region, RGN_AND);
    r.ViewportRgn = region.Release();
    r.ClipActive = true;
    // From here on, entities outside the viewport fail the clip test and are skipped.
    r.RefreshVisibleBox();
}

struct TProcRow {
    bool (*Is)(const TEntity&);
    TDrawProc Proc;
};

template <typename T>
bool IsA(const TEntity& e)
{
    return dynamic_cast<const T*>(&e) != nullptr;
}

// Most derived classes first: the first row whose class the entity is (or
// descends from) gives its procedure.
const TProcRow ProcTable[] = {
    {IsA<TViewport>, DrawViewport}, {IsA<TLeader>, DrawSpline},     {IsA<TSpline>, DrawSpline},
    {IsA<TEllipse>, DrawArc},       {IsA<TArc>, DrawArc},           {IsA<TCircle>, DrawCircle},
    {IsA<TLWPolyline>, DrawPolyline}, {IsA<TPolyline>, DrawPolyline}, {IsA<THatch>, DrawHatch},
    {IsA<TImageEnt>, DrawImageEnt}, {IsA<T3dFace>, Draw3dFace},     {IsA<TSolid>, DrawSolid},
    {IsA<TPointEntity>, DrawPoint}, {IsA<TLine>, DrawLine},         {IsA<TMText>, DrawInsert},
    {IsA<TInsert>, DrawInsert},     {IsA<TText>, DrawText},
};

} // namespace

void AttachDrawProcedure(TEntity& entity)
{
    // A drawing holds many entities of few classes: each class is looked up
    // in the table once per thread (loads may run beside each other), then
    // found by its exact type.
    struct TKnown {
        const std::type_info* Type;
        TDrawProc Proc;
    };
    thread_local std::vector<TKnown> known;
    // type_info objects last until the program ends, so the pointers kept in the list stay valid.
    const std::type_info& type = typeid(entity);
    for (const TKnown& k : known)
        if (*k.Type == type) {
            // A class without a procedure leaves OnDraw as it was.
            if (k.Proc)
                entity.OnDraw = k.Proc;
            return;
        }
    TDrawProc proc = nullptr;
    for (const TProcRow& row : ProcTable)
        if (row.Is(entity)) {
            proc = row.Proc;
            break;
        }
    // A class that has no row is remembered too, with a null procedure, so the table is not
    // searched again for its next entity.
    known.push_back({&type, proc});
    if (proc)
        entity.OnDraw = proc;
}


// The entity step: visibility, the clip test, the pen colour, the draw.
void RenderEntity(void* data, TEntity& e)
{
    TRenderer& r = *static_cast<TRenderer*>(data);
    const TInsert* insert = r.Params.Insert;
    TLayer* layer = EffectiveLayer(e, insert);
    // Inside an insert, an entity without a layer or on layer "0" follows the layer of the insert.
    if ((!layer || layer->Name == "0") && insert)
        layer = EffectiveLayer(*insert, insert->Parent);
    // The draw procedure tells the class apart without a cast per entity.
    const bool isInsert = e.OnDraw == DrawInsert;
    // An insert on layer "0" passes even when that layer is hidden, because the entities in its
    // block are tested one by one against their own layers. Its own Visible flag still counts.
    const bool visible =
        e.Visible && (!layer || (layer->Shown && !layer->Hidden() && !layer->FrozenInView) ||
                      (layer->Name == "0" && isInsert));
    // Viewports go on even when invisible and without a clip test, because their clip must be set
    // for what is drawn in them. Shown tells DrawViewport whether the frame may appear.
    if (e.OnDraw == DrawViewport) {
        auto* vp = static_cast<TViewport*>(&e);
        vp->Shown = visible;
        r.CornerCount = 0;
        r.PenColor = r.Pic.DefaultColor();
        vp->DoDraw();
        return;
    }
    if (!visible || !e.OnDraw)
        return;
    r.CornerCount = 0;
    r.CornersArePoints = false;
    // Starts inside out, so that the first corner sets all four sides: (100,50) gives left and
    // right 100, top and bottom 50.
    r.EntityRect = Rect(32767, 32767, -32767, -32767);
    // Attributes and their definitions are drawn without a clip test. EntityRect and the corners
    // stay unset for them, so DrawText must not use either.
    if (!(e.OnDraw == DrawText && dynamic_cast<TAttdef*>(&e))) {
        r.CornersArePoints = e.EnumBoxCorners(r.Params.HasRotation, AddCorner, &r);
        ++r.EntityRect.Right;
        ++r.EntityRect.Bottom;
        // A metafile keeps everything: its player clips.
        if (!r.IsMetafile && !r.RectVisible(r.EntityRect))
            return;
    }
    int32_t color = EffectiveColor(e, insert);
    // What no colour resolves to draws in the picture's foreground colour.
    if (color == clDefaultColor || color == clByLayer || color == clByBlock)
        color = r.Pic.DefaultColor();
    // Must be set before DoDraw, since SetPen takes the pen's colour from it and looks up the line
    // weight by it.
    r.PenColor = color;
    e.DoDraw();
}

TImage* TImage::DrawingPicture()
{
    // Null when no Draw is running on this thread.
    return GDrawingPicture;
}

void TImage::Draw(TCanvas& canvas, const TRect& rect)
{
    TRenderer r(*this, canvas);
    // Kept so that a Draw running inside another one on the same thread gives the outer one its
    // renderer and picture back.
    TRenderer* const outerRenderer = GRenderer;
    TImage* const outerPicture = GDrawingPicture;
    const int w = rect.Width(), h = rect.Height();
    // Mapping the layout onto the rectangle.
    try {
        // A layout without width or height, such as a single vertical line, would divide by zero.
        // Its extent is taken as that of the rectangle, which makes the scale 1.
        double dx = FExtents[0] - FExtents[1], dy = FExtents[2] - FExtents[3];
        if (dx == 0)
            dx = w;
        if (dy == 0)
            dy = h;
        double sx = w / dx, sy = h / dy;
        // The smaller scale serves both axes, so the layout fits and keeps its shape: 200 by 100
        // into 400 by 400 gives scales of 2 and 4, and 2 is used.
        if (!Stretch)
            sx = sy = std::fabs(sx) < std::fabs(sy) ? sx : sy;
        if (!std::isfinite(sx) || !std::isfinite(sy))
            return;
        const double sz = std::min(std::fabs(sx), std::fabs(sy));
        const bool own = FCurrentLayout && FCurrentLayout->Block;
        // Paper space and layouts with a block of their own are seen straight on; the model is
        // turned by the converter's view.
        TMatrix m = (FConverter->PaperSpace || own) ? IdentityMatrix() : FConverter->GetViewMatrix();
        // The view's own shift is dropped, because the shift is worked out below from the centre.
        m[9] = m[10] = m[11] = 0;
        m = MultiplyMatrix(m, ScaleTranslateMatrix({float(sx), float(sy), float(sz)}, {0, 0, 0}));
        // Drawing y grows upwards and device y downwards.
        m = MultiplyMatrix(m, ScaleTranslateMatrix({1, -1, 1}, {0, 0, 0}));
        const TPoint c = TransformPoint(FCenter, m);
        // Moves the drawing's centre to the middle of the rectangle. With a left side at 10, a
        // width of 400 and the centre scaled to 150, the shift is 200 - 150 + 10 = 60, and the
        // centre lands on 210.
        const double ox = double(w / 2) - double(c.X) + rect.Left;
        const double oy = double(h / 2) - double(c.Y) + rect.Top;
        m[9] = float(ox);
        m[10] = float(oy);
        FParams = TDrawParams();
        FParams.Matrix = m;
        FParams.HasRotation = HasRotation(m);
    } catch (const std::exception&) {
        // A layout that cannot be mapped draws nothing and raises no error. The canvas and the
        // converter have not been changed yet, so nothing needs restoring.
        return;
    }
    GRenderer = &r;
    GDrawingPicture = this;
    r.IsMetafile = dynamic_cast<TMetafileCanvas*>(&canvas) != nullptr;
    const double dpi = canvas.DpiX() > 0 ? canvas.DpiX() : 96;
    // At 96 dots per inch a pixel is 25.4 / 96, about 0.265 mm, so a weight of 0.5 mm becomes 2
    // pixels.
    r.MmPerPixel = MillimetresPerPixel > 0 ? MillimetresPerPixel : 25.4 / dpi;
    const orvane::TPen savedPen = canvas.Pen();
    const TBrush savedBrush = canvas.Brush();
    const TFont savedFont = canvas.Font();
    TConverter& c = *FConverter;
    const auto savedInsert = c.OnInsert;
    const auto savedViewport = c.OnViewport;
    const bool savedExpand = c.ExpandInserts;
    TDrawParams* const savedDrawParams = c.DrawParams;
    int clipDC = 0;
    // Runs after success and after an exception. The saved canvas states are undone in reverse
    // order, the viewport's before the clip box's, as the viewport's was saved later.
    const auto restore = [&] {
        if (r.ClipActive) {
            r.Canvas.RestoreDC(r.ViewportDC);
            r.ViewportRgn.Reset();
            r.ClipActive = false;
        }
        if (clipDC)
            canvas.RestoreDC(clipDC);
        canvas.Pen() = savedPen;
        canvas.Brush() = savedBrush;
        canvas.Font() = savedFont;
        c.OnInsert = savedInsert;
        c.OnViewport = savedViewport;
        c.ExpandInserts = savedExpand;
        c.DrawParams = savedDrawParams;
        GRenderer = outerRenderer;
        GDrawingPicture = outerPicture;
    };
    try {
        if (!Transparent) {
            canvas.Brush().Style = bsSolid;
            canvas.Brush().Color = BackgroundColor;
            if (FillBackground)
                canvas.FillRect(rect);
        }
        canvas.Brush().Style = bsClear;
        c.ExpandInserts = false;
        // When an insert starts on its block, the matrix may have gained a rotation, so the flag
        // is worked out again; RenderEntity passes it to EnumBoxCorners for the clip test.
        c.OnInsert = [&r](TConverter& conv, TEntity& e) {
            auto& insert = static_cast<TInsert&>(e);
            if (insert.Expanding) {
                r.Params.HasRotation = HasRotation(r.Params.Matrix);
                // Inserts inside the block come through the entity step.
                conv.ExpandInserts = false;
            }
        };
        c.OnViewport = [&r](TConverter&, TEntity&) {
            // Does nothing when no viewport clip is set.
            if (!r.ClipActive)
                return;
            r.Canvas.RestoreDC(r.ViewportDC);
            r.ViewportRgn.Reset();
            r.ClipActive = false;
            // The clip is the wider one again, so the visible box must follow, or entities outside
            // the old viewport would still be skipped.
            r.RefreshVisibleBox();
        };
        if (IsValidClipBox()) {
            // Saved first, so that restore can take the clip box off the caller's canvas.
            clipDC = canvas.SaveDC();
            const DevPoint a = r.Map({ClipBox.Left, ClipBox.Top, 0});
            const DevPoint b = r.Map({ClipBox.Right, ClipBox.Bottom, 0});
            canvas.IntersectClipRect(Rect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)));
        }
        // Has to follow the clip box, so that entities outside it are skipped from the start.
        r.RefreshVisibleBox();
        if (FCurrentLayout && FCurrentLayout->Block) {
            // This path goes round IterateEntities, so the walk's starting state is set here by
            // hand: no current insert, scales not yet worked out, and the converter pointed at
            // FParams.
            FParams.Insert = nullptr;
            FParams.ScaleX = FParams.ScaleY = 0;
            c.DrawParams = &FParams;
            c.ResetInsertExpansions();
            c.IterateContainer(*FCurrentLayout->Block, RenderEntity, &r);
        } else {
            c.IterateEntities(FParams, RenderEntity, &r);
        }
    } catch (...) {
        // The caller gets the exception with the canvas's tools and clip and the converter's
        // settings as they were before.
        restore();
        throw;
    }
    restore();
}

} // namespace orvane::cad
