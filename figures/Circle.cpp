/*
 * Keeps a circle as one point, its centre, and Radius; the extent, handles, hit test, outline,
 * measures and stream record are worked out from these two when asked for. While the user draws or
 * drags, the pointer's distance from the centre becomes the radius, first on a tracer or copy and
 * then on the real figure. Code that sets Radius on a finished circle, as ApplyHandleDrag and Edit
 * do, follows it with InvalidateRegion and ShapeChanged. A circle cannot hold two different radii,
 * so scaling by unequal factors puts an ellipse in its place in the drawing.
 */
#include "figures/Ellipse.h"
#include "figures/FigureNaming.h"

#include "figures/DimLine.h"
#include "figures/HandleMarks.h"
#include "figures/ShellServices.h"
#include "platform/Strings.h"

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
#include <algorithm>
#include <charconv>
#include <limits>
#include <numbers>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TCircle)

using namespace roundshape;
using std::numbers::pi;

// ---- TCircle ---------------------------------------------------------------------------------

TCircle::TCircle(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

std::unique_ptr<TCircle> TCircle::Create(const TDoublePoint& centre, double r, const TStroke& stroke,
                                         const TFill& fill, const TCreation& creation)
{
    auto circle = NewNamedByMaker<TCircle>(creation.Layer, creation.InDrawing, creation.Drawing);
    const TDoublePoint c = DoublePoint(centre.X, centre.Y);
    // The centre goes into the current point and the base point alike; Clone counts on this and
    // afterwards moves only the current one.
    circle->SetPointAt(1, c);
    circle->SetBasePoint(1, c);
    circle->Radius = r;
    circle->Hatched = false;
    circle->PenWidth = stroke.Width;
    circle->PenStyle = stroke.Style;
    circle->PenColor = stroke.Color;
    circle->BrushStyle = fill.Style;
    circle->BrushColor = fill.Color;
    return circle;
}

std::unique_ptr<TCircle> TCircle::Create(int penWidth, double cx, double cy, double r, int penStyle,
                                         TColor penColor, int brushStyle, TColor brushColor, TLayer* layer,
                                         bool inDrawing, TDrawingServices* drawing)
{
    return Create(DoublePoint(cx, cy), r, {penWidth, penStyle, penColor}, {brushStyle, brushColor},
                  {layer, inDrawing, drawing});
}

uint8_t TCircle::ShapeKind() const { return skCentreRadius; }

void TCircle::InitDefaults()
{
    TFigure::InitDefaults();
    // Set after the base class's defaults, so that the single centre point stands.
    PointCount = 1;
}

TDoublePointArr TCircle::CurveChain() const
{
    const TDoublePoint c = GetPointAt(1);
    T2DPointArray chain;
    EllipseArcToBezier(chain, c.X, c.Y, Radius, Radius, 0, 0, 2 * pi);
    TDoublePointArr points;
    PointsFromChain(chain, points);
    return points;
}

void TCircle::BuildHandles(std::vector<TModPoint*>& list)
{
    const TDoublePoint c = GetPointAt(1);
    // The four handles share one kind and index, since dragging any of them does the same thing.
    // With centre (10, 20) and radius 5 they lie at (10, 25), (10, 15), (15, 20) and (5, 20).
    AddSizedHandle(*this, list, hkRadius, 0, Blue, 3, DoublePoint(c.X, c.Y + Radius), 0);
    AddSizedHandle(*this, list, hkRadius, 0, Blue, 3, DoublePoint(c.X, c.Y - Radius), 0);
    AddSizedHandle(*this, list, hkRadius, 0, Blue, 3, DoublePoint(c.X + Radius, c.Y), 0);
    AddSizedHandle(*this, list, hkRadius, 0, Blue, 3, DoublePoint(c.X - Radius, c.Y), 0);
}

void TCircle::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    const TDoublePoint c = GetPointAt(1);
    // The box is that of the bare outline; the pen's width is not added.
    maxX = c.X + Radius;
    minX = c.X - Radius;
    maxY = c.Y + Radius;
    minY = c.Y - Radius;
}

void TCircle::Scale(const TDoublePoint& centre, double sx, double sy)
{
    // The comparison is exact: factors 2 and 2 keep a circle, while 1 and -1 take the ellipse path
    // below.
    if (sx == sy) {
        TFigure::Scale(centre, sx, sy);
        // A negative factor turns the circle half round; its radius stays a length.
        Radius = std::fabs(Radius);
        return;
    }
    // The ellipse can only take a place in the drawing's list, so a circle without a drawing, or
    // not in its list, stays unscaled here.
    if (!Drawing)
        return;
    const int index = Drawing->IndexOfFigure(this);
    if (index < 0)
        return;
    const TDoublePoint c = GetPointAt(1);
    auto ellipse = TEllipse::Create(c, Radius, Radius, 0, StrokeOf(*this), FillOf(*this), BesideOf(*this));
    ellipse->Scale(centre, sx, sy);
    // Copied to a local so that the calls after the swap need not read a member of a circle that
    // has left the list.
    TDrawingServices* drawing = Drawing;
    // The circle leaves the selection before it leaves the list, so that the
    // drawing keeps no handle of it.
    Deselect();
    std::unique_ptr<TFigure> self = drawing->ReplaceFigure(index, std::move(ellipse));
    // Self is this circle: nothing of it may be touched after this call.
    drawing->DiscardFigure(std::move(self));
}

bool TCircle::HitTest(double x, double y)
{
    if (TFigure::HitTest(x, y))
        return true;
    const TDoublePoint c = GetPointAt(1);
    if (IsPointOnCircle(x, y, c.X, c.Y, Radius))
        return true;
    // With brush style 1 the interior does not count, and only the tests above can hit.
    return BrushStyle != 1 && HitTestRegion(x, y);
}

std::unique_ptr<TFigure> TCircle::Clone()
{
    const TDoublePoint b = GetBasePoint(1);
    // Create puts the base centre into both points and clears Hatched, so the turn state, Hatched
    // and the current centre must be set after it.
    auto copy = Create(b, Radius, StrokeOf(*this), FillOf(*this), CreationOf(*this));
    CopyTurnState(*this, *copy);
    copy->Hatched = Hatched;
    copy->SetPointAt(1, GetPointAt(1));
    return copy;
}

void TCircle::Draw(TQVDrawEngine& engine, bool grayed)
{
    const TDoublePoint c = GetPointAt(1);
    shapefill::DrawShape(*this, engine, grayed, true,
                         [&](TColor penColor, TColor brushColor, TBrushStyle brushStyle, HRGN& region) {
                             engine.DrawCircle(c, Radius, {PenWidth, PenStyle, penColor},
                                               {brushColor, brushStyle}, region, Hatched);
                         });
}

void TCircle::DrawDecorations(TQVDrawEngine& engine)
{
    TFigure::DrawDecorations(engine);
    // In xor mode, drawing the same marker a second time restores the pixels beneath it.
    engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;
    THandleMarks::Marker(engine, 2, Red, GetPointAt(1), 3);
}

std::unique_ptr<TFigure> TCircle::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    const TDoublePoint c = tracer.GetPointAt(1);
    // Only the geometry comes from the tracer; its own stroke and fill are dropped for the style
    // being drawn with.
    return Create(c, tracer.Radius, making.Style.Pen, making.Style.Brush, making.Creation());
}

bool TCircle::TraceClick(int clickIndex, double, double)
{
    // The click's position is not used: the radius stays as the last TraceMove left it.
    return clickIndex == 2;
}

void TCircle::TraceMove(int, double x, double y)
{
    Radius = PlaneDistance(GetPointAt(1), x, y);
}

void TCircle::HandleDragMove(TDrawingServices*, TModPoint*, TFigure* copy, double x, double y, uint8_t)
{
    // Only the copy changes during the drag, and this figure keeps its radius until
    // ApplyHandleDrag. A copy centred at (0, 0) with the pointer at (3, 4) gets radius 5.
    if (copy)
        copy->Radius = PlaneDistance(copy->GetPointAt(1), x, y);
}

void TCircle::ApplyHandleDrag(TDrawingServices*, TModPoint*, TFigure* copy, double, double, uint8_t)
{
    if (copy)
        Radius = copy->Radius;
    InvalidateRegion();
    ShapeChanged = true;
}

void TCircle::SaveToStream(TStream& stream)
{
    TFigure::SaveToStream(stream);
    // Brush first, then radius: ReadClassRun expects this order after the base section. If the
    // tags differ it reads nothing, and the properties go one by one through SetStreamProperty.
    WriteBrush(*this, stream);
    WriteTaggedDouble(tagRadius, stream, Radius);
}

void TCircle::LoadProperties(TStream& stream)
{
    TFigure::LoadProperties(stream);
    // The rest of the class reads point 1 alone, so a record with another number of points is
    // brought to one.
    if (PointCount != 1)
        FitPoints(*this, 1);
    if (!std::isfinite(Radius))
        Radius = 0;
}

void TCircle::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    // The circle setter in ClassRuns.cpp fills the brush fields and Radius without calling this
    // method, so a change in how they are read belongs in both places.
    if (ReadBrush(*this, tag, data, size))
        return;
    if (tag == tagRadius)
        record::ReadDouble(data, size, Radius);
    else if (tag == tagOldRadius)
        ReadTenths(data, size, Radius);
}

void TCircle::AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const
{
    const TDoublePoint c = GetPointAt(1);
    list.push_back(TVectorObject::CreateCircle(DoublePoint(c.X - origin.X, c.Y - origin.Y), Radius));
}

std::unique_ptr<TFigure> TCircle::ConvertToCurves()
{
    return ChainPolyline(*this, CurveChain(), true);
}

bool TCircle::SplitAt(const TDoublePoint& p, TOwnedFigureList& list)
{
    const TDoublePoint c = GetPointAt(1);
    if (!IsPointOnCircle(p.X, p.Y, c.X, c.Y, Radius))
        return false;
    const double a = LineAngle(c, p);
    // The arc starts and ends at the angle of p, so the outline is opened there. The circle itself
    // is left as it is; the arc is only added to the list.
    list.push_back(TArc::Create(c, Radius, a, a, asOpen, StrokeOf(*this), FillOf(*this), BesideOf(*this)));
    return true;
}

bool TCircle::IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points)
{
    TDoublePoint a, b;
    int count = 0;
    const bool found = IntersectLineCircle(p1, p2, GetPointAt(1), Radius, a, b, count, false) && count > 0;
    // Emptied even when nothing is found, so no earlier crossings remain.
    points.clear();
    // A line that touches the outline finds its one point twice.
    if (count > 0)
        AddCrossing(points, a);
    if (count > 1)
        AddCrossing(points, b);
    return found;
}

// ---- children, measures, offset copy and editor ----------------------------------------------

void TCircle::RebuildChildren()
{
    ClearChildren();
    const TDoublePoint c = GetPointAt(1);
    auto dim = TFigure::New<TCDimLine>(Layer, true, Drawing);
    for (const auto& [n, p] : {std::pair{1, DoublePoint(c.X - Radius, c.Y)}, std::pair{2, DoublePoint(c.X + Radius, c.Y)}}) {
        dim->SetPointAt(n, p);
        dim->SetBasePoint(n, p);
    }
    // The line is laid along the horizontal diameter and then turned about the centre, which keeps
    // its length at twice the radius. For radius 10 its ends come to about 7.07 from the centre
    // along each axis.
    dim->Rotate(c, -pi / 4);
    dim->AlwaysHorizontal = false;
    Children.push_back(std::move(dim));
}

void TCircle::GetTypeName(std::string& text) const { text = "Circle"; }
double TCircle::GetLength() { return CircleLength(Radius); }
double TCircle::GetArea() { return CircleArea(Radius); }

std::unique_ptr<TFigure> TCircle::CreateOffsetCopy(double distance)
{
    // The side's sign decides the direction: from radius 10, a value of 3 gives 7 and -3 gives 13,
    // while 10 gives 0 and so no copy. The negated test below also catches a radius that is not a
    // number.
    const double r = Radius - OffsetSide(*this, distance);
    // A radius that would reach the centre or pass it leaves no circle.
    if (!(r > 0) || !std::isfinite(r))
        return nullptr;
    return Create(GetPointAt(1), r, StrokeOf(*this), FillOf(*this), BesideOf(*this));
}

int TCircle::Edit()
{
    // The radius as it stands (shortest exact form), with the system's
    // decimal separator, so that OK on the shown text keeps it.
    char shown[64];
    // The shortest form of a double fits well within 64 characters, so the error code is not
    // checked. No zero is written at the end, hence the string is built up to written.ptr.
    const auto written = std::to_chars(shown, shown + sizeof shown, Radius);
    std::string text(shown, written.ptr);
    std::replace(text.begin(), text.end(), '.', SystemDecimalSeparator());
    if (!Shell().InputQuery("Circle Radius", "Enter the value as mm", text))
        return 0;
    // Text that is no number comes back as NaN, so the one test below turns away both unreadable
    // and infinite input, leaving the radius untouched.
    const double value = StrToFloatDefault(text, std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(value))
        return 0;
    Radius = value;
    InvalidateRegion();
    ShapeChanged = true;
    return 1;
}

// ---- primitives ----------------------------------------------------------------------------------

void InstallRoundPrimitives()
{
    SetPrimitiveMaker(skCentreRadius, [](const TDoublePointArr& points, double radius) -> std::unique_ptr<TFigure> {
        // Without points the centre is a default TDoublePoint. The fill has brush style 1, for
        // which HitTest leaves out the interior.
        const TDoublePoint c = points.empty() ? TDoublePoint{} : points.front();
        return TCircle::Create(c, radius, TracerStroke, TFill{1, 0xFFFFFF}, {});
    });
}

} // namespace orvane
