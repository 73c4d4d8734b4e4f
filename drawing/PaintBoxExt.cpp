#include "drawing/PaintBoxExt.h"

#include "drawing/Cursors.h"
#include "drawing/Guard.h"
#include "platform/Round.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace orvane {

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

namespace {

bool buttonOf(Qt::MouseButton qt, TMouseButton& button)
{
    switch (qt) {
    case Qt::LeftButton: button = mbLeft; return true;
    case Qt::RightButton: button = mbRight; return true;
    case Qt::MiddleButton: button = mbMiddle; return true;
    default: return false;
    }
}

TPoint pixelOf(const QPointF& p)
{
    return Point(Trunc(std::floor(p.x())), Trunc(std::floor(p.y())));
}

} // namespace

TPaintBoxExt::TPaintBoxExt(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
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

} // namespace orvane
