// Mouse input of the drawing surface. A press first looks for one of the
// view's own drags (scroll thumbs, a guide pulled from a ruler, panning with
// the middle button, moving the detail window's content); everything else
// is converted to world millimetres, snapped, announced through the surface
// events and handed to the hooks that the component fills. The view's drags
// start only after the pointer has moved more than 3 pixels.

#include "drawing/QVDrawBox.h"

#include "drawing/Cursors.h"
#include "drawing/PaintBoxExt.h"
#include "platform/VirtualKeys.h"
#include "figures/ModPoint.h"
#include "platform/Round.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>

#include <cmath>

namespace orvane {

namespace {

// View drags move this many pixels before they start.
constexpr double kDragThreshold = 3;

// The states that the view handles itself: 3 and 4 are the horizontal and vertical thumbs, 5 and 6
// a guide from the horizontal and vertical ruler, 7 panning and 9 the detail window's content.
// Other values belong to the component.
bool isViewDrag(int32_t state)
{
    return state == 3 || state == 4 || state == 5 || state == 6 || state == 7 || state == 9;
}

// The host interface's button numbers.
TMouseButton buttonOfCode(int button)
{
    // Every code other than 1 and 2 counts as the left button.
    return button == 1 ? mbRight : button == 2 ? mbMiddle : mbLeft;
}

} // namespace

// ---- helpers ----------------------------------------------------------------------------

bool TQVDrawBox::routePoint(double& x, double& y, double z)
{
    // Only a window in the zoom style converts the point with its own mapping. Over an isometric
    // window the point is read through the main view's flat mapping, and the result is false.
    if (detailStyle_ == dsZoom && PointInDetailWindow(x, y)) {
        DetailDeConvertXY(x, y, z);
        return true;
    }
    z = 0;
    DeConvertXY(x, y, z);
    return false;
}

void TQVDrawBox::snapRoutedPoint(double& x, double& y, bool inDetail)
{
    snapInDetail_ = inDetail;
    // The destructor clears the flag however SnapCursorPoint ends, also by an exception. It sets
    // false and does not restore an earlier value, so these calls must not be nested.
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset{snapInDetail_};
    SnapCursorPoint(x, y);
}

void TQVDrawBox::setScreenCursor(TCursor cursor)
{
    // Qt keeps override cursors on a stack. Only the first call pushes one and later calls replace
    // it, so a single restore is enough whatever number of cursors was shown.
    if (screenCursorSet_) {
        QApplication::changeOverrideCursor(CursorOf(cursor));
    } else {
        QApplication::setOverrideCursor(CursorOf(cursor));
        screenCursorSet_ = true;
    }
}

void TQVDrawBox::restoreScreenCursor()
{
    // Calling this without a cursor set does nothing, so each release may call it without popping
    // an override that belongs to someone else.
    if (!screenCursorSet_)
        return;
    QApplication::restoreOverrideCursor();
    screenCursorSet_ = false;
}

void TQVDrawBox::paintBarsOnScreen(bool hThumbDown, bool vThumbDown)
{
    if (TCanvas* canvas = feedbackCanvas()) {
        PaintScrollBars(*canvas, true, hThumbDown, vThumbDown);
        UpdateSurface();
    }
}

// ---- presses, moves, releases ----------------------------------------------------------------

void TQVDrawBox::RouteMouseDown(QObject* sender, TMouseButton button, TShiftState shift, int x, int y)
{
    ActivateSurface();
    // Compared at the end, so that the frame is repainted only when the window gained or lost its
    // active state.
    const bool wasActive = DetailActive;
    DetailActive = false;
    PressedHandle = nullptr;
    TViewDrag& drag = ViewDrag();
    // A view drag waits for the pointer to move; the cursor to give back at
    // its end is the one of this press.
    const auto pend = [&](int32_t state) {
        drag.DragStartX = x;
        drag.DragStartY = y;
        drag.DragState = state;
        drag.DragPending = true;
        SavedCursor = surface_->Cursor();
    };

    // The order of these tests decides who gets the press. Scroll bars and rulers come first and
    // take any button; the middle button over the detail window is tested before the window's
    // general case, which would otherwise swallow it.
    if (PointInHScroll(x, y)) {
        // SetHScrollDelta adds the pointer's whole displacement to this position, so it has to be
        // noted before the drag begins.
        drag.PressHPos = HPos;
        pend(3);
        paintBarsOnScreen(true, false);
    } else if (PointInVScroll(x, y)) {
        drag.PressVPos = VPos;
        pend(4);
        paintBarsOnScreen(false, true);
    } else if (PointInHRuler(x, y)) {
        drag.RulerPressX = x;
        drag.RulerPressY = y;
        pend(5);
    } else if (PointInVRuler(x, y)) {
        drag.RulerPressX = x;
        drag.RulerPressY = y;
        pend(6);
    } else if (button == mbMiddle && PointInDetailWindow(x, y)) {
        DetailActive = true;
        pend(9);
    } else if (PointInDetailWindow(x, y)) {
        DetailActive = true;
        // Starts at the ground level and is raised only when a handle is hit. The conversion below
        // needs the handle's own elevation, since a wrong one would unproject the pixel to a
        // different point.
        Elevation = 0;
        PressInDetail = true;
        DetailPressPoint = Point(x, y);
        // Hosts get the press in surface pixels here.
        if (OnSurfaceMouseDown)
            OnSurfaceMouseDown(sender, button, shift, x, y);
        if (ToolIdx == toolSelect) {
            PressedHandle = ModPointAtDevice2(x, y);
            if (PressedHandle)
                Elevation = PressedHandle->Point.Z;
            else if (detailStyle_ == dsIsometry)
                PressedFigure = FigureAtDevicePoint(activeLayer_, x, y);
        }
        double wx = x, wy = y, wz = Elevation;
        DetailDeConvertXY(wx, wy, wz);
        snapRoutedPoint(wx, wy, true);
        SurfaceMouseDown(sender, button, shift, wx, wy);
        // The pressed figure is valid only while SurfaceMouseDown runs. The handle lives a little
        // longer: the release sent for an isometric click can still see it, and it is cleared
        // after that.
        PressedFigure = nullptr;
        // A press in the isometric window is a whole click.
        if (detailStyle_ == dsIsometry)
            SurfaceMouseUp(sender, button, shift, wx, wy);
        PressedHandle = nullptr;
    } else if (button == mbMiddle) {
        // Panning moves both scroll positions, so both are noted.
        drag.PressHPos = HPos;
        drag.PressVPos = VPos;
        pend(7);
        paintBarsOnScreen(false, true);
    } else if (isometric_) {
        PressInDetail = false;
        Elevation = 0;
        if (OnSurfaceMouseDown)
            OnSurfaceMouseDown(sender, button, shift, x, y);
        // As in the detail window, a handle wins over a figure, and the figure is looked up only
        // when no handle was hit. Both pointers are dropped once the hook has returned.
        if (ToolIdx == toolSelect) {
            PressedHandle = ModPointAtDevice(x, y);
            if (PressedHandle)
                Elevation = PressedHandle->Point.Z;
            else
                PressedFigure = FigureAtDevicePoint(activeLayer_, x, y);
        }
        double wx = x, wy = y, wz = Elevation;
        IsoDeConvertXY(wx, wy, wz);
        snapRoutedPoint(wx, wy, false);
        SurfaceMouseDown(sender, button, shift, wx, wy);
        PressedFigure = nullptr;
        PressedHandle = nullptr;
    } else {
        PressInDetail = false;
        PressedHandle = nullptr;
        double wx = x, wy = y, wz = 0;
        DeConvertXY(wx, wy, wz);
        snapRoutedPoint(wx, wy, false);
        // In the flat view the hook runs first, and the host's event then gets the snapped world
        // point. The branches for the detail window and the isometric view call the host first and
        // pass surface pixels.
        SurfaceMouseDown(sender, button, shift, wx, wy);
        if (OnSurfaceMouseDown)
            OnSurfaceMouseDown(sender, button, shift, wx, wy);
    }
    // The detail window's frame shows whether it is active.
    if (DetailActive != wasActive)
        Refresh();
}

void TQVDrawBox::RouteMouseMove(QObject* sender, TShiftState shift, int x, int y)
{
    // Right after a rebuild the feedback is gone: this move only notes it.
    if (TraceX == TraceErased)
        TraceX = TraceY = NoMark;
    else
        DrawTraceCross(x, y);

    TViewDrag& drag = ViewDrag();
    // Either axis alone can start the drag, and the comparison is strict: after a press at x = 100
    // a move to 103 still waits and one to 104 starts it.
    if (drag.DragPending
        && (std::fabs(x - drag.DragStartX) > kDragThreshold
            || std::fabs(y - drag.DragStartY) > kDragThreshold)) {
        drag.DragPending = false;
        SavedCursor = surface_->Cursor();
        switch (drag.DragState) {
        case 3:
        case 4: SetCursor(crDefault); break;
        case 7:
        case 9:
            // The cursor is set twice: on the control, and as an override for the whole
            // application, which keeps it while the pointer is outside the surface.
            SetCursor(crPan);
            setScreenCursor(crPan);
            break;
        case 5:
            SetCursor(crVSplit);
            setScreenCursor(crVSplit);
            break;
        case 6:
            SetCursor(crHSplit);
            setScreenCursor(crHSplit);
            break;
        case 1:
        case 2: FreeTracer(); break;
        default: break;
        }
        DragStarted();
        // This move only starts the drag. The press point stays in DragStartX and DragStartY, so
        // the next move still counts the distance covered so far.
        return;
    }
    if (Dragging) {
        viewDragMove(x, y);
        // Panning ends here, with no point reported. The other drags go on, so hosts and the hook
        // keep receiving the snapped position.
        if (drag.DragState == 7)
            return;
    }
    double wx = x, wy = y;
    const bool inDetail = routePoint(wx, wy, Elevation);
    snapRoutedPoint(wx, wy, inDetail);
    if (OnSurfaceMove)
        OnSurfaceMove(sender, shift, wx, wy);
    SurfaceMouseMove(sender, shift, wx, wy);
}

void TQVDrawBox::RouteMouseUp(QObject* sender, TMouseButton button, TShiftState shift, int x, int y)
{
    TViewDrag& drag = ViewDrag();
    // A view drag ends here even if the pointer never passed the threshold. Neither the host nor
    // the component's hook hears of its release, just as they did not hear of its press.
    if ((Dragging || drag.DragPending) && isViewDrag(drag.DragState)) {
        viewDragEnd(x, y);
        return;
    }
    // A view drag that someone else cancelled leaves no cursor behind.
    restoreScreenCursor();
    double wx = x, wy = y;
    const bool inDetail = routePoint(wx, wy, Elevation);
    // The release decides this again, so after a drag across the window's edge it tells where the
    // button came up and not where it went down.
    PressInDetail = inDetail;
    if (inDetail)
        DetailPressPoint = Point(x, y);
    snapRoutedPoint(wx, wy, inDetail);
    if (OnSurfaceMouseUp)
        OnSurfaceMouseUp(sender, button, shift, wx, wy);
    SurfaceMouseUp(sender, button, shift, wx, wy);
}

void TQVDrawBox::viewDragMove(int32_t x, int32_t y)
{
    TViewDrag& drag = ViewDrag();
    switch (drag.DragState) {
    case 3:
        // The distance is measured from the press and added to the position noted then, so
        // rounding does not pile up from move to move.
        SetHScrollDelta(double(x) - Round(drag.DragStartX), false);
        paintBarsOnScreen(true, false);
        break;
    case 4:
        SetVScrollDelta(double(y) - Round(drag.DragStartY), false);
        paintBarsOnScreen(false, true);
        break;
    case 7:
        // The page follows the pointer, as a thumb dragged the other way.
        SetVScrollDelta(double(Round(drag.DragStartY)) - y, false);
        SetHScrollDelta(double(Round(drag.DragStartX)) - x, false);
        InvalidateFigureRegions();
        Refresh();
        break;
    case 9: {
        // The content follows the pointer.
        const double s = detailPixelsPerMil();
        if (std::isfinite(s) && s > 0) {
            // At 10 pixels per millimetre a move of 20 pixels to the right takes 2 millimetres off
            // the origin, which shifts the content right by the same 20 pixels.
            DetailOriginX -= (x - drag.DragStartX) / s;
            DetailOriginY -= (y - drag.DragStartY) / s;
        }
        // Unlike the scrolling drags this one works in steps from move to move. The start must
        // advance each time, or the same distance would be counted again.
        drag.DragStartX = x;
        drag.DragStartY = y;
        InvalidateFigureRegions();
        Refresh();
        break;
    }
    case 5:
    case 6: TraceGuideDrag(x, y, drag.DragState == 5); break;
    default: break; // the component's drags move in its hook
    }
}

void TQVDrawBox::viewDragEnd(int32_t x, int32_t y)
{
    TViewDrag& drag = ViewDrag();
    if (CheckForGuideDrop(x, y)) {
        Dragging = false;
        drag.DragState = 0;
        Refresh();
    }
    // Read after the guide test: a dropped guide has set the state to 0 and so passes by the
    // scrolling branch.
    const int32_t state = drag.DragState;
    if (state == 3 || state == 4 || state == 7 || state == 9) {
        // Thumb drags move the positions with repaint off, which leaves the figure regions as they
        // were. They are brought up to date here, once, before the surface is drawn.
        InvalidateFigureRegions();
        drag.DragState = 0;
        Dragging = false;
        drag.DragPending = false;
        if (AutoRefresh())
            RefreshSurface();
        DrawTrace();
    }
    // A click on a ruler ends here too: nothing stays pending.
    drag.DragPending = false;
    // For a press that never became a drag this is the cursor noted at the press, otherwise the
    // one noted when the drag started.
    SetCursor(SavedCursor);
    restoreScreenCursor();
}

// ---- other surface events -------------------------------------------------------------------

void TQVDrawBox::RouteClick(QObject* sender)
{
    // The host's event comes before the component's hook, here and in the other handlers of this
    // group.
    if (OnSurfaceClick)
        OnSurfaceClick(sender);
    SurfaceClick(sender);
}

void TQVDrawBox::RouteDblClick(QObject* sender)
{
    if (OnSurfaceDblClick)
        OnSurfaceDblClick(sender);
    SurfaceDblClick(sender);
}

void TQVDrawBox::RouteMouseLeave(QObject* sender)
{
    DrawTraceCross(NoMark, NoMark);
    if (OnSurfaceLeave)
        OnSurfaceLeave(sender);
    SurfaceLeave(sender);
}

int TQVDrawBox::dragSourceCode(QObject* source) const
{
    const QMimeData* data = surface_->DragData();
    // Block data is tested first, so a block dragged from the surface itself gives 4 and not 3. A
    // null source without block data gives 0.
    if (data && data->hasFormat(BlockMimeType))
        return 4;
    return source != nullptr && source == surface_ ? 3 : 0;
}

void TQVDrawBox::RouteDragDrop(QObject* sender, QObject* source, int x, int y)
{
    const int code = dragSourceCode(source);
    // Code 4 is returned only when drag data exists, so it can be read here without a test. The
    // hint is filled before the hook runs, which receives only the code.
    if (code == 4)
        BlockHint = surface_->DragData()->data(BlockMimeType).toStdString();
    double wx = x, wy = y;
    const bool inDetail = routePoint(wx, wy, Elevation);
    snapRoutedPoint(wx, wy, inDetail);
    if (OnSurfaceDragDrop)
        OnSurfaceDragDrop(sender, source, wx, wy);
    SurfaceDragDrop(sender, code, wx, wy);
    ViewDrag().DragState = 0;
}

void TQVDrawBox::RouteDragOver(QObject* sender, QObject* source, int x, int y, TDragOverState state,
                               bool& accept)
{
    // The feedback follows the drag.
    RouteMouseMove(sender, 0, x, y);
    const int code = dragSourceCode(source);
    double wx = x, wy = y;
    const bool inDetail = routePoint(wx, wy, Elevation);
    snapRoutedPoint(wx, wy, inDetail);
    // The same accept flag goes to the host and then to the hook, so the hook has the last word.
    if (OnSurfaceDragOver)
        OnSurfaceDragOver(sender, source, wx, wy, state, accept);
    SurfaceDragOver(sender, code, wx, wy, state, accept);
}

void TQVDrawBox::RouteEndDrag(QObject* sender, QObject* target, int x, int y)
{
    double wx = x, wy = y;
    const bool inDetail = routePoint(wx, wy, Elevation);
    snapRoutedPoint(wx, wy, inDetail);
    if (OnSurfaceEndDrag)
        OnSurfaceEndDrag(sender, target, wx, wy);
    SurfaceEndDrag(sender, target, wx, wy);
    ViewDrag().DragState = 0;
}

void TQVDrawBox::RouteStartDrag(QObject* sender, QObject*& dragObject)
{
    if (OnSurfaceStartDrag)
        OnSurfaceStartDrag(sender, dragObject);
    Dragging = true;
    SurfaceStartDrag(sender, dragObject);
}

void TQVDrawBox::SurfaceMiddleDblClick(QObject*)
{
    // With the detail window active its scale returns to 100 per cent around the last centre;
    // otherwise the whole page is fitted.
    if (!DetailActive) {
        FitToWindow();
        return;
    }
    const bool autoRefresh = AutoRefresh();
    SetAutoRefresh(false);
    SetDetailScale(100);
    SetAutoRefresh(autoRefresh);
    ZoomDetailPoint(DetailCenter);
}

// ---- the host interface's and the macros' input -------------------------------------------------

void TQVDrawBox::DoSurfacePush(int button, int shiftCode, int x, int y)
{
    // Takes surface pixels and follows the same path as the real mouse, so a press on a thumb or
    // ruler starts a view drag here too.
    RouteMouseDown(surface_, buttonOfCode(button), IntToShiftState(shiftCode), x, y);
}

void TQVDrawBox::DoSurfacePull(int button, int shiftCode, int x, int y)
{
    RouteMouseUp(surface_, buttonOfCode(button), IntToShiftState(shiftCode), x, y);
}

void TQVDrawBox::DoSurfaceMove(int shiftCode, int x, int y)
{
    RouteMouseMove(surface_, IntToShiftState(shiftCode), x, y);
}

void TQVDrawBox::DoSurfaceClick()
{
    RouteClick(surface_);
}

void TQVDrawBox::DoSurfaceDblClick()
{
    RouteDblClick(surface_);
}

void TQVDrawBox::DoSurfaceLeave()
{
    RouteMouseLeave(surface_);
}

void TQVDrawBox::DoSurfaceDragDrop(int sourceCode, int x, int y)
{
    // Uses the main view's mapping even over the detail window, and passes the caller's source
    // code on unchanged. The host's event gets a null source.
    double wx = x, wy = y, wz = Elevation;
    DeConvertXY(wx, wy, wz);
    snapRoutedPoint(wx, wy, false);
    if (OnSurfaceDragDrop)
        OnSurfaceDragDrop(surface_, nullptr, wx, wy);
    SurfaceDragDrop(surface_, sourceCode, wx, wy);
    ViewDrag().DragState = 0;
}

namespace {

TPoint surfacePixel(const TQVDrawBox& view, double x, double y)
{
    // The parameters are copies, so converting in place does not touch the caller's values.
    // Rounding to a pixel costs accuracy: at 2 pixels per millimetre, 10.3 from the page's edge is
    // 20.6 pixels, goes in as 21 and is read back as 10.5 before snapping.
    double z = 0;
    view.ConvertXY(x, y, z);
    return Point(Round(x), Round(y));
}

} // namespace

void TQVDrawBox::SimulateTrace(double x, double y)
{
    // The world point is mapped through the main view, but the pixel is then routed like any
    // other. If the detail window covers it, that window takes the input.
    const TPoint p = surfacePixel(*this, x, y);
    RouteMouseMove(surface_, 0, p.X, p.Y);
}

void TQVDrawBox::SimulateDown(double x, double y)
{
    const TPoint p = surfacePixel(*this, x, y);
    RouteMouseDown(surface_, mbLeft, 0, p.X, p.Y);
}

void TQVDrawBox::SimulateUp(double x, double y)
{
    const TPoint p = surfacePixel(*this, x, y);
    RouteMouseUp(surface_, mbLeft, 0, p.X, p.Y);
}

void TQVDrawBox::SimulateRightClick(double x, double y)
{
    // Only a release is sent, with no press before it; code that waits for a right press will not
    // react.
    const TPoint p = surfacePixel(*this, x, y);
    RouteMouseUp(surface_, mbRight, 0, p.X, p.Y);
}

// ---- keys -----------------------------------------------------------------------------------------

bool TQVDrawBox::KeyMessage(QKeyEvent& event)
{
    // A key without a virtual key code is reported as not handled, and KeyCommand is not asked.
    const uint16_t key = VirtualKeyOf(event.key(), event.modifiers() & Qt::KeypadModifier);
    if (key == 0)
        return false;
    // 1 Shift, 2 Ctrl, 4 Alt.
    const int32_t shift = ShiftStateToInt(ShiftStateOf(event.modifiers(), {})) & 7;
    return KeyCommand(key, shift);
}

} // namespace orvane
