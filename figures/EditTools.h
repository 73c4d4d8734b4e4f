#pragma once
// The modifying tools of the drawing: move, duplicate (plain and as curves),
// knife, calibrate, mirror, rotate, polar array and rectangular array. Each
// is a figure class run through the creation protocol like a drawing tool:
// its tracer takes the clicks and draws its construction lines in XOR mode,
// and at the last click the class calls the drawing's operation on the
// selection with the geometry of the clicks and gives no figure back. Tool
// figures never enter a drawing.

#include "figures/Figure.h"
#include "figures/FigureRegistry.h"

#include <string>

namespace orvane {

// The calibration unit (an index into the unit names); always 0.
uint8_t CalibrationUnit();
// "nm", "mm", "cm", "dm", "m", "km" for 0 to 5; empty otherwise.
std::string CalibrationUnitName(uint8_t unit);

// Centre, first and second direction.
class TRotate : public TFigure {
    ORVANE_FIGURE_CLASS(TRotate)
public:
    TRotate(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    static std::unique_ptr<TRotate> Create(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3);

    // The signed turn from centre -> point 2 to centre -> point 3, radians,
    // counter-clockwise positive, in (-pi, pi].
    virtual double GetRotationAngle() const;

    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    void TraceMove(int clickIndex, double x, double y) override;
};

class TArrayPol : public TRotate {
    ORVANE_FIGURE_CLASS(TArrayPol)
public:
    using TRotate::TRotate;
    double GetRotationAngle() const override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
};

// From and to.
class TMove : public TFigure {
    ORVANE_FIGURE_CLASS(TMove)
public:
    TMove(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    static std::unique_ptr<TMove> Create(const TDoublePoint& p1, const TDoublePoint& p2);

    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    void TraceMove(int clickIndex, double x, double y) override;

protected:
    // A tool of class T with both points at (X, Y).
    template <typename T>
    static std::unique_ptr<TFigure> MakeTracer(double x, double y);
};

class TDuplicate : public TMove {
    ORVANE_FIGURE_CLASS(TDuplicate)
public:
    using TMove::TMove;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
};

class TDuplicateAsBezier : public TMove {
    ORVANE_FIGURE_CLASS(TDuplicateAsBezier)
public:
    using TMove::TMove;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
};

// The two ends of the cut line.
class TKnife : public TMove {
    ORVANE_FIGURE_CLASS(TKnife)
public:
    using TMove::TMove;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
};

// The two ends of the measured distance.
class TCalibrate : public TMove {
    ORVANE_FIGURE_CLASS(TCalibrate)
public:
    using TMove::TMove;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
};

// Two points of the mirror axis.
class TMirror : public TMove {
    ORVANE_FIGURE_CLASS(TMirror)
public:
    using TMove::TMove;
    // The axis snaps to horizontal or vertical.
    bool MirrorStraight = false;

    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    void TraceMove(int clickIndex, double x, double y) override;

private:
    // The pointer as the axis's second point.
    TDoublePoint AxisPoint(double x, double y) const;
};

// Origin, column step, row step, column extent, row extent.
class TArrayRect : public TFigure {
    ORVANE_FIGURE_CLASS(TArrayRect)
public:
    TArrayRect(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    static std::unique_ptr<TArrayRect> Create(const TDoublePoint& p1, const TDoublePoint& p2,
                                              const TDoublePoint& p3, const TDoublePoint& p4,
                                              const TDoublePoint& p5);

    // Steps of a count at most; a step too small for that is no array anyone
    // could draw or see.
    static constexpr int MaxSteps = 1000;
    // The steps along X (NX) and Y (NY): the extent over the step, rounded
    // (halves to even), 0 for a step of 0, at most MaxSteps.
    int ColumnSteps() const;
    int RowSteps() const;

    void Draw(TQVDrawEngine& engine, bool grayed) override;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const override;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override;
    bool TraceClick(int clickIndex, double x, double y) override;
    void TraceMove(int clickIndex, double x, double y) override;
};

} // namespace orvane
