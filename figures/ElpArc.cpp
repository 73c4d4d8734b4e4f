/*
 * Implements an elliptic arc, open or closed as a pie or by its chord, from four points (centre,
 * start, end, axis direction), two radii and two sweep angles measured in the ellipse's own turned
 * frame. The sweep has two forms: the stored angles, or, while both are 0, the directions of
 * points 2 and 3. Frame resolves this without changing the arc, and Settle stores the result.
 * Mirroring and scaling rely on the second form: they put the ends in place, move the points and
 * drop the angles. Code that edits one angle or calls PlaceEnds must settle first unless it has
 * set the sweep itself.
 */
#include "figures/ElpArc.h"

#include "figures/ModPoint.h"
#include "figures/Polyline.h"
#include "figures/PropertyValues.h"
#include "figures/ShapeDraw.h"
#include "geometry/Bezier.h"
#include "render/DrawEngine.h"
#include "geometry/EllipseArcs.h"
#include "geometry/Intersections.h"
#include "geometry/PointGeometry.h"
#include "geometry/TaggedStream.h"

#include <cmath>
#include <numbers>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TElpArc)

using std::numbers::pi;

namespace {

// TColor keeps blue in the high byte and red in the low one, the reverse of the usual
// red-green-blue notation.
constexpr TColor Blue = 0xFF0000;
constexpr TColor Red = 0x0000FF;
constexpr TColor Green = 0x008000;

void addHandle(TFigure& figure, std::vector<TModPoint*>& list, uint8_t kind, uint8_t shape, TColor color,
               double size, const TDoublePoint& p, int index)
{
    // Handles are made by the drawing, so a figure outside a drawing gets none. A null answer is
    // not listed either.
    if (!figure.Drawing)
        return;
    TModPoint* handle =
        figure.Drawing->AddModPoint(&figure, {kind, shape, color, size, DoublePoint(p.X, p.Y), index});
    if (handle)
        list.push_back(handle);
}

// The axis point only carries a direction: an arc without an axis radius
// keeps its turn through a point at unit distance.
double axisReach(double aLen)
{
    return aLen > 0 && std::isfinite(aLen) ? aLen : 1;
}

// From S counter-clockwise to F, bounds included; equal angles: all round.
bool inSweep(double a, double s, double f)
{
    // Without this test a NaN would fail the range check in the wrapped case below and so count as
    // inside.
    if (std::isnan(a))
        return false;
    if (f > s)
        return InRange(a, s, f);
    // The sweep passes through angle 0, so what lies between finish and start is the gap. From 3
    // pi / 2 to pi / 2 the angle 0 is inside and pi is not. This needs angles brought into one
    // turn.
    if (f < s)
        return !InRange(a, f, s);
    // Reached with equal angles, which mean the whole ellipse, or with a NaN bound, for which this
    // comparison is false.
    return f == s;
}

// Points 2 and 3, current and base, change places.
void swapEnds(TFigure& figure)
{
    // Both points are read before either is written; the base pair must change places too, or it
    // would keep the old direction of the arc.
    const TDoublePoint p2 = figure.GetPointAt(2), p3 = figure.GetPointAt(3);
    figure.SetPointAt(2, p3);
    figure.SetPointAt(3, p2);
    const TDoublePoint b2 = figure.GetBasePoint(2), b3 = figure.GetBasePoint(3);
    figure.SetBasePoint(2, b3);
    figure.SetBasePoint(3, b2);
}

} // namespace

TElpArc::TElpArc(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

// The order of steps matters. PlaceAxis needs the centre and ElpALen, and PlaceEnds needs the axis
// point, both radii and both angles, so it comes last.
std::unique_ptr<TElpArc> TElpArc::Create(const TDoublePoint& centre, double aLen, double bLen, double sAngle,
                                         double fAngle, double angle, TArcStyle arcStyle, const TStroke& stroke,
                                         const TFill& fill, const TCreation& creation)
{
    auto arc = TFigure::New<TElpArc>(creation.Layer, creation.InDrawing, creation.Drawing);
    const TDoublePoint c = DoublePoint(centre.X, centre.Y);
    // Points 2 and 3 wait at the centre until PlaceEnds moves them; point 4 is set by PlaceAxis.
    for (int i = 1; i <= 3; ++i) {
        arc->SetPointAt(i, c);
        arc->SetBasePoint(i, c);
    }
    arc->ElpALen = aLen;
    arc->ElpBLen = bLen;
    arc->PlaceAxis(angle);
    arc->SetBasePoint(4, arc->GetPointAt(4));
    arc->ArcSAngle = sAngle;
    arc->ArcFAngle = fAngle;
    arc->ArcStyle = arcStyle;
    arc->PenWidth = stroke.Width;
    arc->PenStyle = stroke.Style;
    arc->PenColor = stroke.Color;
    arc->BrushStyle = fill.Style;
    arc->BrushColor = fill.Color;
    arc->Angle = angle;
    // The ends have their places from the start, so that an arc turned,
    // mirrored or scaled before it is first drawn keeps its sweep.
    arc->PlaceEnds();
    // Base points 2 and 3 follow the ends just placed, so that current and base points of a new
    // arc agree.
    for (int i = 2; i <= 3; ++i)
        arc->SetBasePoint(i, arc->GetPointAt(i));
    return arc;
}

void TElpArc::InitDefaults()
{
    TFigure::InitDefaults();
    // Four points: the centre, the start, the end and the axis point. LoadProperties brings
    // records with another count to this one.
    PointCount = 4;
}

void TElpArc::GetTypeName(std::string& text) const { text = "ElpArc"; }

// ---- frame ------------------------------------------------------------------------------------

double TElpArc::AxisAngle() const
{
    const TDoublePoint c = GetPointAt(1);
    const TDoublePoint p = GetPointAt(4);
    double angle;
    if (p.Y != c.Y) {
        if (p.X != c.X)
            angle = LineAngle(c, p);
        else
            angle = p.Y > c.Y ? pi / 2 : -pi / 2;
    } else {
        angle = c.X >= p.X ? pi : 0;
    }
    // When the points give no finite direction, the last stored Angle is kept.
    return std::isfinite(angle) ? angle : Angle;
}

// Turns P back about the centre, so that the ellipse's axis lies along X. With an axis angle of pi
// / 2 a point straight above the centre comes out to its right, and FrameAngle then gives 0.
TDoublePoint TElpArc::InFrame(const TDoublePoint& p, double angle) const
{
    return RotatedPoint(GetPointAt(1), p, -angle);
}

double TElpArc::FrameAngle(const TDoublePoint& p, double angle) const
{
    return LineAngle(GetPointAt(1), InFrame(p, angle));
}

// Const, so that queries such as GetExtent and HitTest can resolve the sweep without writing to
// the arc.
TElpArc::TFrame TElpArc::Frame() const
{
    TFrame frame;
    frame.Angle = AxisAngle();
    // Both angles 0 is the mark for a sweep held by points 2 and 3. A pair such as 0 and pi is
    // taken as it stands. An arc created with 0 and 0 has both ends at the same place, so reading
    // them back gives equal angles and again the whole ellipse.
    if (ArcSAngle == 0 && ArcFAngle == 0) {
        frame.Start = FrameAngle(GetPointAt(2), frame.Angle);
        frame.Finish = FrameAngle(GetPointAt(3), frame.Angle);
    } else {
        frame.Start = ArcSAngle;
        frame.Finish = ArcFAngle;
    }
    return frame;
}

// Fixes the sweep in the stored angles. Run it before changing a single angle or moving points
// while the angles are to be kept.
void TElpArc::Settle()
{
    const TFrame frame = Frame();
    Angle = frame.Angle;
    ArcSAngle = frame.Start;
    ArcFAngle = frame.Finish;
}

// Moves the current point 4 alone; Angle and the base point stay as they were, and callers that
// need them to match set them themselves.
void TElpArc::PlaceAxis(double angle)
{
    const TDoublePoint c = GetPointAt(1);
    SetPointAt(4, RotatedPoint(c, DoublePoint(c.X + axisReach(ElpALen), c.Y), angle));
}

// Takes the ends from the first and last point of the same Bezier chain that forms the outline, so
// they lie on it; an empty chain leaves both at the centre. It reads the stored angles and not
// Frame, so calling it while the points carry the sweep would overwrite that sweep with ends at
// angle 0.
void TElpArc::PlaceEnds()
{
    const TDoublePoint c = GetPointAt(1);
    T2DPointArray chain;
    EllipseArcToBezier(chain, c.X, c.Y, ElpALen, ElpBLen, AxisAngle(), ArcSAngle, ArcFAngle);
    TDoublePoint start = c;
    TDoublePoint end = c;
    if (!chain.empty()) {
        start = DoublePoint(chain.front().X, chain.front().Y);
        end = DoublePoint(chain.back().X, chain.back().Y);
    }
    SetPointAt(2, TruncPoint4(start));
    SetPointAt(3, TruncPoint4(end));
}

TDoublePointArr TElpArc::CurveChain(const TFrame& frame) const
{
    const TDoublePoint c = GetPointAt(1);
    T2DPointArray chain;
    EllipseArcToBezier(chain, c.X, c.Y, ElpALen, ElpBLen, frame.Angle, frame.Start, frame.Finish);
    TDoublePointArr points;
    // Six is the most that closing adds: a pie takes two straight segments of three points, a
    // chord one.
    points.reserve(chain.size() + 6);
    for (const T2DPoint& p : chain)
        points.push_back(DoublePoint(p.X, p.Y));
    // The closing lines start from the first and last point, which an empty chain does not have.
    if (points.empty())
        return points;
    const TDoublePoint first = points.front();
    const TDoublePoint last = points.back();
    const TDoublePoint centre = DoublePoint(c.X, c.Y);
    // The closing lines as straight Bezier segments through their quarter points.
    auto quarter = [&](const TDoublePoint& a, const TDoublePoint& b) {
        TDoublePoint q;
        QuarterPoint(a, b, q);
        q.Z = 0;
        points.push_back(q);
    };
    // Runs from the last point to the centre and on to the first. Every segment adds two control
    // points and an end point, so a chain of 3n + 1 points keeps that form: 4 points become 10.
    if (ArcStyle == asPie) {
        quarter(last, centre);
        quarter(centre, last);
        points.push_back(centre);
        quarter(centre, first);
        quarter(first, centre);
        points.push_back(first);
    } else if (ArcStyle == asChord) {
        quarter(last, first);
        quarter(first, last);
        points.push_back(first);
    }
    return points;
}

// ---- arc operations ---------------------------------------------------------------------------

void TElpArc::SwapAngles()
{
    // While both angles are 0 an exchange would change nothing, so they are first taken from the
    // points.
    Settle();
    std::swap(ArcSAngle, ArcFAngle);
    PlaceEnds();
    InvalidateRegion();
    ShapeChanged = true;
}

void TElpArc::SetArcStyle(TArcStyle style)
{
    ArcStyle = style;
    // The region depends on how the arc is closed, so the one built for the old style must go.
    InvalidateRegion();
}

// Tests the stored angles. Before Settle, with both still 0, it accepts any angle that is not NaN.
bool TElpArc::AngleInArc(double a) const
{
    return inSweep(a, ArcSAngle, ArcFAngle);
}

void TElpArc::GetStartPoint(TDoublePoint& p) const { p = GetPointAt(2); }
void TElpArc::GetEndPoint(TDoublePoint& p) const { p = GetPointAt(3); }

// ---- drawing ----------------------------------------------------------------------------------

void TElpArc::Draw(TQVDrawEngine& engine, bool grayed)
{
    Settle();
    const TDoublePoint c = GetPointAt(1);
    // Starts from the present ends and is handed to the engine, which can replace them; after
    // drawing, points 2 and 3 take whatever it holds.
    TArcEnds ends{GetPointAt(2), GetPointAt(3)};
    const TArcShape arc{c, ElpALen, ElpBLen, ArcSAngle, ArcFAngle, Angle, ArcStyle};
    // An open arc is passed as not closed, a pie or chord as closed.
    shapefill::DrawShape(*this, engine, grayed, ArcStyle != asOpen,
                         [&](TColor penColor, TColor brushColor, TBrushStyle brushStyle, HRGN& region) {
                             engine.DrawEllipseArc(arc, {PenWidth, PenStyle, penColor},
                                                   {brushColor, brushStyle}, region, ends, Combined,
                                                   RowStyle);
                         });
    SetPointAt(2, TruncPoint4(ends.Start));
    SetPointAt(3, TruncPoint4(ends.End));
}

void TElpArc::BuildHandles(std::vector<TModPoint*>& list)
{
    const double angle = AxisAngle();
    const TDoublePoint c = GetPointAt(1);
    const TDoublePoint e1 = RotatedPoint(c, DoublePoint(c.X - ElpALen, c.Y), angle);
    // With no radii just handle 4 is shown, at the centre; dragging it gives the arc its axis
    // radius.
    if (ElpALen == 0 && ElpBLen == 0) {
        addHandle(*this, list, hkAxis, 1, Red, 2, e1, 4);
        return;
    }
    const TDoublePoint e2 = RotatedPoint(c, DoublePoint(c.X, c.Y + ElpBLen), angle);
    const TDoublePoint e3 = RotatedPoint(c, DoublePoint(c.X + ElpALen, c.Y), angle);
    // Indexes match DragHandle. For centre (0, 0), radii 10 and 4 and angle 0, handle 4 stands at
    // (-10, 0) and sets the axis radius, 5 at (0, 4) sets the other radius, and 6 at (10, 0) turns
    // the axis.
    addHandle(*this, list, hkPoint, 2, Blue, 3, c, 1);
    addHandle(*this, list, hkAxis, 0, Blue, 3, GetPointAt(2), 2);
    addHandle(*this, list, hkAxis, 0, Blue, 3, GetPointAt(3), 3);
    addHandle(*this, list, hkAxis, 0, Red, 2, e1, 4);
    addHandle(*this, list, hkAxis, 0, Red, 2, e2, 5);
    addHandle(*this, list, hkAxis, 1, Green, 4, e3, 6);
}

void TElpArc::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    const TFrame frame = Frame();
    const TDoublePoint c = GetPointAt(1);
    maxX = minX = c.X;
    maxY = minY = c.Y;
    // The style is passed because closing lines can reach beyond the curve itself: a pie includes
    // the centre.
    GetArcExtents(c, ArcStyle, maxX, ElpALen, ElpBLen, frame.Start, frame.Finish, frame.Angle, maxY, minX, minY);
}

// ---- creation ---------------------------------------------------------------------------------

std::unique_ptr<TFigure> TElpArc::CreateTracer(double x, double y) const
{
    // Both sweep angles are 0 with the ends at one place, so the tracer begins as a whole small
    // ellipse.
    return Create(DoublePoint(x, y), 0.1, 0.1, 0, 0, 0, asOpen, TracerStroke, TracerFill, {});
}

// Previews the step that the next click will fix: index 1 both radii, 2 the radius across the axis
// with the start angle, 3 the finish angle. In step 2 the angles are equal, so the whole ellipse
// is shown.
void TElpArc::TraceMove(int clickIndex, double x, double y)
{
    // The tool makes unturned arcs.
    Angle = 0;
    const TDoublePoint c = GetPointAt(1);
    const TDoublePoint pointer = DoublePoint(x, y);
    const double d = PointDistance(c, pointer, true);
    const double a = LineAngle(c, pointer);
    switch (clickIndex) {
    case 1: ElpALen = ElpBLen = d; break;
    case 2:
        ElpBLen = d;
        ArcSAngle = ArcFAngle = a;
        break;
    case 3: ArcFAngle = a; break;
    default: return;
    }
    // The axis first: PlaceEnds reads its angle from point 4.
    PlaceAxis(0);
    PlaceEnds();
}

// Indexes run one ahead of TraceMove: click 2 fixes what move 1 showed, click 3 what move 2
// showed, and click 4 sets the finish angle and returns true to end the trace. Another index
// changes no radius or sweep angle and returns false.
bool TElpArc::TraceClick(int clickIndex, double x, double y)
{
    Angle = 0;
    const TDoublePoint c = GetPointAt(1);
    const TDoublePoint pointer = DoublePoint(x, y);
    const double d = PointDistance(c, pointer, true);
    const double a = LineAngle(c, pointer);
    bool done = false;
    switch (clickIndex) {
    case 2:
        ElpALen = d;
        ElpBLen = ElpALen;
        break;
    case 3:
        ElpBLen = d;
        ArcSAngle = a;
        ArcFAngle = ArcSAngle;
        break;
    case 4:
        ArcFAngle = a;
        done = true;
        break;
    default: return false;
    }
    PlaceAxis(0);
    PlaceEnds();
    return done;
}

std::unique_ptr<TFigure> TElpArc::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    const TStroke& stroke = making.Style.Pen;
    const TFill& fill = making.Style.Brush;
    int arcStyle = making.Style.ArcStyle;
    // The style comes in as a plain int, so a value outside the enumeration is turned into an open
    // arc before the cast.
    if (arcStyle < asOpen || arcStyle > asChord)
        arcStyle = asOpen;
    const TCreation creation = making.Creation();
    const TDoublePoint c = tracer.GetPointAt(1);
    auto* source = dynamic_cast<TElpArc*>(&tracer);
    if (!source)
        return Create(c, 0, 0, 0, 0, 0, static_cast<TArcStyle>(arcStyle), stroke, fill, creation);
    // The sweep is resolved through Frame, so a tracer whose points carry it gives real angles to
    // the new arc.
    const TFrame frame = source->Frame();
    return Create(c, source->ElpALen, source->ElpBLen, frame.Start, frame.Finish, frame.Angle,
                  static_cast<TArcStyle>(arcStyle), stroke, fill, creation);
}

// ---- handle drags -----------------------------------------------------------------------------

std::unique_ptr<TFigure> TElpArc::CreateDragCopy()
{
    const TFrame frame = Frame();
    const TDoublePoint c = GetPointAt(1);
    // The copy is drawn open whatever the arc's own style, with the tracer's stroke and fill.
    auto copy =
        Create(c, ElpALen, ElpBLen, frame.Start, frame.Finish, frame.Angle, asOpen, TracerStroke, TracerFill, {});
    // Replaces the points that Create worked out with the arc's current ones; the copy's base
    // points stay as Create set them.
    for (int i = 1; i <= 4; ++i)
        copy->SetPointAt(i, GetPointAt(i));
    copy->RotationCentre = RotationCentre;
    return copy;
}

// Measures in this arc's centre and frame but writes to the target, which must be settled. With an
// axis angle of pi / 2, dragging the start to a point straight above the centre gives a start
// angle of 0.
void TElpArc::DragHandle(TElpArc& target, int index, double x, double y) const
{
    const double angle = AxisAngle();
    const TDoublePoint c = GetPointAt(1);
    const TDoublePoint pointer = DoublePoint(x, y);
    switch (index) {
    case 2: target.ArcSAngle = FrameAngle(pointer, angle); break;
    case 3: target.ArcFAngle = FrameAngle(pointer, angle); break;
    case 4: target.ElpALen = PointDistance(c, pointer, true); break;
    case 5: target.ElpBLen = PointDistance(c, pointer, true); break;
    case 6:
        // The axis end follows the pointer.
        target.PlaceAxis(LineAngle(c, pointer));
        // The sweep angles stay as they are, since they are measured from the axis; the arc turns
        // as a whole.
        target.Angle = target.AxisAngle();
        break;
    default: return;
    }
    // Ends follow whatever changed, so that points and angles describe the same sweep.
    target.PlaceEnds();
}

void TElpArc::HandleDragMove(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y, uint8_t)
{
    auto* target = dynamic_cast<TElpArc*>(copy);
    if (!handle || !target)
        return;
    // Must come before the drag. With angles 0 and 0 and the sweep in the points, setting the
    // start to 1.5 alone would make the finish read as a true 0 and lose the end point's
    // direction.
    target->Settle();
    DragHandle(*target, handle->Index, x, y);
}

void TElpArc::ApplyHandleDrag(TDrawingServices*, TModPoint* handle, TFigure*, double x, double y, uint8_t)
{
    // Index 1, the centre handle, does not reshape the arc, so it is left out here.
    if (!handle || handle->Index < 2 || handle->Index > 6)
        return;
    Settle();
    DragHandle(*this, handle->Index, x, y);
    InvalidateRegion();
    ShapeChanged = true;
}

// ---- transforms -------------------------------------------------------------------------------

void TElpArc::FlipAxes(uint8_t vertZero, uint8_t horzZero)
{
    // Without a drawing the points stay where they are, and so do the angles.
    if (!Drawing)
        return;
    // Compared before the base's FlipAxes runs, while VertZero and HorzZero still describe the
    // present axes.
    const bool flipY = vertZero != VertZero;
    const bool flipX = horzZero != HorzZero;
    if (!flipX && !flipY)
        return;
    // The angles must be read from the points before the points are flipped.
    Settle();
    TFigure::FlipAxes(vertZero, horzZero);
    // Each flip reflects the ellipse's own frame as well: its axis point is
    // flipped with the other points, so in the new frame the arc runs from
    // the reflection of its end to the reflection of its start. Angles stay
    // in [0, 2 pi), where the hit test and the knife look for them.
    auto reflect = [this] {
        // A sweep from pi / 4 to pi / 2 becomes 7 pi / 4 and 3 pi / 2, and after the exchange runs
        // from 3 pi / 2 to 7 pi / 4. Flipping both axes reflects twice, which gives back the first
        // pair.
        ArcSAngle = PositiveAngle(2 * pi - ArcSAngle);
        ArcFAngle = PositiveAngle(2 * pi - ArcFAngle);
        std::swap(ArcSAngle, ArcFAngle);
    };
    if (flipY)
        reflect();
    if (flipX)
        reflect();
    Angle = AxisAngle();
    PlaceEnds();
    InvalidateRegion();
    ShapeChanged = true;
}

void TElpArc::Rotate(const TDoublePoint& centre, double angle)
{
    // The angles are measured in the arc's own frame, which turns with it.
    Settle();
    // Turns the points; the axis point carries the new direction, which the next line reads into
    // Angle.
    TFigure::Rotate(centre, angle);
    Angle = AxisAngle();
}

// When both angles are already 0 the ends are not placed again, since the points are then the sole
// record of the sweep.
void TElpArc::Mirror(const TDoublePoint& p1, const TDoublePoint& p2)
{
    // The ends must stand for the sweep before the angles are dropped.
    if (ArcSAngle != 0 || ArcFAngle != 0)
        PlaceEnds();
    TFigure::Mirror(p1, p2);
    // A reflection reverses the arc's sense: the mirrored end is the new
    // start. The next use takes the angles from the exchanged points.
    ArcSAngle = 0;
    // With both angles 0, Frame reads the sweep from points 2 and 3.
    ArcFAngle = 0;
    swapEnds(*this);
    InvalidateRegion();
    ShapeChanged = true;
}

// Radii are measured again from their scaled ends, as for the ellipse, while the sweep is carried
// by points 2 and 3. The angles cannot be kept under unequal factors: on a circle about (0, 0) the
// end at (7, 7), angle pi / 4, moves to (14, 7) with factors 2 and 1, an angle of about 0.46.
void TElpArc::Scale(const TDoublePoint& centre, double sx, double sy)
{
    const double angle = AxisAngle();
    const TDoublePoint c0 = GetPointAt(1);
    // Taken before the base scales the points, while the centre and the angle are still the old
    // ones.
    TDoublePoint e1 = RotatedPoint(c0, DoublePoint(c0.X + ElpALen, c0.Y), angle);
    TDoublePoint e2 = RotatedPoint(c0, DoublePoint(c0.X, c0.Y + ElpBLen), angle);
    // The ends must stand for the sweep before the angles are dropped.
    if (ArcSAngle != 0 || ArcFAngle != 0)
        PlaceEnds();
    TFigure::Scale(centre, sx, sy);
    ScalePoint(centre, e1, e1, sx, sy);
    ScalePoint(centre, e2, e2, sx, sy);
    const TDoublePoint c = GetPointAt(1);
    ElpALen = PointDistance(c, e1, true);
    ElpBLen = PointDistance(c, e2, true);
    ArcSAngle = 0;
    ArcFAngle = 0;
    // Factors of opposite signs reflect the arc, as a mirror does.
    if (sx * sy < 0)
        swapEnds(*this);
    ShapeChanged = true;
}

// ---- hit test, knife, conversions -------------------------------------------------------------

bool TElpArc::HitTest(double x, double y)
{
    if (TFigure::HitTest(x, y))
        return true;
    const TFrame frame = Frame();
    const TDoublePoint c = GetPointAt(1);
    const TDoublePoint p = DoublePoint(x, y);
    // Being on the ellipse is not enough; the point's angle in the arc's frame must also fall
    // within the sweep.
    const bool hit = IsPointOnEllipse(x, y, c.X, c.Y, ElpALen, ElpBLen, frame.Angle) &&
                     inSweep(FrameAngle(p, frame.Angle), frame.Start, frame.Finish);
    if ((ArcStyle == asOpen && frame.Start != frame.Finish) || BrushStyle == 1)
        return hit;
    // Reached by a filled pie or chord, and by an open arc with equal angles, which is a whole
    // ellipse and so has an inside.
    return hit || HitTestRegion(x, y);
}

bool TElpArc::IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points)
{
    const TFrame frame = Frame();
    const TDoublePoint c = GetPointAt(1);
    TDoublePoint a, b;
    int count = 0;
    points.clear();
    if (!IntersectLineEllipse(p1, p2, c, ElpALen, ElpBLen, frame.Angle, a, b, count, false))
        return false;
    // Just two points are handed back by IntersectLineEllipse, so the loop stops at two whatever
    // the count.
    for (int i = 0; i < count && i < 2; ++i) {
        const TDoublePoint& q = i == 0 ? a : b;
        if (IsPointOnEllipse(q.X, q.Y, c.X, c.Y, ElpALen, ElpBLen, frame.Angle) &&
            inSweep(FrameAngle(q, frame.Angle), frame.Start, frame.Finish))
            AddCrossing(points, q);
    }
    // A line can cross the ellipse in the arc's gap alone; that counts as no crossing.
    return !points.empty();
}

// Each refusal comes before the list is touched. This arc is not changed, since Frame is used and
// not Settle.
bool TElpArc::SplitAt(const TDoublePoint& p, TOwnedFigureList& list)
{
    const TFrame frame = Frame();
    const TDoublePoint c = GetPointAt(1);
    if (!IsPointOnEllipse(p.X, p.Y, c.X, c.Y, ElpALen, ElpBLen, frame.Angle))
        return false;
    const double a = FrameAngle(p, frame.Angle);
    if (!inSweep(a, frame.Start, frame.Finish))
        return false;
    // At an end there is nothing to cut off: a piece from an angle to the
    // same angle would be the whole ellipse.
    if (a == frame.Start || a == frame.Finish)
        return false;
    // An arc from 0 to pi cut at pi / 2 gives 0 to pi / 2 and pi / 2 to pi. A whole ellipse that
    // starts at s gives s to a and a to s. Both pieces keep the style, so a cut pie becomes two
    // pies.
    for (const auto& [from, to] : {std::pair{frame.Start, a}, std::pair{a, frame.Finish}})
        list.push_back(Create(c, ElpALen, ElpBLen, from, to, frame.Angle, ArcStyle, StrokeOf(*this), FillOf(*this),
                              BesideOf(*this)));
    return true;
}

std::unique_ptr<TFigure> TElpArc::ConvertToCurves()
{
    const TDoublePointArr chain = CurveChain(Frame());
    // A cubic Bezier segment needs four points; a shorter chain has no curve to convert.
    if (chain.size() < 4)
        return nullptr;
    return TPolyline::CreateFromBezierChain(chain, StrokeOf(*this), FillOf(*this), 0, ArcStyle != asOpen,
                                            BesideOf(*this));
}

std::unique_ptr<TFigure> TElpArc::CreateOffsetCopy(double distance)
{
    // The sign follows the direction of the vertical axis. With VertZero 0, radii 10 and 4 and a
    // distance of 3 give 13 and 7; a distance of -3 gives 7 and 1.
    const double d = VertZero != 0 ? distance : -distance;
    const double a = ElpALen - d;
    const double b = ElpBLen - d;
    // A radius that would reach the centre or pass it leaves no arc.
    if (!(a > 0) || !(b > 0) || !std::isfinite(a) || !std::isfinite(b))
        return nullptr;
    const TFrame frame = Frame();
    const TDoublePoint c = GetPointAt(1);
    return Create(c, a, b, frame.Start, frame.Finish, frame.Angle, ArcStyle, StrokeOf(*this), FillOf(*this),
                  BesideOf(*this));
}

std::unique_ptr<TFigure> TElpArc::Clone()
{
    const TDoublePoint b = GetBasePoint(1);
    auto copy = Create(b, ElpALen, ElpBLen, ArcSAngle, ArcFAngle, Angle, ArcStyle, StrokeOf(*this), FillOf(*this),
                       CreationOf(*this));
    copy->Angle = Angle;
    // The angles as they stand (0 and 0 stay "take them from the points").
    copy->ArcSAngle = ArcSAngle;
    // Create has already placed ends from these angles, which for 0 and 0 would lose a sweep held
    // by the points; the loop below restores the real points, current and base.
    copy->ArcFAngle = ArcFAngle;
    for (int i = 1; i <= 4; ++i) {
        copy->SetPointAt(i, GetPointAt(i));
        copy->SetBasePoint(i, GetBasePoint(i));
    }
    copy->RotationCentre = RotationCentre;
    copy->SetRotationAngle(RotationAngle());
    // Arrow heads and the radius of older records travel with the copy too.
    copy->RowStyle = RowStyle;
    copy->Radius = Radius;
    return copy;
}

// ---- popup ------------------------------------------------------------------------------------

void TElpArc::AddPopupItems(TPopupItems& menu, int& id)
{
    // Remembers the first of four consecutive ids, so that PopupItemClick can tell the items by
    // their offset. Starting at 100 they take 100 to 103, and the next figure's items begin at
    // 104. A new item needs the step of id raised and a case added there.
    SetFirstPopupId(id);
    menu.push_back({"Open Arc", id, ArcStyle == asOpen});
    menu.push_back({"Pie Arc", id + 1, ArcStyle == asPie});
    menu.push_back({"fmChordArc", id + 2, ArcStyle == asChord});
    menu.push_back({"Invert Arc", id + 3, false});
    id += 4;
}

void TElpArc::PopupItemClick(int id)
{
    switch (id - FirstPopupId()) {
    case 0: SetArcStyle(asOpen); break;
    case 1: SetArcStyle(asPie); break;
    case 2: SetArcStyle(asChord); break;
    // Offset 3 is an action and not a style, so its menu item carries no check mark.
    case 3: SwapAngles(); break;
    default: break;
    }
}

// ---- record -----------------------------------------------------------------------------------

void TElpArc::SaveToStream(TStream& stream)
{
    TFigure::SaveToStream(stream);
    WriteTaggedByte(tagBrushStyle, stream, static_cast<uint8_t>(BrushStyle & 0xFF));
    WriteTaggedByte(tagArcStyle, stream, ArcStyle);
    WriteTaggedInt(tagBrushColor, stream, BrushColor);
    WriteTaggedDouble(tagALen, stream, ElpALen);
    WriteTaggedDouble(tagBLen, stream, ElpBLen);
    // The angles are written as they stand. A pair of zeros keeps its meaning in the record: the
    // sweep is then taken from the stored points.
    WriteTaggedDouble(tagStartAngle, stream, ArcSAngle);
    WriteTaggedDouble(tagFinishAngle, stream, ArcFAngle);
}

void TElpArc::LoadProperties(TStream& stream)
{
    TFigure::LoadProperties(stream);
    if (PointCount == 4)
        return;
    // A record short of points gets them from its fields: the missing ones
    // at the centre first, then the axis from the stored rotation and the
    // ends from the angles. One with more is cut to four.
    const int read = PointCount;
    // Copied before the arrays change size, so the filler for new entries does not depend on them.
    // Base points fall back to the current centre when none were read.
    const TDoublePoint c = GetPointAt(1);
    const TDoublePoint cBase = BasePointCount() == 0 ? c : GetBasePoint(1);
    Points.resize(4, c);
    ResizeBasePoints(4, cBase);
    PointCount = 4;
    // The axis point comes before the ends, because PlaceEnds takes the axis angle from it.
    if (read < 4) {
        PlaceAxis(std::isfinite(Angle) ? Angle : 0);
        SetBasePoint(4, GetPointAt(4));
    }
    // A record of three points already has its start and end, so these are kept and just the axis
    // point is added.
    if (read < 3) {
        PlaceEnds();
        for (int i = 2; i <= 3; ++i)
            SetBasePoint(i, GetPointAt(i));
    }
}

// A byte or integer that cannot be read leaves its field as it was. Tags not listed are passed
// over.
void TElpArc::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    uint8_t byte;
    int32_t value;
    switch (tag) {
    case tagBrushStyle:
        if (record::ReadByte(data, size, byte))
            BrushStyle = byte;
        break;
    case tagArcStyle:
        // Only the three closings exist; another value keeps the arc as it is.
        if (record::ReadByte(data, size, byte) && byte <= asChord)
            ArcStyle = static_cast<TArcStyle>(byte);
        break;
    case tagBrushColor:
        if (record::ReadInt(data, size, value))
            BrushColor = value;
        break;
    case tagALen: record::ReadDouble(data, size, ElpALen); break;
    case tagBLen: record::ReadDouble(data, size, ElpBLen); break;
    case tagStartAngle: record::ReadDouble(data, size, ArcSAngle); break;
    case tagFinishAngle: record::ReadDouble(data, size, ArcFAngle); break;
    case tagOldRadius:
        if (record::ReadInt(data, size, value))
            Radius = value / 10.0;
        break;
    default: break;
    }
}

} // namespace orvane
