#pragma once
// The round shapes: TEllipse (two radii, turned by its axis), TCircle (centre
// and radius) and TArc (a circular arc from a start to an end angle, open,
// closed as a pie or by its chord). Angles are radians, counter-clockwise,
// y up; lengths millimetres.
//
// The ellipse keeps its centre as point 1 and a point on its own axis as
// point 2: only the direction of point 2 matters, and Angle is recomputed
// from the two points when the ellipse draws, so that moving, turning and
// mirroring the points turn the ellipse. The arc keeps its centre as point 1
// and the start and end of the arc as last drawn as points 2 and 3.

#include "figures/Figure.h"
#include "figures/FigureRegistry.h"
#include "figures/FigureStyle.h"

namespace orvane {

// Each round shape's record section starts with its brush, under these tags.
enum TRoundShapeBrushTag : uint8_t { rtBrushColor = 20, rtBrushStyle = 90 };

class TEllipse : public TFigure {
    ORVANE_FIGURE_CLASS(TEllipse)
public:
    TEllipse(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    // Tags of the ellipse's own record section, after the brush.
    enum TRecordTag : uint8_t {
        tagOldALen = 21, // older records: tenths of a millimetre
        tagOldBLen = 22,
        tagALen = 220,
        tagBLen = 221,
    };

    // An ellipse about (CX, CY) with radius ALen along its axis, BLen across
    // it, the axis turned by Angle; defaults set.
    static std::unique_ptr<TEllipse> Create(const TDoublePoint& centre, double aLen, double bLen,
                                            double angle, const TStroke& stroke, const TFill& fill,
                                            const TCreation& creation);

    double ElpALen = 0;
    double ElpBLen = 0;

    // The axis angle that points 1 and 2 give (Angle when they give none).
    double AxisAngle() const;
    // Angle := AxisAngle().
    void UpdateAxisAngle();
    // The outline as a closed Bezier chain (3n + 1 points, Z = 0).
    TDoublePointArr CurveChain();

    // The trace after the centre: stage 1 sets both radii to the pointer's
    // distance, stage 2 the radius across the axis.
    void TraceStage(int stage, double x, double y);
    // Handle Index dragged to (X, Y), applied to Target (this ellipse or its
    // drag copy) from this ellipse's centre: 2 and 3 the radii, 4 the turn
    // of the axis. True: Target may have changed.
    bool DragHandle(TEllipse& target, int index, double x, double y, bool preview) const;

    void BuildHandles(std::vector<TModPoint*>& list) override;
    void InitDefaults() override;
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    void Scale(const TDoublePoint& centre, double sx, double sy) override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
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
    // One elliptic arc with equal angles that begins and ends at P.
    bool SplitAt(const TDoublePoint& p, TOwnedFigureList& list) override;
    bool IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points) override;
    // The same centre and axis with both radii less by the side distance
    // (none when a radius would not stay positive).
    std::unique_ptr<TFigure> CreateOffsetCopy(double distance) override;
    void GetTypeName(std::string& text) const override;
    // Ramanujan's approximation of the perimeter.
    double GetLength() override;
    double GetArea() override;
};

class TCircle : public TFigure {
    ORVANE_FIGURE_CLASS(TCircle)
public:
    TCircle(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    // Tags of the circle's own record section, after the brush.
    enum TRecordTag : uint8_t {
        tagOldRadius = 21, // older records: tenths of a millimetre
        tagRadius = 220,
    };

    // A circle about (CX, CY) with radius R; defaults set.
    static std::unique_ptr<TCircle> Create(const TDoublePoint& centre, double r, const TStroke& stroke,
                                           const TFill& fill, const TCreation& creation);
    static std::unique_ptr<TCircle> Create(int penWidth, double cx, double cy, double r, int penStyle,
                                           TColor penColor, int brushStyle, TColor brushColor, TLayer* layer,
                                           bool inDrawing, TDrawingServices* drawing);

    // Handed to the engine's circle operation; no circle asks for hatching.
    bool Hatched = false;

    TDoublePointArr CurveChain() const;

    void BuildHandles(std::vector<TModPoint*>& list) override;
    uint8_t ShapeKind() const override;
    void InitDefaults() override;
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    // Unequal factors turn a circle of the drawing's figure list into an
    // ellipse in its place; the drawing receives the circle through
    // TDrawingServices::DiscardFigure (the circle must not be used after).
    void Scale(const TDoublePoint& centre, double sx, double sy) override;
    bool HitTest(double x, double y) override;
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
    void LoadProperties(TStream& stream) override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;
    void AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const override;
    std::unique_ptr<TFigure> ConvertToCurves() override;
    bool SplitAt(const TDoublePoint& p, TOwnedFigureList& list) override;
    bool IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points) override;
    // One diameter dimension, turned by -45 degrees about the centre.
    void RebuildChildren() override;
    std::unique_ptr<TFigure> CreateOffsetCopy(double distance) override;
    void GetTypeName(std::string& text) const override;
    // Asks for the radius in millimetres: 1 when a number was given (the
    // radius then takes it), 0 on Cancel or for text that is not a number.
    int Edit() override;
    double GetLength() override;
    double GetArea() override;
};

class TArc : public TFigure {
    ORVANE_FIGURE_CLASS(TArc)
public:
    TArc(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    // Tags of the arc's own record section, after the brush.
    enum TRecordTag : uint8_t {
        tagOldRadius = 21, // older records: tenths of a millimetre
        tagArcStyle = 91,
        tagStartAngle = 220,
        tagFinishAngle = 221,
        tagRadius = 222,
    };

    // The arc about (CX, CY) of radius R from SAngle counter-clockwise to
    // FAngle; defaults set. Points 2 and 3 are put at the arc's ends.
    static std::unique_ptr<TArc> Create(const TDoublePoint& centre, double r, double sAngle, double fAngle,
                                        TArcStyle arcStyle, const TStroke& stroke, const TFill& fill,
                                        const TCreation& creation);
    static std::unique_ptr<TArc> Create(int penWidth, double cx, double cy, double r, double sAngle,
                                        double fAngle, int penStyle, TColor penColor, int brushStyle,
                                        TColor brushColor, TArcStyle arcStyle, TLayer* layer, bool inDrawing,
                                        TDrawingServices* drawing);

    TArcStyle ArcStyle = asOpen;
    double ArcSAngle = 0;
    double ArcFAngle = 0;

    // The complement on the same circle ("Invert Arc").
    void SwapAngles();
    void SetArcStyle(TArcStyle style);
    // A lies on the arc's sweep (bounds included; equal angles: the full
    // circle). A is compared as it stands, not brought into [0, 2 pi).
    bool AngleInArc(double a) const;
    // The outline as a Bezier chain, closed by the radii or the chord.
    TDoublePointArr CurveChain() const;

    // The trace after the centre: stage 1 sets the radius and both angles
    // from the pointer, stage 2 the finish angle.
    void TraceStage(int stage, double x, double y);
    // Handle Index dragged to (X, Y), applied to Target (this arc or its drag
    // copy) from this arc's centre: 2 the start angle, 3 the finish angle,
    // 4 the radius (the copy shows the whole circle while it changes, for 5
    // as well). False when the handle changes nothing.
    bool DragHandle(TArc& target, int index, double x, double y, bool preview) const;

    void BuildHandles(std::vector<TModPoint*>& list) override;
    void FlipAxes(uint8_t vertZero, uint8_t horzZero) override;
    void InitDefaults() override;
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    void Rotate(const TDoublePoint& centre, double angle) override;
    void Mirror(const TDoublePoint& p1, const TDoublePoint& p2) override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    void TraceMove(int clickIndex, double x, double y) override;
    std::unique_ptr<TFigure> CreateDragCopy() override;
    void HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                        uint8_t flags) override;
    void ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                         uint8_t flags) override;
    // Points 2 and 3: the start and end of the arc.
    void GetStartPoint(TDoublePoint& p) const override;
    void GetEndPoint(TDoublePoint& p) const override;
    void AddPopupItems(TPopupItems& menu, int& id) override;
    void PopupItemClick(int id) override;
    void SaveToStream(TStream& stream) override;
    void LoadProperties(TStream& stream) override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;
    std::unique_ptr<TFigure> ConvertToCurves() override;
    bool SplitAt(const TDoublePoint& p, TOwnedFigureList& list) override;
    bool IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points) override;
    // One angle dimension 6 mm outside the arc.
    void RebuildChildren() override;
    std::unique_ptr<TFigure> CreateOffsetCopy(double distance) override;
    void GetTypeName(std::string& text) const override;

private:
    // Points 2 and 3 at the ends of the sweep (the centre for radius 0).
    void PlaceEnds();
    // Points 2 and 3 stand apart from the centre, so their directions carry the angles.
    bool EndsCarryAngles() const;
};

// Makes the primitives of shape kind 3 (a circle) for the base's tracers and
// drag copies; done by RegisterBaseFigureClasses.
void InstallRoundPrimitives();

} // namespace orvane
