/*
 * Keeps a circular arc as a centre (point 1), a radius and two angles in radians, with points 2
 * and 3 standing at its ends. The arc runs from ArcSAngle in the direction of growing angles to
 * ArcFAngle, passing 0 when the finish is the smaller; equal angles mean the full circle. The
 * angles decide what is drawn, and Draw stores the resulting ends in the points. Turning and
 * mirroring go the other way, moving the points and reading the angles back from them. Both angles
 * at 0 are a special state in which a figure of the drawing takes its angles from its points.
 */
#include "figures/Ellipse.h"
#include "figures/FigureNaming.h"

#include "figures/ArcDimLine.h"

#include "figures/LinePattern.h"
#include "figures/RoundShapes.h"
#include "figures/PropertyValues.h"
#include "figures/ShapeDraw.h"
#include "geometry/Bezier.h"
#include "geometry/EllipseArcs.h"
#include "geometry/Intersections.h"
#include "geometry/PointGeometry.h"
#include "geometry/TaggedStream.h"
#include "render/DrawEngine.h"

#include <cmath>
#include <numbers>

#include <utility>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TArc)

using namespace roundshape;
using std::numbers::pi;

// ---- TArc ------------------------------------------------------------------------------------

TArc::TArc(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

// Starts with the three points on the centre, then lets PlaceEnds move points 2 and 3 out onto the
// arc and copies them to the base points. With both angles 0 PlaceEnds does nothing, and the ends
// stay on the centre until they are set otherwise.
std::unique_ptr<TArc> TArc::Create(const TDoublePoint& centre, double r, double sAngle, double fAngle,
                                   TArcStyle arcStyle, const TStroke& stroke, const TFill& fill,
                                   const TCreation& creation)
{
    auto arc = NewNamedByMaker<TArc>(creation.Layer, creation.InDrawing, creation.Drawing);
    const TDoublePoint c = DoublePoint(centre.X, centre.Y);
    for (int i = 1; i <= 3; ++i) {
        arc->SetPointAt(i, c);
        arc->SetBasePoint(i, c);
    }
    arc->Radius = r;
    arc->ArcSAngle = sAngle;
    arc->ArcFAngle = fAngle;
    arc->ArcStyle = arcStyle;
    arc->PenWidth = stroke.Width;
    arc->PenStyle = stroke.Style;
    arc->PenColor = stroke.Color;
    arc->BrushStyle = fill.Style;
    arc->BrushColor = fill.Color;
    // The ends have their places from the start, so that an arc turned or
    // mirrored before it is first drawn keeps its angles.
    arc->PlaceEnds();
    for (int i = 2; i <= 3; ++i)
        arc->SetBasePoint(i, arc->GetPointAt(i));
    return arc;
}

// Packs the loose arguments into the stroke, fill and creation records of the overload above,
// which does the work.
std::unique_ptr<TArc> TArc::Create(int penWidth, double cx, double cy, double r, double sAngle, double fAngle,
                                   int penStyle, TColor penColor, int brushStyle, TColor brushColor,
                                   TArcStyle arcStyle, TLayer* layer, bool inDrawing, TDrawingServices* drawing)
{
    return Create(DoublePoint(cx, cy), r, sAngle, fAngle, arcStyle, {penWidth, penStyle, penColor},
                  {brushStyle, brushColor}, {layer, inDrawing, drawing});
}

void TArc::InitDefaults()
{
    TFigure::InitDefaults();
    PointCount = 3;
}

void TArc::PlaceEnds()
{
    if (ArcSAngle == 0 && ArcFAngle == 0)
        return; // such an arc takes its angles from its points
    const TDoublePoint c = GetPointAt(1);
    // A radius that is no finite number counts as 0, and an angle that is none puts its end on the
    // centre, so the points stay finite. Example: centre (0, 0), radius 10, angles 0 and pi/2 give
    // ends at (10, 0) and (0, 10).
    const double r = std::isfinite(Radius) ? Radius : 0;
    auto end = [&](double a) {
        if (!std::isfinite(a))
            return c;
        return TruncPoint4(DoublePoint(c.X + r * std::cos(a), c.Y + r * std::sin(a)));
    };
    SetPointAt(2, end(ArcSAngle));
    SetPointAt(3, end(ArcFAngle));
}

bool TArc::EndsCarryAngles() const
{
    // An end lying exactly on the centre has no direction to read an angle from. Rotate and Mirror
    // ask this before moving the points and otherwise reckon with the angles themselves.
    const TDoublePoint c = GetPointAt(1);
    const TDoublePoint p2 = GetPointAt(2);
    const TDoublePoint p3 = GetPointAt(3);
    return !(p2.X == c.X && p2.Y == c.Y) && !(p3.X == c.X && p3.Y == c.Y);
}

void TArc::SwapAngles()
{
    // Exchanging the angles leaves the other part of the circle: 0 to 90 degrees becomes 90 to 0,
    // the remaining 270 degrees. Points 2 and 3 are not exchanged here; Draw stores them anew. A
    // full circle stays as it is.
    std::swap(ArcSAngle, ArcFAngle);
    InvalidateRegion();
    ShapeChanged = true;
}

void TArc::SetArcStyle(TArcStyle style)
{
    ArcStyle = style;
    InvalidateRegion();
}

void TArc::GetStartPoint(TDoublePoint& p) const { p = GetPointAt(2); }
void TArc::GetEndPoint(TDoublePoint& p) const { p = GetPointAt(3); }

bool TArc::AngleInArc(double a) const
{
    // The angle has to be in the same turn as the arc's own, 0 to 2 pi, since it is compared
    // without normalising.
    const double s = ArcSAngle;
    const double f = ArcFAngle;
    // A direction that is no number lies on no arc.
    if (std::isnan(a))
        return false;
    if (f > s)
        return InRange(a, s, f);
    // The arc passes 0, so the gap between finish and start is tested instead. For 270 to 90
    // degrees the gap is 90 to 270: 0 is on the arc, 180 is not.
    if (f < s)
        return !InRange(a, f, s);
    return f == s; // the full circle; false for angles that are no number
}

TDoublePointArr TArc::CurveChain() const
{
    // Gives the outline as Bezier points for ConvertToCurves. A straight closing edge is added as
    // a curve segment too, two control points and an end node, so the sequence keeps its rhythm: a
    // chord adds 3 points, a pie 6. An empty chain is returned before its first and last points
    // are used.
    const TDoublePoint c = GetPointAt(1);
    T2DPointArray chain;
    EllipseArcToBezier(chain, c.X, c.Y, Radius, Radius, 0, ArcSAngle, ArcFAngle);
    TDoublePointArr points;
    PointsFromChain(chain, points);
    if (points.empty())
        return points;
    const TDoublePoint first = points.front();
    const TDoublePoint last = points.back();
    TDoublePoint q;
    auto quarter = [&](const TDoublePoint& a, const TDoublePoint& b) {
        QuarterPoint(a, b, q);
        // Control points are kept flat, whatever Z the quarter point was given.
        q.Z = 0;
        points.push_back(q);
    };
    if (ArcStyle == asPie) {
        quarter(last, c);
        quarter(c, last);
        points.push_back(DoublePoint(c.X, c.Y));
        quarter(c, first);
        quarter(first, c);
        points.push_back(first);
    } else if (ArcStyle == asChord) {
        quarter(last, first);
        quarter(first, last);
        points.push_back(first);
    }
    return points;
}

void TArc::BuildHandles(std::vector<TModPoint*>& list)
{
    const TDoublePoint c = GetPointAt(1);
    const double s = ArcSAngle;
    const double f = ArcFAngle;
    TDoublePoint m;
    // For a full circle there is no middle to find, so the radius handle goes to the right of the
    // centre.
    if (f == s) {
        m = DoublePoint(c.X + Radius, c.Y);
    } else {
        // When the arc passes 0 the plain mean would fall on the wrong side. For 270 to 90 degrees
        // this gives 270 + (360 - 270 + 90) / 2 = 360, the right side, where the mean would be
        // 180.
        const double mid = f > s ? (s + f) / 2 : s + (2 * pi - s + f) / 2;
        m = DoublePoint(c.X + Radius * std::cos(mid), c.Y + Radius * std::sin(mid));
    }
    // At radius 0 these three handles would lie on one spot with the radius handle, so that one is
    // added alone. The last argument is the index that DragHandle switches on: 2 start, 3 finish,
    // 4 radius.
    if (Radius != 0) {
        AddSizedHandle(*this, list, hkPoint, 2, Blue, 3, c, 1);
        AddSizedHandle(*this, list, hkAxis, 0, Blue, 3, GetPointAt(2), 2);
        AddSizedHandle(*this, list, hkAxis, 0, Blue, 3, GetPointAt(3), 3);
    }
    AddSizedHandle(*this, list, hkAxis, 1, Red, 2, m, 4);
}

void TArc::FlipAxes(uint8_t vertZero, uint8_t horzZero)
{
    // Without a drawing the points stay where they are, and so do the angles.
    if (!Drawing)
        return;
    // Both comparisons come before the base call, so that they are made against the figure's old
    // axes.
    const bool flipY = vertZero != VertZero;
    const bool flipX = horzZero != HorzZero;
    TFigure::FlipAxes(vertZero, horzZero);
    // The angles stay in [0, 2 pi), where the hit test and the knife look
    // for them (pi - angle alone would go below 0).
    if (flipY) {
        // A flip reverses the direction in which the arc runs, hence the swap. Example: 30 to 90
        // degrees become 330 and 270, and swapped the arc runs from 270 to 330.
        ArcSAngle = PositiveAngle(2 * pi - ArcSAngle);
        ArcFAngle = PositiveAngle(2 * pi - ArcFAngle);
        SwapAngles();
    }
    // The same for the other axis: 30 to 90 degrees become 150 and 90, swapped to 90 to 150. With
    // both flips the second works on the result of the first.
    if (flipX) {
        ArcSAngle = PositiveAngle(pi - ArcSAngle);
        ArcFAngle = PositiveAngle(pi - ArcFAngle);
        SwapAngles();
    }
}

void TArc::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    const TDoublePoint c = GetPointAt(1);
    // The box starts as the centre alone, so the values passed on to GetArcExtents are set.
    maxX = minX = c.X;
    maxY = minY = c.Y;
    GetArcExtents(c, ArcStyle, maxX, Radius, Radius, ArcSAngle, ArcFAngle, 0, maxY, minX, minY);
}

void TArc::Rotate(const TDoublePoint& centre, double angle)
{
    // The end points carry the angles through the turn; an arc of radius 0
    // has none, so its angles turn by themselves.
    const bool carried = EndsCarryAngles();
    TFigure::Rotate(centre, angle);
    const TDoublePoint c = GetPointAt(1);
    if (carried) {
        ArcSAngle = LineAngle(c, GetPointAt(2));
        ArcFAngle = LineAngle(c, GetPointAt(3));
    } else {
        ArcSAngle += angle;
        ArcFAngle += angle;
    }
}

void TArc::Mirror(const TDoublePoint& p1, const TDoublePoint& p2)
{
    const bool carried = EndsCarryAngles();
    TFigure::Mirror(p1, p2);
    const TDoublePoint c = GetPointAt(1);
    if (carried) {
        ArcSAngle = LineAngle(c, GetPointAt(2));
        ArcFAngle = LineAngle(c, GetPointAt(3));
    } else {
        // Reflection in a line at angle t takes a to 2t - a: with the line at 90 degrees, 30
        // becomes 150.
        const double axis = LineAngle(p1, p2);
        ArcSAngle = 2 * axis - ArcSAngle;
        ArcFAngle = 2 * axis - ArcFAngle;
    }
    // Needed on both paths, because a mirrored arc runs the other way round. An arc from 0 to 90
    // degrees mirrored in a vertical line has its ends at 180 and 90, and must run from 90 to 180.
    SwapAngles();
}

bool TArc::HitTest(double x, double y)
{
    // From the cheapest answer to the widest: the base's test, then the outline within the arc's
    // angles, then the filled inside. The inside counts when the brush style is not 1 and the
    // outline is closed, which an open arc is too when its angles are equal.
    if (TFigure::HitTest(x, y))
        return true;
    const TDoublePoint c = GetPointAt(1);
    if (IsPointOnCircle(x, y, c.X, c.Y, Radius) && AngleInArc(LineAngle(c, DoublePoint(x, y))))
        return true;
    if (BrushStyle != 1 && (ArcStyle != asOpen || ArcSAngle == ArcFAngle))
        return HitTestRegion(x, y);
    return false;
}

std::unique_ptr<TFigure> TArc::Clone()
{
    // Create puts the arc at the base centre with freshly computed ends, so the points and base
    // points are copied afterwards; a figure that has been moved or turned would otherwise lose
    // its present place.
    const TDoublePoint b = GetBasePoint(1);
    auto copy =
        Create(b, Radius, ArcSAngle, ArcFAngle, ArcStyle, StrokeOf(*this), FillOf(*this), CreationOf(*this));
    CopyTurnState(*this, *copy);
    copy->RowStyle = RowStyle;
    for (int i = 1; i <= 3; ++i) {
        copy->SetPointAt(i, GetPointAt(i));
        copy->SetBasePoint(i, GetBasePoint(i));
    }
    return copy;
}

void TArc::Draw(TQVDrawEngine& engine, bool grayed)
{
    const TDoublePoint c = GetPointAt(1);
    // An arc of the drawing with both angles 0 takes them from its ends. A
    // rubber band (no figure of the drawing) never does: its angles are the
    // pointer's, and 0 is the pointer level with the centre on its right;
    // its ends are still where the band was last drawn.
    if (ArcSAngle == 0 && ArcFAngle == 0 && InDrawing) {
        ArcSAngle = LineAngle(c, GetPointAt(2));
        ArcFAngle = LineAngle(c, GetPointAt(3));
    }
    // The ends go in as last stored and are written back below as drawn, which is where Rotate,
    // Mirror and the end handles find them.
    TArcEnds ends{GetPointAt(2), GetPointAt(3)};
    const TArcShape arc{c, Radius, Radius, ArcSAngle, ArcFAngle, 0, ArcStyle};
    shapefill::DrawShape(*this, engine, grayed, ArcStyle != asOpen,
                         [&](TColor penColor, TColor brushColor, TBrushStyle brushStyle, HRGN& region) {
                             engine.DrawCircleArc(arc, {PenWidth, PenStyle, penColor},
                                                  {brushColor, brushStyle}, region, ends, Combined,
                                                  {RowStyle});
                         });
    SetPointAt(2, TruncPoint4(ends.Start));
    SetPointAt(3, TruncPoint4(ends.End));
}

std::unique_ptr<TFigure> TArc::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    const TDoublePoint c = tracer.GetPointAt(1);
    // A tracer of another class has no arc angles; both then become 0, the state in which the
    // angles are read from the points.
    auto* source = dynamic_cast<TArc*>(&tracer);
    const double s = source ? source->ArcSAngle : 0;
    const double f = source ? source->ArcFAngle : 0;
    // The style arrives as a plain int, so it is checked before the cast and falls back to the
    // open arc.
    int arcStyle = making.Style.ArcStyle;
    if (arcStyle < asOpen || arcStyle > asChord)
        arcStyle = asOpen;
    return Create(c, tracer.Radius, s, f, static_cast<TArcStyle>(arcStyle), making.Style.Pen, making.Style.Brush,
                  making.Creation());
}

std::unique_ptr<TFigure> TArc::CreateTracer(double x, double y) const
{
    return Create(DoublePoint(x, y), 0, 0, 0, asOpen, TracerStroke, TracerFill, {});
}

void TArc::TraceStage(int stage, double x, double y)
{
    const TDoublePoint c = GetPointAt(1);
    const double a = LineAngle(c, DoublePoint(x, y));
    // Stage 1 keeps both angles equal, so the band shows a whole circle while the radius is
    // chosen, and fixes the start. Stage 2 leaves radius and start alone and moves the finish.
    if (stage == 1) {
        Radius = PlaneDistance(c, x, y);
        ArcSAngle = ArcFAngle = a;
    } else if (stage == 2) {
        ArcFAngle = a;
    }
}

bool TArc::TraceClick(int clickIndex, double x, double y)
{
    return TraceCentredClick(*this, clickIndex, x, y);
}

void TArc::TraceMove(int clickIndex, double x, double y)
{
    TraceCentredMove(*this, clickIndex, x, y);
}

std::unique_ptr<TFigure> TArc::CreateDragCopy()
{
    const TDoublePoint c = GetPointAt(1);
    // The copy is created without layer or drawing, in the tracer's stroke and fill; the rotation
    // centre is not among Create's arguments and is set separately.
    auto copy = Create(c, Radius, ArcSAngle, ArcFAngle, ArcStyle, TracerStroke, TracerFill, {});
    copy->RotationCentre = RotationCentre;
    return copy;
}

bool TArc::DragHandle(TArc& target, int index, double x, double y, bool preview) const
{
    // The centre is read from this figure, while the change goes to the target, which may be
    // another arc. False means that the index is not handled and the target is unchanged.
    const TDoublePoint c = GetPointAt(1);
    switch (index) {
    case 2: target.ArcSAngle = LineAngle(c, DoublePoint(x, y)); return true;
    case 3: target.ArcFAngle = LineAngle(c, DoublePoint(x, y)); return true;
    case 4:
    case 5:
        // Handle 5 only shows on the rubber band.
        if (index == 5 && !preview)
            return false;
        target.Radius = PlaneDistance(c, x, y);
        // The rubber band shows the whole circle while the radius changes.
        if (preview)
            target.ArcFAngle = target.ArcSAngle;
        return true;
    default: return false;
    }
}

void TArc::HandleDragMove(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y, uint8_t)
{
    DragCopy(*this, handle, copy, x, y);
}

void TArc::ApplyHandleDrag(TDrawingServices*, TModPoint* handle, TFigure*, double x, double y, uint8_t)
{
    ApplyDrag(*this, handle, x, y);
}

void TArc::AddPopupItems(TPopupItems& menu, int& id)
{
    // PopupItemClick decodes these items by their offset from the first id, so order and offsets
    // must agree in both. The id moves on by 4, past the items added here.
    SetFirstPopupId(id);
    menu.push_back({"Open Arc", id, ArcStyle == asOpen});
    menu.push_back({"Pie Arc", id + 1, ArcStyle == asPie});
    menu.push_back({"fmChordArc", id + 2, ArcStyle == asChord});
    menu.push_back({"Invert Arc", id + 3, false});
    id += 4;
}

void TArc::PopupItemClick(int id)
{
    switch (id - FirstPopupId()) {
    // A new closing changes the outline: the hit region goes with it.
    case 0: SetArcStyle(asOpen); break;
    case 1: SetArcStyle(asPie); break;
    case 2: SetArcStyle(asChord); break;
    // SwapAngles drops the hit region itself, as SetArcStyle does.
    case 3: SwapAngles(); break;
    default: break;
    }
}

void TArc::SaveToStream(TStream& stream)
{
    // The tags written here are read back one by one in SetStreamProperty; the brush tags are
    // taken there by ReadBrush.
    TFigure::SaveToStream(stream);
    WriteTaggedByte(rtBrushStyle, stream, static_cast<uint8_t>(BrushStyle & 0xFF));
    WriteTaggedByte(tagArcStyle, stream, ArcStyle);
    WriteTaggedInt(rtBrushColor, stream, BrushColor);
    WriteTaggedDouble(tagRadius, stream, Radius);
    WriteTaggedDouble(tagStartAngle, stream, ArcSAngle);
    WriteTaggedDouble(tagFinishAngle, stream, ArcFAngle);
}

void TArc::LoadProperties(TStream& stream)
{
    TFigure::LoadProperties(stream);
    if (!std::isfinite(Radius))
        Radius = 0;
    // The rest of the class reads points 1 to 3 unchecked, so the count is brought to 3. If points
    // were lacking, the ends are rebuilt from radius and angles, which is why this follows the
    // base's loading; surplus points need no rebuilding.
    if (PointCount != 3) {
        const bool shortOfEnds = PointCount < 3;
        FitPoints(*this, 3);
        if (shortOfEnds) {
            PlaceEnds();
            for (int i = 2; i <= 3; ++i)
                SetBasePoint(i, GetPointAt(i));
        }
    }
}

void TArc::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    if (ReadBrush(*this, tag, data, size))
        return;
    uint8_t style;
    switch (tag) {
    case tagArcStyle:
        // Only the three closings exist; another value keeps the open arc.
        if (record::ReadByte(data, size, style) && style <= asChord)
            ArcStyle = static_cast<TArcStyle>(style);
        break;
    case tagRadius: record::ReadDouble(data, size, Radius); break;
    case tagStartAngle: record::ReadDouble(data, size, ArcSAngle); break;
    case tagFinishAngle: record::ReadDouble(data, size, ArcFAngle); break;
    // The older radius tag fills the same field, but goes through ReadTenths instead of being read
    // as a double.
    case tagOldRadius: ReadTenths(data, size, Radius); break;
    default: break;
    }
}

std::unique_ptr<TFigure> TArc::ConvertToCurves()
{
    // Pie and chord become closed polylines; an open arc stays open.
    return ChainPolyline(*this, CurveChain(), ArcStyle != asOpen);
}

bool TArc::SplitAt(const TDoublePoint& p, TOwnedFigureList& list)
{
    const TDoublePoint c = GetPointAt(1);
    if (!IsPointOnCircle(p.X, p.Y, c.X, c.Y, Radius))
        return false;
    // The pieces meet at this angle: 0 to 90 degrees cut at 30 gives 0 to 30 and 30 to 90. Both
    // keep the closing style, so a pie becomes two pies. This figure itself is left unchanged, and
    // the list is untouched when false is returned.
    const double a = LineAngle(c, p);
    if (!AngleInArc(a))
        return false;
    // At an end there is nothing to cut off: a piece from an angle to the
    // same angle would be the whole circle.
    if (a == ArcSAngle || a == ArcFAngle)
        return false;
    const TStroke stroke = StrokeOf(*this);
    const TFill fill = FillOf(*this);
    list.push_back(Create(c, Radius, ArcSAngle, a, ArcStyle, stroke, fill, BesideOf(*this)));
    list.push_back(Create(c, Radius, a, ArcFAngle, ArcStyle, stroke, fill, BesideOf(*this)));
    return true;
}

bool TArc::IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points)
{
    const TDoublePoint c = GetPointAt(1);
    TDoublePoint a, b;
    int count = 0;
    // The circle is crossed first, giving at most two candidates; those outside the arc's angles
    // are then dropped. The result list is cleared beforehand, so crossings from an earlier call
    // do not remain.
    IntersectLineCircle(p1, p2, c, Radius, a, b, count, false);
    points.clear();
    for (int i = 0; i < count && i < 2; ++i) {
        const TDoublePoint& q = i == 0 ? a : b;
        if (IsPointOnCircle(q.X, q.Y, c.X, c.Y, Radius) && AngleInArc(LineAngle(c, q)))
            AddCrossing(points, q);
    }
    return !points.empty();
}

// ---- children, name and offset copy ------------------------------------------------------------

void TArc::RebuildChildren()
{
    ClearChildren();
    const TDoublePoint c = GetPointAt(1);
    // The dimension runs 6 units outside the arc, and its guides reach 5.5 back towards it. For
    // radius 20 that is a dimension at 26 with guides ending at 20.5, half a unit clear of the
    // arc.
    auto dim = TArcDimLine::Create(nullptr, Drawing, true, c.X, c.Y, Radius + 6, ArcSAngle, ArcFAngle);
    dim->GuideLength = 5.5;
    Children.push_back(std::move(dim));
}

void TArc::GetTypeName(std::string& text) const { text = "Arc"; }

std::unique_ptr<TFigure> TArc::CreateOffsetCopy(double distance)
{
    // Written as a negated comparison so that a radius that is no number is refused as well. With
    // radius 10, an OffsetSide result of 4 gives 6, while 10 or more gives no copy.
    const double r = Radius - OffsetSide(*this, distance);
    // A radius that would reach the centre or pass it leaves no arc.
    if (!(r > 0) || !std::isfinite(r))
        return nullptr;
    return Create(GetPointAt(1), r, ArcSAngle, ArcFAngle, ArcStyle, StrokeOf(*this), FillOf(*this),
                  BesideOf(*this));
}

} // namespace orvane
