// The drawing aids of the view: the grid, the guide lines (painted, picked
// up, pulled from the rulers and dropped), the centre and page guides, the
// pointer feedback drawn exclusive-or on the screen, and the snapping of
// world points to the grid, the guides and the figures.

#include "drawing/QVDrawBox.h"

#include "drawing/Cursors.h"
#include "drawing/ForeignWindow.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/ViewMath.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Handles.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {

namespace {

constexpr TColor kGuideGreen = RGB(0, 128, 0);
constexpr TColor kTraceYellow = RGB(255, 255, 0);
constexpr TColor kSnapAqua = RGB(0, 255, 255);
// Pixels within which a guide is picked up, and of the snap tolerance.
constexpr double kGuidePickUp = 6;
constexpr double kSnapPixels = 12;
// Half the size of the cross at the pointer and the radius of a snap circle.
constexpr int32_t kCrossArm = 8;
constexpr int32_t kSnapRadius = 4;
// Grid lines closer than a pixel, and points or crosses closer than this,
// are thinned out: a finer grid would only fill the page and cost a line per
// millimetre fraction.
constexpr double kNodeSpacing = 3;
// Bounds of one painting whatever the mapping says.
constexpr double kMaxLines = 40000;
constexpr double kMaxNodes = 250000;

// The grid of a page: lines every Step millimetres from the page's left and
// top edges, NX columns and NY rows before the edge rules (doubles: a tiny
// step gives counts beyond any integer).
struct TGrid {
    bool Valid = false;
    double Step = 0;
    double NX = 0, NY = 0;
};

double lineCount(double v)
{
    const double n = std::trunc(v);
    return n >= 1 ? n : 0; // NaN and negatives: no line
}

TGrid gridOf(double gridStep, TRulerSystem system, double width, double height)
{
    TGrid g;
    // No grid for a step that is not a positive finite number.
    if (!std::isfinite(gridStep) || !(gridStep > 0))
        return g;
    double ew = width, eh = height, step = gridStep;
    if (system != rsMetric) {
        // Sixteenths of an inch.
        ew = width / 25.4 * 16;
        eh = height / 25.4 * 16;
        step = gridStep / 16 * 25.4;
    }
    if (!std::isfinite(step) || !(step > 0))
        return g;
    g.Valid = true;
    g.Step = step;
    g.NX = lineCount(ew / gridStep);
    g.NY = lineCount(eh / gridStep);
    return g;
}

// The line of one axis nearest to C (lines at i × Step from the edge at 0,
// or from Extent backwards when Mirrored; i = 1 .. Count), taken when it is
// nearer than Best. Equal distances keep the line of the lower number, as a
// scan from the first line would.
void snapAxis(double c, double step, double count, double extent, bool mirrored, double& best,
              double& candidate)
{
    if (!(count >= 1))
        return;
    const double u = mirrored ? extent - c : c;
    const double t = std::floor(u / step);
    for (const double i : {t, t + 1}) {
        if (std::isnan(i))
            return;
        const double k = std::clamp(i, 1.0, count);
        const double position = mirrored ? extent - k * step : k * step;
        const double d = std::fabs(c - position);
        if (d < best) {
            best = d;
            candidate = position;
        }
    }
}

// The lines First, First + Stride, ... up to Last (line numbers as doubles).
struct TLineRun {
    double First = 0, Stride = 1, Count = 0;
};

// The lines 1 .. Count whose page-frame position (i × Step) may fall in
// [Low, High], thinned to at least MinPixels apart at Spacing pixels per line.
TLineRun visibleLines(double low, double high, double step, double count, double spacing, double minPixels)
{
    TLineRun run;
    if (!(count >= 1))
        return run;
    run.Stride = spacing >= minPixels ? 1 : std::ceil(minPixels / spacing);
    double first = std::max(1.0, std::floor(low / step));
    const double last = std::min(count, std::ceil(high / step));
    // Thinned lines keep to multiples of the stride, so scrolling does not
    // make them jump.
    first = std::ceil(first / run.Stride) * run.Stride;
    if (!(first <= last) || !std::isfinite(first))
        return run;
    run.First = first;
    run.Count = std::floor((last - first) / run.Stride) + 1;
    return run;
}

// The colour of a pen that turns Background into Color under exclusive-or.
TColor xorColor(TColor color, TColor background)
{
    return ColorToRGB(color) ^ ColorToRGB(background);
}

// Restores a canvas's pen, brush and clip after the feedback drawn on it.
class TFeedbackScope {
public:
    TFeedbackScope(TQVDrawBox& view, TCanvas& canvas)
        : view_(view), canvas_(canvas), pen_(canvas.Pen()), brush_(canvas.Brush())
    {
        view_.ClipToSurface(&canvas_);
    }
    ~TFeedbackScope()
    {
        view_.ResetClip(&canvas_);
        canvas_.Pen() = pen_;
        canvas_.Brush() = brush_;
        view_.UpdateSurface();
    }
    TFeedbackScope(const TFeedbackScope&) = delete;
    TFeedbackScope& operator=(const TFeedbackScope&) = delete;

private:
    TQVDrawBox& view_;
    TCanvas& canvas_;
    TPen pen_;
    TBrush brush_;
};

// A canvas registered in the handle registry for one call.
class TScopedCanvasId {
public:
    explicit TScopedCanvasId(TCanvas& canvas) : id_(HandleRegistry::Add<TCanvas>(&canvas)) {}
    ~TScopedCanvasId() { HandleRegistry::Unregister(id_); }
    TScopedCanvasId(const TScopedCanvasId&) = delete;
    TScopedCanvasId& operator=(const TScopedCanvasId&) = delete;
    THandle Id() const { return id_; }

private:
    THandle id_;
};

} // namespace

// ---- grid ---------------------------------------------------------------------------

void TQVDrawBox::PaintGrid(TCanvas& canvas)
{
    canvas.Pen().Color = gridColor_;
    canvas.Pen().SetWidth(1);
    canvas.Pen().Style = psSolid;
    canvas.Pen().Mode = pmCopy;
    canvas.Brush().Style = bsClear;

    const TGrid g = gridOf(gridStep_, rulerSystem_, workWidth_, workHeight_);
    const double d = DotsPerMil();
    if (!g.Valid || !std::isfinite(d) || !(d > 0))
        return;
    const double w = workWidth_, h = workHeight_;
    // The last line goes when it lies within 2 pixels of the far edge.
    double nx = g.NX, ny = g.NY;
    if (nx >= 1 && nx * g.Step * d + 2 >= w * d)
        nx -= 1;
    if (ny >= 1 && ny * g.Step * d + 2 >= h * d)
        ny -= 1;

    // The part of the page that can show: the device box taken back to the
    // world through the engine's mapping (affine in X and Y), as positions
    // from the page's left and top edges.
    TRect box = Rect(0, 0, SurfaceWidth(), SurfaceHeight());
    TRect clip;
    if (canvas.GetClipBox(clip) > NULLREGION) {
        box.Left = std::max(box.Left, clip.Left);
        box.Top = std::max(box.Top, clip.Top);
        box.Right = std::min(box.Right, clip.Right);
        box.Bottom = std::min(box.Bottom, clip.Bottom);
    }
    if (box.Left >= box.Right || box.Top >= box.Bottom)
        return;
    const bool fromRight = HorizontalZero() == hzRight, fromBottom = VerticalZero() != vzTop;
    double uLow = INFINITY, uHigh = -INFINITY, vLow = INFINITY, vHigh = -INFINITY;
    for (const TPoint corner : {Point(box.Left, box.Top), Point(box.Right, box.Top),
                                Point(box.Left, box.Bottom), Point(box.Right, box.Bottom)}) {
        double x = corner.X, y = corner.Y, z = 0;
        engine_->DeConvertPoint(x, y, z);
        const double u = fromRight ? w - x : x, v = fromBottom ? h - y : y;
        if (!std::isfinite(u) || !std::isfinite(v))
            return;
        uLow = std::min(uLow, u);
        uHigh = std::max(uHigh, u);
        vLow = std::min(vLow, v);
        vHigh = std::max(vHigh, v);
    }
    // Pixels between neighbouring lines.
    const double spacing = g.Step / engine_->DeConvertedDim(1.0);
    if (!std::isfinite(spacing) || !(spacing > 0))
        return;

    const auto columnX = [&](double i) { return fromRight ? w - i * g.Step : i * g.Step; };
    const auto rowY = [&](double j) { return fromBottom ? h - j * g.Step : j * g.Step; };

    if (gridType_ == grtLine) {
        // Lines stop one pixel inside the page's edges.
        const double inset = 1 / d;
        const TStroke gridPen{1, 0, gridColor_};
        const TLineRun columns = visibleLines(uLow, uHigh, g.Step, nx, spacing, 1);
        for (double n = 0; n < std::min(columns.Count, kMaxLines); ++n) {
            const double x = columnX(columns.First + n * columns.Stride);
            engine_->DrawArrowLineXY(DoublePoint(x, inset), DoublePoint(x, h - inset), gridPen, {});
        }
        const TLineRun rows = visibleLines(vLow, vHigh, g.Step, ny, spacing, 1);
        for (double n = 0; n < std::min(rows.Count, kMaxLines); ++n) {
            const double y = rowY(rows.First + n * rows.Stride);
            engine_->DrawArrowLineXY(DoublePoint(inset, y), DoublePoint(w - inset, y), gridPen, {});
        }
        return;
    }

    // Points and crosses at the nodes; none without a column.
    if (nx < 1)
        return;
    double minPixels = kNodeSpacing;
    TLineRun columns, rows;
    for (;;) {
        columns = visibleLines(uLow, uHigh, g.Step, nx, spacing, minPixels);
        rows = visibleLines(vLow, vHigh, g.Step, ny, spacing, minPixels);
        if (columns.Count * rows.Count <= kMaxNodes)
            break;
        minPixels *= 2;
    }
    for (double a = 0; a < columns.Count; ++a) {
        const double x = columnX(columns.First + a * columns.Stride);
        for (double b = 0; b < rows.Count; ++b) {
            const TDoublePoint node = DoublePoint(x, rowY(rows.First + b * rows.Stride));
            if (gridType_ == grtPoint)
                engine_->DrawDotColored(node, gridColor_);
            else
                engine_->DrawCross(node, gridColor_, 1, 0, 2.0, false);
        }
    }
}

// ---- guides ---------------------------------------------------------------------------

void TQVDrawBox::PaintGuides()
{
    TCanvas& canvas = *engine_->Canvas;
    canvas.Pen().Mode = pmXor;
    // The whole surface, as the engine's mapping sees it.
    double left = 0, top = 0, right = SurfaceWidth(), bottom = SurfaceHeight(), z = 0;
    engine_->DeConvertPoint(left, top, z);
    z = 0;
    engine_->DeConvertPoint(right, bottom, z);
    const TColor color = xorColor(guideColor_, backGround_);
    for (const auto& guide : Guides) {
        const double p = guide->Position;
        if (guide->Orientation == 1)
            engine_->DrawArrowLineXY(DoublePoint(left, p), DoublePoint(right, p), {1, 0, color}, {});
        else
            engine_->DrawArrowLineXY(DoublePoint(p, top), DoublePoint(p, bottom), {1, 0, color}, {});
    }
    canvas.Pen().Mode = pmCopy;
}

void TQVDrawBox::PaintCenterGuide(TCanvas& canvas)
{
    canvas.Pen().Color = kGuideGreen;
    canvas.Pen().SetWidth(1);
    canvas.Pen().Style = psDot;
    canvas.Pen().Mode = pmCopy;
    const int32_t x = AddSat(PageLeft, PageWidthPx / 2), y = AddSat(PageTop, PageHeightPx / 2);
    canvas.MoveTo(x, AddSat(PageTop, 1));
    canvas.LineTo(x, AddSat(AddSat(PageTop, PageHeightPx), -1));
    canvas.MoveTo(AddSat(PageLeft, 1), y);
    canvas.LineTo(AddSat(AddSat(PageLeft, PageWidthPx), -1), y);
    canvas.Pen().Style = psSolid;
}

void TQVDrawBox::PaintPageGuides(TCanvas& canvas)
{
    canvas.Pen().Color = kGuideGreen;
    canvas.Pen().SetWidth(1);
    canvas.Pen().Style = psDot;
    canvas.Pen().Mode = pmCopy;
    const int32_t bottom = AddSat(PageTop, PageHeightPx);
    const int32_t right = AddSat(AddSat(PageLeft, PageWidthPx), -1);
    // Heights above the page's bottom edge, in millimetres.
    for (const double height : {300.0, 450.0, 900.0}) {
        const int32_t y = AddSat(bottom, -int64_t(Round(engine_->ConvertedDim(height))));
        canvas.MoveTo(PageLeft, y);
        canvas.LineTo(right, y);
    }
    canvas.Pen().Style = psSolid;
}

bool TQVDrawBox::CheckGuideLine(double x, double y)
{
    double z = 0;
    ConvertXY(x, y, z);
    for (auto it = Guides.begin(); it != Guides.end(); ++it) {
        double gx = (*it)->Position, gy = (*it)->Position, gz = 0;
        ConvertXY(gx, gy, gz);
        const bool horizontal = (*it)->Orientation == 1;
        if (horizontal ? std::fabs(gy - y) < kGuidePickUp : std::fabs(gx - x) < kGuidePickUp) {
            Guides.erase(it);
            if (horizontal) {
                GuideDragY = Round(gy);
                BeginHRulerDrag();
            } else {
                GuideDragX = Round(gx);
                BeginVRulerDrag();
            }
            return true;
        }
    }
    return false;
}

void TQVDrawBox::BeginHRulerDrag()
{
    ViewDrag().DragState = 5;
    SavedCursor = surface_->Cursor();
    SetCursor(crVSplit);
    DragStarted();
    FreeTracer();
}

void TQVDrawBox::BeginVRulerDrag()
{
    ViewDrag().DragState = 6;
    SavedCursor = surface_->Cursor();
    SetCursor(crHSplit);
    DragStarted();
    FreeTracer();
}

void TQVDrawBox::TraceGuideDrag(int32_t x, int32_t y, bool horizontal)
{
    TCanvas* canvas = feedbackCanvas();
    if (canvas) {
        TFeedbackScope scope(*this, *canvas);
        canvas->Pen().Mode = pmXor;
        canvas->Pen().Style = psSolid;
        canvas->Pen().SetWidth(1);
        canvas->Pen().Color = xorColor(guideColor_, backGround_);
        canvas->Brush().Style = bsClear;
        if (horizontal) {
            const int32_t w = SurfaceWidth();
            canvas->MoveTo(0, GuideDragY);
            canvas->LineTo(w, GuideDragY);
            canvas->MoveTo(0, y);
            canvas->LineTo(w, y);
        } else {
            const int32_t h = SurfaceHeight();
            canvas->MoveTo(GuideDragX, 0);
            canvas->LineTo(GuideDragX, h);
            canvas->MoveTo(x, 0);
            canvas->LineTo(x, h);
        }
    }
    if (horizontal)
        GuideDragY = y;
    else
        GuideDragX = x;
}

bool TQVDrawBox::CheckForGuideDrop(int32_t x, int32_t y)
{
    const int32_t state = ViewDrag().DragState;
    if (state != 5 && state != 6)
        return false;
    double wx = x, wy = y, wz = 0;
    DeConvertXY(wx, wy, wz);
    if (state == 5) {
        Guides.push_back(std::make_unique<TGuideLine>(1, wy));
        GuideDragY = NoGuideDrag;
    } else {
        Guides.push_back(std::make_unique<TGuideLine>(0, wx));
        GuideDragX = NoGuideDrag;
    }
    return true;
}

void TQVDrawBox::ClearGuides()
{
    Guides.clear();
    Refresh();
}

// ---- pointer feedback ------------------------------------------------------------------

TCanvas* TQVDrawBox::feedbackCanvas()
{
    if (TForeignWindow* f = Foreign())
        if (TCanvas* c = f->Canvas())
            return c;
    // Before the first rebuild (or after a resize) the screen holds nothing
    // that feedback could be drawn on or erased from.
    return screenUpToDate() ? &screen_->Canvas() : nullptr;
}

void TQVDrawBox::traceLines(TCanvas& canvas, int32_t x, int32_t y)
{
    const int32_t w = SurfaceWidth(), h = SurfaceHeight();
    switch (guideTrace_) {
    case gtNone:
        if (RulerVisible()) {
            canvas.MoveTo(0, y);
            canvas.LineTo(RulerSize, y);
            canvas.MoveTo(x, 0);
            canvas.LineTo(x, RulerSize);
        }
        break;
    case gtNinty:
        canvas.MoveTo(0, y);
        canvas.LineTo(w, y);
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, h);
        break;
    case gtThirty:
    case gtFortyFive:
    case gtSixty: {
        const double degrees = guideTrace_ == gtThirty ? 30 : guideTrace_ == gtFortyFive ? 45 : 60;
        const double t = std::tan(degrees * std::numbers::pi / 180);
        const int64_t left = Round64(t * x), right = Round64((double(w) - x) * t);
        canvas.MoveTo(0, Saturate(int64_t(y) - left));
        canvas.LineTo(w, Saturate(int64_t(y) + right));
        canvas.MoveTo(0, Saturate(int64_t(y) + left));
        canvas.LineTo(w, Saturate(int64_t(y) - right));
        break;
    }
    case gtCustom: {
        double wx = x, wy = y, wz = 0;
        DeConvertXY(wx, wy, wz);
        // The snap only gives the handler its point: the circles drawn and
        // to be erased stay as they are.
        const int32_t markX = SnapMarkX, markY = SnapMarkY;
        SnapCursorPoint(wx, wy);
        SnapMarkX = markX;
        SnapMarkY = markY;
        if (OnCustomGuideTrace)
            OnCustomGuideTrace(this, x, y, wx, wy, canvas);
        if (OnCustomGuideTraceVB) {
            const TScopedCanvasId dc(canvas);
            OnCustomGuideTraceVB(this, x, y, wx, wy, int(dc.Id()));
        }
        break;
    }
    default: break;
    }
}

void TQVDrawBox::DrawTraceCross(int32_t x, int32_t y)
{
    if (Locked)
        return;
    const bool oldShown = TraceX != NoMark && TraceX != TraceErased;
    // Erasing calls draw nothing new, snap circles included.
    const bool drawNew = x != NoMark && x != TraceErased;
    if (TCanvas* canvas = feedbackCanvas()) {
        TFeedbackScope scope(*this, *canvas);
        TPen& pen = canvas->Pen();
        TBrush& brush = canvas->Brush();
        pen.Mode = pmXor;
        pen.SetWidth(1);
        pen.Color = kSnapAqua;
        brush.Style = bsSolid;
        brush.Color = kSnapAqua;
        // An aqua disc: filled without an outline, so that no pixel is
        // turned twice (which would give it back its old colour).
        pen.Style = psClear;
        const auto circle = [&](int32_t cx, int32_t cy) {
            canvas->Ellipse(AddSat(cx, -kSnapRadius), AddSat(cy, -kSnapRadius), AddSat(cx, kSnapRadius + 1),
                            AddSat(cy, kSnapRadius + 1));
        };
        if (OldSnapMarkX != NoMark)
            circle(OldSnapMarkX, OldSnapMarkY);
        if (drawNew && SnapMarkX != NoMark)
            circle(SnapMarkX, SnapMarkY);

        pen.Color = kTraceYellow;
        brush.Style = bsClear;
        if (drawInCursor_) {
            pen.Style = psSolid;
            const auto cross = [&](int32_t cx, int32_t cy) {
                canvas->MoveTo(AddSat(cx, -kCrossArm), cy);
                canvas->LineTo(AddSat(cx, kCrossArm + 1), cy);
                canvas->MoveTo(cx, AddSat(cy, -kCrossArm));
                canvas->LineTo(cx, AddSat(cy, kCrossArm + 1));
            };
            if (oldShown)
                cross(TraceX, TraceY);
            if (drawNew)
                cross(x, y);
        }
        pen.Style = psDot;
        if (oldShown)
            traceLines(*canvas, TraceX, TraceY);
        if (drawNew)
            traceLines(*canvas, x, y);
    }
    TraceY = y;
    TraceX = x;
    if (drawNew) {
        OldSnapMarkX = SnapMarkX;
        OldSnapMarkY = SnapMarkY;
    } else {
        OldSnapMarkX = OldSnapMarkY = NoMark;
    }
}

// ---- snapping ---------------------------------------------------------------------------

void TQVDrawBox::SnapCursorPoint(double& x, double& y)
{
    SnapMarkX = SnapMarkY = NoMark;
    if (ToolIdx == toolZoomArea || ToolIdx == toolDetailArea)
        return;
    if (ToolIdx == toolSelect && !Dragging)
        return;
    const double oldX = x, oldY = y;
    SnapPoint(x, y);
    const auto moved = [](double a, double b) { return a != b && !(std::isnan(a) && std::isnan(b)); };
    if (!moved(x, oldX) && !moved(y, oldY))
        return;
    // The circle goes where the point shows: in the detail window when it
    // came through its mapping, else in the view's own mapping.
    double px = x, py = y, pz = 0;
    if (snapInDetail_)
        DetailConvertXY(px, py, pz);
    else if (isometric_)
        IsoConvertXY(px, py, pz);
    else
        ConvertXY(px, py, pz);
    SnapMarkX = Round(px);
    SnapMarkY = Round(py);
}

void TQVDrawBox::SnapPoint(double& x, double& y)
{
    // 12 pixels in millimetres.
    const double tolerance = kSnapPixels / DotsPerMil();
    if (snapToNearPoint_) {
        double fx = x, fy = y;
        if (SnapToFigure(fx, fy)) {
            x = fx;
            y = fy;
            return;
        }
    }
    double gridX = x, gridY = y, gridDX = tolerance, gridDY = tolerance;
    if (snapToGrids_) {
        const TGrid g = gridOf(gridStep_, rulerSystem_, workWidth_, workHeight_);
        if (g.Valid) {
            // A last line on the far edge is no grid line.
            const double nx = g.NX >= 1 && g.NX * g.Step == workWidth_ ? g.NX - 1 : g.NX;
            const double ny = g.NY >= 1 && g.NY * g.Step == workHeight_ ? g.NY - 1 : g.NY;
            snapAxis(x, g.Step, nx, workWidth_, HorizontalZero() == hzRight, gridDX, gridX);
            snapAxis(y, g.Step, ny, workHeight_, VerticalZero() != vzTop, gridDY, gridY);
        }
    }
    double guideX = x, guideY = y, guideDX = tolerance, guideDY = tolerance;
    if (snapToGuides_) {
        for (const auto& guide : Guides) {
            if (guide->Orientation == 1) {
                const double d = std::fabs(guide->Position - y);
                if (d < guideDY) {
                    guideDY = d;
                    guideY = guide->Position;
                }
            } else {
                const double d = std::fabs(guide->Position - x);
                if (d < guideDX) {
                    guideDX = d;
                    guideX = guide->Position;
                }
            }
        }
    }
    // The grid wins a tie; each axis on its own.
    x = guideDX < gridDX ? guideX : gridX;
    y = guideDY < gridDY ? guideY : gridY;
}

} // namespace orvane
