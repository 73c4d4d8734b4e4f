#pragma once
// TRectangle: the four-corner box. Its corners run round the box (points 1
// to 4; sides 1-2 and 3-4 parallel, so are 2-3 and 4-1); it turns to any
// angle, stretches by its corner and side handles in its own frame (keeping
// its proportions at the corners when Diagonal is set) and asks for automatic
// dimension lines along the sides its four flags name. It is also the rubber
// band of box tools and selections, and the base of the box-shaped object
// figures.

#include "figures/Figure.h"
#include "figures/FigureRegistry.h"
#include "figures/FigureStyle.h"

namespace orvane {

class TRectangle : public TFigure {
    ORVANE_FIGURE_CLASS(TRectangle)
public:
    TRectangle(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    // Tags of the rectangle's own record section (after the base section).
    enum TRecordTag : uint8_t {
        tagBrushColor = 20,
        tagBrushStyle = 90,
        tagDimSide14 = 91,
        tagDimSide23 = 92,
        tagDimSide12 = 93,
        tagDimSide34 = 94,
    };

    // The unturned box spanned by (X1, Y1) and (X2, Y2); defaults set.
    static std::unique_ptr<TRectangle> Create(const TDoublePoint& a, const TDoublePoint& b,
                                              const TStroke& stroke, const TFill& fill,
                                              const TCreation& creation);

    // Dimension lines along the sides from corner to corner.
    bool DimSide14 = false;
    bool DimSide23 = true;
    bool DimSide12 = true;
    bool DimSide34 = false;

    // The outline as a closed chain of four straight Bezier segments (13
    // points; the last is the first corner again).
    TDoublePointArr CurveChain() const;

    // The aligned dimensions of the sides the four flags name, 6 mm outside.
    void RebuildChildren() override;
    void BuildHandles(std::vector<TModPoint*>& list) override;
    // The corners moved towards the centre by the side distance in the
    // rectangle's own frame (none when they would reach or cross it).
    std::unique_ptr<TFigure> CreateOffsetCopy(double distance) override;
    void GetTypeName(std::string& text) const override;
    uint8_t ShapeKind() const override;
    void InitDefaults() override;
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    void TraceMove(int clickIndex, double x, double y) override;
    std::unique_ptr<TFigure> CreateDragCopy() override;
    void HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                        uint8_t flags) override;
    void ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                         uint8_t flags) override;
    void SaveToStream(TStream& stream) override;
    void LoadProperties(TStream& stream) override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;
    void AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const override;
    std::unique_ptr<TFigure> ConvertToCurves() override;
    bool SplitAt(const TDoublePoint& p, TOwnedFigureList& list) override;
    bool IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points) override;
    double GetLength() override;
    double GetArea() override;
};

// Makes the primitives of shape kind 2 (a rectangle) for the base's tracers
// and drag copies; done by RegisterBaseFigureClasses.
void InstallBoxPrimitives();

} // namespace orvane
