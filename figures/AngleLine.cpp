/*
 * Measures the angle at node 2 between the arms to nodes 1 and 3, and draws it as an arc with a
 * label in degrees. The polyline base supplies the nodes, the arms and the tracing; tracing ends
 * at the third click, and CreateFromTracer then drops the node still tied to the pointer. Draw
 * paints the arms first, then puts the two arm directions in order for the arc and takes the text
 * from AngleLabel, which formats the value of AngleDegrees.
 */
#include "figures/AngleLine.h"

#include "figures/FigureStyle.h"
#include "figures/Layer.h"
#include "geometry/PointGeometry.h"
#include "platform/Strings.h"
#include "render/DrawEngine.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TAngleLine)

using std::numbers::pi;

void TAngleLine::GetTypeName(std::string& text) const { text = "AngleLine"; }

double TAngleLine::AngleDegrees() const
{
    // The sign is dropped and an angle above 180 degrees is folded back: 300 becomes 60.
    double b = std::fabs(AngleBetween(GetPointAt(1), GetPointAt(2), GetPointAt(3)));
    if (b > pi)
        b = 2 * pi - b;
    const double degrees = b * 180 / pi;
    // Cut to one decimal; the small allowance keeps a value that is exact in
    // degrees (90, 0.1) from falling to the decimal below through rounding
    // on the way from radians.
    return std::trunc(degrees * 10 + 1e-6) / 10;
}

std::string TAngleLine::AngleLabel() const
{
    const double value = AngleDegrees();
    char text[32];
    // Whole values print without a decimal: 90 gives "90", while 45.6 gives "45.6", or "45,6"
    // where the system separator is a comma.
    if (value == std::trunc(value))
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.1f", value);
    std::string label = text;
    for (char& c : label)
        if (c == '.')
            c = SystemDecimalSeparator();
    return label + "\xC2\xB0";
}

std::unique_ptr<TFigure> TAngleLine::CreateTracer(double x, double y) const
{
    const TDoublePoint p = DoublePoint(x, y);
    return CreateAs<TAngleLine>({p, p}, {1, psDash, TracerColor}, {bsSolid, 0}, 0, false,
                                {nullptr, false, nullptr});
}

bool TAngleLine::TraceClick(int clickIndex, double x, double y)
{
    // The base's own answer is dropped; the third click ends the figure whatever it says.
    TPolyline::TraceClick(clickIndex, x, y);
    return clickIndex == 3;
}

std::unique_ptr<TFigure> TAngleLine::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    auto* source = dynamic_cast<TPolyline*>(&tracer);
    // Ended before the third click (Enter): no angle to measure.
    if (!source || source->PointCount - 1 < 3)
        return nullptr;
    return MakeFromTracerPoints(making, source->GetPointsUpTo(source->PointCount - 1), source->Closed);
}

std::unique_ptr<TFigure> TAngleLine::CreateDragCopy()
{
    auto copy = CreateAs<TAngleLine>(GetPoints(), {1, psDash, TracerColor}, {bsClear, 0xFFFFFF}, 0, Closed,
                                     {nullptr, false, nullptr});
    copy->SetActiveNode(ActiveNode());
    copy->RotationCentre = RotationCentre;
    return copy;
}

void TAngleLine::Draw(TQVDrawEngine& engine, bool grayed)
{
    TPolyline::Draw(engine, grayed);
    // The measure belongs to the finished figure, not to its rubber band.
    if (!InDrawing || PointCount < 3)
        return;
    const TDoublePoint vertex = GetPointAt(2);
    // Example: arms at 10 and 350 degrees differ by 340, so they are swapped and the arc runs from
    // 350 through 0 to 10, 20 degrees in all.
    double a1 = LineAngle(vertex, GetPointAt(1));
    double a2 = LineAngle(vertex, GetPointAt(3));
    // Counter-clockwise from A1 to A2 is the angle of at most 180 degrees.
    if ((a1 > a2 && a1 - a2 < pi) || (a2 >= a1 && a2 - a1 > pi))
        std::swap(a1, a2);
    const TColor color = EffectivePenColor(grayed);
    TColor brushColor = BrushColor;
    if (brushColor == LayerDefaultColor && Layer)
        brushColor = Layer->DefaultBrushColor;
    // A style outside 0 to 7 is not cast but drawn clear.
    const TBrushStyle brushStyle = BrushStyle >= 0 && BrushStyle <= 7 ? TBrushStyle(BrushStyle) : bsClear;
    // The arc gets a region variable of its own, so RgnHandle is not passed to this second
    // drawing.
    HRGN scratch = 1;
    TDoublePoint s, e;
    engine.DrawCircleArc(color, 1, vertex.X, vertex.Y, ArcRadius, a1, a2, PenStyle, brushColor, brushStyle, asOpen,
                         scratch, s, e, false, rsBothSolid, 1.5, 0.7);
    PointAtDistance(vertex, s, true, ArcRadius, s);
    PointAtDistance(vertex, e, true, ArcRadius, e);
    TDoublePoint label;
    PointAtDistance(vertex, MidPoint(s, e), true, ArcRadius, label);
    OffsetPoint(label, label, 2.5, 0);
    engine.DrawCenteredText(label, color, AngleLabel(), "Tahoma", LabelHeight);
}

void TAngleLine::DrawHandles(TQVDrawEngine& engine, bool grayed)
{
    DrawNodeHandles(engine, grayed);
}

} // namespace orvane
