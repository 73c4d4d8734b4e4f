#pragma once
// TElpArc: the arc of a turned ellipse, from a start to an end angle, open,
// closed as a pie or by its chord. It is the elliptic-arc tool, the piece an
// ellipse is cut into by the knife, and a figure the drawing makes directly.
//
// Points: 1 the centre, 2 and 3 the start and end of the arc (placed from
// the angles, and again from the chain each drawing draws, cut to four
// decimals), 4 a point on the ellipse's own axis whose direction from the
// centre is the rotation (Angle, recomputed from points 1 and 4). The two
// angles are polar angles in the ellipse's own frame, counter-clockwise from
// its axis; equal angles mean the whole ellipse. Both exactly 0 means "not
// known yet": mirroring and scaling leave them so, and the next use takes
// them from points 2 and 3.

#include "figures/Figure.h"
#include "figures/FigureRegistry.h"
#include "figures/FigureStyle.h"

namespace orvane {

class TElpArc : public TFigure {
    ORVANE_FIGURE_CLASS(TElpArc)
public:
    TElpArc(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    // Tags of the figure's own record section (after the base section).
    enum TRecordTag : uint8_t {
        tagBrushColor = 20,
        tagOldRadius = 21, // older records: the base Radius in tenths of a millimetre
        tagBrushStyle = 90,
        tagArcStyle = 91,
        tagStartAngle = 220,
        tagFinishAngle = 221,
        tagALen = 222,
        tagBLen = 223,
    };

    // The arc about (CX, CY) with radius ALen along the axis and BLen across
    // it, the axis turned by Angle, from SAngle counter-clockwise to FAngle
    // (in the ellipse's frame); defaults set, points 2 and 3 at the arc's ends.
    static std::unique_ptr<TElpArc> Create(const TDoublePoint& centre, double aLen, double bLen,
                                           double sAngle, double fAngle, double angle, TArcStyle arcStyle,
                                           const TStroke& stroke, const TFill& fill,
                                           const TCreation& creation);

    TArcStyle ArcStyle = asOpen;
    double ArcSAngle = 0;
    double ArcFAngle = 0;
    double ElpALen = 0;
    double ElpBLen = 0;

    // The complementary arc of the same ellipse ("Invert Arc").
    void SwapAngles();
    void SetArcStyle(TArcStyle style);
    // A lies on the sweep from ArcSAngle to ArcFAngle (bounds included;
    // equal angles: the whole ellipse). A is compared as it stands.
    bool AngleInArc(double a) const;
    // The rotation that points 1 and 4 give.
    double AxisAngle() const;

    void BuildHandles(std::vector<TModPoint*>& list) override;
    std::unique_ptr<TFigure> CreateOffsetCopy(double distance) override;
    void GetTypeName(std::string& text) const override;
    void FlipAxes(uint8_t vertZero, uint8_t horzZero) override;
    void InitDefaults() override;
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    void Rotate(const TDoublePoint& centre, double angle) override;
    void Mirror(const TDoublePoint& p1, const TDoublePoint& p2) override;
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

private:
    // The rotation and the two angles as the next drawing will use them.
    struct TFrame {
        double Angle = 0;
        double Start = 0;
        double Finish = 0;
    };
    TFrame Frame() const;
    // Angle and both angles := the frame's.
    void Settle();
    // P in the ellipse's own frame (turned about the centre by -Angle).
    TDoublePoint InFrame(const TDoublePoint& p, double angle) const;
    // The polar angle of P in the frame.
    double FrameAngle(const TDoublePoint& p, double angle) const;
    // Points 2 and 3 at the ends of the arc the fields describe.
    void PlaceEnds();
    // Point 4 on the axis turned by Angle.
    void PlaceAxis(double angle);
    // The arc's Bezier chain with its pie or chord closing.
    TDoublePointArr CurveChain(const TFrame& frame) const;
    // Applies a drag of handle Index to Target, measured in this arc's frame.
    void DragHandle(TElpArc& target, int index, double x, double y) const;
};

} // namespace orvane
