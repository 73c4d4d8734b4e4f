/*
 * Implements a polyline shown as dots at its nodes, with no lines between them. A rubber band
 * starts as two equal points, and CreateFromTracer builds the finished set from it without the
 * points that still follow the pointer. Dragging works on a separate dashed copy outside the
 * drawing.
 */
#include "figures/PointSet.h"

#include "figures/FigureStyle.h"
#include "render/DrawEngine.h"

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TPointSet)

void TPointSet::GetTypeName(std::string& text) const { text = "PointSet"; }

std::unique_ptr<TFigure> TPointSet::CreateTracer(double x, double y) const
{
    const TDoublePoint p = DoublePoint(x, y);
    return CreateAs<TPointSet>({p, p}, {1, psDash, TracerColor}, {bsSolid, 0}, 0, false,
                               {nullptr, false, nullptr});
}

std::unique_ptr<TFigure> TPointSet::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    auto* source = dynamic_cast<TPolyline*>(&tracer);
    if (!source || source->PointCount < 3)
        return nullptr;
    const bool closed = source->Closed || making.Options.PLineClosed;
    // A rubber band of 5 points gives a set of 3; the smallest accepted one, of 3 points, gives a
    // single point.
    return MakeFromTracerPoints(making, source->GetPointsUpTo(source->PointCount - 2), closed);
}

std::unique_ptr<TFigure> TPointSet::CreateDragCopy()
{
    auto copy = CreateAs<TPointSet>(GetPoints(), {1, psDash, TracerColor}, {bsClear, 0xFFFFFF}, 0, Closed,
                                    {nullptr, false, nullptr});
    // The copy is a new figure, so the active node and the rotation centre must be handed over
    // explicitly.
    copy->SetActiveNode(ActiveNode());
    copy->RotationCentre = RotationCentre;
    return copy;
}

void TPointSet::Draw(TQVDrawEngine& engine, bool grayed)
{
    const TColor color = EffectivePenColor(grayed);
    // Outside a drawing the dots are drawn in XOR mode, so drawing them again at the same place
    // removes them.
    engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;
    for (int i = 1; i <= PointCount; ++i) {
        // A region of its own for each dot: the figure's region is not touched.
        HRGN scratch = 1;
        engine.DrawCirclePoint(GetPointAt(i), color, DotRadius, 1, psSolid, color, bsSolid, scratch, false);
    }
    // Marks a rubber band whose end has come back exactly to its start. The limit of 3 keeps a new
    // rubber band, whose two points coincide, from being marked at once.
    if (!InDrawing && PointCount >= 3) {
        const TDoublePoint first = GetPointAt(1);
        const TDoublePoint last = GetPointAt(PointCount);
        if (last.X == first.X && last.Y == first.Y)
            engine.DrawMarker(6, TracerColor, first, 6.0, true);
    }
}

void TPointSet::DrawHandles(TQVDrawEngine& engine, bool grayed)
{
    DrawNodeHandles(engine, grayed);
}

} // namespace orvane
