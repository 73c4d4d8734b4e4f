#pragma once
// THellical: a flat spiral drawn from two points. It is a chain of
// half-circles whose radius grows by the same step every half-turn,
// alternating between two centres on the horizontal line through point 1:
// lower halves about C2 = (P1.X + d/2, P1.Y) with radii d/2, 3d/2, 5d/2 ...
// and upper halves about P1 with radii d, 2d ..., where d is the plane
// distance from point 1 to point 2 (only the distance of point 2 counts).
// The chain starts at point 1 and ends at (P1.X + TurnCount d, P1.Y).
//
// It is a two-point figure of the base: the base's line rubber band, the
// base's two end handles, and the figure record's base section alone
// (TurnCount is not stored; a spiral read back has 4).

#include "figures/Figure.h"
#include "figures/FigureRegistry.h"
#include "figures/FigureStyle.h"

namespace orvane {

class THellical : public TFigure {
    ORVANE_FIGURE_CLASS(THellical)
public:
    THellical(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    // The spiral from (X1, Y1) with the radius step of the distance to
    // (X2, Y2); defaults set.
    static std::unique_ptr<THellical> Create(const TDoublePoint& a, const TDoublePoint& b,
                                             const TStroke& stroke, int rowStyle, const TCreation& creation);

    // Lower half-circles; the spiral draws TurnCount lower and TurnCount - 1
    // upper ones.
    int32_t TurnCount = 4;

    // One half-circle of the spiral, in drawing order.
    struct THalf {
        TDoublePoint Centre;
        double Radius = 0;
        bool Lower = false; // from angle pi to 2 pi; else from 0 to pi
    };
    // The half-circles in drawing order: the lower ones from the inside
    // out, then the upper ones from the inside out.
    std::vector<THalf> Halves() const;

    void GetTypeName(std::string& text) const override;
    uint8_t ShapeKind() const override;
    void InitDefaults() override;
    // The box of the drawn half-circles.
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    // Near a drawn half-circle (within the circle outline's tolerance).
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    void TraceMove(int clickIndex, double x, double y) override;
    void HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                        uint8_t flags) override;
    void ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                         uint8_t flags) override;
};

} // namespace orvane
