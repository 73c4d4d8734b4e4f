/*
 * Implements tool bars that sit in docks along a form's edges or float as small windows with a
 * painted caption, plus the docks, separators and drag outline they need. A press starts a loop
 * that watches the whole application through an event filter; releasing the button commits the
 * move, resize or close. A move ends in SetDockedTo, which changes the bar's parent, and the dock
 * then measures its bars, lays them out in rows and reports a changed thickness, upon which
 * TDockFrame places its docks and centre again. DockRow, DockPos and FloatRect carry the wanted
 * place between these steps, so they are set before docking or floating.
 */
#include "widgets/ToolBar.h"

#include "platform/CanvasPath.h"
#include "widgets/MenuPaint.h"

#include "widgets/CaptionForm.h"

#include <QApplication>
#include <QChildEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>

namespace orvane {

namespace {

QColor sysColor(TColor c)
{
    return ToQColor(ColorToRGB(c));
}

// Shown, or will be when its parent shows (not hidden on purpose).
bool takesPart(const QWidget* w)
{
    // A child that was just made also reports isHidden(), because show() has not reached it yet.
    // The explicit flag tells that case from a real hide(), so new controls get their room in the
    // layout before the form first appears.
    return !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

// The parents each class accepts, checked before the widget is made.
QWidget* separatorParent(QWidget* bar)
{
    // This runs inside the base class initialiser, so a wrong parent throws before a QWidget
    // exists. A null bar is let through and gives a separator without a parent.
    if (bar && !qobject_cast<TQVOfficeBar*>(bar))
        throw EInvalidOperation(SSepParentNotBar);
    return bar;
}

// Turns the constructor's argument into the first real parent: a dock is kept, null or a window
// gives a parentless widget that makeFloatingWindow later attaches to the form, and anything else
// throws.
QWidget* barParent(QWidget* parent)
{
    if (!parent || parent->isWindow())
        return nullptr; // floats over it
    if (auto* dock = qobject_cast<TQVDock*>(parent))
        return dock;
    throw EInvalidOperation(SBarParentNotDockOrForm);
}

QWidget* dockParent(QWidget* parent)
{
    if (!parent)
        throw EInvalidOperation(SDockNotOwnedByForm);
    // The walk ends after the first window it meets. A floating bar is itself a window, so it is
    // still tested and refused, while the form that owns it is not looked at.
    for (QWidget* w = parent; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (qobject_cast<TQVOfficeBar*>(w) || qobject_cast<TQVDock*>(w))
            throw EInvalidOperation(SDockInsideBarOrDock);
    return parent;
}

} // namespace

// ---- TQVSep ----------------------------------------------------------------------------

TQVSep::TQVSep(QWidget* bar) : QWidget(separatorParent(bar))
{
    // Mouse events pass through to the bar below, so a bar can be dragged by its separators.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TQVSep::paintEvent(QPaintEvent*)
{
    if (Blank || width() <= 0)
        return;
    QPainter p(this);
    auto* bar = qobject_cast<TQVOfficeBar*>(parentWidget());
    // In a vertical dock the controls run downwards, so the line lies across the bar; in a
    // horizontal dock or a floating bar it stands upright. The shadow and highlight meet at the
    // middle: for a width of 6, x is 3, the shadow is at 2 and the highlight at 3.
    const bool vertical = bar && bar->DockedTo() && bar->DockedTo()->Vertical();
    if (vertical) {
        const int y = height() / 2;
        p.setPen(sysColor(clBtnShadow));
        p.drawLine(0, y - 1, width() - 1, y - 1);
        p.setPen(sysColor(clBtnHighlight));
        p.drawLine(0, y, width() - 1, y);
    } else {
        const int x = width() / 2;
        p.setPen(sysColor(clBtnShadow));
        p.drawLine(x - 1, 0, x - 1, height() - 1);
        p.setPen(sysColor(clBtnHighlight));
        p.drawLine(x, 0, x, height() - 1);
    }
}

// ---- the drag outline -------------------------------------------------------------------

namespace {

// One side of the outline: a window that takes no input, checkered black
// and white, the checker continuous across the sides.
class TOutlineStrip : public QWidget {
public:
    // The window flags keep the strip above other windows, out of the window manager's hands and
    // away from focus and input, so showing it in mid-drag disturbs neither the active window nor
    // the mouse events the drag depends on.
    TOutlineStrip()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                               | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint
                               | Qt::X11BypassWindowManagerHint)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("DragOutline"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // Anchors the pattern at the screen's origin instead of the strip's own corner, so a given
        // screen pixel gets the same shade whichever strip covers it.
        p.setBrushOrigin(-pos());
        p.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
    }
};

QRect toQRect(const TBarRect& r)
{
    // A rectangle whose right side lies before its left gives a width of 0 instead of a negative
    // one.
    return QRect(r.Left, r.Top, int(std::clamp<int64_t>(r.Width(), 0, INT32_MAX)),
                 int(std::clamp<int64_t>(r.Height(), 0, INT32_MAX)));
}

TBarRect toBarRect(const QRect& r)
{
    // TBarRect has exclusive right and bottom sides, unlike QRect::right(): a QRect at 10 with
    // width 5 becomes Left 10, Right 15. The sums are made in 64 bits and capped, so a far-off
    // rectangle cannot wrap round.
    return {r.left(), r.top(), int32_t(std::min<int64_t>(int64_t(r.left()) + r.width(), INT32_MAX)),
            int32_t(std::min<int64_t>(int64_t(r.top()) + r.height(), INT32_MAX))};
}

bool applicationActive()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

} // namespace

// The outline a drag shows on the screen: four strips Width thick.
class TDragOutline {
public:
    void Show(const QRect& r, int width)
    {
        // Kept even when the rectangle is empty, since Rect() reports the last one asked for,
        // shown or not.
        rect_ = r;
        if (r.isEmpty()) {
            for (auto& s : strips_)
                if (s)
                    s->hide();
            return;
        }
        // The thickness is held between 1 and the shorter side, so no strip sticks out of the
        // rectangle.
        width = std::max(1, std::min({width, r.width(), r.height()}));
        // Top and bottom take the full width and the sides fill what is left between them. For 100
        // x 50 and a width of 4, the bottom strip starts at y 46 and the sides run from y 4 with a
        // height of 42. For a height of 3 the width drops to 3, the sides get height 0 and are
        // hidden below.
        const QRect parts[4] = {QRect(r.left(), r.top(), r.width(), width),
                                QRect(r.left(), r.bottom() - width + 1, r.width(), width),
                                QRect(r.left(), r.top() + width, width, std::max(0, r.height() - 2 * width)),
                                QRect(r.right() - width + 1, r.top() + width, width,
                                      std::max(0, r.height() - 2 * width))};
        for (int i = 0; i < 4; ++i) {
            // Strips are made on first use and then reused for the rest of the drag, so each mouse
            // step just moves windows.
            if (!strips_[i])
                strips_[i] = std::make_unique<TOutlineStrip>();
            if (parts[i].isEmpty()) {
                strips_[i]->hide();
                continue;
            }
            strips_[i]->setGeometry(parts[i]);
            strips_[i]->show();
            // The checker depends on the strip's position, and a window that merely moves is not
            // repainted by itself.
            strips_[i]->update();
        }
    }
    QRect Rect() const { return rect_; }

private:
    std::unique_ptr<QWidget> strips_[4];
    QRect rect_;
};

// ---- TQVOfficeBar ----------------------------------------------------------------------

TQVOfficeBar::TQVOfficeBar(QWidget* parent) : QWidget(barParent(parent))
{
    setAutoFillBackground(false);
    // Naming the bar as the connection's context ends the connection when the bar is destroyed.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { updateHiddenSelf(state == Qt::ApplicationActive); });
    // barParent has already refused other parents, so the else branch sees null or a window. The
    // parent form is set first in both branches, because makeFloatingWindow attaches the window to
    // it.
    if (auto* dock = qobject_cast<TQVDock*>(parent)) {
        SetParentForm(dock->window());
        dock->addBar(this);
    } else {
        SetParentForm(parent ? parent->window() : nullptr);
        makeFloatingWindow();
    }
    Arrange();
}

TQVOfficeBar::~TQVOfficeBar()
{
    // A bar destroyed in the middle of a drag must give back the mouse grab and take its filter
    // off the application.
    endLoop();
}

TQVDock* TQVOfficeBar::DockedTo() const
{
    // Being docked is not stored anywhere: a bar is docked exactly when its parent widget is a
    // dock. Changing the parent is therefore what docks or floats it.
    return qobject_cast<TQVDock*>(parentWidget());
}

// Moves the bar's event filter from the old form to the new one. The filter is how the bar learns
// that its form was shown, hidden or minimized; null leaves the bar without a form.
void TQVOfficeBar::SetParentForm(QWidget* form)
{
    if (form && !form->isWindow())
        throw EInvalidOperation(SBarNotOwnedByForm);
    if (form == parentForm_)
        return;
    if (parentForm_)
        parentForm_->removeEventFilter(this);
    parentForm_ = form;
    if (form)
        form->installEventFilter(this);
}

void TQVOfficeBar::makeFloatingWindow()
{
    // Showing it or pressing its caption never activates it; a box on it
    // (the font name, the command line) still takes the keyboard when
    // clicked, which a window refusing focus would not allow.
    const Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
    // Changing parent or flags hides the widget and may replace its native window, so it is
    // skipped when the bar already is the right kind of window under the right form.
    if (!(isWindow() && parentWidget() == parentForm_.data() && windowFlags() == flags))
        changeParent(parentForm_.data(), flags);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(Caption);
}

// Wraps setParent in the two callbacks, so that a listener can save and restore whatever is tied
// to the native window. setParent also leaves the widget hidden, so SetDockedTo shows the bar
// again afterwards.
void TQVOfficeBar::changeParent(QWidget* parent, Qt::WindowFlags flags)
{
    if (OnRecreating)
        OnRecreating(*this);
    setParent(parent, flags);
    if (OnRecreated)
        OnRecreated(*this);
}

// Docks the bar, or floats it when dock is null. The wanted place is read from DockRow and
// DockPos, or from FloatRect, so callers fill these in first. The change callbacks run just when
// the dock really differs; floating an already floating bar merely sizes and places it again.
void TQVOfficeBar::SetDockedTo(TQVDock* dock)
{
    TQVDock* old = DockedTo();
    // Refused without an error: the bar stays where it was and no callback runs.
    if (dock && dock->Vertical() && !CanDockLeftRight)
        return;
    // The parent stays the same, but DockRow or DockPos may have been changed by a drag within the
    // dock, so the rows are laid out afresh.
    if (dock && dock == old) {
        dock->ArrangeBars();
        return;
    }
    const bool changing = dock != old;
    if (changing && OnDockChanging)
        OnDockChanging(*this);
    // Read before the parent changes, because changing it hides the widget.
    const bool shown = takesPart(this);
    if (dock) {
        SetParentForm(dock->window());
        if (old)
            old->removeBar(this);
        changeParent(dock);
        dock->addBar(this);
        setVisible(shown);
        dock->ArrangeBars();
    } else {
        // The window takes the size of its controls: a saved rectangle only
        // gives the place (so a damaged one cannot size a window).
        const TControlsLayout m = MeasureFor(nullptr, FloatRightX);
        const TBarSize size = ClientToWindowSize({m.ClientWidth, m.ClientHeight}, FloatFrame());
        // An empty rectangle means no place is known yet. A docked bar then floats at the spot on
        // the screen where it is now.
        if (FloatRect.Empty()) {
            // Where it is now.
            const QPoint at = old ? mapToGlobal(QPoint(0, 0)) : pos();
            FloatRect.Left = at.x();
            FloatRect.Top = at.y();
        }
        // Added in 64 bits and clamped, so a stored Left near the end of the range gives a cut-off
        // rectangle instead of an overflow.
        FloatRect.Right = int32_t(std::clamp<int64_t>(int64_t(FloatRect.Left) + size.Width, INT32_MIN, INT32_MAX));
        FloatRect.Bottom = int32_t(std::clamp<int64_t>(int64_t(FloatRect.Top) + size.Height, INT32_MIN, INT32_MAX));
        if (old)
            old->removeBar(this);
        makeFloatingWindow();
        // Set directly and not through SetHidden, because PlaceBar follows at once and reads it.
        // It has to come after makeFloatingWindow, since just a floating bar is parked off the
        // screen.
        hidden_ = !applicationActive() || (parentForm_ && (!parentForm_->isVisible() || parentForm_->isMinimized()));
        // The corner must be in place before Arrange, which keeps Left and Top and works out the
        // size from the controls. FloatRect is then read back with that size.
        PlaceBar(FloatRect);
        Arrange();
        FloatRect = BarBounds();
        setVisible(shown);
        // Closes the gap in the dock the bar has left, now that it is no longer the bar's parent.
        if (old)
            old->ArrangeBars();
    }
    if (changing && OnDockChanged)
        OnDockChanged(*this);
}

void TQVOfficeBar::SetBarVisible(bool visible)
{
    // Taken before the change, so the dock's callback is raised only when the bar really appeared
    // or disappeared and not when it is shown twice.
    const bool was = takesPart(this);
    setVisible(visible);
    if (TQVDock* dock = DockedTo()) {
        dock->ArrangeBars();
        if (was != visible && dock->OnInsertRemoveBar)
            dock->OnInsertRemoveBar(*dock, visible, *this);
    }
}

void TQVOfficeBar::SetCloseButton(bool value)
{
    if (closeButton_ == value)
        return;
    closeButton_ = value;
    update();
}

TFloatFrame TQVOfficeBar::FloatFrame()
{
    const TCaptionMetrics& m = CaptionMetrics();
    return {m.SizingFrame, m.SmallCaptionHeight};
}

// The area of the form's screen without task bars and the like, or of the primary screen when
// there is no form. Without any screen it is practically unbounded, so nothing gets moved.
TBarRect TQVOfficeBar::WorkArea() const
{
    const QScreen* screen = nullptr;
    if (parentForm_)
        screen = parentForm_->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {0, 0, INT32_MAX, INT32_MAX};
    return toBarRect(screen->availableGeometry());
}

void TQVOfficeBar::SetHidden(bool value)
{
    if (hidden_ == value)
        return;
    // Must be read before hidden_ changes: BarBounds picks the real or the remembered left side by
    // that flag, and reading it afterwards would take the parked position for the true one.
    const TBarRect bounds = BarBounds();
    hidden_ = value;
    if (Floating())
        PlaceBar(bounds);
}

// Hiding here means parking the window just left of x 0, not calling hide(), so the user's own
// choice of visible or not stays untouched. A bar 200 wide goes to x -200, while hiddenLeft_ keeps
// its true left side for BarBounds.
void TQVOfficeBar::PlaceBar(const TBarRect& bounds)
{
    hiddenLeft_ = bounds.Left;
    QRect g = toQRect(bounds);
    if (hidden_ && Floating())
        g.moveLeft(-g.width());
    setGeometry(g);
}

// The reverse of PlaceBar: the place the bar has, or would have if it were not parked. Code that
// stores or compares positions uses this instead of geometry().
TBarRect TQVOfficeBar::BarBounds() const
{
    TBarRect r = toBarRect(geometry());
    if (hidden_ && Floating()) {
        const int64_t w = r.Width();
        r.Left = hiddenLeft_;
        r.Right = int32_t(std::clamp<int64_t>(int64_t(hiddenLeft_) + w, INT32_MIN, INT32_MAX));
    }
    return r;
}

void TQVOfficeBar::MoveOnScreen(bool onlyIfFullyOffscreen)
{
    if (!Floating())
        return;
    // The free function of the same name works out the new place; this method applies it and
    // brings FloatRect up to date, even if nothing moved.
    const TBarRect bounds = BarBounds();
    const TBarRect moved = orvane::MoveOnScreen(bounds, WorkArea(), onlyIfFullyOffscreen);
    if (!(moved == bounds))
        PlaceBar(moved);
    FloatRect = BarBounds();
}

void TQVOfficeBar::updateHiddenSelf(bool active)
{
    // Losing the application's focus cancels a drag without committing it, because the release of
    // the button may never arrive here.
    if (!active && loop_ != lpNone)
        endLoop();
    const QWidget* form = parentForm_.data();
    // For a docked bar this comes out false, which also clears a flag left from when it floated.
    SetHidden(Floating() && (!active || (form && (!form->isVisible() || form->isMinimized()))));
}

void TQVOfficeBar::UpdateHidden(QWidget* form, bool active)
{
    if (!form)
        return;
    // The search goes through all descendants, so it finds docked bars as well as floating windows
    // owned by the form. The test drops bars that belong to another form nested below this one.
    for (TQVOfficeBar* bar : form->findChildren<TQVOfficeBar*>())
        if (bar->ParentForm() == form)
            bar->updateHiddenSelf(active);
}

QRect TQVOfficeBar::CaptionRect() const
{
    return Floating() ? toQRect(FloatCaptionRect(width(), FloatFrame())) : QRect();
}

QRect TQVOfficeBar::CloseButtonRect() const
{
    return Floating() && closeButton_ ? toQRect(FloatCloseRect(width(), FloatFrame())) : QRect();
}

// The caption and frame of a floating bar are painted inside the widget itself, so its controls
// start below and right of them. A docked bar's controls start at 0, 0.
QPoint TQVOfficeBar::clientOrigin() const
{
    if (!Floating())
        return {};
    const TFloatFrame f = FloatFrame();
    return {f.FrameWidth, f.FrameWidth + f.CaptionHeight};
}

void TQVOfficeBar::SetOrderIndex(QWidget* control, int index)
{
    auto it = std::find(orderList_.begin(), orderList_.end(), control);
    if (it == orderList_.end())
        throw EInvalidOperation(SControlNotInBar);
    const int count = int(orderList_.size());
    index = std::clamp(index, 0, count - 1);
    const int current = int(it - orderList_.begin());
    if (current == index)
        return;
    // The index is the control's final position, counted after it was taken out. In A, B, C,
    // moving A to 1 first leaves B, C and then gives B, A, C. The old position is computed before
    // the erase, which makes the iterator invalid.
    orderList_.erase(it);
    orderList_.insert(orderList_.begin() + index, control);
    Relayout();
}

int TQVOfficeBar::type() const
{
    TQVDock* dock = DockedTo();
    return dock ? DockTypeOf(dock->Position()) : 0;
}

bool TQVOfficeBar::grip() const
{
    TQVDock* dock = DockedTo();
    return !dock || dock->AllowDrag();
}

// Describes the controls for the layout code, one record per entry of orderList_. Hidden controls
// are included and marked, because Arrange matches results to widgets by index.
std::vector<TBarControl> TQVOfficeBar::collect() const
{
    std::vector<TBarControl> controls;
    controls.reserve(orderList_.size());
    for (QWidget* w : orderList_) {
        TBarControl c;
        c.Visible = takesPart(w);
        if (auto* sep = qobject_cast<TQVSep*>(w)) {
            c.Separator = true;
            c.Blank = sep->Blank;
            c.SizeHorz = sep->SizeHorz;
            c.SizeVert = sep->SizeVert;
        } else {
            // An ordinary control brings its present size, whereas a separator brings its
            // configured sizes, as its widget's geometry is a result of the layout.
            c.Width = w->width();
            c.Height = w->height();
        }
        controls.push_back(c);
    }
    return controls;
}

// Measures the bar as it stands now without moving anything; the layout works on a temporary copy.
// The dock uses this before it knows which row the bar ends up in.
TControlsLayout TQVOfficeBar::Measure(const TRowSize* row) const
{
    std::vector<TBarControl> controls = collect();
    return ArrangeControls(controls, type(), grip(), Floating() ? FloatRightX : 0, row);
}

// Measures the bar as if it were in the given dock, or floating for null, whatever it is at
// present. Drags use it to know the size at a place the bar has not reached.
TControlsLayout TQVOfficeBar::MeasureFor(const TQVDock* dock, int32_t wrapWidth) const
{
    std::vector<TBarControl> controls = collect();
    const int t = dock ? DockTypeOf(dock->Position()) : 0;
    return ArrangeControls(controls, t, !dock || dock->AllowDrag(), wrapWidth, nullptr);
}

// Lays out the controls and fits the bar around them. A floating bar keeps its top left corner and
// gets a new size; a docked one is resized, and the dock may then set its final geometry. The
// result stays in metrics_, from which painting takes the separator lines.
TControlsLayout TQVOfficeBar::Arrange(const TRowSize* row)
{
    // Moving and resizing below can lead back here; the inner call gets the last result instead of
    // starting a second layout.
    if (arranging_)
        return metrics_;
    arranging_ = true;
    const bool floating = Floating();
    std::vector<TBarControl> controls = collect();
    metrics_ = ArrangeControls(controls, type(), grip(), floating ? FloatRightX : 0, row);
    const QPoint o = clientOrigin();
    for (size_t i = 0; i < controls.size(); ++i) {
        const TBarControl& c = controls[i];
        if (!c.Visible)
            continue;
        // A separator is sized by the layout, while other controls are just moved and keep their
        // own size.
        if (c.Separator)
            orderList_[i]->setGeometry(o.x() + c.X, o.y() + c.Y, c.W, c.H);
        else
            orderList_[i]->move(o.x() + c.X, o.y() + c.Y);
    }
    if (floating) {
        const TBarSize size = ClientToWindowSize({metrics_.ClientWidth, metrics_.ClientHeight}, FloatFrame());
        TBarRect b = BarBounds();
        b.Right = int32_t(std::clamp<int64_t>(int64_t(b.Left) + size.Width, INT32_MIN, INT32_MAX));
        b.Bottom = int32_t(std::clamp<int64_t>(int64_t(b.Top) + size.Height, INT32_MIN, INT32_MAX));
        PlaceBar(b);
    } else {
        resize(metrics_.ClientWidth, metrics_.ClientHeight);
    }
    arranging_ = false;
    update();
    return metrics_;
}

// In a dock a changed bar can shift its neighbours, so the whole dock is arranged; a floating bar
// affects nothing but itself.
void TQVOfficeBar::Relayout()
{
    if (TQVDock* dock = DockedTo())
        dock->ArrangeBars();
    else
        Arrange();
}

void TQVOfficeBar::StretchTaggedControl(int32_t width)
{
    QWidget* tagged = nullptr;
    for (QWidget* w : orderList_) {
        const int tag = w->property("barTag").toInt();
        // If several controls carry one of these tags, the last in order is stretched. A control
        // without the property reads as 0 and is passed over.
        if (tag == 168 || tag == 169)
            tagged = w;
    }
    if (!tagged)
        return;
    int64_t others = 0;
    for (QWidget* w : orderList_)
        if (w != tagged && !qobject_cast<TQVSep*>(w))
            others += w->width();
        else if (w != tagged)
            others += static_cast<TQVSep*>(w)->SizeHorz;
    const int32_t wanted = StretchedWidth(width, others);
    // Laying out again just on a real change keeps repeated calls with the same width cheap.
    if (tagged->width() != wanted) {
        tagged->resize(wanted, tagged->height());
        Relayout();
    }
}

bool TQVOfficeBar::event(QEvent* e)
{
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved) {
        // A child being destroyed is no longer a widget by now: compare as objects.
        QObject* child = static_cast<QChildEvent*>(e)->child();
        // Done for an added child too, so a control is listed once and goes to the end when it
        // comes again.
        orderList_.erase(std::remove_if(orderList_.begin(), orderList_.end(),
                                        [child](QWidget* w) { return static_cast<QObject*>(w) == child; }),
                         orderList_.end());
        // A control created with the bar as its parent is announced while its constructor is still
        // running, when it does not yet answer to its own class. So it is just noted as a widget
        // here, and collect() asks later whether it is a separator.
        if (e->type() == QEvent::ChildAdded && child->isWidgetType())
            orderList_.push_back(static_cast<QWidget*>(child));
    }
    return QWidget::event(e);
}

bool TQVOfficeBar::eventFilter(QObject* watched, QEvent* e)
{
    // During a loop the bar filters the application's events, and the loop gets each one first.
    // What it does not consume goes on to the check for the form below.
    if (loop_ != lpNone && loopEvent(watched, e))
        return true;
    if (watched == parentForm_.data() && parentForm_) {
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            updateHiddenSelf(applicationActive());
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---- painting

namespace {

// Draws a frame one pixel thick. The bottom and right sides come last, so the top right and bottom
// left corners take their colour. Swapping the two colours makes a raised edge look sunken.
void ring(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    if (r.width() < 1 || r.height() < 1)
        return;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

const QColor captionLeft(0, 0, 128), captionRight(16, 132, 208);

} // namespace

void TQVOfficeBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    p.fillRect(rect(), sysColor(clBtnFace));
    if (Floating()) {
        // The frame: a raised edge, then button face.
        ring(p, rect(), sysColor(cl3DLight), sysColor(cl3DDkShadow));
        ring(p, rect().adjusted(1, 1, -1, -1), sysColor(clBtnHighlight), sysColor(clBtnShadow));
        // The caption, always drawn active.
        const TFloatFrame f = FloatFrame();
        const QRect caption = CaptionRect();
        QRect title = caption;
        // Leaves room at the right for the close button, so neither the gradient nor the text runs
        // under it.
        if (closeButton_)
            title.setRight(title.right() - (f.CaptionHeight - 1));
        if (title.width() > 0 && title.height() > 0) {
            QLinearGradient gradient(title.topLeft(), title.topRight());
            gradient.setColorAt(0, captionLeft);
            gradient.setColorAt(1, captionRight);
            p.fillRect(title, gradient);
            QFont font = p.font();
            font.setBold(true);
            font.setPixelSize(std::max(1, f.CaptionHeight - 6));
            p.setFont(font);
            p.setPen(Qt::white);
            const QRect text = title.adjusted(2, 0, -1, 0);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QFontMetrics(font).elidedText(Caption, Qt::ElideRight, std::max(0, text.width())));
        }
        p.fillRect(QRect(caption.left(), caption.bottom() + 1, caption.width(), 1), sysColor(clBtnFace));
        const QRect close = CloseButtonRect();
        if (!close.isEmpty()) {
            p.fillRect(close, captionLeft);
            const QRect button = close.adjusted(1, 1, -1, -1);
            const bool down = closePressed_;
            if (down) {
                ring(p, button, sysColor(cl3DDkShadow), sysColor(clBtnHighlight));
                p.fillRect(button.adjusted(1, 1, -1, -1), sysColor(clBtnFace));
                ring(p, button.adjusted(1, 1, -1, -1), sysColor(clBtnShadow), sysColor(cl3DLight));
            } else {
                ring(p, button, sysColor(cl3DLight), sysColor(cl3DDkShadow));
                p.fillRect(button.adjusted(1, 1, -1, -1), sysColor(clBtnFace));
                ring(p, button.adjusted(1, 1, -1, -1), sysColor(clBtnHighlight), sysColor(clBtnShadow));
            }
            const int d = down ? 1 : 0;
            // Adding d to all four sides shifts the cross by one pixel without changing its size,
            // which makes it follow the pressed button.
            const QRect g = button.adjusted(3 + d, 3 + d, -3 + d, -3 + d);
            p.setPen(QPen(Qt::black, 1.5));
            p.drawLine(g.topLeft(), g.bottomRight());
            p.drawLine(g.topRight(), g.bottomLeft());
        }
        // Lines where a separator ended a line of controls.
        const QPoint o = clientOrigin();
        // The layout stores the offset at which the next line of controls begins to count, and the
        // two strokes are drawn back from it: for an offset of 20, the shadow is at 16 and the
        // highlight at 17 below the client origin.
        for (const TSeparatorLine& line : metrics_.SeparatorLines) {
            if (line.Blank)
                continue;
            p.setPen(sysColor(clBtnShadow));
            p.drawLine(o.x() + 1, o.y() + line.Offset - 4, o.x() + metrics_.ClientWidth - 2, o.y() + line.Offset - 4);
            p.setPen(sysColor(clBtnHighlight));
            p.drawLine(o.x() + 1, o.y() + line.Offset - 3, o.x() + metrics_.ClientWidth - 2, o.y() + line.Offset - 3);
        }
        return;
    }
    TQVDock* dock = DockedTo();
    // The outermost pixel on each side is left out for the raised edge drawn next.
    if (dock)
        dock->PaintBackground(p, *this, rect().adjusted(1, 1, -1, -1));
    // Raised inner edge.
    p.setPen(sysColor(clBtnHighlight));
    p.drawLine(0, 0, w - 2, 0);
    p.drawLine(0, 0, 0, h - 2);
    p.setPen(sysColor(clBtnShadow));
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.drawLine(0, h - 1, w - 1, h - 1);
    if (!dock || !dock->AllowDrag())
        return;
    // The grip: two raised 3-pixel bars.
    for (int start : {4, 7}) {
        if (dock->Vertical()) {
            p.fillRect(2, start, w - 4, 3, sysColor(clBtnFace));
            p.setPen(sysColor(clBtnHighlight));
            p.drawLine(2, start, w - 3, start);
            p.drawPoint(w - 3, start);
            p.setPen(sysColor(clBtnShadow));
            p.drawLine(2, start + 2, w - 3, start + 2);
        } else {
            p.fillRect(start, 2, 3, h - 4, sysColor(clBtnFace));
            p.setPen(sysColor(clBtnHighlight));
            p.drawLine(start, 2, start, h - 3);
            p.setPen(sysColor(clBtnShadow));
            p.drawLine(start + 2, 2, start + 2, h - 3);
            p.setPen(sysColor(clBtnHighlight));
            p.drawPoint(start, h - 3);
        }
    }
}

// ---- the mouse loops

bool TQVOfficeBar::onGripArea(QPoint local) const
{
    // A press on a shown control is the control's; separators count as the bar.
    QWidget* child = childAt(local);
    // childAt gives the deepest widget, such as the edit field inside a combo box, so this climbs
    // to the control that lies directly on the bar.
    while (child && child->parentWidget() != this)
        child = child->parentWidget();
    return !child || qobject_cast<TQVSep*>(child);
}

void TQVOfficeBar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || loop_ != lpNone) {
        QWidget::mousePressEvent(e);
        return;
    }
    const QPoint local = e->position().toPoint();
    const QPoint global = e->globalPosition().toPoint();
    if (Floating()) {
        // Pressing a floating bar never activates it: it comes to the top and
        // its form is made the active window.
        raise();
        if (parentForm_ && QApplication::activeWindow() != parentForm_->window())
            parentForm_->activateWindow();
        // The close button and the borders start their own loops; a press elsewhere falls through
        // to the move below. Holding Ctrl at the press starts the move with docking switched off.
        switch (FloatHitTest(width(), height(), local.x(), local.y(), FloatFrame(), closeButton_)) {
        case fhClose: beginClose(); return;
        case fhTop: beginSizing(fhTop); return;
        case fhBottom: beginSizing(fhBottom); return;
        case fhLeft: beginSizing(fhLeft); return;
        case fhRight: beginSizing(fhRight); return;
        case fhClient: break;
        }
        if (onGripArea(local))
            beginMoving(local, global, e->modifiers() & Qt::ControlModifier);
        return;
    }
    TQVDock* dock = DockedTo();
    if (dock && dock->AllowDrag() && onGripArea(local))
        beginMoving(local, global, e->modifiers() & Qt::ControlModifier);
    else
        QWidget::mousePressEvent(e);
}

// On the grip area a double click switches between the two states: a floating bar goes to
// DefaultDock, if there is one, and a docked bar floats at its last floating place.
void TQVOfficeBar::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint local = e->position().toPoint();
    if (e->button() != Qt::LeftButton || loop_ != lpNone || !onGripArea(local)) {
        QWidget::mouseDoubleClickEvent(e);
        return;
    }
    if (Floating()) {
        if (FloatHitTest(width(), height(), local.x(), local.y(), FloatFrame(), closeButton_) != fhClient)
            return;
        if (!DefaultDock)
            return;
        // Asks for the first row. DockPos counts from the dock's client origin, so -8 lies before
        // its start.
        DockRow = 0;
        DockPos = -8;
        dockSoon(DefaultDock);
    } else if (DockedTo()->AllowDrag()) {
        SetDockedTo(nullptr);
        MoveOnScreen(true);
    }
}

void TQVOfficeBar::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    // The background is tiled from the origin of the dock's parent, so a moved bar has to show a
    // different part of it.
    if (TQVDock* dock = DockedTo(); dock && !dock->Background().isNull())
        update();
}

void TQVOfficeBar::dockSoon(TQVDock* dock)
{
    if (!isWindow()) {
        SetDockedTo(dock);
        return;
    }
    // Docking ends this window, whose own mouse event may be what asked for
    // it: done once that event is through.
    QPointer<TQVDock> target = dock;
    // The dock may be gone when the queued call runs, hence the QPointer; if the bar goes first,
    // Qt drops the call. DockRow and DockPos are already set by then and wait on the bar.
    QMetaObject::invokeMethod(
        this,
        [this, target] {
            if (target)
                SetDockedTo(target);
        },
        Qt::QueuedConnection);
}

// Starts following the mouse. The grab brings in events from outside the bar, and the filter on
// the application also sees keys sent to other widgets. Closing moves nothing, so it gets no
// outline.
void TQVOfficeBar::startLoop(TLoop loop)
{
    loop_ = loop;
    if (isVisible())
        grabMouse();
    qApp->installEventFilter(this);
    if (loop != lpClose)
        outline_ = std::make_unique<TDragOutline>();
}

// Ends whichever loop is running, without committing it. It clears target_, sizing_ and
// closePressed_, so the commit code copies what it needs before calling it.
void TQVOfficeBar::endLoop()
{
    if (loop_ == lpNone)
        return;
    // Cleared first, so that events caused by releasing the mouse are not taken for steps of the
    // loop, and a nested call returns at once.
    loop_ = lpNone;
    qApp->removeEventFilter(this);
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    outline_.reset();
    sizing_.reset();
    candidates_.clear();
    target_ = nullptr;
    if (closePressed_) {
        closePressed_ = false;
        update();
    }
}

void TQVOfficeBar::CancelLoop()
{
    endLoop();
}

QRect TQVOfficeBar::DragOutline() const
{
    return outline_ ? outline_->Rect() : QRect();
}

void TQVOfficeBar::beginMoving(QPoint local, QPoint global, bool ctrl)
{
    // The point where the bar was seized and the bar's last pixel at that moment. Candidates can
    // have other sizes, so placing one under the cursor needs both.
    grab_ = {local.x(), local.y()};
    reference_ = {width() - 1, height() - 1};
    noDock_ = ctrl;
    candidates_.clear();
    const TControlsLayout floating = MeasureFor(nullptr, FloatRightX);
    // The floating size has to be the first entry: moveStep falls back on it when no dock accepts
    // the cursor. All sizes are measured once here and not on each mouse move.
    candidates_.push_back({nullptr, ClientToWindowSize({floating.ClientWidth, floating.ClientHeight}, FloatFrame())});
    QWidget* form = parentForm_ ? parentForm_.data() : window();
    if (form)
        for (TQVDock* dock : form->findChildren<TQVDock*>()) {
            if (dock == DockedTo()) {
                // In its own dock the bar keeps the size it has now, which the row may have
                // influenced, instead of a freshly measured one.
                candidates_.push_back({dock, {width(), height()}});
            } else {
                const TControlsLayout m = MeasureFor(dock, FloatRightX);
                candidates_.push_back({dock, {m.ClientWidth, m.ClientHeight}});
            }
        }
    dragRect_ = {};
    target_ = nullptr;
    startLoop(lpMove);
    moveStep(global);
}

// Picks the dock under the cursor, or floating, and moves the outline there. The bar itself stays
// put until commitMove, which uses the target_ and dragRect_ left here.
void TQVOfficeBar::moveStep(QPoint global)
{
    lastCursor_ = global;
    TBarPoint cursor{global.x(), global.y()};
    const TMoveCandidate* chosen = nullptr;
    if (!noDock_) {
        // Finds the first accepting dock among the side docks or among the top and bottom ones.
        // The latter are asked first, so they win where areas meet, and side docks are tried just
        // for a bar that may go there.
        auto accepting = [&](bool sides) -> const TMoveCandidate* {
            for (const TMoveCandidate& c : candidates_) {
                TQVDock* dock = c.Target.data();
                if (!dock || !dock->AllowDrag() || dock->Vertical() != sides || !dock->isVisible())
                    continue;
                const QRect area(dock->mapToGlobal(QPoint(0, 0)), dock->size());
                if (DockAcceptsCursor(toBarRect(area), dock->Position(), c.Size, cursor, grab_, reference_))
                    return &c;
            }
            return nullptr;
        };
        chosen = accepting(false);
        if (!chosen && CanDockLeftRight)
            chosen = accepting(true);
    }
    const TBarRect work = WorkArea();
    if (!chosen) {
        // Holds the cursor inside the work area, whose right side is exclusive: with Right at 1920
        // the last allowed x is 1919. The inner max keeps the limits in order if the area is
        // empty.
        cursor.X = int32_t(std::clamp<int64_t>(cursor.X, work.Left, std::max<int64_t>(work.Left, int64_t(work.Right) - 1)));
        cursor.Y = int32_t(std::clamp<int64_t>(cursor.Y, work.Top, std::max<int64_t>(work.Top, int64_t(work.Bottom) - 1)));
        chosen = &candidates_.front();
    }
    target_ = chosen->Target;
    dragRect_ = PlaceAtCursor(cursor, chosen->Size, grab_, reference_);
    if (!target_)
        dragRect_ = KeepReachable(dragRect_, work, FloatFrame().FrameWidth);
    // The thickness tells the user what a release will do: one pixel for docking, the frame's
    // width for floating.
    if (outline_)
        outline_->Show(toQRect(dragRect_), target_ ? 1 : FloatFrame().FrameWidth);
}

void TQVOfficeBar::commitMove()
{
    // Copied because endLoop clears target_.
    QPointer<TQVDock> target = target_;
    const TBarRect drag = dragRect_;
    endLoop();
    if (target) {
        // Converts the outline from screen to dock coordinates. With the dock's origin at y 100
        // and an outline from 110 to 136, top is 10, bottom 36 and the middle 23, which decides
        // the row.
        const QPoint origin = target->mapToGlobal(target->ClientOrigin());
        const int64_t left = int64_t(drag.Left) - origin.x(), right = int64_t(drag.Right) - origin.x();
        const int64_t top = int64_t(drag.Top) - origin.y(), bottom = int64_t(drag.Bottom) - origin.y();
        const int64_t mid = target->Vertical() ? (left + right) / 2 : (top + bottom) / 2;
        const TRowHit hit = GetRowOf(target->RowThickness(), int32_t(std::clamp<int64_t>(mid, INT32_MIN, INT32_MAX)));
        // A drop before a row opens a new one there. InsertRow may shift this bar as well if it is
        // already in the dock, so its DockRow is set afterwards.
        if (hit.Before)
            target->InsertRow(hit.Row);
        DockRow = hit.Row;
        DockPos = int32_t(std::clamp<int64_t>(target->Vertical() ? top : left, INT32_MIN, INT32_MAX));
        dockSoon(target);
        return;
    } else {
        FloatRect = drag;
        SetDockedTo(nullptr);
    }
    MoveOnScreen(true);
}

void TQVOfficeBar::beginSizing(TFloatHit border)
{
    const bool byHeight = border == fhTop || border == fhBottom;
    // Just the widest item is taken from this measurement, as an input for the list of candidate
    // sizes.
    const TControlsLayout one = MeasureFor(nullptr, 0);
    std::vector<TBarSize> candidates = ResizeCandidates(
        [this](int32_t wrap) {
            const TControlsLayout m = MeasureFor(nullptr, wrap);
            return TBarSize{m.ClientWidth, m.ClientHeight};
        },
        one.MaxItemWidth, FloatFrame(), byHeight);
    // The starting rectangle, which stays unchanged during the whole loop; sizeStep measures the
    // cursor from its corner.
    dragRect_ = BarBounds();
    sizing_ = std::make_unique<TBarSizing>(std::move(candidates), border, dragRect_, FloatFrame());
    startLoop(lpSize);
    outline_->Show(toQRect(dragRect_), FloatFrame().FrameWidth);
}

void TQVOfficeBar::sizeStep(QPoint global)
{
    if (!sizing_)
        return;
    const TBarRect r = sizing_->Step({int32_t(int64_t(global.x()) - dragRect_.Left),
                                      int32_t(int64_t(global.y()) - dragRect_.Top)});
    // Many mouse moves lead to the same size, and the strips are touched just when the outline
    // changes.
    if (outline_ && outline_->Rect() != toQRect(r))
        outline_->Show(toQRect(r), FloatFrame().FrameWidth);
}

void TQVOfficeBar::commitSize()
{
    if (!sizing_) {
        endLoop();
        return;
    }
    // Both values are read before endLoop, which destroys sizing_.
    const int32_t rightX = sizing_->NewRightX();
    const TBarRect r = sizing_->Outline();
    endLoop();
    // Arrange wraps the controls at FloatRightX, so it is set first. PlaceBar supplies the corner,
    // which moves when the left or top border was dragged, and the final size is read back after
    // the layout.
    FloatRightX = rightX;
    FloatRect = r;
    PlaceBar(r);
    Arrange();
    FloatRect = BarBounds();
    MoveOnScreen(true);
}

void TQVOfficeBar::beginClose()
{
    closePressed_ = true;
    update();
    startLoop(lpClose);
}

void TQVOfficeBar::closeStep(QPoint global)
{
    const bool inside = CloseButtonRect().contains(mapFromGlobal(global));
    // The button springs up when the cursor leaves it and goes down again when it returns; its
    // state at the release decides whether the bar closes.
    if (inside != closePressed_) {
        closePressed_ = inside;
        update();
    }
}

// Handles one application event during a loop; true swallows it. Keys, shortcuts and tool tips are
// held back from the rest of the program until the loop ends.
bool TQVOfficeBar::loopEvent(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(e);
        if (loop_ == lpMove && key->key() == Qt::Key_Control) {
            const bool down = e->type() == QEvent::KeyPress;
            // Pressing or releasing Ctrl in mid-drag turns docking off or on. No mouse event comes
            // with it, so the last cursor position is used again. Key repeats change nothing and
            // are skipped.
            if (down != noDock_) {
                noDock_ = down;
                moveStep(lastCursor_);
            }
        }
        return true;
    }
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ToolTip:
        return true;
    case QEvent::MouseMove:
        // Qt hands a mouse event to the native window object before the widget, and this filter
        // sees both. The first must pass, or the widget's event would never be made from it.
        if (!watched->isWidgetType())
            return false;
        {
            const QPoint global = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            if (loop_ == lpMove)
                moveStep(global);
            else if (loop_ == lpSize)
                sizeStep(global);
            else
                closeStep(global);
        }
        return true;
    case QEvent::MouseButtonPress:
        // Another left press while a loop is running means its release was missed, so the loop is
        // dropped without a commit.
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            endLoop();
        return true;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton)
            return true;
        // Ended first and then passed on, because mouseDoubleClickEvent ignores a double click
        // while a loop runs.
        endLoop();
        return false;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(e);
        if (mouse->button() != Qt::LeftButton)
            return true;
        if (!watched->isWidgetType())
            return false;
        const QPoint global = mouse->globalPosition().toPoint();
        if (loop_ == lpMove) {
            // One last step at the point of release, so the commit does not work with an older
            // cursor position.
            moveStep(global);
            commitMove();
        } else if (loop_ == lpSize) {
            sizeStep(global);
            commitSize();
        } else {
            closeStep(global);
            // Saved because endLoop resets closePressed_. Closing merely hides the bar, and
            // OnClose comes after that, when the layout is already done.
            const bool close = closePressed_;
            endLoop();
            if (close) {
                SetBarVisible(false);
                if (OnClose)
                    OnClose(*this);
            }
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- TQVDock ---------------------------------------------------------------------------

TQVDock::TQVDock(TDockPosition position, QWidget* parent) : QWidget(dockParent(parent)), position_(position)
{
    ArrangeBars();
}

void TQVDock::SetPosition(TDockPosition position)
{
    if (position == position_)
        return;
    // Any direct child blocks the change, hidden bars included. Floating bars are children of the
    // form and do not count.
    if (!findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
        throw EInvalidOperation(SDockPositionWithControls);
    position_ = position;
    ArrangeBars();
    if (auto* frame = qobject_cast<TDockFrame*>(parentWidget()))
        frame->LayoutDocks();
    else
        alignToEdge();
}

// Places a dock that has no TDockFrame around it along the whole of its edge, no thicker than the
// parent itself.
void TQVDock::alignToEdge()
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return;
    const int w = parent->width(), h = parent->height();
    const int t = std::min(thickness_, Vertical() ? w : h);
    switch (position_) {
    case dpTop: setGeometry(0, 0, w, t); break;
    case dpBottom: setGeometry(0, h - t, w, t); break;
    case dpLeft: setGeometry(0, 0, t, h); break;
    case dpRight: setGeometry(w - t, 0, t, h); break;
    }
}

void TQVDock::setVisible(bool visible)
{
    // Just hiding a dock that is on the screen is refused; before it is shown, or while its form
    // is hidden, the call goes through.
    if (!visible && isVisible())
        throw EInvalidOperation(SCannotHideDock);
    QWidget::setVisible(visible);
}

void TQVDock::SetAllowDrag(bool value)
{
    if (allowDrag_ == value)
        return;
    allowDrag_ = value;
    // The grip takes part in measuring the bars, so they need a new layout as well as a repaint.
    ArrangeBars();
    for (auto& bar : bars_)
        if (bar)
            bar->update();
}

void TQVDock::SetFixAlign(bool value)
{
    if (fixAlign_ == value)
        return;
    fixAlign_ = value;
    ArrangeBars();
}

// The bars that count for the layout. Hidden ones stay in bars_ with their DockRow and DockPos, so
// they find their place again when shown.
std::vector<TQVOfficeBar*> TQVDock::DockList() const
{
    std::vector<TQVOfficeBar*> list;
    for (const auto& bar : bars_)
        if (bar && bar->parentWidget() == this && takesPart(bar))
            list.push_back(bar);
    return list;
}

void TQVDock::addBar(TQVOfficeBar* bar)
{
    // Drops destroyed bars and an earlier entry of the same bar, so a bar is listed once and as
    // the newest.
    bars_.erase(std::remove_if(bars_.begin(), bars_.end(),
                               [bar](const QPointer<TQVOfficeBar>& b) { return !b || b == bar; }),
                bars_.end());
    bars_.emplace_back(bar);
    if (OnInsertRemoveBar && takesPart(bar))
        OnInsertRemoveBar(*this, true, *bar);
}

void TQVDock::removeBar(TQVOfficeBar* bar)
{
    const size_t before = bars_.size();
    bars_.erase(std::remove_if(bars_.begin(), bars_.end(), [bar](const QPointer<TQVOfficeBar>& b) { return b == bar; }),
                bars_.end());
    bars_.erase(std::remove_if(bars_.begin(), bars_.end(), [](const QPointer<TQVOfficeBar>& b) { return !b; }),
                bars_.end());
    if (OnInsertRemoveBar && before != bars_.size() && bar)
        OnInsertRemoveBar(*this, false, *bar);
}

// Frees a row by moving those from it onwards up by one: rows 0, 1, 2 become 0, 2, 3 for row 1.
// The upper limit keeps the increment from overflowing.
void TQVDock::InsertRow(int32_t row)
{
    for (TQVOfficeBar* bar : DockList())
        if (bar->DockRow >= row && bar->DockRow < INT32_MAX)
            ++bar->DockRow;
}

std::vector<int32_t> TQVDock::RowThickness() const
{
    std::vector<int32_t> rows;
    // Rows thinner than 8 pixels count as 8, so that a drop can still hit them.
    for (const TRowSize& r : layout_.Rows)
        rows.push_back(std::max(8, Vertical() ? r.RowWidth : r.RowHeight));
    return rows;
}

// Lays out the dock: measures the bars, lets the free function of the same name assign rows and
// places, moves the bars there and fits the dock's thickness to the result. While DisableArrange
// is above 0 it does nothing, so a caller can make several changes first.
void TQVDock::ArrangeBars()
{
    if (DisableArrange > 0 || arranging_)
        return;
    arranging_ = true;
    const std::vector<TQVOfficeBar*> list = DockList();
    std::vector<TDockedBar> bars;
    bars.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const TControlsLayout m = list[i]->Measure(nullptr);
        TDockedBar d;
        // Ties the record to its bar, so the results can be applied whatever order the layout
        // leaves the records in.
        d.Key = int(i);
        d.DockRow = list[i]->DockRow;
        d.DockPos = list[i]->DockPos;
        d.Length = Vertical() ? m.ClientHeight : m.ClientWidth;
        d.MaxItemHeight = m.MaxItemHeight;
        d.MaxItemWidth = m.MaxItemWidth;
        bars.push_back(d);
    }
    // The bound lines along the dock and across it.
    const int along = (boundLines_ & (Vertical() ? blTop : blLeft) ? 1 : 0)
                      + (boundLines_ & (Vertical() ? blBottom : blRight) ? 1 : 0);
    // For a top dock with all four lines, along is 2 and across is 2: a width of 800 leaves 798
    // for the bars, and rows 26 thick make a dock of 28.
    const int across = (boundLines_ & (Vertical() ? blLeft : blTop) ? 1 : 0)
                       + (boundLines_ & (Vertical() ? blRight : blBottom) ? 1 : 0);
    const int length = std::max(0, (Vertical() ? height() : width()) - along);
    layout_ = orvane::ArrangeBars(bars, Vertical(), length, fixAlign_, LimitToOneRow);
    // Too small a dock shows no lines. This has to be settled before ClientOrigin is called, which
    // shifts the bars by the lines.
    linesShown_ = boundLines_ != 0 && layout_.Thickness >= 2 && length >= 2;
    const QPoint origin = ClientOrigin();
    for (const TDockedBar& d : bars) {
        TQVOfficeBar* bar = list[size_t(d.Key)];
        // The layout's row and position are written back, so the next pass and the next drag start
        // from what is really shown.
        bar->DockRow = d.DockRow;
        bar->DockPos = d.DockPos;
        // Now that its row is known, the bar arranges its controls to suit it. That also resizes
        // the bar, so the dock's geometry is set last.
        bar->Arrange(&layout_.Rows[size_t(d.DockRow)]);
        bar->setGeometry(origin.x() + d.X, origin.y() + d.Y, d.Width, d.Height);
    }
    const int32_t old = thickness_;
    thickness_ = layout_.Thickness + (linesShown_ ? across : 0);
    // Cleared before the dock's own size changes, since the resize can come back through
    // resizeEvent and must then be able to arrange the bars for the new size.
    arranging_ = false;
    if (old != thickness_) {
        // Keep the anchored edge when nobody lays the dock out.
        QRect g = geometry();
        if (Vertical()) {
            if (position_ == dpRight)
                g.setLeft(g.right() + 1 - thickness_);
            g.setWidth(thickness_);
        } else {
            if (position_ == dpBottom)
                g.setTop(g.bottom() + 1 - thickness_);
            g.setHeight(thickness_);
        }
        setGeometry(g);
        if (OnThicknessChanged)
            OnThicknessChanged(*this);
    }
    update();
}

void TQVDock::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ArrangeBars();
    if (OnResize)
        OnResize(*this);
}

void TQVDock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), sysColor(clBtnFace));
    const QPoint o = ClientOrigin();
    const int right = linesShown_ && (boundLines_ & blRight) ? 1 : 0;
    const int bottom = linesShown_ && (boundLines_ & blBottom) ? 1 : 0;
    // The background leaves out the right and bottom lines as well as the origin's offset, so the
    // lines drawn afterwards surround it.
    PaintBackground(p, *this, QRect(o.x(), o.y(), width() - o.x() - right, height() - o.y() - bottom));
    if (!linesShown_)
        return;
    if (boundLines_ & blTop)
        p.fillRect(QRect(0, 0, width(), 1), sysColor(clBtnShadow));
    if (boundLines_ & blLeft)
        p.fillRect(QRect(0, 0, 1, height()), sysColor(clBtnShadow));
    if (boundLines_ & blBottom)
        p.fillRect(QRect(0, height() - 1, width(), 1), sysColor(clBtnHighlight));
    if (boundLines_ & blRight)
        p.fillRect(QRect(width() - 1, 0, 1, height()), sysColor(clBtnHighlight));
}

void TQVDock::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    // The background is tiled from the parent's origin: redrawn on a move.
    if (!background_.isNull()) {
        update();
        for (auto& bar : bars_)
            if (bar)
                bar->update();
    }
}

void TQVDock::SetBoundLines(int lines)
{
    lines &= blTop | blBottom | blLeft | blRight;
    if (boundLines_ == lines)
        return;
    boundLines_ = lines;
    ArrangeBars();
    update();
}

QPoint TQVDock::ClientOrigin() const
{
    if (!linesShown_)
        return {};
    return {boundLines_ & blLeft ? 1 : 0, boundLines_ & blTop ? 1 : 0};
}

void TQVDock::SetBackground(const QImage& image)
{
    background_ = image;
    // Drops the recoloured copy made from the old image; tile() builds a new one when it is next
    // needed.
    transparentTile_ = QImage();
    update();
    for (auto& bar : bars_)
        if (bar)
            bar->update();
}

void TQVDock::SetBackgroundTransparent(bool value)
{
    if (backgroundTransparent_ == value)
        return;
    backgroundTransparent_ = value;
    // Setting the same image again throws away the cached copy and repaints the dock and its bars.
    SetBackground(background_);
}

// Gives the image to tile with. When transparent, pixels of the key colour are replaced by the
// button face once and the result is kept for later paints.
const QImage& TQVDock::tile() const
{
    if (!backgroundTransparent_ || background_.isNull())
        return background_;
    if (transparentTile_.isNull()) {
        transparentTile_ = background_.convertToFormat(QImage::Format_RGB32);
        // The bottom left pixel names the transparent colour. In RGB32 the alpha byte is the same
        // for all pixels, so whole values can be compared.
        const QRgb key = transparentTile_.pixel(0, transparentTile_.height() - 1);
        const QRgb face = sysColor(clBtnFace).rgb();
        for (int y = 0; y < transparentTile_.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(transparentTile_.scanLine(y));
            for (int x = 0; x < transparentTile_.width(); ++x)
                if (line[x] == key)
                    line[x] = face;
        }
    }
    return transparentTile_;
}

void TQVDock::PaintBackground(QPainter& painter, const QWidget& widget, const QRect& area) const
{
    if (background_.width() <= 0 || background_.height() <= 0 || area.isEmpty())
        return;
    // The tiling starts at the origin of the dock's parent.
    QPoint origin = -pos();
    // For a dock at (0, 30) in its parent and a bar at (10, 2) in the dock, the origin becomes
    // (-10, -32). The bar's first pixel then shows the same spot of the pattern as the dock would
    // there, and no seam appears.
    if (&widget != this)
        origin -= widget.mapTo(this, QPoint(0, 0));
    painter.save();
    painter.setBrushOrigin(origin);
    painter.fillRect(area, QBrush(tile()));
    painter.restore();
}

// ---- TDockFrame ------------------------------------------------------------------------

TDockFrame::TDockFrame(QWidget* parent) : QWidget(parent)
{
    const char* names[4] = {"qvDockTop", "qvDockBottom", "qvDockLeft", "qvDockRight"};
    for (int i = 0; i < 4; ++i) {
        docks_[i] = new TQVDock(TDockPosition(i), this);
        docks_[i]->setObjectName(names[i]);
        // Connected after the dock's constructor, whose first layout therefore does not reach
        // LayoutDocks while other docks are still unmade.
        docks_[i]->OnThicknessChanged = [this](TQVDock&) { LayoutDocks(); };
    }
    // This arranges the dock and may end in LayoutDocks, which goes through all four docks, so it
    // has to follow the loop.
    docks_[dpBottom]->SetAllowDrag(true);
}

void TDockFrame::SetCentre(QWidget* centre)
{
    centre_ = centre;
    if (centre) {
        centre->setParent(this);
        centre->show();
    }
    LayoutDocks();
}

void TDockFrame::LayoutDocks()
{
    const int w = width(), h = height();
    // The docks of one edge (by Position) lie one inside the other, in the
    // order they were made.
    int edge[4] = {};
    // Summed by Position() and not by array index, because SetPosition can move a dock to another
    // edge.
    for (TQVDock* dock : docks_)
        edge[dock->Position()] += dock->Thickness();
    // When room is short, top goes before bottom and left before right. With a height of 100, a
    // top of 80 and a bottom of 40, the bottom gets 20 and the middle 0.
    const int t = std::min(edge[dpTop], h);
    const int b = std::min(edge[dpBottom], std::max(0, h - t));
    const int middle = std::max(0, h - t - b);
    const int l = std::min(edge[dpLeft], w);
    const int r = std::min(edge[dpRight], std::max(0, w - l));
    const int room[4] = {t, b, l, r};
    int used[4] = {};
    for (TQVDock* dock : docks_) {
        const TDockPosition p = dock->Position();
        // Each dock gets what is left on its edge. Two top docks of 30 and 26 lie at y 0 and y 30;
        // if the edge has just 40, the second is cut to 10.
        const int thick = std::clamp(dock->Thickness(), 0, std::max(0, room[p] - used[p]));
        switch (p) {
        case dpTop: dock->setGeometry(0, used[p], w, thick); break;
        case dpBottom: dock->setGeometry(0, h - used[p] - thick, w, thick); break;
        case dpLeft: dock->setGeometry(used[p], t, thick, middle); break;
        case dpRight: dock->setGeometry(w - used[p] - thick, t, thick, middle); break;
        }
        used[p] += thick;
    }
    // The centre takes the rest between the docks, down to a width or height of 0.
    if (centre_)
        centre_->setGeometry(l, t, std::max(0, w - l - r), middle);
}

void TDockFrame::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LayoutDocks();
}

} // namespace orvane
