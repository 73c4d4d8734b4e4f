// Dragging one control onto another inside the program. The drag is ours,
// not the desktop's: while it lasts an application-wide filter takes the
// mouse, finds the control under it, asks that control whether it accepts
// the source (OnDragOver: enter, move, leave) and shows the source's drag
// cursor or the no-drop cursor; the release drops on a control that
// accepted. Everything is kept by handle, since any handler may free the
// source, the target or the whole form.
#include "macro/ControlEvents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <optional>

namespace orvane {

namespace {

enum TDragState : int8_t { dsDragEnter, dsDragLeave, dsDragMove };
constexpr int16_t crNoDrop = -18;

struct TDrag {
    THandle Source = 0;
    THandle Object = 0; // what the source's OnStartDrag gave as the dragged object; 0 for the source
    bool Started = false;
    QPoint From;        // where the button went down, global
    THandle Target = 0; // the control under the mouse
    bool Accepted = false;
    bool CursorSet = false;
};

std::optional<TDrag>& Drag()
{
    static std::optional<TDrag> drag;
    return drag;
}

TControl* Live(THandle id)
{
    return dynamic_cast<TControl*>(HandleRegistry::Find<TPersistent>(id));
}

// The enabled control under a global position: the source's window first,
// then the program's other windows.
TControl* ControlAt(const QPoint& global, const TControl* source)
{
    std::vector<QWidget*> windows;
    if (source && source->Widget())
        windows.push_back(source->Widget()->window());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (windows.empty() || w != windows.front())
            windows.push_back(w);
    for (QWidget* window : windows) {
        if (!window->isVisible())
            continue;
        const QPoint local = window->mapFromGlobal(global);
        if (!window->rect().contains(local))
            continue;
        QWidget* at = window->childAt(local);
        TControl* control = ControlOfWidget(at ? at : window);
        while (control && !control->Enabled())
            control = control->Parent();
        return control;
    }
    return nullptr;
}

QPoint LocalTo(const TControl& control, const QPoint& global)
{
    return control.Widget() ? control.Widget()->mapFromGlobal(global) : QPoint();
}

void ShowCursor(TDrag& drag)
{
    const TControl* source = Live(drag.Source);
    const Qt::CursorShape shape = CursorShapeOf(drag.Accepted && source ? source->DragCursor : crNoDrop);
    if (drag.CursorSet) {
        QApplication::changeOverrideCursor(shape);
    } else {
        QApplication::setOverrideCursor(shape);
        drag.CursorSet = true;
    }
}

// Asks Target whether it takes what is dragged; a control without an
// OnDragOver handler takes nothing.
bool AskTarget(const TDrag& drag, THandle target, TDragState state, const QPoint& global)
{
    TControl* control = Live(target);
    if (!control)
        return false;
    const QPoint at = LocalTo(*control, global);
    TEventArgs args{ObjectToVariant(drag.Object ? drag.Object : drag.Source), ScriptValue(int32_t(at.x())),
                    ScriptValue(int32_t(at.y())), ScriptValue::Int(TScriptKind::ShortInt, state), ScriptValue(true)};
    if (!control->Fire("OnDragOver", control, args))
        return false;
    return args[4].AsBoolean();
}

void Start(TDrag& drag)
{
    drag.Started = true;
    TControl* source = Live(drag.Source);
    if (!source)
        return;
    // A pressed button lets go: the release ends the drag, it is no click.
    if (auto* button = qobject_cast<QAbstractButton*>(source->Widget()))
        button->setDown(false);
    TEventArgs args{ObjectToVariant(0)};
    if (source->Fire("OnStartDrag", source, args))
        drag.Object = VariantToObjectId(args[0]);
    if (Drag())
        ShowCursor(*Drag());
}

void Move(const QPoint& global)
{
    TDrag& drag = *Drag();
    TControl* under = ControlAt(global, Live(drag.Source));
    const THandle target = under ? under->Handle() : 0;
    if (target != drag.Target) {
        const THandle left = drag.Target;
        drag.Target = target;
        drag.Accepted = false;
        if (left)
            AskTarget(drag, left, dsDragLeave, global);
        if (target && Drag() && Drag()->Target == target) {
            const bool accepted = AskTarget(*Drag(), target, dsDragEnter, global);
            if (Drag())
                Drag()->Accepted = accepted;
        }
    } else if (target) {
        const bool accepted = AskTarget(drag, target, dsDragMove, global);
        if (Drag())
            Drag()->Accepted = accepted;
    }
    if (Drag())
        ShowCursor(*Drag());
}

void Finish(bool drop, const QPoint& global);

class TDragFilter : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!Drag())
            return false;
        switch (event->type()) {
        case QEvent::MouseMove: {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (!Drag()->Started) {
                if ((global - Drag()->From).manhattanLength() < QApplication::startDragDistance())
                    return false;
                Start(*Drag());
                if (!Drag())
                    return true;
            }
            Move(global);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                return Drag()->Started;
            // A press without a move was a click: it goes on as one.
            const bool started = Drag()->Started;
            Finish(started, mouse->globalPosition().toPoint());
            return started;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return Drag()->Started;
        case QEvent::KeyPress:
            if (Drag()->Started && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                Finish(false, QPoint());
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

TDragFilter& Filter()
{
    static TDragFilter filter;
    return filter;
}

void Finish(bool drop, const QPoint& global)
{
    // Taken out first: a handler may start the next drag.
    const TDrag drag = *Drag();
    Drag().reset();
    qApp->removeEventFilter(&Filter());
    if (drag.CursorSet)
        QApplication::restoreOverrideCursor();
    if (!drag.Started)
        return;
    TControl* target = Live(drag.Target);
    const bool dropped = drop && drag.Accepted && target;
    if (target)
        AskTarget(drag, drag.Target, dsDragLeave, global);
    QPoint at;
    if (dropped && (target = Live(drag.Target))) {
        at = LocalTo(*target, global);
        TEventArgs args{ObjectToVariant(drag.Object ? drag.Object : drag.Source), ScriptValue(int32_t(at.x())),
                        ScriptValue(int32_t(at.y()))};
        target->Fire("OnDragDrop", target, args);
    }
    if (TControl* source = Live(drag.Source)) {
        const THandle to = dropped && Live(drag.Target) ? drag.Target : 0;
        TEventArgs args{ObjectToVariant(to), ScriptValue(int32_t(to ? at.x() : 0)),
                        ScriptValue(int32_t(to ? at.y() : 0))};
        source->Fire("OnEndDrag", source, args);
    }
}

} // namespace

void BeginControlDrag(TControl& source, const QPoint& from, bool immediate)
{
    if (Drag())
        Finish(false, from);
    Drag() = TDrag{source.Handle(), 0, false, from};
    qApp->installEventFilter(&Filter());
    if (immediate && Drag()) {
        Start(*Drag());
        if (Drag())
            Move(from);
    }
}

void DropDragOf(const TControl& source)
{
    if (!Drag() || Drag()->Source != source.Handle())
        return;
    const bool cursorSet = Drag()->CursorSet;
    Drag().reset();
    qApp->removeEventFilter(&Filter());
    if (cursorSet)
        QApplication::restoreOverrideCursor();
}

void TControl::BeginDrag(bool immediate)
{
    BeginControlDrag(*this, LastMousePress(), immediate);
}

bool TControl::Dragging() const
{
    return Drag() && Drag()->Source == Handle();
}

void TControl::EndDrag(bool drop)
{
    if (Dragging())
        Finish(drop, QCursor::pos());
}

} // namespace orvane
