#pragma once
// TLine: the straight segment from point 1 to point 2 with optional arrow
// heads, and the base of the polyline family. Its ends may be glued to other
// figures: a glued end follows its figure when that figure moves.

#include "figures/Figure.h"
#include "figures/FigureRegistry.h"
#include "figures/FigureStyle.h"

namespace orvane {

class TLine : public TFigure {
    ORVANE_FIGURE_CLASS(TLine)
public:
    TLine(TLayer* layer, bool inDrawing, TDrawingServices* drawing);
    ~TLine() override;

    // Tags of the line's own record section (after the base section).
    enum TRecordTag : uint8_t {
        tagArrowHalfWidth = 220,
        tagArrowLength = 221,
    };

    // A line from (X1, Y1) to (X2, Y2) with these settings, defaults set.
    static std::unique_ptr<TLine> CreateTwoPoint(const TDoublePoint& a, const TDoublePoint& b, const TStroke& stroke,
                                                 int rowStyle, const TCreation& creation);
    static std::unique_ptr<TLine> CreateTwoPoint(int penWidth, double x1, double y1, double x2, double y2,
                                                 int penStyle, TColor penColor, int rowStyle, TLayer* layer,
                                                 bool inDrawing, TDrawingServices* drawing);

    TFigure* Join1 = nullptr;
    TFigure* Join2 = nullptr;
    double ArrowHalfWidth = 1.2;
    double ArrowLength = 3.5;
    bool MovingWithSelection = false;
    bool HollowArrows = false;
    bool KeepDirection = false;
    bool NoStartHandle = false;

    // Glue end 1 or 2 to Figure; nil releases it.
    virtual void SetJoin1(TFigure* figure);
    virtual void SetJoin2(TFigure* figure);
    virtual void Unjoin();
    // Figure, to which one or both ends are glued, moved by (DX, DY).
    virtual void JoinedFigureMoved(TFigure* figure, double dx, double dy);

    // Figure is going away: every end glued to it is released.
    void ForgetJoin(TFigure* figure);

    // One aligned dimension 6 mm to the right of the direction 1 -> 2.
    void RebuildChildren() override;
    void BuildHandles(std::vector<TModPoint*>& list) override;
    // The line moved by Distance to the left of the direction 1 -> 2.
    std::unique_ptr<TFigure> CreateOffsetCopy(double distance) override;
    void GetTypeName(std::string& text) const override;
    uint8_t ShapeKind() const override;
    void InitDefaults() override;
    bool SnapToPoint(double& x, double& y, double scale) override;
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    void Move(double dx, double dy) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    void DrawDecorations(TQVDrawEngine& engine) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    void TraceMove(int clickIndex, double x, double y) override;
    void HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                        uint8_t flags) override;
    void ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                         uint8_t flags) override;
    void SaveToStream(TStream& stream) override;
    void AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;
    // Two lines meeting at P; nothing at an end of the line or beyond it.
    bool SplitAt(const TDoublePoint& p, TOwnedFigureList& list) override;
    // The distance of P from the segment, when it hits the line.
    double SplitDistance(const TDoublePoint& p) override;
    // The crossing with P1-P2, when it lies on the segment (or within the
    // point tolerance beyond an end).
    bool IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points) override;
    double GetLength() override;
    // One open polyline of one straight curve segment.
    std::unique_ptr<TFigure> ConvertToCurves() override;

protected:
    // The drag target of end Index: (X, Y), turned onto the line's direction
    // when KeepDirection is set.
    TDoublePoint DragTarget(int index, double x, double y) const;
    // Takes the line out of Figure's JoinedLines unless the other end is still
    // glued to Figure.
    void ReleaseFrom(TFigure* figure, TFigure* otherEnd);
};

} // namespace orvane
