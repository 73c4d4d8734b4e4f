/*
 * Computes a flat chain of half-circles from two points and a turn count, keeping no arcs of its
 * own. Drawing, hit testing and Halves all pass a visitor to forEachHalf, so they share one
 * geometry and one order. GetExtent instead works out the box of the same arcs by formula and has
 * to be changed together with that helper. A drag in progress alters a copy, and only applying it
 * alters the figure itself.
 */
#include "figures/Hellical.h"

#include "figures/ModPoint.h"
#include "render/DrawEngine.h"
#include "geometry/Intersections.h"

#include <algorithm>
#include <numbers>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(THellical)

using std::numbers::pi;

namespace {

// Calls Visit(centre, radius, lower) for every half-circle of a spiral from
// P1 with radius step D and Turns lower halves, in drawing order.
template <typename Visit>
void forEachHalf(const TDoublePoint& p1, double d, int32_t turns, Visit visit)
{
    // With P1 = (0, 0), d = 10 and 4 turns, the lower halves have centre (5, 0) and radii 5, 15,
    // 25, 35, the upper ones centre (0, 0) and radii 10, 20, 30. The lower ones span 0..10,
    // -10..20, -20..30 and -30..40, so their ends meet those of the upper ones.
    const TDoublePoint c2 = DoublePoint(p1.X + d / 2, p1.Y);
    for (int32_t i = 0; i < turns; ++i)
        visit(c2, (2.0 * i + 1) * d / 2, true);
    // Starting at 1 gives one upper half fewer than lower ones; with turns at 0 or below neither
    // loop visits anything.
    for (int32_t k = 1; k < turns; ++k)
        visit(DoublePoint(p1.X, p1.Y), k * d, false);
}

} // namespace

THellical::THellical(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

std::unique_ptr<THellical> THellical::Create(const TDoublePoint& a, const TDoublePoint& b,
                                             const TStroke& stroke, int rowStyle, const TCreation& creation)
{
    auto spiral = TFigure::New<THellical>(creation.Layer, creation.InDrawing, creation.Drawing);
    spiral->RowStyle = rowStyle;
    spiral->SetPointAt(1, a);
    spiral->SetBasePoint(1, a);
    spiral->SetPointAt(2, b);
    spiral->SetBasePoint(2, b);
    spiral->PenWidth = stroke.Width;
    spiral->PenStyle = stroke.Style;
    spiral->PenColor = stroke.Color;
    return spiral;
}

void THellical::InitDefaults()
{
    TFigure::InitDefaults();
    PointCount = 2;
    TurnCount = 4;
}

void THellical::GetTypeName(std::string& text) const { text = "Hellical"; }
uint8_t THellical::ShapeKind() const { return skTwoPoint; }

std::vector<THellical::THalf> THellical::Halves() const
{
    std::vector<THalf> halves;
    const TDoublePoint p1 = GetPointAt(1);
    forEachHalf(p1, PointDistance(p1, GetPointAt(2), true), TurnCount,
                [&](const TDoublePoint& c, double r, bool lower) { halves.push_back({c, r, lower}); });
    return halves;
}

void THellical::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    const TDoublePoint p1 = GetPointAt(1);
    // The box starts as point 1 alone, which is what a spiral without turns returns.
    maxX = minX = p1.X;
    maxY = minY = p1.Y;
    if (TurnCount < 1)
        return;
    const double d = PointDistance(p1, GetPointAt(2), true);
    const double turns = TurnCount;
    // The outermost lower half reaches from P1.X - (n - 1) d to P1.X + n d
    // and (2n - 1) d / 2 below; the outermost upper one (n - 1) d above.
    minX = p1.X - (turns - 1) * d;
    // For P1 = (0, 0), d = 10 and 4 turns the box runs from -30 to 40 in X and from -35 to 30 in
    // Y.
    maxX = p1.X + turns * d;
    minY = p1.Y - (2 * turns - 1) * d / 2;
    maxY = p1.Y + (turns - 1) * d;
}

bool THellical::HitTest(double x, double y)
{
    const TDoublePoint p1 = GetPointAt(1);
    bool hit = false;
    forEachHalf(p1, PointDistance(p1, GetPointAt(2), true), TurnCount,
                [&](const TDoublePoint& c, double r, bool lower) {
                    // The circle test knows nothing of halves, so the side of the centre line is
                    // checked first; lower means smaller Y. A point exactly on that line counts
                    // for both halves.
                    if (!hit && (lower ? y <= c.Y : y >= c.Y))
                        hit = IsPointOnCircle(x, y, c.X, c.Y, r);
                });
    return hit;
}

std::unique_ptr<TFigure> THellical::Clone()
{
    const TDoublePoint a = GetPointAt(1);
    const TDoublePoint b = GetPointAt(2);
    // Create sets the base points equal to the current ones and leaves TurnCount at its default,
    // so both are copied over afterwards.
    auto copy = Create(DoublePoint(a.X, a.Y), DoublePoint(b.X, b.Y), {PenWidth, PenStyle, PenColor}, RowStyle,
                       {Layer, InDrawing, Drawing});
    for (int i = 1; i <= 2; ++i)
        copy->SetBasePoint(i, GetBasePoint(i));
    copy->Angle = Angle;
    copy->RotationCentre = RotationCentre;
    copy->SetRotationAngle(RotationAngle());
    copy->TurnCount = TurnCount;
    return copy;
}

void THellical::Draw(TQVDrawEngine& engine, bool grayed)
{
    const TColor color = EffectivePenColor(grayed);
    const TPenMode mode = InDrawing ? pmCopy : pmXor;
    const TDoublePoint p1 = GetPointAt(1);
    forEachHalf(p1, PointDistance(p1, GetPointAt(2), true), TurnCount,
                [&](const TDoublePoint& c, double r, bool lower) {
                    engine.Canvas->Pen().Mode = mode;
                    HRGN none = 1;
                    TArcEnds ends;
                    // Angles from pi to 2 pi have a negative sine, so they give the half with Y
                    // below the centre, the same side HitTest takes as lower.
                    const TArcShape half{c, r, r, lower ? pi : 0, lower ? 2 * pi : pi};
                    engine.DrawCircleArc(half, {PenWidth, PenStyle, color}, {0, bsClear}, none, ends, false,
                                         {});
                });
}

std::unique_ptr<TFigure> THellical::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    const TDoublePoint a = tracer.GetPointAt(1);
    const TDoublePoint b = tracer.GetPointAt(2);
    return Create(a, b, making.Style.Pen, making.Style.RowStyle, making.Creation());
}

bool THellical::TraceClick(int clickIndex, double x, double y)
{
    if (clickIndex != 2)
        return false;
    SetPointAt(2, DoublePoint(x, y));
    return true;
}

void THellical::TraceMove(int clickIndex, double x, double y)
{
    // After the first click point 2 follows the cursor, until TraceClick fixes it at the second.
    if (clickIndex == 1)
        SetPointAt(2, DoublePoint(x, y));
}

void THellical::HandleDragMove(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y, uint8_t)
{
    if (handle && copy && (handle->Index == 1 || handle->Index == 2))
        copy->SetPointAt(handle->Index, DoublePoint(x, y));
}

void THellical::ApplyHandleDrag(TDrawingServices*, TModPoint* handle, TFigure*, double x, double y, uint8_t)
{
    if (!handle || (handle->Index != 1 && handle->Index != 2))
        return;
    SetPointAt(handle->Index, DoublePoint(x, y));
    InvalidateRegion();
    ShapeChanged = true;
}

} // namespace orvane
