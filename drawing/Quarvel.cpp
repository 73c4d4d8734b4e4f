// The drawing component: construction, properties, tools, the tracer and
// the status texts.

#include "drawing/Quarvel.h"

#include "drawing/QVDrawBox.h"
#include "figures/FigureRegistry.h"
#include "figures/ModPoint.h"
#include "platform/Canvas.h"

#include <QLocale>
#include <QMenu>

#include <cmath>
#include <numbers>

namespace orvane {

namespace {

// Numbered drawings: the first component is "Drawing1".
int nextDrawingNumber()
{
    // One counter for the whole process, so numbers run on across components and are not given
    // back when a drawing closes.
    static int counter = 0;
    return ++counter;
}

// A number in the user's notation with 2 decimals (the default locale is
// the system's unless the program sets another).
QLocale statusLocale()
{
    QLocale locale;
    // Without this, 1234.5 could appear as "1,234.50" instead of "1234.50".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

std::string number(double value)
{
    return statusLocale().toString(value, 'f', 2).toStdString();
}

// Rounds to whole degrees: 1.0472 radians gives 60.
std::string degrees(double radians)
{
    return statusLocale().toString(Round(radians * 180.0 / std::numbers::pi)).toStdString() + "\u00B0";
}

} // namespace

TQuarvel::TQuarvel(QWidget* parent) : TQVDrawing(parent)
{
    MultiSelect = true;
    FileExtension = "qvd";
    DrawingPop = true;
    // Registers the three ids under which setStatus later looks up its engines.
    AddPropertyEngine(CursorPositionNotifier, 0, "", 0);
    AddPropertyEngine(ObjectDimensionsNotifier, 0, "", 0);
    AddPropertyEngine(StatusMessageNotifier, 0, "", 0);
    // No handler can be set yet, so this change goes unannounced; SetOnFileNameChange makes up for
    // it by calling a new handler at once.
    SetActiveFile(NextDrawingName());
    popMenu_ = std::make_unique<QMenu>();
    clickCount_ = 0;
    dragArmed_ = false;
    skipNextMouseDown_ = false;
    MouseCommands = true;
    PopStyle = psStandart;
    SetMirrorStraight(false);
    SetAcceptFiles(dfsNone);
    // Comes last, so that events find a fully set up component; the destructor stops listening
    // first for the same reason.
    listenToGUIEvents();
}

std::string TQuarvel::NextDrawingName()
{
    return "Drawing" + std::to_string(nextDrawingNumber());
}

TQuarvel::~TQuarvel()
{
    stopListeningToGUIEvents();
    tracer_.reset();
    popMenu_.reset();
}

// ---- properties ----------------------------------------------------------------------------

void TQuarvel::SetOnFileNameChange(TNotifyEvent handler)
{
    onFileNameChange_ = std::move(handler);
    if (onFileNameChange_)
        onFileNameChange_(this);
}

void TQuarvel::SetActiveFile(const std::string& name)
{
    activeFile_ = name;
    if (onFileNameChange_)
        onFileNameChange_(this);
}

// ---- the pressed handle ----------------------------------------------------------------------

TFigure* TQuarvel::figureOf(THandle id) const
{
    TFigure* figure = HandleRegistry::Find<TFigure>(id);
    // Only a figure of this drawing that is still in it.
    if (!figure || figure->Drawing != &Model() || figure->Deleted)
        return nullptr;
    return figure;
}

void TQuarvel::setActiveHandle(TModPoint* handle)
{
    // Cleared first, so a null handle, one without a figure, or one not in its figure's list
    // leaves no active handle.
    activeHandle_ = {};
    if (!handle || !handle->Figure)
        return;
    const auto& handles = handle->Figure->Handles;
    for (size_t i = 0; i < handles.size(); ++i) {
        if (handles[i] == handle) {
            // Stores the figure's id, slot, kind and index instead of the pointer, which would
            // dangle once the handles are rebuilt.
            activeHandle_ = {handle->Figure->UserHandle(), i, handle->Kind, handle->Index};
            return;
        }
    }
}

// Finds the pressed handle anew on each call and may correct or clear the stored record. Use the
// result at once, since the next repaint replaces the handles.
TModPoint* TQuarvel::ActiveHandle()
{
    if (!activeHandle_.Figure)
        return nullptr;
    TFigure* figure = figureOf(activeHandle_.Figure);
    // Deselecting the figure drops the handle for good; selecting it again does not bring it back.
    if (!figure || !figure->Selected) {
        activeHandle_ = {};
        return nullptr;
    }
    // The handles are built again on every repaint: the one in the same
    // place with the same meaning, else the first with that meaning.
    const auto& handles = figure->Handles;
    const auto same = [&](const TModPoint* h) {
        return h && h->Kind == activeHandle_.Kind && h->Index == activeHandle_.Index;
    };
    if (activeHandle_.Slot < handles.size() && same(handles[activeHandle_.Slot]))
        return handles[activeHandle_.Slot];
    for (size_t i = 0; i < handles.size(); ++i) {
        if (same(handles[i])) {
            // If the handle moved from slot 3 to slot 5, the search finds it once and the next
            // call hits slot 5 directly.
            activeHandle_.Slot = i;
            return handles[i];
        }
    }
    activeHandle_ = {};
    return nullptr;
}

void TQuarvel::FigureLeaving(TFigure* figure)
{
    if (figure && activeHandle_.Figure == figure->UserHandle())
        activeHandle_ = {};
    TQVDrawing::FigureLeaving(figure);
}

// ---- tools -------------------------------------------------------------------------------------

void TQuarvel::SetTool(uint8_t kind, const std::string& name, void* data)
{
    // The base switches first, so that the handler sees the new tool.
    TQVDrawing::SetTool(kind, name, data);
    if (OnToolChanged)
        OnToolChanged(this);
}

void TQuarvel::CancelActions()
{
    // Must precede FreeTracer: without a tracer DrawTrace does nothing, and the trace would stay
    // on the screen.
    eraseTrace();
    FreeTracer();
    SetLastShiftState(0);
    dragArmed_ = false;
    ViewDrag().DragState = 0;
    Dragging = false;
    // With clicks pending, cancelling drops them but keeps the tool; cancelling again, at a count
    // of 0, goes back to the select tool.
    if (clickCount_ == 0)
        SelectTool(toolSelect, "");
    clickCount_ = 0;
    Refresh();
}

void TQuarvel::Refresh()
{
    TQVDrawing::Refresh();
    if (OnRefresh)
        OnRefresh(this);
}

void TQuarvel::RefreshNow()
{
    // Forces automatic refresh on for one call and puts the caller's setting back, also when
    // Refresh throws.
    const bool autoRefresh = AutoRefresh();
    SetAutoRefresh(true);
    try {
        Refresh();
    } catch (...) {
        SetAutoRefresh(autoRefresh);
        throw;
    }
    SetAutoRefresh(autoRefresh);
}

// Only forgets the trace and does not take it off the screen; call eraseTrace first where it may
// be showing.
void TQuarvel::FreeTracer()
{
    tracer_.reset();
    traceShown_ = false;
}

// ---- the trace -------------------------------------------------------------------------------

void TQuarvel::SurfacePainted()
{
    // The rebuild painted over whatever feedback was on the screen.
    traceShown_ = false;
    TQVDrawing::SurfacePainted();
}

void TQuarvel::ReDrawSelection()
{
    TQVDrawing::ReDrawSelection();
    // Left true, the flag would make the next showTrace skip its drawing.
    traceShown_ = false;
}

// Works as a toggle: the same drawing shows the trace and takes it away, with traceShown_
// recording which. Call it through showTrace or eraseTrace, so that two requests to show do not
// cancel out.
void TQuarvel::DrawTrace()
{
    const int32_t state = ViewDrag().DragState;
    if (state != 0 && state != 1 && state != 2 && state != 5 && state != 6 && state != 8)
        return;
    // No tracer, nothing on the screen to show or take away.
    if (!tracer_)
        return;
    // Flipped only after the checks above, so a call that draws nothing leaves the flag true to
    // the screen.
    traceShown_ = !traceShown_;
    TCanvas& canvas = GetSurfaceCanvas();
    // Copies, not references, because the drawing below changes the canvas's own pen and brush.
    const TPen pen = canvas.Pen();
    const TBrush brush = canvas.Brush();
    TQVDrawEngine& engine = TQVDrawBox::Engine();
    UseViewSurfaceMapping();
    ClipToDrawingArea(&canvas);
    const TModPoint* handle = ActiveHandle();
    if (handle && handle->Kind == hkRotateCentre)
        tracer_->DrawWithCentreMark(engine, false);
    else
        tracer_->Draw(engine, false);
    ResetClip(&canvas);
    if (OnTraceDraw)
        OnTraceDraw(this, tracer_.get());
    // The detail window gets its own pass with its own mapping and clip. ClipToDrawingArea has cut
    // that window out of the first pass, so the two do not overlap.
    if (DetailWindow()) {
        UseDetailSurfaceMapping();
        engine.Isometric = DetailStyle() == dsIsometry;
        ClipToDetailWindow(&canvas);
        tracer_->Draw(engine, false);
        ResetClip(&canvas);
        engine.Isometric = false;
        // Returns the engine to the view's conversions and sets its Isometric flag from the view
        // again.
        UseViewSurfaceMapping();
    }
    canvas.Pen() = pen;
    canvas.Brush() = brush;
    UpdateSurface();
}

void TQuarvel::showTrace()
{
    if (!traceShown_)
        DrawTrace();
}

void TQuarvel::eraseTrace()
{
    if (traceShown_)
        DrawTrace();
}

// ---- status texts -------------------------------------------------------------------------------

void TQuarvel::setStatus(int32_t id, std::string& field, std::string text)
{
    field = std::move(text);
    // The text is kept in the field even when no engine has this id, so fireStatus can still
    // report it.
    if (TEventEngine* e = PropertyEngine(id))
        e->SetText(field);
}

void TQuarvel::fireStatus()
{
    if (OnStatusMessages)
        OnStatusMessages(this, cursorPositionText_, objectDimensionsText_, statusMessageText_, "");
}

void TQuarvel::updateCursorText(double x, double y)
{
    // Positions arrive in mm: 50.8 is shown as 2.00 inches.
    if (RulerSystem() == rsWhitworth) {
        x /= 25.4;
        y /= 25.4;
    }
    setStatus(CursorPositionNotifier, cursorPositionText_, " x: " + number(x) + "  " + " y: " + number(y));
}

void TQuarvel::updateSegmentTexts(const TDoublePoint& from, double x, double y)
{
    const TDoublePoint to = DoublePoint(x, y);
    const double length = Distance(from, to, true);
    // Shows the length on the page in brackets, then the length at map scale: 12.5 at scale 100
    // gives "(12.50)  1250.00".
    setStatus(ObjectDimensionsNotifier, objectDimensionsText_,
              " L: (" + number(length) + ")  " + number(length * MapScale()));
    double angle = LineAngle(from, to);
    // With the zero at the top y grows downwards, so the angle is mirrored: 90 degrees becomes
    // 270. Zero is left out, as it would become 360.
    if (angle > 0 && VerticalZero() == vzTop)
        angle = 2 * std::numbers::pi - angle;
    setStatus(StatusMessageNotifier, statusMessageText_, " <: " + degrees(angle));
}

} // namespace orvane
