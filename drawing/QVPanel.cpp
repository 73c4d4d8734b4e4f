/*
 * Frames a scroll box with an optional line, border and bevels, and routes keys, wheel, focus and
 * zoom requests to virtual methods and assigned handlers. The frame setters store a value, lay the
 * scroll box out again and repaint; layout and painting must agree on the frame's thickness. A key
 * is offered to KeyMessage before it can act as a shortcut, and the answer is kept until the
 * matching press arrives. Notifiers are looked up by id in a list the panel owns, and coordinate
 * conversion switches to an attached foreign window while there is one.
 */
#include "drawing/QVPanel.h"

#include "drawing/ForeignWindow.h"
#include "drawing/Guard.h"
#include "platform/VirtualKeys.h"
#include "platform/Round.h"
#include "widgets/MenuPaint.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orvane {

// ---- scroll box -------------------------------------------------------------

TScrollBox::TScrollBox(QWidget* parent) : QWidget(parent)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // Without this Qt would not fill a child widget with its palette's white background.
    setAutoFillBackground(true);
    // Focus stays with the panel, whose event handlers process the keys.
    setFocusPolicy(Qt::NoFocus);
}

void TScrollBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (OnResize)
        Guarded([&] { OnResize(); });
}

// ---- panel --------------------------------------------------------------------

TQVPanel::TQVPanel(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Must exist before layoutScrollBox, which uses it unchecked. As a child widget it is deleted
    // by Qt along with the panel.
    scrollBox_ = new TScrollBox(this);
    layoutScrollBox();
    // The starting value 1 matches rulerVisible_, which starts as true; SetRulerVisible later
    // finds this notifier by its id.
    AddPropertyEngine(RulerVisibleNotifier, 1, "", 0.0);
}

// Defined here and not in the header, because destroying foreign_ needs the complete
// TForeignWindow type.
TQVPanel::~TQVPanel() = default;

void TQVPanel::SetRulerVisible(bool value)
{
    // Stored before the notifier and the virtual methods are called, so whatever they run already
    // reads the new state. An unchanged value goes through the same steps.
    rulerVisible_ = value;
    if (TEventEngine* e = PropertyEngine(RulerVisibleNotifier))
        e->SetChecked(value);
    RulerVisibilityChanged();
    Refresh();
    SettingsChanged();
}

void TQVPanel::SetVerticalZero(TVertZero value)
{
    verticalZero_ = value;
    Refresh();
    ZeroChanged();
}

void TQVPanel::SetHorizontalZero(THorzZero value)
{
    horizontalZero_ = value;
    Refresh();
    ZeroChanged();
}

void TQVPanel::SetBevelInner(TBevelCut value)
{
    bevelInner_ = value;
    layoutScrollBox();
    update();
}

void TQVPanel::SetBevelOuter(TBevelCut value)
{
    bevelOuter_ = value;
    layoutScrollBox();
    update();
}

void TQVPanel::SetBevelWidth(int value)
{
    // The width is at least 1, so 0 becomes 1 and 100 becomes 64; a bevel is switched off with
    // bvNone, not with its width.
    bevelWidth_ = std::clamp(value, 1, 64);
    layoutScrollBox();
    update();
}

void TQVPanel::SetBorderWidth(int value)
{
    borderWidth_ = std::clamp(value, 0, 64);
    layoutScrollBox();
    update();
}

void TQVPanel::SetBorderStyle(TBorderStyle value)
{
    borderStyle_ = value;
    layoutScrollBox();
    update();
}

void TQVPanel::SetRulerDetail(uint8_t value)
{
    rulerDetail_ = value;
    Refresh();
}

void TQVPanel::UpdateScreenOrigin()
{
    // Only X marks the origin as unknown. A known origin is kept even after the panel moves, until
    // X is set back to OriginUnset.
    if (screenOrigin_.X == OriginUnset) {
        const QPoint p = mapToGlobal(QPoint(0, 0));
        screenOrigin_ = Point(p.x(), p.y());
    }
}

TPoint TQVPanel::ClientToScreenPt(TPoint point) const
{
    const QWidget* w = ForeignWindow();
    const QPoint p = (w ? w : this)->mapToGlobal(QPoint(point.X, point.Y));
    return Point(p.x(), p.y());
}

TPoint TQVPanel::ScreenToClientPt(TPoint point) const
{
    const QWidget* w = ForeignWindow();
    const QPoint p = (w ? w : this)->mapFromGlobal(QPoint(point.X, point.Y));
    return Point(p.x(), p.y());
}

QWidget* TQVPanel::ForeignWindow() const
{
    return foreign_ ? foreign_->Window() : nullptr;
}

TCanvas* TQVPanel::ForeignCanvas() const
{
    return foreign_ ? foreign_->Canvas() : nullptr;
}

TForeignWindow* TQVPanel::Foreign() const
{
    // The wrapper can outlast its window, so the window is tested as well as the pointer.
    return foreign_ && foreign_->Window() ? foreign_.get() : nullptr;
}

// ---- notifiers ----------------------------------------------------------------

TEventEngine* TQVPanel::AddPropertyEngine(int32_t id, int32_t intValue, const std::string& text,
                                          double floatValue)
{
    // Each engine has its own allocation, so returned pointers stay valid when the vector grows.
    // Ids are not checked for duplicates: PropertyEngine finds the first, and a later one is
    // reached only by index or by the pointer returned here.
    engines_.push_back(std::make_unique<TEventEngine>(id, intValue, text, floatValue));
    return engines_.back().get();
}

TEventItem* TQVPanel::AddPropertyListener(int32_t id, void* target, TPropertyCallback callback)
{
    TEventEngine* e = PropertyEngine(id);
    return e ? e->AddListener(target, std::move(callback)) : nullptr;
}

void TQVPanel::RemovePropertyListener(int32_t id, TEventItem* item)
{
    if (!item)
        return;
    if (TEventEngine* e = PropertyEngine(id))
        e->RemoveListener(item);
}

TEventEngine* TQVPanel::PropertyEngine(int32_t id) const
{
    for (const auto& e : engines_)
        if (e->Id() == id)
            return e.get();
    return nullptr;
}

TEventEngine* TQVPanel::PropertyEngineAt(size_t index) const
{
    return index < engines_.size() ? engines_[index].get() : nullptr;
}

// ---- virtual operations ---------------------------------------------------------

void TQVPanel::ZoomIn()
{
    if (OnZoomIn)
        OnZoomIn(this);
}

void TQVPanel::ZoomOut()
{
    if (OnZoomOut)
        OnZoomOut(this);
}

void TQVPanel::DoZoomArea()
{
    if (OnZoomArea)
        OnZoomArea(this);
}

void TQVPanel::ZoomActualSize()
{
    if (OnZoomActualSize)
        OnZoomActualSize(this);
}

void TQVPanel::ZoomFitToWindow()
{
    if (OnZoomFitToWindow)
        OnZoomFitToWindow(this);
}

bool TQVPanel::KeyMessage(QKeyEvent&)
{
    return false;
}

void TQVPanel::AttachWindow(THandle window, THandle canvas)
{
    QWidget* w = window != 0 ? HandleRegistry::Find<QWidget>(window) : nullptr;
    // A nonzero canvas id that is not found detaches too, even when the window is known.
    const bool canvasKnown = canvas == 0 || HandleRegistry::Find<TCanvas>(canvas) != nullptr;
    if (!w || !canvasKnown) {
        foreign_.reset();
        return;
    }
    foreign_ = std::make_unique<TForeignWindow>(w, canvas);
}

// ---- events ---------------------------------------------------------------------

int TQVPanel::frameWidth() const
{
    // Must add up to what paintEvent takes off each side. With a single line, border 2, bevel
    // width 3 and both bevels on, it is 1 + 2 + 3 + 3 = 9. A bvSpace bevel counts, although it
    // draws nothing.
    int w = borderWidth_ + (borderStyle_ == bsSingle ? 1 : 0);
    if (bevelOuter_ != bvNone)
        w += bevelWidth_;
    if (bevelInner_ != bvNone)
        w += bevelWidth_;
    return w;
}

void TQVPanel::layoutScrollBox()
{
    const int f = frameWidth();
    // A 200 by 100 panel with a frame of 9 leaves the box 182 by 82 at (9, 9).
    scrollBox_->setGeometry(rect().adjusted(f, f, -f, -f));
}

void TQVPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Guarded([&] {
        layoutScrollBox();
        if (screenOrigin_.X == OriginUnset)
            UpdateScreenOrigin();
    });
}

void TQVPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const auto rgb = [](TColor c) {
        const TColor v = ColorToRGB(c);
        return QColor(GetRValue(v), GetGValue(v), GetBValue(v));
    };
    p.fillRect(rect(), rgb(clBtnFace));
    // r is what remains inside the parts drawn so far; each part shrinks it, from the outer line
    // to the inner bevel.
    QRect r = rect();
    const auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        // A raised bevel is light at the top and left; a lowered one swaps the two colours.
        const QColor light = rgb(cut == bvRaised ? clBtnHighlight : clBtnShadow);
        const QColor dark = rgb(cut == bvRaised ? clBtnShadow : clBtnHighlight);
        // Stops early once r is down to one pixel in either direction, so a small panel does not
        // get inverted lines.
        for (int i = 0; i < bevelWidth_ && r.width() > 1 && r.height() > 1; ++i) {
            if (cut != bvSpace) {
                p.setPen(light);
                p.drawLine(r.left(), r.top(), r.right(), r.top());
                p.drawLine(r.left(), r.top(), r.left(), r.bottom());
                // Drawn after the light lines, so the dark colour takes the shared top right and
                // bottom left corners.
                p.setPen(dark);
                p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
                p.drawLine(r.right(), r.top(), r.right(), r.bottom());
            }
            r.adjust(1, 1, -1, -1);
        }
    };
    if (borderStyle_ == bsSingle) {
        p.setPen(Qt::black);
        // With a one pixel pen drawRect covers one pixel more than the rectangle's width and
        // height, hence the -1.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    bevel(bevelOuter_);
    r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    bevel(bevelInner_);
}

bool TQVPanel::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The key hook comes before the shortcuts of the menus and the form:
        // a key the drawing takes is no shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        bool taken = false;
        Guarded([&] { taken = KeyMessage(*key); });
        // Remembers the answer for the press that follows, so KeyMessage is not run twice for one
        // keystroke.
        askedKey_ = key->key();
        askedModifiers_ = int(key->modifiers());
        askedTaken_ = taken;
        // Accepting the override makes Qt deliver the key as a normal press instead of triggering
        // a shortcut.
        event->setAccepted(taken);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool taken;
        // Key and modifiers must both match the remembered ones. A press that came without a
        // matching override is put to KeyMessage here instead.
        if (askedKey_ != 0 && askedKey_ == key->key() && askedModifiers_ == int(key->modifiers())) {
            taken = askedTaken_;
        } else {
            taken = false;
            Guarded([&] { taken = KeyMessage(*key); });
        }
        // The answer serves one press only; the next one has to be asked about again.
        askedKey_ = 0;
        if (taken) {
            event->accept();
            // Returning here skips QWidget::event, so a taken Tab does not move the focus and
            // keyPressEvent is not called.
            return true;
        }
    }
    // Keys the hook left go the usual way: focus keys, then keyPressEvent.
    return QWidget::event(event);
}

void TQVPanel::keyPressEvent(QKeyEvent* event)
{
    Guarded([&] { keyDown(*event); });
}

void TQVPanel::keyDown(QKeyEvent& event)
{
    // A key without a virtual code gives 0: the handler is not called and the event stays
    // unaccepted.
    uint16_t key = VirtualKeyOf(event.key(), event.modifiers() & Qt::KeypadModifier);
    const uint16_t original = key;
    if (OnKeyDown && key != 0)
        OnKeyDown(this, key, ShiftStateOf(event.modifiers(), {}));
    // A handler that clears the key took it; otherwise it goes on to the parent.
    event.setAccepted(original != 0 && key == 0);
}

void TQVPanel::keyReleaseEvent(QKeyEvent* event)
{
    uint16_t key = VirtualKeyOf(event->key(), event->modifiers() & Qt::KeypadModifier);
    const uint16_t original = key;
    if (OnKeyUp && key != 0)
        Guarded([&] { OnKeyUp(this, key, ShiftStateOf(event->modifiers(), {})); });
    // Same rule as in keyDown, but releases are not offered to KeyMessage first.
    event->setAccepted(original != 0 && key == 0);
}

void TQVPanel::wheelEvent(QWheelEvent* event)
{
    bool handled = false;
    const QPointF p = event->position();
    Guarded([&] {
        // Floor comes before the conversion so that negative positions round down: -0.5 gives -1,
        // where truncation alone would give 0.
        PanelWheel(ShiftStateOf(event->modifiers(), event->buttons()), event->angleDelta().y(),
                   Point(Trunc(std::floor(p.x())), Trunc(std::floor(p.y()))), handled);
    });
    // Unless PanelWheel sets handled, the event is ignored and Qt passes it on to the parent
    // widget.
    event->setAccepted(handled);
}

void TQVPanel::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    Guarded([&] { PanelEnter(); });
}

// Leaves handled false, so without an override the wheel goes on to the parent.
void TQVPanel::PanelWheel(TShiftState, int, TPoint, bool&) {}

} // namespace orvane
