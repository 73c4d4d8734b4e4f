#pragma once
// One-point figures: TVertex marks a point with a small dot; TCircleVertex
// marks it with a circle and four ticks, like a target. Both are made with
// one click, dragged by their single handle and stored with the base record.

#include "figures/Figure.h"
#include "figures/FigureRegistry.h"

namespace orvane {

class TVertex : public TFigure {
    ORVANE_FIGURE_CLASS(TVertex)
public:
    TVertex(TLayer* layer, bool inDrawing, TDrawingServices* drawing);
    // A vertex of class T at (X, Y), defaults set.
    template <typename T = TVertex>
    static std::unique_ptr<T> CreateAt(TLayer* layer, bool inDrawing, TDrawingServices* drawing, double x,
                                       double y)
    {
        auto vertex = TFigure::New<T>(layer, inDrawing, drawing);
        vertex->SetPointAt(1, DoublePoint(x, y));
        vertex->SetBasePoint(1, DoublePoint(x, y));
        return vertex;
    }

    void BuildHandles(std::vector<TModPoint*>& list) override;
    void GetTypeName(std::string& text) const override;
    void InitDefaults() override;
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    std::unique_ptr<TFigure> CreateDragCopy() override;
    void HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                        uint8_t flags) override;
    void ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                         uint8_t flags) override;
    void AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const override;
};

class TCircleVertex : public TVertex {
    ORVANE_FIGURE_CLASS(TCircleVertex)
public:
    TCircleVertex(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    void BuildHandles(std::vector<TModPoint*>& list) override;
    void GetTypeName(std::string& text) const override;
    void InitDefaults() override;
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateDragCopy() override;
};

} // namespace orvane
