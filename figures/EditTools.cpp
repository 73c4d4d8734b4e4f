/*
 * Turns a few clicked points into one operation on the drawing's selection or on a layer's scale.
 * CreateTracer builds a temporary figure with its points all at the starting position, TraceMove
 * drags the next point along with the pointer, and TraceClick fixes it and returns true once the
 * last point is set. CreateFromTracer then reads the points from the tracer, calls the operation
 * through making.Drawing and returns null. Between clicks the tracer holds all the state; the
 * object that CreateFromTracer runs on contributes nothing but its class. The two-point tools
 * build on TMove, polar array builds on TRotate's three points, and the rectangular array has five
 * points of its own.
 */
#include "figures/EditTools.h"

#include "figures/FigureStyle.h"
#include "geometry/PointGeometry.h"
#include "platform/Canvas.h"
#include "platform/Round.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TRotate)
ORVANE_DEFINE_FIGURE_CLASS(TArrayPol)
ORVANE_DEFINE_FIGURE_CLASS(TMove)
ORVANE_DEFINE_FIGURE_CLASS(TDuplicate)
ORVANE_DEFINE_FIGURE_CLASS(TDuplicateAsBezier)
ORVANE_DEFINE_FIGURE_CLASS(TKnife)
ORVANE_DEFINE_FIGURE_CLASS(TCalibrate)
ORVANE_DEFINE_FIGURE_CLASS(TMirror)
ORVANE_DEFINE_FIGURE_CLASS(TArrayRect)

namespace {

constexpr TColor ToolColor = 65280; // green
constexpr int SolidLine = 0;
constexpr int DashedLine = 1;
// Half length of the array ticks (mm) and of the calibration ticks.
constexpr double ArrayTick = 3.0;
constexpr double CalibrateTick = 4.0;
constexpr int CalibrateLabelSize = 8;
constexpr const char* CalibrateFont = "Tahoma";

void toolLine(TQVDrawEngine& engine, const TDoublePoint& a, const TDoublePoint& b, int penStyle)
{
    engine.DrawArrowLineXY(a, b, {1, penStyle, ToolColor}, {rsNone, 0, 0});
}

// Comes first in each Draw here, so that the lines after it are combined with the pixels below.
// Drawing the same line a second time in this mode restores what was there, which lets a preview
// be moved without repainting the figures under it.
void xorMode(TQVDrawEngine& engine)
{
    engine.Canvas->Pen().Mode = pmXor;
}

// Tool figures stand outside every drawing.
template <typename T>
std::unique_ptr<T> newTool()
{
    // The tool's own drawing pointer is null, which is why the CreateFromTracer methods reach the
    // drawing through their making argument and not through the tracer.
    return TFigure::New<T>(nullptr, false, nullptr);
}

// The steps of an array along one axis: Extent over |Step|, rounded, 0 for
// no step; saturated and capped at Cap.
int arraySteps(double extent, double step, int cap)
{
    if (step == 0)
        return 0;
    // Both lengths lose their sign, so only the distances count, not the side of the origin they
    // lie on. With a step of 10, an extent of 34 or -34 gives 3 steps, and an extent of 4 gives 0.
    const int n = Round(std::fabs(extent) / std::fabs(step));
    return std::clamp(n, 0, cap);
}

// The device pixels between two world points along X (or Y).
int devicePixels(TQVDrawEngine& engine, const TDoublePoint& a, const TDoublePoint& b, bool alongX)
{
    const TPoint da = engine.DevicePoint(a, false);
    const TPoint db = engine.DevicePoint(b, false);
    // Widened before subtracting, because the difference of two far-apart int coordinates may not
    // fit an int. The result is cut back to the int range on return.
    const int64_t d = alongX ? int64_t(db.X) - da.X : int64_t(db.Y) - da.Y;
    return int(std::min<int64_t>(std::llabs(d), INT32_MAX));
}

} // namespace

uint8_t CalibrationUnit()
{
    return 0;
}

std::string CalibrationUnitName(uint8_t unit)
{
    static const char* const names[] = {"nm", "mm", "cm", "dm", "m", "km"};
    // The bound has to match the length of the table above; change both together when adding a
    // unit.
    return unit < 6 ? names[unit] : "";
}

// ---- rotate and polar array ---------------------------------------------------------------------

TRotate::TRotate(TLayer* layer, bool inDrawing, TDrawingServices* drawing) : TFigure(layer, inDrawing, drawing) {}

std::unique_ptr<TRotate> TRotate::Create(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3)
{
    auto tool = newTool<TRotate>();
    tool->PointCount = 3;
    tool->SetPointAt(1, p1);
    tool->SetPointAt(2, p2);
    tool->SetPointAt(3, p3);
    return tool;
}

// Brings both directions into the half-turn range first, then does the same with their difference.
// From 170 to 190 degrees, the second becomes -170, the difference -340, and adding a whole turn
// gives 20. A difference of exactly minus half a turn comes out as plus half a turn, so a half
// turn has a single sign.
double TRotate::GetRotationAngle() const
{
    const TDoublePoint p1 = GetPointAt(1);
    double a2 = LineAngle(p1, GetPointAt(2));
    double a3 = LineAngle(p1, GetPointAt(3));
    if (a2 > std::numbers::pi)
        a2 -= 2 * std::numbers::pi;
    if (a3 > std::numbers::pi)
        a3 -= 2 * std::numbers::pi;
    // Two directions either side of the negative X axis would otherwise give
    // almost a whole turn for a small one.
    double turn = a3 - a2;
    if (turn > std::numbers::pi)
        turn -= 2 * std::numbers::pi;
    else if (turn <= -std::numbers::pi)
        turn += 2 * std::numbers::pi;
    return turn;
}

double TArrayPol::GetRotationAngle() const
{
    return TRotate::GetRotationAngle();
}

void TRotate::Draw(TQVDrawEngine& engine, bool)
{
    xorMode(engine);
    toolLine(engine, GetPointAt(1), GetPointAt(2), DashedLine);
    toolLine(engine, GetPointAt(1), GetPointAt(3), DashedLine);
}

std::unique_ptr<TFigure> TRotate::CreateTracer(double x, double y) const
{
    const TDoublePoint p = DoublePoint(x, y);
    return Create(p, p, p);
}

// Cannot go through Create, which makes a TRotate: the tracer would then be of the wrong class.
std::unique_ptr<TFigure> TArrayPol::CreateTracer(double x, double y) const
{
    auto tool = newTool<TArrayPol>();
    tool->PointCount = 3;
    for (int i = 1; i <= 3; ++i)
        tool->SetPointAt(i, DoublePoint(x, y));
    return tool;
}

// clickIndex is the number of the click already made, so after click 1 the pointer drags point 2.
// TraceClick gets the number of the click being made, hence its indexes are one higher for the
// same point.
void TRotate::TraceMove(int clickIndex, double x, double y)
{
    if (clickIndex == 1)
        SetPointAt(2, DoublePoint(x, y));
    else if (clickIndex == 2)
        SetPointAt(3, DoublePoint(x, y));
}

bool TRotate::TraceClick(int clickIndex, double x, double y)
{
    if (clickIndex == 2)
        SetPointAt(2, DoublePoint(x, y));
    else if (clickIndex == 3)
        SetPointAt(3, DoublePoint(x, y));
    return clickIndex == 3;
}

std::unique_ptr<TFigure> TRotate::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    // The angle is a TRotate method while the tracer arrives as a plain TFigure. A tracer of
    // another class, or a null drawing, makes this do nothing.
    auto* rotate = dynamic_cast<TRotate*>(&tracer);
    if (making.Drawing && rotate)
        making.Drawing->RotateSelection(tracer.GetPointAt(1), rotate->GetRotationAngle());
    return nullptr;
}

std::unique_ptr<TFigure> TArrayPol::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    auto* rotate = dynamic_cast<TRotate*>(&tracer);
    if (making.Drawing && rotate)
        making.Drawing->ArrayPolarSelection(tracer.GetPointAt(1), rotate->GetRotationAngle());
    return nullptr;
}

// ---- move and its kin ------------------------------------------------------------------------------

TMove::TMove(TLayer* layer, bool inDrawing, TDrawingServices* drawing) : TFigure(layer, inDrawing, drawing) {}

std::unique_ptr<TMove> TMove::Create(const TDoublePoint& p1, const TDoublePoint& p2)
{
    auto tool = newTool<TMove>();
    tool->PointCount = 2;
    tool->SetPointAt(1, p1);
    tool->SetPointAt(2, p2);
    return tool;
}

// Being a template defined in this source file, it can be instantiated only here; a subclass in
// another file that used it would not link. Each subclass passes its own class as T so that the
// tracer runs that subclass's Draw, TraceMove and TraceClick.
template <typename T>
std::unique_ptr<TFigure> TMove::MakeTracer(double x, double y)
{
    auto tool = newTool<T>();
    tool->PointCount = 2;
    tool->SetPointAt(1, DoublePoint(x, y));
    tool->SetPointAt(2, DoublePoint(x, y));
    return tool;
}

void TMove::Draw(TQVDrawEngine& engine, bool)
{
    xorMode(engine);
    toolLine(engine, GetPointAt(1), GetPointAt(2), DashedLine);
}

void TMove::TraceMove(int clickIndex, double x, double y)
{
    if (clickIndex == 1)
        SetPointAt(2, DoublePoint(x, y));
}

bool TMove::TraceClick(int clickIndex, double x, double y)
{
    // Click 2 ends the tool. Other indexes leave the points as they are and keep the trace going.
    if (clickIndex != 2)
        return false;
    SetPointAt(2, DoublePoint(x, y));
    return true;
}

std::unique_ptr<TFigure> TMove::CreateTracer(double x, double y) const { return MakeTracer<TMove>(x, y); }
std::unique_ptr<TFigure> TDuplicate::CreateTracer(double x, double y) const { return MakeTracer<TDuplicate>(x, y); }
std::unique_ptr<TFigure> TDuplicateAsBezier::CreateTracer(double x, double y) const
{
    return MakeTracer<TDuplicateAsBezier>(x, y);
}
std::unique_ptr<TFigure> TKnife::CreateTracer(double x, double y) const { return MakeTracer<TKnife>(x, y); }
std::unique_ptr<TFigure> TCalibrate::CreateTracer(double x, double y) const { return MakeTracer<TCalibrate>(x, y); }
std::unique_ptr<TFigure> TMirror::CreateTracer(double x, double y) const { return MakeTracer<TMirror>(x, y); }

std::unique_ptr<TFigure> TMove::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    // Only the difference of the points matters: from (10, 10) to (25, 5) the selection moves by
    // 15 and -5.
    const TDoublePoint p1 = tracer.GetPointAt(1), p2 = tracer.GetPointAt(2);
    if (making.Drawing)
        making.Drawing->MoveSelection(p2.X - p1.X, p2.Y - p1.Y);
    return nullptr;
}

std::unique_ptr<TFigure> TDuplicate::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    const TDoublePoint p1 = tracer.GetPointAt(1), p2 = tracer.GetPointAt(2);
    if (making.Drawing)
        making.Drawing->DuplicateSelection(p2.X - p1.X, p2.Y - p1.Y);
    return nullptr;
}

std::unique_ptr<TFigure> TDuplicateAsBezier::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    const TDoublePoint p1 = tracer.GetPointAt(1), p2 = tracer.GetPointAt(2);
    if (making.Drawing)
        making.Drawing->DuplicateSelectionAsBezier(p2.X - p1.X, p2.Y - p1.Y);
    return nullptr;
}

std::unique_ptr<TFigure> TKnife::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    if (making.Drawing)
        making.Drawing->KnifeSelection(tracer.GetPointAt(1), tracer.GetPointAt(2));
    return nullptr;
}

std::unique_ptr<TFigure> TCalibrate::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    if (making.Drawing)
        making.Drawing->CalibrateLayerScale(tracer.GetPointAt(1), tracer.GetPointAt(2), CalibrationUnit());
    return nullptr;
}

void TCalibrate::Draw(TQVDrawEngine& engine, bool)
{
    xorMode(engine);
    const TDoublePoint p1 = GetPointAt(1), p2 = GetPointAt(2);
    toolLine(engine, p1, p2, SolidLine);
    TDoublePoint left1, left2, right1, right2;
    // Offsets the measured segment to both sides by the same amount; joining the matching ends of
    // the two copies gives a tick across each end of the line.
    OffsetSegment(p1, p2, left1, left2, CalibrateTick);
    OffsetSegment(p1, p2, right1, right2, -CalibrateTick);
    toolLine(engine, left1, right1, SolidLine);
    toolLine(engine, left2, right2, SolidLine);
    // The points coincide when the tracer is created, so the label first appears once the pointer
    // has moved away.
    if (SamePoint(p1, p2))
        return;
    engine.DrawCalibrateLabel(MidPoint(p1, p2), ToolColor, "1 " + CalibrationUnitName(CalibrationUnit()),
                              CalibrateFont, CalibrateLabelSize);
}

// ---- mirror --------------------------------------------------------------------------------------------

TDoublePoint TMirror::AxisPoint(double x, double y) const
{
    if (!MirrorStraight)
        return DoublePoint(x, y);
    // The larger travel from point 1 picks the axis. With point 1 at (10, 10), a pointer at (30,
    // 14) gives (30, 10), a horizontal axis; at (15, 15) the travels are equal and the vertical
    // one wins, giving (10, 15).
    const TDoublePoint p1 = GetPointAt(1);
    if (std::fabs(p1.X - x) > std::fabs(p1.Y - y))
        y = p1.Y;
    else
        x = p1.X;
    return DoublePoint(x, y);
}

void TMirror::TraceMove(int clickIndex, double x, double y)
{
    if (clickIndex == 1)
        SetPointAt(2, AxisPoint(x, y));
}

bool TMirror::TraceClick(int clickIndex, double x, double y)
{
    if (clickIndex != 2)
        return false;
    // Goes through AxisPoint just as TraceMove does, so the axis that is fixed is the one the
    // preview showed.
    SetPointAt(2, AxisPoint(x, y));
    return true;
}

std::unique_ptr<TFigure> TMirror::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    if (making.Drawing) {
        // Shift is read when the operation runs, from the last press or move, so it counts at the
        // final click and not at the first.
        const bool copy = (making.Drawing->LastShiftState() & sfShift) != 0;
        making.Drawing->MirrorSelection(tracer.GetPointAt(1), tracer.GetPointAt(2), copy);
    }
    return nullptr;
}

// ---- rectangular array ------------------------------------------------------------------------------------

TArrayRect::TArrayRect(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

std::unique_ptr<TArrayRect> TArrayRect::Create(const TDoublePoint& p1, const TDoublePoint& p2,
                                               const TDoublePoint& p3, const TDoublePoint& p4,
                                               const TDoublePoint& p5)
{
    auto tool = newTool<TArrayRect>();
    tool->PointCount = 5;
    tool->SetPointAt(1, p1);
    tool->SetPointAt(2, p2);
    tool->SetPointAt(3, p3);
    tool->SetPointAt(4, p4);
    tool->SetPointAt(5, p5);
    return tool;
}

// Uses only the X of points 2 and 4, as RowSteps uses only the Y of points 3 and 5; how far the
// pointer strays along the other axis has no effect.
int TArrayRect::ColumnSteps() const
{
    const TDoublePoint p1 = GetPointAt(1);
    return arraySteps(GetPointAt(4).X - p1.X, GetPointAt(2).X - p1.X, MaxSteps);
}

int TArrayRect::RowSteps() const
{
    const TDoublePoint p1 = GetPointAt(1);
    return arraySteps(GetPointAt(5).Y - p1.Y, GetPointAt(3).Y - p1.Y, MaxSteps);
}

void TArrayRect::Draw(TQVDrawEngine& engine, bool)
{
    xorMode(engine);
    const TDoublePoint p1 = GetPointAt(1);
    const TDoublePoint xEnd = DoublePoint(GetPointAt(4).X, p1.Y);
    const TDoublePoint yEnd = DoublePoint(p1.X, GetPointAt(5).Y);
    toolLine(engine, p1, xEnd, SolidLine);
    toolLine(engine, p1, yEnd, SolidLine);
    // No more ticks than the extent has device pixels: a tiny step would
    // otherwise draw millions of ticks onto the same few pixels.
    const double dx = GetPointAt(2).X - p1.X;
    // Here the pixel distance limits the count in place of MaxSteps: 6000 steps over 240 pixels
    // draw 240 ticks. A zero step or zero extent draws none.
    const int nx = std::min(arraySteps(xEnd.X - p1.X, dx, INT32_MAX), devicePixels(engine, p1, xEnd, true));
    for (int i = 1; i <= nx; ++i) {
        // The signed step sets the side on which the ticks appear, matching the signed steps
        // handed to ArrayRectSelection.
        const double x = p1.X + i * dx;
        toolLine(engine, DoublePoint(x, p1.Y - ArrayTick), DoublePoint(x, p1.Y + ArrayTick), SolidLine);
    }
    const double dy = GetPointAt(3).Y - p1.Y;
    const int ny = std::min(arraySteps(yEnd.Y - p1.Y, dy, INT32_MAX), devicePixels(engine, p1, yEnd, false));
    for (int i = 1; i <= ny; ++i) {
        const double y = p1.Y + i * dy;
        toolLine(engine, DoublePoint(p1.X - ArrayTick, y), DoublePoint(p1.X + ArrayTick, y), SolidLine);
    }
}

std::unique_ptr<TFigure> TArrayRect::CreateTracer(double x, double y) const
{
    const TDoublePoint p = DoublePoint(x, y);
    return Create(p, p, p, p, p);
}

// The extent point follows its step point while the step is being chosen, so the preview shows a
// single step. From click 3 on, the extents are dragged alone and the steps stay fixed.
void TArrayRect::TraceMove(int clickIndex, double x, double y)
{
    const TDoublePoint p = DoublePoint(x, y);
    switch (clickIndex) {
    case 1: SetPointAt(2, p); SetPointAt(4, p); break;
    case 2: SetPointAt(3, p); SetPointAt(5, p); break;
    case 3: SetPointAt(4, p); break;
    case 4: SetPointAt(5, p); break;
    default: break;
    }
}

bool TArrayRect::TraceClick(int clickIndex, double x, double y)
{
    const TDoublePoint p = DoublePoint(x, y);
    switch (clickIndex) {
    // Sets the extent along with the step, so the column extent starts at one step until click 4
    // replaces it; click 3 does the same for the rows.
    case 2: SetPointAt(2, p); SetPointAt(4, p); return false;
    case 3: SetPointAt(3, p); SetPointAt(5, p); return false;
    case 4: SetPointAt(4, p); return false;
    case 5: SetPointAt(5, p); return true;
    default: return false;
    }
}

std::unique_ptr<TFigure> TArrayRect::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    auto* array = dynamic_cast<TArrayRect*>(&tracer);
    if (!making.Drawing || !array)
        return nullptr;
    const TDoublePoint p1 = tracer.GetPointAt(1);
    // Steps are the gaps between copies, so the counts are one more: a column step of 10 and an
    // extent of 30 give 3 steps and 4 columns. A step of 0 gives one column or row.
    making.Drawing->ArrayRectSelection(array->ColumnSteps() + 1, array->RowSteps() + 1, tracer.GetPointAt(2).X - p1.X,
                                tracer.GetPointAt(3).Y - p1.Y);
    return nullptr;
}

} // namespace orvane
