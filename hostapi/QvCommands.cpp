// The command, tool and event-setter functions.

#include "hostapi/HostApi.h"

using namespace orvane;
using namespace orvane::hostapi;

extern "C" QV_API void qvExecuteTBCommand(int32_t command) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ExecuteTBCommand(command); });
}

extern "C" QV_API void qvExecuteCustomCommand(const char* name) noexcept
{
    // AsText runs inside the guarded body, so a failed allocation ends in the guard; outside it,
    // the exception would leave a noexcept function and end the program.
    Guarded<void>([&](TQuarvel& q) { q.ExecuteCustomCommand(AsText(name)); });
}

extern "C" QV_API void qvExecuteVerbalCommand(const char* command) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.ExecuteVerbalCommand(AsText(command)); });
}

extern "C" QV_API void qvSetTool(int32_t kind, const char* text, int32_t data) noexcept
{
    Guarded<void>([&](TQuarvel& q) {
        // Built before ToolDataFor runs: if the text cannot be made, the component still has its
        // previous tool data.
        const std::string name = AsText(text);
        // ToolDataFor drops the component's previous copy and clears q.ToolData if it points
        // there, so SetTool does not start from a dangling pointer. A data of 0, or an id of no
        // live bitmap, hands SetTool null. The kind counts by its low byte: 258 (0x102) gives 2.
        q.SetTool(LowByte(kind), name, ToolDataFor(q, data));
    });
}

extern "C" QV_API void qvDoPopUp(double x, double y) noexcept
{
    Guarded<void>([&](TQuarvel& q) { q.DoPopUp(x, y); });
}

extern "C" QV_API int32_t qvExitApplication(void) noexcept
{
    // Unbound, the result is 0 and an installed hook does not run either. Bound, a hook runs in
    // place of ExitApplication, and its true becomes 1.
    return Guarded<int32_t>([](TQuarvel& q) { return ExitThroughHook(q); });
}

extern "C" QV_API int32_t qvIsUnNamed(void) noexcept
{
    // A 0 also comes back when nothing is bound, so it does not by itself mean a drawing that has
    // a name.
    return Guarded<int32_t>([](TQuarvel& q) { return q.IsUnNamed(); });
}

// The event setters run without the guard: storing works bound or not.
#define QV_EVENT_SETTER(Slot, Name) \
    extern "C" QV_API void qvSetEvent##Name(void* callback) noexcept \
    { \
        EventSlots()[Slot] = callback; \
    }

// The slot number indexes EventSlots without a range check, so numbers must stay unique and below
// EventSlotCount. With 56 slots the last is 55; a new setter needs the count in HostApi.h and the
// static_assert below raised with it.
QV_EVENT_SETTER(0, ZoomIn)
QV_EVENT_SETTER(1, ZoomOut)
QV_EVENT_SETTER(2, ZoomArea)
QV_EVENT_SETTER(3, ZoomActualSize)
QV_EVENT_SETTER(4, ZoomFitToWindow)
QV_EVENT_SETTER(5, SurfaceMove)
QV_EVENT_SETTER(6, SurfaceMouseDown)
QV_EVENT_SETTER(7, SurfaceMouseUp)
QV_EVENT_SETTER(8, SurfaceLeave)
QV_EVENT_SETTER(9, SurfaceClick)
QV_EVENT_SETTER(10, SurfaceDblClick)
QV_EVENT_SETTER(11, SurfaceDragDrop)
QV_EVENT_SETTER(12, SurfaceDragOver)
QV_EVENT_SETTER(13, ScaleChanged)
QV_EVENT_SETTER(14, ScrollValues)
QV_EVENT_SETTER(15, CursorChange)
QV_EVENT_SETTER(16, BeforePaint)
QV_EVENT_SETTER(17, CustomGuideTraceVB)
QV_EVENT_SETTER(18, SelectionChange)
QV_EVENT_SETTER(19, ObjectInserted)
QV_EVENT_SETTER(20, BeforeFigureInsert)
QV_EVENT_SETTER(21, FigureMoved)
QV_EVENT_SETTER(22, FigureModify)
QV_EVENT_SETTER(23, FigureSelect)
QV_EVENT_SETTER(24, BeforeDelete)
QV_EVENT_SETTER(25, AfterDelete)
QV_EVENT_SETTER(26, BeforeUndo)
QV_EVENT_SETTER(27, AfterUndo)
QV_EVENT_SETTER(28, SurfacePaint)
QV_EVENT_SETTER(29, MapScaleChanged)
QV_EVENT_SETTER(30, UserDraw)
QV_EVENT_SETTER(31, UserHitTest)
QV_EVENT_SETTER(32, BeforeClear)
QV_EVENT_SETTER(33, ObjectSaved)
QV_EVENT_SETTER(34, FigureEdit)
QV_EVENT_SETTER(35, CustomUndo)
QV_EVENT_SETTER(36, BeforeModify)
QV_EVENT_SETTER(37, BeforeMove)
QV_EVENT_SETTER(38, BeforeMoveAll)
QV_EVENT_SETTER(39, AfterMoveAll)
QV_EVENT_SETTER(40, CalibrateLayer)
QV_EVENT_SETTER(41, CustomStreamUpdate)
QV_EVENT_SETTER(42, CustomStreamLoaded)
QV_EVENT_SETTER(43, DrawFigureInfo)
QV_EVENT_SETTER(44, CustomCommand)
QV_EVENT_SETTER(45, PopMenuClicked)
QV_EVENT_SETTER(46, FigurePopMenuClicked)
QV_EVENT_SETTER(47, FileNameChange)
QV_EVENT_SETTER(48, StatusMessages)
QV_EVENT_SETTER(49, GUIEvent)
QV_EVENT_SETTER(50, Refresh)
QV_EVENT_SETTER(51, TraceDraw)
QV_EVENT_SETTER(52, ToolChanged)
QV_EVENT_SETTER(53, MoveByArrows)
QV_EVENT_SETTER(54, KeyStrokeVB)
QV_EVENT_SETTER(55, DropFiles)

static_assert(EventSlotCount == 56);
