/*
 * Implements an ellipse held as two points and two radii: point 1 is the centre, point 2 gives the
 * direction of the axis, and the angle is derived from them. Drawing, outline hit tests, cutting
 * and curve conversion bring the stored Angle up to date from the points before they use it, so a
 * transform that moves the points turns the ellipse without touching Angle. The radii do not
 * follow the points, which is why scaling works them out anew. Create builds the tracer, the
 * finished figure, the clone, the drag copy and the offset copy alike.
 */
#include "figures/Ellipse.h"

#include "figures/ElpArc.h"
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

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TEllipse)

using namespace roundshape;
using std::numbers::pi;

// ---- TEllipse ---------------------------------------------------------------------------

TEllipse::TEllipse(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

// Current and base points get the same values here, so a caller that needs them to differ, as
// Clone does, must set the current points afterwards.
std::unique_ptr<TEllipse> TEllipse::Create(const TDoublePoint& centre, double aLen, double bLen, double angle,
                                           const TStroke& stroke, const TFill& fill, const TCreation& creation)
{
    auto ellipse = TFigure::New<TEllipse>(creation.Layer, creation.InDrawing, creation.Drawing);
    const TDoublePoint c = DoublePoint(centre.X, centre.Y);
    ellipse->SetPointAt(1, c);
    ellipse->SetBasePoint(1, c);
    ellipse->ElpALen = aLen;
    ellipse->ElpBLen = bLen;
    // The axis point carries only a direction: an ellipse without an axis
    // radius keeps its turn through a point at unit distance.
    const double reach = aLen > 0 ? aLen : 1;
    // With centre (0, 0), aLen 10 and angle pi / 2 the axis point lands at (0, 10). With aLen 0 it
    // lands at (0, 1), from which the same angle can still be read back.
    const TDoublePoint axis = RotatedPoint(c, DoublePoint(c.X + reach, c.Y), angle);
    ellipse->SetPointAt(2, axis);
    ellipse->SetBasePoint(2, axis);
    ellipse->PenWidth = stroke.Width;
    ellipse->PenStyle = stroke.Style;
    ellipse->PenColor = stroke.Color;
    ellipse->BrushStyle = fill.Style;
    ellipse->BrushColor = fill.Color;
    ellipse->Angle = angle;
    return ellipse;
}

void TEllipse::InitDefaults()
{
    TFigure::InitDefaults();
    // Set after the base's defaults, so that two points stand whatever count the base chose.
    PointCount = 2;
}

// Vertical and horizontal axes are decided by comparing coordinates; LineAngle handles the slanted
// ones. The method changes nothing, so const callers such as GetExtent can use it in place of
// UpdateAxisAngle.
double TEllipse::AxisAngle() const
{
    const TDoublePoint p1 = GetPointAt(1);
    const TDoublePoint p2 = GetPointAt(2);
    double angle;
    if (p1.Y != p2.Y) {
        if (p1.X != p2.X)
            angle = LineAngle(p1, p2);
        else
            angle = p2.Y > p1.Y ? pi / 2 : -pi / 2;
    } else {
        // From centre (0, 0) an axis point at (5, 0) gives 0 and one at (-5, 0) gives pi.
        // Coinciding points take the pi branch too.
        angle = p1.X >= p2.X ? pi : 0;
    }
    // A result that is not finite would spoil the coordinates turned by it, so the last stored
    // Angle stands in.
    return std::isfinite(angle) ? angle : Angle;
}

void TEllipse::UpdateAxisAngle()
{
    Angle = AxisAngle();
}

TDoublePointArr TEllipse::CurveChain()
{
    UpdateAxisAngle();
    const TDoublePoint c = GetPointAt(1);
    T2DPointArray chain;
    EllipseArcToBezier(chain, c.X, c.Y, ElpALen, ElpBLen, Angle, 0, 2 * pi);
    TDoublePointArr points;
    PointsFromChain(chain, points);
    return points;
}

// The last argument is the index that DragHandle switches on. For centre (0, 0), radii 10 and 4
// and angle 0, handle 2 stands at (10, 0), handle 3 at (0, 4) and handle 4, which turns the axis,
// at (-10, 0).
void TEllipse::BuildHandles(std::vector<TModPoint*>& list)
{
    const double angle = AxisAngle();
    const TDoublePoint c = GetPointAt(1);
    const TDoublePoint e1 = RotatedPoint(c, DoublePoint(c.X + ElpALen, c.Y), angle);
    // With both radii 0 the handles would lie on top of each other at the centre, so a single one
    // is offered.
    if (ElpALen == 0 && ElpBLen == 0) {
        AddSizedHandle(*this, list, hkAxis, 1, Red, 2, e1, 4);
        return;
    }
    const TDoublePoint e2 = RotatedPoint(c, DoublePoint(c.X, c.Y + ElpBLen), angle);
    const TDoublePoint e3 = RotatedPoint(c, DoublePoint(c.X - ElpALen, c.Y), angle);
    AddSizedHandle(*this, list, hkPoint, 2, Blue, 3, c, 1);
    AddSizedHandle(*this, list, hkAxis, 0, Red, 2, e1, 2);
    AddSizedHandle(*this, list, hkAxis, 0, Red, 2, e2, 3);
    AddSizedHandle(*this, list, hkAxis, 1, Green, 4, e3, 4);
}

void TEllipse::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    const TDoublePoint c = GetPointAt(1);
    maxX = minX = c.X;
    maxY = minY = c.Y;
    // The four bounds are not passed side by side: maxX goes in after the arc style, the other
    // three at the end. The sweep of 0 to 2 pi asks for the whole outline.
    GetArcExtents(c, asOpen, maxX, ElpALen, ElpBLen, 0, 2 * pi, AxisAngle(), maxY, minX, minY);
}

// Tracks the ends of both radii through the scaling and measures them again from the scaled
// centre. With centre (0, 0), radii 10 and 4 and angle pi / 2, factors 2 and 1 leave the end at
// (0, 10) in place and move the one at (-4, 0) to (-8, 0), so the radii become 10 and 8.
void TEllipse::Scale(const TDoublePoint& centre, double sx, double sy)
{
    const double angle = AxisAngle();
    const TDoublePoint c0 = GetPointAt(1);
    // Both ends must be taken before TFigure::Scale, while point 1 and the angle still describe
    // the unscaled ellipse.
    TDoublePoint e1 = RotatedPoint(c0, DoublePoint(c0.X + ElpALen, c0.Y), angle);
    TDoublePoint e2 = RotatedPoint(c0, DoublePoint(c0.X, c0.Y + ElpBLen), angle);
    TFigure::Scale(centre, sx, sy);
    ScalePoint(centre, e1, e1, sx, sy);
    ScalePoint(centre, e2, e2, sx, sy);
    const TDoublePoint c = GetPointAt(1);
    ElpALen = PointDistance(c, e1, true);
    ElpBLen = PointDistance(c, e2, true);
}

bool TEllipse::HitTest(double x, double y)
{
    if (TFigure::HitTest(x, y))
        return true;
    UpdateAxisAngle();
    const TDoublePoint c = GetPointAt(1);
    if (IsPointOnEllipse(x, y, c.X, c.Y, ElpALen, ElpBLen, Angle))
        return true;
    // Brush style 1 limits the hit to the outline; with another style a point inside the region
    // counts as well.
    return BrushStyle != 1 && HitTestRegion(x, y);
}

std::unique_ptr<TFigure> TEllipse::Clone()
{
    // Create writes its centre into the current and the base point, so it is given the base
    // centre, and the current points are put back over it below.
    const TDoublePoint b = GetBasePoint(1);
    auto copy = Create(b, ElpALen, ElpBLen, Angle, StrokeOf(*this), FillOf(*this), CreationOf(*this));
    CopyTurnState(*this, *copy);
    copy->SetPointAt(1, GetPointAt(1));
    copy->SetPointAt(2, GetPointAt(2));
    return copy;
}

void TEllipse::Draw(TQVDrawEngine& engine, bool grayed)
{
    // Written only when it moved: a repaint on several threads settles it
    // first and draws one ellipse on each part of the picture it meets.
    if (const double angle = AxisAngle(); !(angle == Angle))
        Angle = angle;
    const TDoublePoint c = GetPointAt(1);
    // The colours come in as parameters because DrawShape chooses them for the pass; using
    // PenColor and BrushColor in the callback would ignore that choice. The true says that the
    // outline is closed.
    shapefill::DrawShape(*this, engine, grayed, true,
                         [&](TColor penColor, TColor brushColor, TBrushStyle brushStyle, HRGN& region) {
                             engine.DrawEllipse(c, ElpALen, ElpBLen, Angle, {PenWidth, PenStyle, penColor},
                                                {brushColor, brushStyle}, region, Combined);
                         });
}

// The radii are taken over from the tracer, and the angle is 0 because tracing does not turn the
// axis. A tracer of another class gives its centre and radii of 0.
std::unique_ptr<TFigure> TEllipse::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    const TDoublePoint c = tracer.GetPointAt(1);
    auto* source = dynamic_cast<TEllipse*>(&tracer);
    const double a = source ? source->ElpALen : 0;
    const double b = source ? source->ElpBLen : 0;
    return Create(c, a, b, 0, making.Style.Pen, making.Style.Brush, making.Creation());
}

std::unique_ptr<TFigure> TEllipse::CreateTracer(double x, double y) const
{
    return Create(DoublePoint(x, y), 0, 0, 0, TracerStroke, TracerFill, {});
}

// Stage 1 shows a circle through the pointer; stage 2 then changes the radius across the axis and
// leaves ElpALen as it was. Other stages change nothing.
void TEllipse::TraceStage(int stage, double x, double y)
{
    const double d = PlaneDistance(GetPointAt(1), x, y);
    if (stage == 1)
        ElpALen = ElpBLen = d;
    else if (stage == 2)
        ElpBLen = d;
}

bool TEllipse::TraceClick(int clickIndex, double x, double y)
{
    return TraceCentredClick(*this, clickIndex, x, y);
}

void TEllipse::TraceMove(int clickIndex, double x, double y)
{
    TraceCentredMove(*this, clickIndex, x, y);
}

std::unique_ptr<TFigure> TEllipse::CreateDragCopy()
{
    const TDoublePoint c = GetPointAt(1);
    auto copy = Create(c, ElpALen, ElpBLen, AxisAngle(), TracerStroke, TracerFill, {});
    copy->RotationCentre = RotationCentre;
    return copy;
}

bool TEllipse::DragHandle(TEllipse& target, int index, double x, double y, bool) const
{
    const TDoublePoint c = GetPointAt(1);
    switch (index) {
    case 2: target.ElpALen = PlaneDistance(c, x, y); break;
    case 3: target.ElpBLen = PlaneDistance(c, x, y); break;
    case 4: {
        // The axis turns so that its far end (the rotation handle) follows
        // the pointer; an ellipse without an axis radius still keeps a direction.
        const double reach = target.ElpALen > 0 ? target.ElpALen : 1;
        const double a = LineAngle(c, DoublePoint(x, y));
        // The handle sits on the negative side of the axis, so point 2 goes opposite the pointer.
        // With the pointer to the right of the centre, a is 0, point 2 lands on the left, the axis
        // angle becomes pi, and the handle is drawn on the right, under the pointer.
        target.SetPointAt(2, RotatedPoint(c, DoublePoint(c.X - reach, c.Y), a));
        break;
    }
    default: break;
    }
    // Released on any handle the ellipse redraws.
    return true;
}

void TEllipse::HandleDragMove(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y, uint8_t)
{
    DragCopy(*this, handle, copy, x, y);
}

// The drag copy is ignored: the change is worked out again from the release position and made on
// this ellipse.
void TEllipse::ApplyHandleDrag(TDrawingServices*, TModPoint* handle, TFigure*, double x, double y, uint8_t)
{
    ApplyDrag(*this, handle, x, y);
}

// The radii go out under the newer tags alone; tagOldALen and tagOldBLen are understood on reading
// but not written.
void TEllipse::SaveToStream(TStream& stream)
{
    TFigure::SaveToStream(stream);
    WriteBrush(*this, stream);
    WriteTaggedDouble(tagALen, stream, ElpALen);
    WriteTaggedDouble(tagBLen, stream, ElpBLen);
}

void TEllipse::LoadProperties(TStream& stream)
{
    const int pointsRead = PointCount;
    TFigure::LoadProperties(stream);
    if (pointsRead == 2)
        return;
    const TDoublePoint c = GetPointAt(1);
    FitPoints(*this, 2);
    if (pointsRead == 3 || pointsRead < 2) {
        // The older three-point form (and a record short of its axis point):
        // the axis point from the stored angle.
        const double reach = ElpALen > 0 ? ElpALen : 1;
        const double angle = std::isfinite(Angle) ? Angle : 0;
        // Point 2 goes on the negative side, so AxisAngle differs from the stored angle by half a
        // turn, which leaves the outline of an ellipse unchanged.
        const TDoublePoint axis = RotatedPoint(c, DoublePoint(c.X - reach, c.Y), angle);
        SetPointAt(2, axis);
        SetBasePoint(2, axis);
    }
}

void TEllipse::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    if (ReadBrush(*this, tag, data, size))
        return;
    switch (tag) {
    case tagALen: record::ReadDouble(data, size, ElpALen); break;
    case tagBLen: record::ReadDouble(data, size, ElpBLen); break;
    // Older tags hold tenths of a millimetre, so a stored 125 stands for a radius of 12.5.
    case tagOldALen: ReadTenths(data, size, ElpALen); break;
    case tagOldBLen: ReadTenths(data, size, ElpBLen); break;
    default: break;
    }
}

void TEllipse::AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const
{
    const TDoublePoint c = GetPointAt(1);
    list.push_back(TVectorObject::CreateEllipse(DoublePoint(c.X - origin.X, c.Y - origin.Y), ElpALen, ElpBLen));
}

std::unique_ptr<TFigure> TEllipse::ConvertToCurves()
{
    return ChainPolyline(*this, CurveChain(), true);
}

// P is turned back by Angle to get its direction in the ellipse's own frame: with Angle pi / 2 a
// point straight above the centre gives a = 0. The list is left alone when P is off the outline.
bool TEllipse::SplitAt(const TDoublePoint& p, TOwnedFigureList& list)
{
    UpdateAxisAngle();
    const TDoublePoint c = GetPointAt(1);
    if (!IsPointOnEllipse(p.X, p.Y, c.X, c.Y, ElpALen, ElpBLen, Angle))
        return false;
    // One closed elliptic arc that begins and ends at P.
    const double a = LineAngle(c, RotatedPoint(c, p, -Angle));
    list.push_back(
        TElpArc::Create(c, ElpALen, ElpBLen, a, a, Angle, asOpen, StrokeOf(*this), FillOf(*this), BesideOf(*this)));
    return true;
}

bool TEllipse::IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points)
{
    UpdateAxisAngle();
    TDoublePoint a, b;
    int count = 0;
    const bool found =
        IntersectLineEllipse(p1, p2, GetPointAt(1), ElpALen, ElpBLen, Angle, a, b, count, false) && count > 0;
    // Cleared even when nothing was found, so the caller does not see crossings from an earlier
    // call.
    points.clear();
    // A line that touches the outline finds its one point twice.
    if (count > 0)
        AddCrossing(points, a);
    if (count > 1)
        AddCrossing(points, b);
    return found;
}

// ---- measures and offset copies ----------------------------------------------------------

void TEllipse::GetTypeName(std::string& text) const { text = "Ellipse"; }

// A closed formula that is exact for a circle, where a = b = r gives pi * sqrt(4 r r) = 2 pi r,
// and approximate otherwise. Radii 3 and 1 give pi * sqrt(20 - 2), about 13.33.
double TEllipse::GetLength()
{
    const double a = ElpALen, b = ElpBLen;
    return pi * std::sqrt(2 * (a * a + b * b) - (a - b) * (a - b) / 2);
}

double TEllipse::GetArea()
{
    return ElpALen * pi * ElpBLen;
}

std::unique_ptr<TFigure> TEllipse::CreateOffsetCopy(double distance)
{
    // A positive side distance shrinks the ellipse. Radii 10 and 4 with c = 3 become 7 and 1; with
    // c = 4 the second reaches 0 and there is no copy.
    const double c = OffsetSide(*this, distance);
    const double a = ElpALen - c;
    const double b = ElpBLen - c;
    // A radius that would reach the centre or pass it leaves no ellipse.
    if (!(a > 0) || !(b > 0) || !std::isfinite(a) || !std::isfinite(b))
        return nullptr;
    return Create(GetPointAt(1), a, b, AxisAngle(), StrokeOf(*this), FillOf(*this), BesideOf(*this));
}

} // namespace orvane
