#pragma once
// Turns a control's Qt events into its published events: mouse, keys,
// focus, size, and the click of controls that have no click signal.

#include "macro/Controls.h"
#include "platform/VirtualKeys.h"

#include <QObject>
#include <QPoint>

class QEvent;
class QKeyEvent;

namespace orvane {

// Qt's cursor shape for a cursor constant (crArrow ...); the arrow for others.
Qt::CursorShape CursorShapeOf(int16_t cursor);

// Where the left mouse button last went down on a control, global.
QPoint& LastMousePress();
// Starts dragging Source from the global position From: at once, or once
// the mouse has moved the system's drag distance.
void BeginControlDrag(TControl& source, const QPoint& from, bool immediate);
// A control that goes while it is being dragged takes the drag with it
// (no more events: it is being freed).
void DropDragOf(const TControl& source);

class TControlWatch : public QObject {
public:
    explicit TControlWatch(TControl& control);
    // Watches one more widget of the control (an inner viewport).
    void Watch(QObject* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Key(QKeyEvent* key, bool down);
    TControl& control_;
    bool resending_ = false;
};

} // namespace orvane
