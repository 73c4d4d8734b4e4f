/*
 * Implements figures that consist of one point, drawn as a dot or as a circle with a cross.
 * CreateAt puts the current point and the base point in the same place, and Clone then sets the
 * current one separately, so a turned figure keeps both. A drag works on a light copy without
 * layer or drawing: HandleDragMove moves the copy, and ApplyHandleDrag moves the real figure. The
 * circle vertex inherits the hit test, the click rule and these drag steps, and replaces what
 * depends on its size or looks.
 */
#include "figures/Vertex.h"

#include "figures/FigureStyle.h"
#include "figures/LinePattern.h"
#include "render/DrawEngine.h"

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TVertex)
ORVANE_DEFINE_FIGURE_CLASS(TCircleVertex)

// ---- TVertex ----------------------------------------------------------------------------

TVertex::TVertex(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

void TVertex::InitDefaults()
{
    TFigure::InitDefaults();
    PointCount = 1;
}

void TVertex::GetTypeName(std::string& text) const { text = "Vertex"; }

void TVertex::BuildHandles(std::vector<TModPoint*>& list)
{
    TDoublePoint p = GetPointAt(1);
    AddHandle(list, hkPoint, 2, HandleColor, p.X, p.Y, 0);
}

void TVertex::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    TDoublePoint p = GetPointAt(1);
    // The margin of 1 gives a lone point an extent with some area: a vertex at (5, 5) spans 4 to 6
    // both ways.
    maxX = p.X + 1;
    maxY = p.Y + 1;
    minX = p.X - 1;
    minY = p.Y - 1;
}

bool TVertex::HitTest(double x, double y)
{
    if (TFigure::HitTest(x, y))
        return true;
    TDoublePoint p = GetPointAt(1);
    // The square's edges do not count: for a vertex at x = 5, 5.9 can hit but 6 cannot.
    return p.X - 1 < x && x < p.X + 1 && p.Y - 1 < y && y < p.Y + 1;
}

void TVertex::Draw(TQVDrawEngine& engine, bool)
{
    // Outside a drawing the figure is a tracer or drag copy; in XOR mode, drawing it a second time
    // removes it again.
    engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;
    engine.DrawDotColored(GetPointAt(1), 0xFF0000);
}

std::unique_ptr<TFigure> TVertex::Clone()
{
    TDoublePoint b = GetBasePoint(1);
    // CreateAt sets both points to the base position, so the current point has to be set after it.
    auto vertex = CreateAt<TVertex>(Layer, InDrawing, Drawing, b.X, b.Y);
    vertex->SetPointAt(1, GetPointAt(1));
    vertex->SetRotationAngle(RotationAngle());
    return vertex;
}

std::unique_ptr<TFigure> TVertex::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    TDoublePoint p = tracer.GetPointAt(1);
    return CreateAt<TVertex>(making.Layer, true, making.Drawing, p.X, p.Y);
}

std::unique_ptr<TFigure> TVertex::CreateTracer(double x, double y) const
{
    return CreateAt<TVertex>(nullptr, false, nullptr, x, y);
}

bool TVertex::TraceClick(int clickIndex, double, double)
{
    return clickIndex == 1;
}

std::unique_ptr<TFigure> TVertex::CreateDragCopy()
{
    TDoublePoint p = GetPointAt(1);
    auto copy = CreateAt<TVertex>(nullptr, false, nullptr, p.X, p.Y);
    copy->RotationCentre = RotationCentre;
    return copy;
}

void TVertex::HandleDragMove(TDrawingServices*, TModPoint*, TFigure* copy, double x, double y, uint8_t)
{
    // The copy may be null, and then there is nothing to move.
    if (copy)
        copy->SetPointAt(1, DoublePoint(x, y));
}

void TVertex::ApplyHandleDrag(TDrawingServices*, TModPoint*, TFigure*, double x, double y, uint8_t)
{
    SetPointAt(1, DoublePoint(x, y));
    // The cached region belongs to the old position and must not outlive the move.
    InvalidateRegion();
    ShapeChanged = true;
}

void TVertex::AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const
{
    TDoublePoint p = GetPointAt(1);
    // The point is stored relative to the origin: (12, 7) with origin (10, 5) becomes (2, 2).
    list.push_back(TVectorObject::CreatePoint(DoublePoint(p.X - origin.X, p.Y - origin.Y)));
}

// ---- TCircleVertex ----------------------------------------------------------------------------

TCircleVertex::TCircleVertex(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TVertex(layer, inDrawing, drawing)
{
}

void TCircleVertex::InitDefaults()
{
    TVertex::InitDefaults();
    Radius = 4.0;
    RegionHitTest = true;
    PenColor = 0x0000FF;
}

void TCircleVertex::GetTypeName(std::string& text) const { text = "CircleVertex"; }

void TCircleVertex::BuildHandles(std::vector<TModPoint*>& list)
{
    TDoublePoint p = GetPointAt(1);
    AddHandle(list, hkPoint, 0, HandleColor, p.X, p.Y, 0);
}

void TCircleVertex::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    TDoublePoint p = GetPointAt(1);
    maxX = p.X + Radius + 1;
    maxY = p.Y + Radius + 1;
    minX = p.X - Radius - 1;
    minY = p.Y - Radius - 1;
}

void TCircleVertex::Draw(TQVDrawEngine& engine, bool grayed)
{
    TColor color = EffectivePenColor(grayed);
    TDoublePoint p = GetPointAt(1);
    const double r = Radius;
    engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;
    // An existing region is not passed to the engine; 1 goes in its place, and a result is kept
    // only if the figure had no region before.
    HRGN region = RgnHandle ? HRGN(1) : HRGN(0);
    engine.DrawCircle(p, r, {PenWidth, PenStyle, color}, {0, bsClear}, region);
    if (!RgnHandle && region != 1)
        RgnHandle = region;
    // The mode is set again in case drawing the circle changed it.
    engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;
    // The four arms of the cross, from just off the centre outwards.
    const TStroke arm{1, 0, color};
    // With radius 4 each arm runs from 1 to 5 units off the centre, ending one unit outside the
    // circle. GetExtent allows for that extra unit.
    engine.DrawArrowLineXY(DoublePoint(p.X - 1, p.Y), DoublePoint(p.X - r - 1, p.Y), arm, {});
    engine.DrawArrowLineXY(DoublePoint(p.X + 1, p.Y), DoublePoint(p.X + r + 1, p.Y), arm, {});
    engine.DrawArrowLineXY(DoublePoint(p.X, p.Y - 1), DoublePoint(p.X, p.Y - r - 1), arm, {});
    engine.DrawArrowLineXY(DoublePoint(p.X, p.Y + 1), DoublePoint(p.X, p.Y + r + 1), arm, {});
}

std::unique_ptr<TFigure> TCircleVertex::Clone()
{
    TDoublePoint b = GetBasePoint(1);
    auto vertex = CreateAt<TCircleVertex>(Layer, InDrawing, Drawing, b.X, b.Y);
    vertex->SetPointAt(1, GetPointAt(1));
    vertex->SetRotationAngle(RotationAngle());
    // CreateAt leaves the default radius of 4, so the real one is copied.
    vertex->Radius = Radius;
    return vertex;
}

std::unique_ptr<TFigure> TCircleVertex::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    TDoublePoint p = tracer.GetPointAt(1);
    return CreateAt<TCircleVertex>(making.Layer, true, making.Drawing, p.X, p.Y);
}

std::unique_ptr<TFigure> TCircleVertex::CreateDragCopy()
{
    TDoublePoint p = GetPointAt(1);
    auto copy = CreateAt<TCircleVertex>(nullptr, false, nullptr, p.X, p.Y);
    // The offset is the press point minus the centre: a centre at (10, 10) pressed at (11, 12)
    // gives (1, 2). The copy then starts under the pointer instead of at the centre.
    if (Drawing) {
        const T2DPoint press = Drawing->PressPoint();
        Drawing->SetDragOffset(T2DPoint{press.X - p.X, press.Y - p.Y});
        copy->SetPointAt(1, DoublePoint(press.X, press.Y));
    }
    copy->PenColor = TracerColor;
    return copy;
}

} // namespace orvane
