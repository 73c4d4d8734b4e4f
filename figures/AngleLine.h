#pragma once
// TAngleLine: two arms from a vertex (node 1 the end of the first arm, node
// 2 the vertex, node 3 the end of the second arm), drawn with the angle
// between them marked by an arc with arrow heads and labelled in degrees.

#include "figures/Polyline.h"

#include <string>

namespace orvane {

class TAngleLine : public TPolyline {
    ORVANE_FIGURE_CLASS(TAngleLine)
public:
    using TPolyline::TPolyline;

    // Radius of the marking arc, and the label's height (millimetres).
    static constexpr double ArcRadius = 10.0;
    static constexpr double LabelHeight = 2.0;

    // The angle between the arms in degrees, at most 180, cut (not rounded)
    // to one decimal.
    double AngleDegrees() const;
    // AngleDegrees in its shortest form with the degree sign ("45.6°").
    std::string AngleLabel() const;

    void GetTypeName(std::string& text) const override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    void DrawHandles(TQVDrawEngine& engine, bool grayed) override;
    // The rubber band's points but the last (which follows the pointer);
    // none below three nodes.
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    // Complete at the third click.
    bool TraceClick(int clickIndex, double x, double y) override;
    std::unique_ptr<TFigure> CreateDragCopy() override;
};

} // namespace orvane
