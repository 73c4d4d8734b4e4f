// The view, coordinate and surface functions of the host interface: each
// runs one operation of the bound component's view, document or component,
// so that a caller drives the view as its window does. Input goes through
// the view's own routing, so a tool sees a host's clicks as it sees the
// mouse.

#include "hostapi/HostApi.h"
#include "hostapi/qv.h"

#include "drawing/Quarvel.h"
#include "figures/ModPoint.h"
#include "platform/ForeignNativeWindow.h"

#include <algorithm>

using namespace orvane;
using namespace orvane::hostapi;

namespace {

// The view's conversions work on all three coordinates; the host passes
// two (a null one reads as 0 and is not written).
template <typename Convert>
void InPlace(double* x, double* y, Convert convert)
{
    // Both inputs are copied before either result is stored, so y is read as the host passed it
    // even when x and y point to the same double; the y result then stays, being written last. A
    // null x still takes part as 0 in whatever the conversion works out for y.
    double px = x ? *x : 0, py = y ? *y : 0, pz = 0;
    // The converter changes only these locals. If it throws, neither WriteOut runs and the host's
    // values stay as they were. The third coordinate goes in as 0 and its result is dropped.
    convert(px, py, pz);
    WriteOut(x, px);
    WriteOut(y, py);
}

// The view draws into Window: one of this program's widgets by its
// registry id, else (on X11) another program's window by its native id,
// through a window of ours put inside it. Any other id, or 0, detaches. The
// window of ours that the component held before goes once the view has let
// go of it, leaving the other program's window as it found it.
void AttachSurface(TQuarvel& q, uint32_t window, THandle canvas)
{
    // Looked up before Open, which is handed the same component: a later search could find the new
    // window, and the delete at the end would then destroy the one just attached. The null name
    // matches a child of any name. One result is enough because each call ends by deleting either
    // the old window or, on failure, the new one.
    auto* previous = q.findChild<TForeignNativeWindow*>(QString(), Qt::FindDirectChildrenOnly);
    // The id itself is the default target, so a registered widget, 0 and an id that cannot be
    // opened all reach AttachWindow unchanged; only an embedded window replaces it.
    THandle target = window;
    TForeignNativeWindow* embedded = nullptr;
    // The registry is asked first, so a number that is both a registered widget's id and some
    // native window's id means the widget. If 7 is registered, native window 7 is never tried.
    if (window != 0 && !HandleRegistry::Find<QWidget>(window)) {
        embedded = TForeignNativeWindow::Open(window, &q);
        if (embedded)
            target = embedded->WidgetHandle();
    }
    // The new window is attached while the old one still exists. If that throws, the new window is
    // deleted (deleting null does nothing), the previous one is kept, and the rethrow lets Guarded
    // turn the failure into the usual zero result.
    try {
        q.AttachWindow(target, canvas);
    } catch (...) {
        delete embedded;
        throw;
    }
    // Reached only after AttachWindow has returned. On a first attach, or after one of the
    // program's own widgets, previous is null and nothing happens.
    delete previous;
}

} // namespace

// Functions without arguments or with plain ones, forwarded as they are.
#define QV_VIEW_DO(Name, Call)                                                                             \
    extern "C" QV_API void Name() noexcept                                                                 \
    {                                                                                                      \
        Guarded<void>([&](TQuarvel& q) { q.Call(); });                                                             \
    }

// ---- redraw and status -------------------------------------------------------------------------------

extern "C" QV_API void qvPrintMessage(const char* text) noexcept
{
    // The text is converted inside the guarded call, so an exception raised while converting it
    // cannot cross the C boundary either.
    Guarded<void>([&](TQuarvel& q) { q.PrintMessage(AsText(text)); });
}

// Each row expands to a complete function definition and so takes no semicolon. The second name
// must be a TQuarvel method callable without arguments; a value it returned would be dropped.
QV_VIEW_DO(qvRefresh, Refresh)
QV_VIEW_DO(qvDraw, Draw)
QV_VIEW_DO(qvDrawFigures, DrawFigures)
QV_VIEW_DO(qvDrawSelectedFigures, DrawSelectedFigures)
QV_VIEW_DO(qvDrawSelectionPoints, DrawSelectionPoints)
QV_VIEW_DO(qvDrawFigureGuides, DrawFigureGuides)
QV_VIEW_DO(qvReDrawSelection, ReDrawSelection)
QV_VIEW_DO(qvReDrawSelectionPoints, ReDrawSelectionPoints)
QV_VIEW_DO(qvManualRefresh, ManualRefresh)

extern "C" QV_API int32_t qvGetSurfaceBitmapHandle() noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.GetSurfaceBitmapHandle()); });
}

// The exported name and the method differ here: no size is passed, and the call only runs
// UpdateScreenOrigin on the component.
QV_VIEW_DO(qvDoResize, UpdateScreenOrigin)
QV_VIEW_DO(qvReLocate, ReLocate)

extern "C" QV_API void qvSetSurfaceMargin(int32_t margin) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.SetSurfaceMargin(margin); });
}

extern "C" QV_API int32_t qvSurfaceWidth() noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return q.SurfaceWidth(); });
}

extern "C" QV_API int32_t qvSurfaceHeight() noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return q.SurfaceHeight(); });
}

extern "C" QV_API void qvSetCustomSurface(int32_t window, int32_t canvas) noexcept
{
    // The window id is a bit pattern in a signed parameter. Id 0xF0000001 arrives as -268435455,
    // and the cast to uint32_t restores it, so no sign bits spread when it is widened to a handle.
    Guarded<void>([&](TQuarvel& q) { AttachSurface(q, uint32_t(window), THandle(canvas)); });
}

extern "C" QV_API void qvClientToScreen(qvPoint* result, const qvPoint* point) noexcept
{
    // A null point leaves the result untouched. The conversion is complete before WriteOut stores
    // anything, so result and point may be the same record.
    Guarded<void>([&](TQuarvel& q) {
        if (point)
            WriteOut(result, ToRecord(q.ClientToScreenPt(ToPoint(*point))));
    });
}

extern "C" QV_API void qvScreenToClient(qvPoint* result, const qvPoint* point) noexcept
{
    Guarded<void>([&](TQuarvel& q) {
        if (point)
            WriteOut(result, ToRecord(q.ScreenToClientPt(ToPoint(*point))));
    });
}

// ---- coordinates ---------------------------------------------------------------------------------

extern "C" QV_API void qvConvertXY(double* x, double* y, int32_t) noexcept
{
    // The unnamed third argument plays no part: any value gives the same result.
    Guarded<void>([&](TQuarvel& q) { InPlace(x, y, [&](double& a, double& b, double& c) { q.ConvertXY(a, b, c); }); });
}

extern "C" QV_API void qvDeConvertXY(double* x, double* y, int32_t) noexcept
{
    Guarded<void>([&](TQuarvel& q) { InPlace(x, y, [&](double& a, double& b, double& c) { q.DeConvertXY(a, b, c); }); });
}

extern "C" QV_API void qvConvertDim(double* length) noexcept
{
    // Unlike the XY pair there is no local copy: the host's own double is handed to the view, so
    // null has to be ruled out before the dereference.
    Guarded<void>([&](TQuarvel& q) {
        if (length)
            q.ConvertDim(*length);
    });
}

extern "C" QV_API void qvDeConvertDim(double* length) noexcept
{
    Guarded<void>([&](TQuarvel& q) {
        if (length)
            q.DeConvertDim(*length);
    });
}

extern "C" QV_API void qvGetSelectionRect(qvDoubleRect* rect) noexcept
{
    // The rectangle is filled locally and copied out only once the view has returned, so a failing
    // call leaves the host's record alone. Starting from an initialised value keeps stray stack
    // contents from reaching the host if the view leaves an edge unset.
    Guarded<void>([&](TQuarvel& q) {
        TDoubleRect r{};
        q.GetSelectionRect(r);
        WriteOut(rect, ToRecord(r));
    });
}

extern "C" QV_API void qvGetDrawingRect(qvDoubleRect* rect) noexcept
{
    Guarded<void>([&](TQuarvel& q) {
        TDoubleRect r{};
        q.GetDrawingRect(r);
        WriteOut(rect, ToRecord(r));
    });
}

extern "C" QV_API void qvGetVisibleRect(qvDoubleRect* rect) noexcept
{
    Guarded<void>([&](TQuarvel& q) {
        TDoubleRect r{};
        q.GetVisibleRect(r);
        WriteOut(rect, ToRecord(r));
    });
}

extern "C" QV_API void qvGetPageRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) noexcept
{
    Guarded<void>([&](TQuarvel& q) {
        // The rectangle is fetched once, so the four edges belong together. Each pointer is
        // handled separately, and a host may ask for a single edge by passing null for the others.
        const TRect r = q.GetPageRect();
        WriteOut(left, r.Left);
        WriteOut(top, r.Top);
        WriteOut(right, r.Right);
        WriteOut(bottom, r.Bottom);
    });
}

extern "C" QV_API int32_t qvPointInView(double x, double y) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.PointInView(x, y)); });
}

extern "C" QV_API void qvCenterLocation(double x, double y) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.CenterLocation(x, y); });
}

// ---- zoom and scrolling -----------------------------------------------------------------------------

QV_VIEW_DO(qvZoomIn, ZoomInByStep)
QV_VIEW_DO(qvZoomOut, ZoomOutByStep)
QV_VIEW_DO(qvActualSize, ActualSize)
QV_VIEW_DO(qvFitToWindow, FitToWindow)

extern "C" QV_API void qvZoomArea(const qvDoubleRect* rect) noexcept
{
    Guarded<void>([&](TQuarvel& q) {
        if (rect)
            q.ZoomArea(ToRect(*rect));
    });
}

// Neither call takes or returns a position, so what is saved stays with the component and the host
// has nothing to hand back.
QV_VIEW_DO(qvSaveScroll, SaveScroll)
QV_VIEW_DO(qvRestoreScroll, RestoreScroll)

extern "C" QV_API void qvSetScrollPositions(int32_t horizontal, int32_t vertical) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.SetScrollPositions(horizontal, vertical); });
}

extern "C" QV_API void qvSetHScrollPosition(int32_t position, int32_t repaint) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.SetHScrollPosition(position, AsBool(repaint)); });
}

extern "C" QV_API void qvSetVScrollPosition(int32_t position, int32_t repaint) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.SetVScrollPosition(position, AsBool(repaint)); });
}

extern "C" QV_API void qvSetHScrollDelta(double delta, int32_t repaint) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.SetHScrollDelta(delta, AsBool(repaint)); });
}

extern "C" QV_API void qvSetVScrollDelta(double delta, int32_t repaint) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.SetVScrollDelta(delta, AsBool(repaint)); });
}

extern "C" QV_API int32_t qvHSCBarPosition() noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return q.HSCBarPosition(); });
}

extern "C" QV_API int32_t qvVSCBarPosition() noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return q.VSCBarPosition(); });
}

extern "C" QV_API int32_t qvPointInHScroll(double x, double y) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.PointInHScroll(x, y)); });
}

extern "C" QV_API int32_t qvPointInVScroll(double x, double y) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.PointInVScroll(x, y)); });
}

extern "C" QV_API int32_t qvPointInHRuler(double x, double y) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.PointInHRuler(x, y)); });
}

extern "C" QV_API int32_t qvPointInVRuler(double x, double y) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.PointInVRuler(x, y)); });
}

// ---- guides, cursors, the detail window, the page, blinking --------------------------------------

QV_VIEW_DO(qvClearGuides, ClearGuides)
QV_VIEW_DO(qvBeginHRulerDrag, BeginHRulerDrag)
QV_VIEW_DO(qvBeginVRulerDrag, BeginVRulerDrag)

extern "C" QV_API int32_t qvCheckForGuideDrop(int32_t x, int32_t y) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.CheckForGuideDrop(x, y)); });
}

extern "C" QV_API int32_t qvCheckGuideLine(double x, double y) noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.CheckGuideLine(x, y)); });
}

extern "C" QV_API void qvSetCursor(int32_t cursor) noexcept
{
    // Only the low 16 bits count: -1 reaches the cast as 65535, and 65536 as 0. qvSetDragCursor
    // masks in the same way, so a number means the same cursor in both.
    Guarded<void>([&](TQuarvel& q) { q.SetCursor(TCursor(cursor & 0xFFFF)); });
}

extern "C" QV_API void qvSetDragCursor(int32_t cursor) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.SetDragCursor(TCursor(cursor & 0xFFFF)); });
}

extern "C" QV_API void qvZoomDetailPoint(const qvDoublePoint* point) noexcept
{
    Guarded<void>([&](TQuarvel& q) {
        if (point)
            q.ZoomDetailPoint(ToPoint(*point));
    });
}

extern "C" QV_API int32_t qvHitTestModPointInt(double x, double y) noexcept
{
    // The handle's place among the selection's handles stands for it: the
    // handle objects come and go with every rebuild of the selection. The
    // world point is tested as given (no rounding to whole millimetres).
    return Guarded<int32_t>([&](TQuarvel& q) {
                // The pointer is used only within this guarded call and never handed out, since a
                // rebuild of the selection would leave it dangling.
                const TModPoint* hit = q.ModPointAt(x, y);
        if (!hit)
            return 0;
        // Matching is by address, and the result is one-based to keep 0 for no hit. With handles
        // A, B, C and a hit on B, the offset is 1 and the host gets 2. The number holds only as
        // long as the selection keeps the same handles in the same order.
        const std::vector<TModPoint*> handles = q.ModPoints();
        const auto at = std::find(handles.begin(), handles.end(), hit);
        // A handle missing from the list must give 0; without this test, three handles would yield
        // 4, a place that does not exist.
        return at == handles.end() ? 0 : int32_t(at - handles.begin()) + 1;
    });
}

QV_VIEW_DO(qvCenterPage, CenterPage)
QV_VIEW_DO(qvAlignPageDown, AlignPageDown)
QV_VIEW_DO(qvAlignPageUp, AlignPageUp)
QV_VIEW_DO(qvStartBlink, StartBlink)
QV_VIEW_DO(qvStopBlink, StopBlink)
QV_VIEW_DO(qvResumeBlink, ResumeBlink)

extern "C" QV_API int32_t qvIsBlinking() noexcept
{
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.IsBlinking()); });
}

// ---- input -----------------------------------------------------------------------------------------------

extern "C" QV_API void qvDoSurfaceMove(int32_t flags, int32_t x, int32_t y) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.DoSurfaceMove(flags, x, y); });
}

extern "C" QV_API void qvDoSurfacePush(int32_t button, int32_t flags, int32_t x, int32_t y) noexcept
{
    // Button comes first, then flags, then the point. All are 32-bit integers, so swapped
    // arguments compile without complaint; qvDoSurfaceMove has no button and starts with flags.
    Guarded<void>([&](TQuarvel& q) { q.DoSurfacePush(button, flags, x, y); });
}

extern "C" QV_API void qvDoSurfacePull(int32_t button, int32_t flags, int32_t x, int32_t y) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.DoSurfacePull(button, flags, x, y); });
}

extern "C" QV_API void qvDoSurfaceWheel(int32_t flags, int32_t delta, int32_t x, int32_t y) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.DoSurfaceWheel(flags, delta, x, y); });
}

// These carry no position, button or flags, so anything of that kind the view needs must come from
// its own state.
QV_VIEW_DO(qvDoSurfaceClick, DoSurfaceClick)
QV_VIEW_DO(qvDoSurfaceDblClick, DoSurfaceDblClick)
QV_VIEW_DO(qvDoSurfaceLeave, DoSurfaceLeave)

extern "C" QV_API void qvDoSurfaceDragDrop(int32_t source, int32_t x, int32_t y) noexcept
{
    // The source number is passed on as it is; no handle lookup happens here.
    Guarded<void>([&](TQuarvel& q) { q.DoSurfaceDragDrop(source, x, y); });
}

QV_VIEW_DO(qvDragStarted, DragStarted)

extern "C" QV_API int32_t qvDoKeyStroke(int32_t key, int32_t flags) noexcept
{
    // The key is cut to 16 bits, so 0x10041 acts as 0x41, while flags pass through whole.
    return Guarded<int32_t>([&](TQuarvel& q) { return int32_t(q.KeyCommand(uint16_t(key & 0xFFFF), flags)); });
}

extern "C" QV_API void qvSimulateDown(double x, double y) noexcept
{
    // Down, Trace and Up are independent guarded calls that take doubles and no button or flags.
    // The host makes up the gesture by calling them in that order; nothing here supplies an Up
    // that the host leaves out.
    Guarded<void>([&](TQuarvel& q) { q.SimulateDown(x, y); });
}

extern "C" QV_API void qvSimulateTrace(double x, double y) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.SimulateTrace(x, y); });
}

extern "C" QV_API void qvSimulateUp(double x, double y) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.SimulateUp(x, y); });
}

extern "C" QV_API void qvSimulateRightClick(double x, double y) noexcept
{
    // One call stands for the whole right click, with no separate press and release for the host
    // to pair.
    Guarded<void>([&](TQuarvel& q) { q.SimulateRightClick(x, y); });
}
