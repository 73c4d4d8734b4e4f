/*
 * Sits between Qt and a control's handlers: an event filter on the control's widgets packs each
 * event's data into arguments and fires the matching named event. Mouse and key arguments are
 * built here, while focus, size and window events carry none. A result of true keeps the event
 * from the widget, false lets Qt deliver it. Since a handler may free the control, its handle is
 * taken before firing and looked up again before the control is touched. Left presses also feed
 * the drag code, through the stored press position and the automatic drag mode.
 */
#include "macro/ControlEvents.h"

#include "macro/ControlClasses.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace orvane {

// The drag code's crNoDrop, -18, becomes ForbiddenCursor here; a DragCursor value without a case
// shows as the plain arrow.
Qt::CursorShape CursorShapeOf(int16_t cursor)
{
    switch (cursor) {
    case -3: return Qt::CrossCursor;
    case -18: return Qt::ForbiddenCursor;
    case -4: return Qt::IBeamCursor;
    case -11: return Qt::WaitCursor;
    case -12: return Qt::DragMoveCursor;
    case -22: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

namespace {

ScriptValue ByteValue(int v) { return ScriptValue::Int(TScriptKind::Byte, v); }

// Left shares 0 with every button that is neither right nor middle, such as the side buttons.
uint8_t ButtonOf(Qt::MouseButton b)
{
    return b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : 0;
}

} // namespace

// Handed out by reference because the filter writes it and TControl::BeginDrag reads it as the
// drag's origin; it is (0, 0) until the first left press.
QPoint& LastMousePress()
{
    static QPoint at;
    return at;
}

TControlWatch::TControlWatch(TControl& control) : control_(control)
{
    Watch(control.Widget());
}

void TControlWatch::Watch(QObject* widget)
{
    if (widget)
        widget->installEventFilter(this);
}

// A press runs in two stages: OnKeyDown with the key code, then OnKeyPress with the text. A key
// taken in the first stage never reaches the second.
bool TControlWatch::Key(QKeyEvent* key, bool down)
{
    if (!control_.IsWindowed())
        return false;
    // A key the focused control inside this one left alone comes up to
    // this control's widget as well: it was that control's key, not this one's.
    if (QWidget* focus = QApplication::focusWidget(); focus && control_.Widget() && focus != control_.Widget() &&
                                                       control_.Widget()->isAncestorOf(focus)) {
        // Focus on an inner widget that belongs to this same control, or to none, still counts as
        // this control's key.
        TControl* owner = ControlOfWidget(focus);
        if (owner && owner != &control_)
            return false;
    }
    // By id: a handler may free the control (and the form with it).
    const THandle id = control_.Handle();
    auto alive = [id] { return HandleRegistry::Find<TPersistent>(id) != nullptr; };
    // A form with KeyPreview sees its controls' keys first; what its
    // handler leaves of the key is what the control gets.
    TCustomForm* form = FormOf(&control_);
    // Without the first test a form handling its own key would have its handler called twice.
    if (form == &control_ || (form && !form->KeyPreview))
        form = nullptr;
    // True when a handler took the key or the control is gone.
    auto fire = [&](const char* name, TEventArgs& args, auto taken) {
        // Both calls share args, so the control's handler sees what the form's handler changed.
        for (TControl* to : {static_cast<TControl*>(form), &control_}) {
            if (!to || !to->Fire(name, to, args))
                continue;
            if (!alive())
                return true;
            if (taken(args[0]))
                return true;
        }
        return false;
    };
    TEventArgs args{ScriptValue::Int(TScriptKind::Word, VirtualKeyOf(key->key(), key->modifiers() & Qt::KeypadModifier)),
                    ByteValue(ShiftStateOf(key->modifiers(), Qt::NoButton))};
    if (fire(down ? "OnKeyDown" : "OnKeyUp", args, [](const ScriptValue& k) { return k.AsInteger() == 0; }))
        return true; // a handler set the code to 0
    // Releases, and keys without text such as the arrows, end here and go on to the widget.
    if (!down || key->text().isEmpty())
        return false;
    const std::string text = key->text().toStdString();
    TEventArgs press{ScriptValue(text)};
    if (fire("OnKeyPress", press, [](const ScriptValue& k) { return k.AsString().empty(); }))
        return true; // set to '': the key is dropped
    const std::string result = press[0].AsString();
    if (result == text)
        return false;
    // Another character: the control gets that one instead.
    QPointer<QWidget> widget = control_.Widget();
    // The replacement passes through this same filter; the flag lets it by, or the handlers would
    // run again on their own output. If a handler turns "a" into "A", the widget gets a press with
    // text "A" and the original "a" is swallowed.
    resending_ = true;
    QKeyEvent replaced(QEvent::KeyPress, 0, key->modifiers(), QString::fromStdString(result));
    if (widget)
        QApplication::sendEvent(widget, &replaced);
    if (alive())
        resending_ = false;
    return true;
}

bool TControlWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (resending_)
        return false;
    const THandle id = control_.Handle();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QPoint at = mouse->position().toPoint();
        // An inner widget reports positions in its own coordinates. With a viewport at (10, 20) in
        // the control, a press at (3, 4) is reported as (13, 24).
        if (auto* w = qobject_cast<QWidget*>(watched); w && w != control_.Widget() && control_.Widget())
            at = w->mapTo(control_.Widget(), at);
        const bool dbl = event->type() == QEvent::MouseButtonDblClick;
        TEventArgs args{ByteValue(ButtonOf(mouse->button())),
                        ByteValue(ShiftStateOf(mouse->modifiers(), mouse->buttons(), dbl)), ScriptValue(at.x()),
                        ScriptValue(at.y())};
        const bool up = event->type() == QEvent::MouseButtonRelease;
        // Stored before OnMouseDown fires, because that handler may call BeginDrag, which reads
        // it.
        if (!up && mouse->button() == Qt::LeftButton)
            LastMousePress() = mouse->globalPosition().toPoint();
        // Qt sends the second press of a double click as MouseButtonDblClick, so that also counts
        // as a mouse down.
        control_.Fire(up ? "OnMouseUp" : "OnMouseDown", &control_, args);
        if (!HandleRegistry::Find<TPersistent>(id))
            return true;
        // A control in automatic drag mode is dragged by its left button
        // (once the mouse moves: a click stays a click).
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
            control_.DragMode == 1 && !control_.Dragging())
            BeginControlDrag(control_, LastMousePress(), false);
        // A release outside the control is no click. The release that ends a started drag is
        // swallowed by the application-wide drag filter and does not get here.
        if (dbl)
            control_.Fire("OnDblClick", &control_);
        else if (up && mouse->button() == Qt::LeftButton && control_.ClickOnRelease() && control_.Widget() &&
                 control_.Widget()->rect().contains(at))
            control_.Fire("OnClick", &control_);
        return !HandleRegistry::Find<TPersistent>(id);
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        TEventArgs args{ByteValue(ShiftStateOf(mouse->modifiers(), mouse->buttons())),
                        ScriptValue(int32_t(mouse->position().x())), ScriptValue(int32_t(mouse->position().y()))};
        control_.Fire("OnMouseMove", &control_, args);
        return !HandleRegistry::Find<TPersistent>(id);
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return Key(static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyPress);
    case QEvent::FocusIn:
        if (watched == control_.Widget())
            control_.Fire("OnEnter", &control_);
        return false;
    case QEvent::FocusOut:
        if (watched == control_.Widget())
            control_.Fire("OnExit", &control_);
        return false;
    case QEvent::Resize:
        // Resizes of inner widgets are ignored. Realign comes first, so the OnResize handler runs
        // after it and can override what it did.
        if (watched == control_.Widget()) {
            if (auto* win = dynamic_cast<TWinControl*>(&control_))
                win->Realign();
            control_.Fire("OnResize", &control_);
        }
        return false;
    case QEvent::Show:
        // Child controls get show events too, but OnShow is for top-level windows; OnHide below
        // follows the same rule.
        if (watched == control_.Widget() && control_.Widget()->isWindow())
            control_.Fire("OnShow", &control_);
        return false;
    case QEvent::Hide:
        if (watched == control_.Widget() && control_.Widget()->isWindow())
            control_.Fire("OnHide", &control_);
        return false;
    case QEvent::WindowActivate:
        if (watched == control_.Widget())
            control_.Fire("OnActivate", &control_);
        return false;
    case QEvent::WindowDeactivate:
        if (watched == control_.Widget())
            control_.Fire("OnDeactivate", &control_);
        return false;
    default:
        return false;
    }
}

} // namespace orvane
