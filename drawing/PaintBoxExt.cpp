/*
 * Turns Qt's paint, mouse, wheel and drag events into calls of the handlers the owner has set,
 * each run through Guarded and left out when not set. Positions are first brought to whole pixels,
 * and buttons and modifiers to the view's own types. A click is put together from a left press and
 * its release, with clicked_ carrying the state between the two. A drag's source and last point
 * are kept from its enter and move events for the leave that may follow.
 */
#include "drawing/PaintBoxExt.h"

#include "drawing/Cursors.h"
#include "drawing/Guard.h"
#include "platform/Round.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace orvane {

namespace {

// False for a button other than these three; Button is then left unset, so the callers return
// before reading it.
bool buttonOf(Qt::MouseButton qt, TMouseButton& button)
{
    switch (qt) {
    case Qt::LeftButton: button = mbLeft; return true;
    case Qt::RightButton: button = mbRight; return true;
    case Qt::MiddleButton: button = mbMiddle; return true;
    default: return false;
    }
}

// Floor comes before Trunc for points left of or above the box, which a drag with the button held
// can reach: -0.5 becomes -1, where Trunc alone would give 0, a pixel inside.
TPoint pixelOf(const QPointF& p)
{
    return Point(Trunc(std::floor(p.x())), Trunc(std::floor(p.y())));
}

} // namespace

TPaintBoxExt::TPaintBoxExt(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt reports moves only while a button is down.
    setMouseTracking(true);
    // Qt no longer erases the background before a paint, so OnPaint has to cover the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
}

void TPaintBoxExt::SetCursor(TCursor cursor)
{
    cursor_ = cursor;
    setCursor(CursorOf(cursor));
}

void TPaintBoxExt::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (OnPaint)
        Guarded([&] { OnPaint(this, painter); });
}

void TPaintBoxExt::mousePressEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (!buttonOf(event->button(), button)) {
        // An ignored event goes on to the parent widget.
        event->ignore();
        return;
    }
    if (button == mbLeft)
        clicked_ = true;
    const TPoint p = pixelOf(event->position());
    if (OnMouseDown)
        Guarded(
            [&] { OnMouseDown(this, button, ShiftStateOf(event->modifiers(), event->buttons()), p.X, p.Y); });
}

void TPaintBoxExt::mouseReleaseEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (!buttonOf(event->button(), button)) {
        event->ignore();
        return;
    }
    const TPoint p = pixelOf(event->position());
    if (button == mbLeft && clicked_) {
        // Cleared wherever the release lands: one outside the box ends the press without a click,
        // and OnMouseUp still follows. Inside, the click comes before OnMouseUp.
        clicked_ = false;
        if (rect().contains(p.X, p.Y) && OnClick)
            Guarded([&] { OnClick(this); });
    }
    if (OnMouseUp)
        Guarded(
            [&] { OnMouseUp(this, button, ShiftStateOf(event->modifiers(), event->buttons()), p.X, p.Y); });
}

void TPaintBoxExt::mouseDoubleClickEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (!buttonOf(event->button(), button)) {
        event->ignore();
        return;
    }
    // A middle double click has an event of its own and sends no OnMouseDown.
    if (button == mbMiddle) {
        if (OnMiddleDblClick)
            Guarded([&] { OnMiddleDblClick(this); });
        return;
    }
    // The second press of a double click: the double click, then the press
    // marked as double.
    if (button == mbLeft && OnDblClick)
        Guarded([&] { OnDblClick(this); });
    const TPoint p = pixelOf(event->position());
    // clicked_ is not set for this press, so its release brings OnMouseUp but no second OnClick.
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons()) | ssDouble;
    if (OnMouseDown)
        Guarded([&] { OnMouseDown(this, button, shift, p.X, p.Y); });
}

void TPaintBoxExt::mouseMoveEvent(QMouseEvent* event)
{
    const TPoint p = pixelOf(event->position());
    if (OnMouseMove)
        Guarded([&] { OnMouseMove(this, ShiftStateOf(event->modifiers(), event->buttons()), p.X, p.Y); });
}

void TPaintBoxExt::leaveEvent(QEvent*)
{
    if (OnMouseLeave)
        Guarded([&] { OnMouseLeave(this); });
}

void TPaintBoxExt::wheelEvent(QWheelEvent* event)
{
    // Stays false without a handler, so the wheel then goes on to the parent.
    bool handled = false;
    if (OnMouseWheel) {
        const TPoint p = pixelOf(event->position());
        Guarded([&] {
            OnMouseWheel(this, ShiftStateOf(event->modifiers(), event->buttons()), event->angleDelta().y(), p,
                         handled);
        });
    }
    event->setAccepted(handled);
}

// ---- drag and drop ------------------------------------------------------------------

namespace {

// Clears the paint box's view of the drag when the handler is done.
class TDragScope {
public:
    // Slot is a reference to the box's dragData_, so DragData() answers for exactly as long as the
    // scope lives.
    TDragScope(const QMimeData*& slot, const QMimeData* data) : slot_(slot) { slot_ = data; }
    ~TDragScope() { slot_ = nullptr; }
    TDragScope(const TDragScope&) = delete;
    TDragScope& operator=(const TDragScope&) = delete;

private:
    const QMimeData*& slot_;
};

} // namespace

void TPaintBoxExt::dragOver(QDragMoveEvent& event, TDragOverState state)
{
    dragPoint_ = pixelOf(event.position());
    dragSource_ = event.source();
    // A drag is refused unless the handler says otherwise, also when there is none.
    bool accept = false;
    if (OnDragOver) {
        TDragScope scope(dragData_, event.mimeData());
        Guarded([&] { OnDragOver(this, dragSource_, dragPoint_.X, dragPoint_.Y, state, accept); });
    }
    if (accept)
        event.acceptProposedAction();
    else
        event.ignore();
}

void TPaintBoxExt::dragEnterEvent(QDragEnterEvent* event)
{
    dragOver(*event, dsDragEnter);
}

void TPaintBoxExt::dragMoveEvent(QDragMoveEvent* event)
{
    dragOver(*event, dsDragMove);
}

void TPaintBoxExt::dragLeaveEvent(QDragLeaveEvent*)
{
    // The leave carries no data or position: the last ones of the drag.
    if (OnDragOver) {
        bool accept = false;
        // No TDragScope is open here, so DragData() is null during a leave, and the answer in
        // accept is not read.
        Guarded([&] { OnDragOver(this, dragSource_, dragPoint_.X, dragPoint_.Y, dsDragLeave, accept); });
    }
    // The source is not kept past its drag, as the object may go afterwards.
    dragSource_ = nullptr;
}

void TPaintBoxExt::dropEvent(QDropEvent* event)
{
    const TPoint p = pixelOf(event->position());
    if (OnDragDrop) {
        TDragScope scope(dragData_, event->mimeData());
        Guarded([&] { OnDragDrop(this, event->source(), p.X, p.Y); });
    }
    dragSource_ = nullptr;
    // OnDragDrop has no flag to refuse with, so the drop is accepted whatever it did.
    event->acceptProposedAction();
}

} // namespace orvane
