/*
 * Gives macros control objects that drive Qt widgets: named event slots, parenting, layout, fonts
 * and tab order. A control enters its widget in a shared map when built, publishes its events and
 * starts an event watch. SetParent then edits the parent's child list, moves the widget into the
 * parent's container and reapplies the font. Changes of bounds, visibility or alignment lead to
 * the parent's Realign, which places the widgets directly and so does not re-enter SetBounds. Qt
 * may free a widget before its control, hence the tests of widget_. The map, the new-widget parent
 * and the font cache are unlocked statics, for one thread.
 */
#include "macro/Controls.h"

#include "macro/ControlEvents.h"
#include "macro/NameTables.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <unordered_map>

namespace orvane {

// ---- events -------------------------------------------------------------------------------

TEventSlot* TEventHost::Event(const std::string& name)
{
    // Event names are ASCII: compared without regard to case, without a copy.
    for (auto& [n, slot] : events_) {
        if (n.size() != name.size())
            continue;
        size_t i = 0;
        // Only the argument is folded to upper case, so a match relies on Publish having stored
        // the name through MacroUpper. The slot returned points into events_: a later Publish that
        // makes the vector grow leaves it dangling.
        while (i < n.size() && n[i] == (name[i] >= 'a' && name[i] <= 'z' ? char(name[i] - 32) : name[i]))
            ++i;
        if (i == n.size())
            return &slot;
    }
    return nullptr;
}

void TEventHost::Publish(const std::string& name, const std::string& type)
{
    if (events_.empty())
        events_.reserve(24); // a control publishes about 20: one allocation
    // A name published twice keeps its first slot, with the type and handler it already has.
    if (!Event(name))
        events_.emplace_back(MacroUpper(name), TEventSlot{type, 0, {}});
}

bool TEventHost::Fire(const std::string& name, TComponent* sender, TEventArgs& args)
{
    TEventSlot* slot = Event(name);
    if (!slot || !slot->Handler)
        return false;
    // A copy: the handler may free the control and its slots with it.
    const TEventHandler handler = slot->Handler;
    // Nothing of this host or its slot may be touched after the call, since the handler may have
    // freed both.
    handler(sender, args);
    return true;
}

bool TEventHost::Fire(const std::string& name, TComponent* sender)
{
    // For events without arguments: whatever the handler writes into the list is dropped.
    TEventArgs none;
    return Fire(name, sender, none);
}

// ---- graphics objects ---------------------------------------------------------------------

void TFontObject::Assign(const TPersistent* source)
{
    const auto* f = dynamic_cast<const TFontObject*>(source);
    if (!f)
        AssignError(source);
    // The fields are written directly so that OnChange runs once for the whole copy, not once per
    // field as with the setters. OnChange itself is not copied: it belongs to the control that
    // owns this font. Reaching this line relies on AssignError not returning, as f would be null.
    Name = f->Name, Size = f->Size, Color = f->Color, Style = f->Style;
    Changed();
}

void TFontObject::SetHeight(int32_t h)
{
    // Cell heights (positive) count the internal leading; close enough at 96 per inch.
    const int32_t pixels = h < 0 ? -h : h * 3 / 4;
    // Adding 48, half of 96, rounds to the nearest point size: -12 gives (864 + 48) / 96 = 9, and
    // 16 is first cut to 12 pixels and gives 9 too. A height of 0 ends as size 1.
    Size = std::max(1, (pixels * 72 + 48) / 96);
    Changed();
}

void TPenObject::Assign(const TPersistent* source)
{
    const auto* p = dynamic_cast<const TPenObject*>(source);
    if (!p)
        AssignError(source);
    Set(p->Color, p->Width, p->Style);
}

void TBrushObject::Assign(const TPersistent* source)
{
    const auto* b = dynamic_cast<const TBrushObject*>(source);
    if (!b)
        AssignError(source);
    Set(b->Color, b->Style);
}

TPictureObject::TPictureObject() : image_(std::make_unique<QImage>()) {}
// Defined here because deleting the image needs the full QImage type, which the header only
// forward-declares.
TPictureObject::~TPictureObject() = default;

void TPictureObject::Assign(const TPersistent* source)
{
    // A null source empties the picture, whereas fonts, pens and brushes hand null to AssignError.
    if (!source) {
        SetImage(QImage());
        return;
    }
    const auto* p = dynamic_cast<const TPictureObject*>(source);
    if (!p)
        AssignError(source);
    SetImage(*p->image_);
}

void TPictureObject::SetImage(const QImage& image)
{
    *image_ = image;
    Changed();
}

bool ColorToRgb(int32_t color, uint32_t& rgb)
{
    // The unsigned view turns negative values, the system colours among them, into numbers above
    // 0xFFFFFF, so one comparison refuses them all. The caller's rgb is then left as it was.
    const auto c = uint32_t(color);
    if (c > 0xFFFFFF)
        return false;
    // Swaps the outer bytes and makes the colour opaque: 255, red in the low byte, becomes
    // 0xFFFF0000.
    rgb = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    return true;
}

// ---- controls -----------------------------------------------------------------------------

namespace {

QWidget*& CurrentNewWidgetParent()
{
    // Returned by reference so that TNewWidgetParent can both save and replace it.
    static QWidget* parent = nullptr;
    return parent;
}

} // namespace

namespace {

// Each control's widget and the control, by handle. A widget Qt freed
// under a live control may leave its address here: the control's widget
// is checked on the way out.
std::unordered_map<const QWidget*, THandle>& WidgetControls()
{
    static std::unordered_map<const QWidget*, THandle> controls;
    return controls;
}

} // namespace

TControl* ControlOfWidget(const QWidget* widget)
{
    const auto& controls = WidgetControls();
    // Climbs from the widget to its ancestors, so an inner viewport that is not in the map still
    // leads to its control. The map holds handles instead of pointers, and an entry whose control
    // is gone or now has another widget is passed over while the climb goes on.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const auto it = controls.find(w);
        if (it != controls.end())
            if (auto* control = dynamic_cast<TControl*>(HandleRegistry::Find<TPersistent>(it->second)))
                if (control->Widget() == w)
                    return control;
    }
    return nullptr;
}

QWidget* NewWidgetParent()
{
    return CurrentNewWidgetParent();
}

TNewWidgetParent::TNewWidgetParent(QWidget* parent) : previous_(CurrentNewWidgetParent())
{
    CurrentNewWidgetParent() = parent;
}

TNewWidgetParent::~TNewWidgetParent()
{
    // Putting the saved value back lets these scopes nest, provided they end in the reverse order
    // of their start.
    CurrentNewWidgetParent() = previous_;
}

TControl::TControl(TComponent* owner, QWidget* widget, bool borrowed)
    : TComponent(owner), widget_(widget), widgetKey_(widget), borrowed_(borrowed),
      font_(std::make_unique<TFontObject>())
{
    if (!borrowed)
        widget->hide();
    // Overwrites an entry left behind by a freed widget that had the same address.
    WidgetControls()[widget] = Handle();
    // Any change made to this control's own font cuts it loose from the parent's font. The
    // callback may capture this because the control owns the font.
    font_->OnChange = [this] {
        ParentFont = false;
        ApplyFont();
    };
    watch_ = std::make_unique<TControlWatch>(*this);
    Publish("OnClick", "TNotifyEvent");
    Publish("OnDblClick", "TNotifyEvent");
    Publish("OnMouseDown", "TMouseEvent");
    Publish("OnMouseUp", "TMouseEvent");
    Publish("OnMouseMove", "TMouseMoveEvent");
    Publish("OnDragDrop", "TDragDropEvent");
    Publish("OnDragOver", "TDragOverEvent");
    Publish("OnEndDrag", "TEndDragEvent");
    Publish("OnStartDrag", "TStartDragEvent");
}

TControl::~TControl()
{
    watch_.reset(); // no event reaches this control any more
    DropDragOf(*this);
    // The address may since have gone to another control's widget, so the entry is erased only if
    // it still carries this handle. The lookup uses widgetKey_ because widget_ turns null once Qt
    // has freed the widget.
    if (auto it = WidgetControls().find(widgetKey_); it != WidgetControls().end() && it->second == Handle())
        WidgetControls().erase(it);
    if (parent_)
        parent_->RemoveControl(this);
    if (widget_ && !borrowed_) {
        widget_->hide();
        // Taken out of its parent widget at once, or the parent's destruction would delete it
        // before the deferred deletion below.
        widget_->setParent(nullptr);
        // Later: the widget may be in the middle of one of its own events.
        widget_->deleteLater();
    }
}

void TControl::WatchAlso(QObject* widget)
{
    // The cast holds because the constructor stores a TControlWatch in watch_; the member has the
    // base type so that the header needs no more than QObject.
    static_cast<TControlWatch*>(watch_.get())->Watch(widget);
}

TComponent* TControl::GetParentComponent() const
{
    return parent_;
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    if (parent == this)
        throw EClassError("A control cannot be its own parent");
    // Refuses cycles before anything is changed: if B sits on A, A.SetParent(B) climbs from B to
    // A, finds itself and throws with both parents intact.
    for (const TWinControl* up = parent; up; up = up->parent_)
        if (up == this)
            throw EClassError("A control cannot be its own parent");
    if (parent_) {
        auto& list = parent_->controls_;
        // Must leave the old list before the old parent lays out, or the remaining controls would
        // still make room for this one.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (align_ != alNone)
            parent_->Realign();
    }
    parent_ = parent;
    if (!widget_)
        return;
    QWidget* container = parent ? parent->Container() : nullptr;
    if (widget_->parentWidget() != container || !container) {
        // QWidget::setParent moves the widget to the new parent's origin and hides it. The
        // geometry is therefore saved around the call, and visibility is set again from visible_
        // further down.
        const QRect geometry = widget_->geometry();
        widget_->setParent(container);
        widget_->setGeometry(geometry);
    }
    if (parent) {
        parent->controls_.push_back(this);
        widget_->setVisible(visible_);
        if (align_ != alNone)
            parent->Realign();
    } else {
        widget_->hide();
    }
    // The new parent may have another font, so a control that follows its parent has to look
    // again.
    if (ParentFont)
        ApplyFont();
}

// The bounds are read from the widget each time, so they include what Realign or Qt has set since;
// they are 0 once the widget is gone.
int32_t TControl::Left() const { return widget_ ? widget_->x() : 0; }
int32_t TControl::Top() const { return widget_ ? widget_->y() : 0; }
int32_t TControl::Width() const { return widget_ ? widget_->width() : 0; }
int32_t TControl::Height() const { return widget_ ? widget_->height() : 0; }

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (!widget_)
        return;
    widget_->setGeometry(left, top, std::clamp(width, 0, 32767), std::clamp(height, 0, 32767));
    // The parent takes back what the alignment dictates: an alTop control keeps its new height,
    // but its left, top and width are replaced.
    if (parent_ && align_ != alNone)
        parent_->Realign();
    // A hidden widget hears of its new size only when shown: lay out now.
    if (auto* windowed = dynamic_cast<TWinControl*>(this))
        windowed->Realign();
}

void TControl::SetVisible(bool visible)
{
    visible_ = visible;
    // A control without a parent only remembers the wish, as showing its widget would open a
    // window of its own; SetParent applies visible_ later.
    if (widget_ && (parent_ || !visible))
        widget_->setVisible(visible);
    if (parent_ && align_ != alNone)
        parent_->Realign();
}

// Tests the control's own setting, not the effective state: a child of a disabled widget still
// reports true. CanFocus climbs the parents for that reason.
bool TControl::Enabled() const { return widget_ && !widget_->testAttribute(Qt::WA_ForceDisabled); }

void TControl::SetEnabled(bool enabled)
{
    if (widget_)
        widget_->setEnabled(enabled);
}

void TControl::SetAlign(TAlign align)
{
    align_ = align;
    // Needed for alNone too, since the strip this control gives up goes to its siblings.
    if (parent_)
        parent_->Realign();
}

void TControl::SetCursor(int16_t cursor)
{
    cursor_ = cursor;
    if (!widget_)
        return;
    const Qt::CursorShape shape = CursorShapeOf(cursor);
    // Cursor 0 clears the widget's own cursor, so that it shows its parent's again.
    if (cursor == 0)
        widget_->unsetCursor();
    else
        widget_->setCursor(shape);
}

void TControl::SetHint(const std::string& hint)
{
    hint_ = hint;
    // Calling it with the unchanged flag refreshes the tool tip, which stays empty while hints are
    // off.
    SetShowHint(showHint_);
}

void TControl::SetShowHint(bool show)
{
    showHint_ = show;
    if (widget_)
        widget_->setToolTip(show ? QString::fromStdString(hint_) : QString());
}

void TControl::SetColor(int32_t color)
{
    color_ = color;
    ParentColor = false;
    uint32_t rgb = 0;
    // A system colour is remembered in color_, but has no RGB value to put into the palette.
    if (!widget_ || !ColorToRgb(color, rgb))
        return;
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(rgb));
    palette.setColor(QPalette::Base, QColor::fromRgb(rgb));
    palette.setColor(QPalette::Button, QColor::fromRgb(rgb));
    widget_->setPalette(palette);
    widget_->setAutoFillBackground(true);
}

namespace {

// The Qt font of a control font. The last few are kept, each with its glyphs
// loaded once: Qt lets a font's glyph cache go with the last widget that
// used it, and every form opened after would find the font on the system
// again (the application's own font never goes).
QFont QtFontOf(const TFontObject& f)
{
    struct TKept {
        std::string Name;
        int32_t Size;
        uint8_t Style;
        QFont Font;
    };
    static std::vector<TKept> kept;
    // The clamped size is part of the key, so sizes 0 and 1 share one entry.
    const int32_t size = std::clamp(f.Size, 1, 512);
    for (const TKept& k : kept)
        if (k.Size == size && k.Style == f.Style && k.Name == f.Name)
            return k.Font;
    QFont font(QString::fromStdString(f.Name));
    font.setPointSize(size);
    font.setBold(f.Style & 1);
    font.setItalic(f.Style & 2);
    font.setUnderline(f.Style & 4);
    font.setStrikeOut(f.Style & 8);
    const QFontMetrics metrics(font);
    (void)metrics.height();                                // the common script's glyphs
    (void)metrics.horizontalAdvance(QStringLiteral("Aa")); // the Latin script's
    constexpr size_t KeptFonts = 8;
    if (kept.size() == KeptFonts)
        kept.erase(kept.begin());
    kept.push_back({f.Name, size, f.Style, font});
    return font;
}

} // namespace

void TControl::ApplyFont()
{
    if (!widget_)
        return;
    const TFontObject& f = (ParentFont && parent_) ? parent_->Font() : *font_;
    const QFont font = QtFontOf(f);
    // A control on its parent's font that already shows it (Qt passes a
    // parent's font and palette down) keeps them unset: it goes on following
    // its parent, and a form of many controls builds without a font and a
    // palette per control.
    const bool inherits = ParentFont && parent_;
    if (!inherits || widget_->font() != font)
        widget_->setFont(font);
    uint32_t rgb = 0;
    // A system colour has no RGB value, so the palette's text colours stay as they are.
    if (ColorToRgb(f.Color, rgb)) {
        const QColor color = QColor::fromRgb(rgb);
        QPalette palette = widget_->palette();
        if (inherits && palette.color(QPalette::WindowText) == color && palette.color(QPalette::Text) == color &&
            palette.color(QPalette::ButtonText) == color)
            return;
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        palette.setColor(QPalette::ButtonText, color);
        widget_->setPalette(palette);
    }
}

void TControl::BringToFront()
{
    if (widget_)
        widget_->raise();
}

void TControl::SendToBack()
{
    if (widget_)
        widget_->lower();
}

void TControl::Invalidate()
{
    if (widget_)
        widget_->update();
}

void TControl::Update()
{
    if (widget_)
        widget_->repaint();
}

int32_t TControl::Perform(uint32_t, int32_t, int32_t)
{
    return 0;
}

// ---- windowed controls ---------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner, QWidget* widget, bool borrowed) : TControl(owner, widget, borrowed)
{
    if (!borrowed)
        widget->setFocusPolicy(Qt::StrongFocus);
    Publish("OnEnter", "TNotifyEvent");
    Publish("OnExit", "TNotifyEvent");
    Publish("OnKeyDown", "TKeyEvent");
    Publish("OnKeyPress", "TKeyPressEvent");
    Publish("OnKeyUp", "TKeyEvent");
}

TWinControl::~TWinControl()
{
    // The controls it shows go with it, whoever owns them.
    while (!controls_.empty()) {
        // Popping the child and clearing its parent_ first keeps its destructor from calling
        // RemoveControl on this half-destroyed parent. The loop asks controls_ anew each round, so
        // it holds even if freeing one child removes others.
        TControl* child = controls_.back();
        controls_.pop_back();
        child->parent_ = nullptr;
        if (child->Busy()) {
            child->SetParent(nullptr);
            continue;
        }
        // A child without an owner that OwnedHandles holds is let go through Release, so that it
        // is not deleted behind its holder's back.
        if (child->Owner() || !OwnedHandles::Held(child->Handle()))
            delete child;
        else
            OwnedHandles::Release(child->Handle());
    }
}

TControl* TWinControl::Controls(int32_t index) const
{
    if (index < 0 || index >= ControlCount())
        throw EClassError("List index out of bounds (" + std::to_string(index) + ")");
    return controls_[size_t(index)];
}

void TWinControl::RemoveControl(TControl* control)
{
    if (control && control->parent_ == this)
        control->SetParent(nullptr);
}

bool TWinControl::ContainsControl(const TControl* control) const
{
    // The climb starts at the control itself, so a control contains itself; null gives false.
    for (const TControl* c = control; c; c = c->Parent())
        if (c == this)
            return true;
    return false;
}

bool TWinControl::CanFocus() const
{
    // Each control up the chain must be visible and enabled by its own flags. These are what was
    // asked for, not what is on screen, which is what Showing tells.
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return Widget() != nullptr;
}

bool TWinControl::Focused() const
{
    return Widget() && Widget()->hasFocus();
}

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EClassError("Cannot focus a disabled or invisible window");
    Widget()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Showing() const
{
    return Widget() && Widget()->isVisible();
}

void TWinControl::ScaleBy(int32_t multiplier, int32_t divisor)
{
    if (divisor == 0)
        return;
    // The product is taken in 64 bits so that it cannot overflow, and the division cuts toward
    // zero: 75 scaled by 3 / 2 gives 112.
    auto scale = [&](int32_t v) { return int32_t(int64_t(v) * multiplier / divisor); };
    for (TControl* c : controls_)
        c->SetBounds(scale(c->Left()), scale(c->Top()), scale(c->Width()), scale(c->Height()));
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->ScaleBy(multiplier, divisor);
}

void TWinControl::ScrollBy(int32_t dx, int32_t dy)
{
    for (TControl* c : controls_)
        if (c->Widget())
            c->Widget()->move(c->Left() + dx, c->Top() + dy);
}

void TWinControl::Realign()
{
    QWidget* area = Container();
    // The flag turns away a nested call made while the widgets below are being resized.
    if (!area || aligning_)
        return;
    aligning_ = true;
    QRect rest = area->contentsRect();
    // Each pass takes strips off rest, in list order. In a 200 x 100 area, an alTop control 20
    // high leaves 200 x 80, an alLeft one 50 wide then gets 50 x 80 at (0, 20), and alClient gets
    // 150 x 80 at (50, 20). Several client controls share the same rectangle.
    for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : controls_) {
            if (c->Align() != pass || !c->Visible() || !c->Widget())
                continue;
            QWidget* w = c->Widget();
            switch (pass) {
            case alTop:
                w->setGeometry(rest.left(), rest.top(), rest.width(), w->height());
                rest.setTop(rest.top() + w->height());
                break;
            case alBottom:
                // QRect::bottom() is the last row inside, hence the + 1: with bottom 99 and height
                // 20 the control starts at 80 and rest ends at 79. The right edge works the same
                // way.
                w->setGeometry(rest.left(), rest.bottom() + 1 - w->height(), rest.width(), w->height());
                rest.setBottom(rest.bottom() - w->height());
                break;
            case alLeft:
                w->setGeometry(rest.left(), rest.top(), w->width(), rest.height());
                rest.setLeft(rest.left() + w->width());
                break;
            case alRight:
                w->setGeometry(rest.right() + 1 - w->width(), rest.top(), w->width(), rest.height());
                rest.setRight(rest.right() - w->width());
                break;
            default:
                w->setGeometry(rest.normalized().isValid() ? rest : QRect(rest.topLeft(), QSize(0, 0)));
                break;
            }
        }
    }
    aligning_ = false;
}

int16_t TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    // The position is not stored but counted from the windowed siblings ahead in the parent's
    // list: after a label and an edit, a button has order 1.
    const auto& siblings = Parent()->controls_;
    int16_t order = 0;
    for (const TControl* c : siblings) {
        if (c == this)
            return order;
        if (c->IsWindowed())
            ++order;
    }
    return -1;
}

void TWinControl::SetTabOrder(int16_t order)
{
    if (!Parent())
        return;
    auto& siblings = Parent()->controls_;
    // This list is also the one Realign walks, so a new tab order changes which of several equally
    // aligned siblings lies outermost at the next layout.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // Before the windowed sibling that holds Order now.
    auto at = siblings.end();
    int16_t n = 0;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (!(*it)->IsWindowed())
            continue;
        // Negative orders count as 0, and an order past the end leaves at on end(). With A, B and
        // C, giving C order 0 finds A and yields C, A, B.
        if (n++ == std::max<int16_t>(order, 0)) {
            at = it;
            break;
        }
    }
    siblings.insert(at, this);
    QWidget* previous = nullptr;
    for (TControl* c : siblings) {
        if (!c->IsWindowed() || !c->Widget())
            continue;
        // Qt links widgets in pairs, so the whole chain is tied again from front to back.
        if (previous)
            QWidget::setTabOrder(previous, c->Widget());
        previous = c->Widget();
    }
}

bool TWinControl::TabStop() const
{
    return Widget() && (Widget()->focusPolicy() & Qt::TabFocus);
}

void TWinControl::SetTabStop(bool stop)
{
    // Without the tab stop the widget can still take the focus by a click.
    if (Widget())
        Widget()->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
}

// ---- live string lists ---------------------------------------------------------------------

void TControlStrings::Pull(const std::vector<std::string>& lines)
{
    // Keeps Changed from sending the widget's own lines back to it.
    pulling_ = true;
    lines_.clear();
    for (const std::string& l : lines)
        lines_.push_back({l, 0});
    pulling_ = false;
}

void TControlStrings::Changed()
{
    if (pulling_ || !Push)
        return;
    std::vector<std::string> lines;
    lines.reserve(lines_.size());
    for (const TLine& l : lines_)
        lines.push_back(l.Text);
    // The flag is raised here as well, so that a Changed caused by the widget's reaction does not
    // push again. The widget gets the full list each time, not the difference.
    pulling_ = true;
    Push(lines);
    pulling_ = false;
}

} // namespace orvane
