#pragma once
// TPointSet: a set of marked points. It is a polyline whose nodes are drawn
// as small dots; the segments between them are not drawn but still count
// when the set is hit.

#include "figures/Polyline.h"

namespace orvane {

class TPointSet : public TPolyline {
    ORVANE_FIGURE_CLASS(TPointSet)
public:
    using TPolyline::TPolyline;

    // Radius of the dot of a node (millimetres).
    static constexpr double DotRadius = 0.8;

    void GetTypeName(std::string& text) const override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    void DrawHandles(TQVDrawEngine& engine, bool grayed) override;
    // The rubber band's points but its last two (which follow the pointer);
    // none for a rubber band of fewer than three points.
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    std::unique_ptr<TFigure> CreateDragCopy() override;
};

} // namespace orvane
