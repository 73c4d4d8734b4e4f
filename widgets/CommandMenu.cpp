/*
 * Provides menus whose entries measure and paint themselves, and the entries built on them: a
 * plain command, a colour entry with a palette submenu and an entry with a list of options.
 * TCommandMenu puts the action into the style option, and the shared proxy style finds it there
 * and calls its Measure and Draw; other entries keep the normal Qt look. Picking in a submenu
 * updates the parent entry's value, repaints it and then calls its callback. SetColor and SetValue
 * change the same state without calling back.
 */
#include "widgets/CommandMenu.h"

#include "platform/QtCanvas.h"
#include "render/ColorPalette.h"
#include "render/Glyph.h"
#include "widgets/ColorPopup.h"
#include "widgets/MenuPaint.h"
#include "widgets/OptionText.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QWidgetAction>

#include <algorithm>

namespace orvane {

namespace {

// The proxy style of the command menus: owner-drawn entries (marked by the
// menu in the option's style object) measure and paint themselves.
class TCommandMenuStyleImpl : public QProxyStyle {
public:
    // Returns null unless the option carries an action with owner drawing switched on, in which
    // case the callers fall back to the base style. The cast also rejects other style objects,
    // such as a widget.
    static const TOwnerDrawnAction* ownerDrawn(const QStyleOption* option)
    {
        if (!option)
            return nullptr;
        const auto* action = qobject_cast<const TOwnerDrawnAction*>(option->styleObject);
        return action && action->OwnerDrawn() ? action : nullptr;
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        if (type == CT_MenuItem) {
            if (const TOwnerDrawnAction* action = ownerDrawn(option)) {
                const TSize s = action->Measure();
                // The size Qt proposed is ignored. Negative measurements count as 0, and the room
                // for the check mark and the submenu arrow is added here, so an entry's Measure
                // must not include it.
                int width = std::max(0, s.cx) + TOwnerDrawnAction::CheckMarkWidth;
                if (action->menu())
                    width += TOwnerDrawnAction::SubmenuArrowWidth;
                return {width, std::max(0, s.cy)};
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuItem) {
            if (const TOwnerDrawnAction* action = ownerDrawn(option)) {
                // The base style is skipped altogether, so the entry has to paint its own
                // background, highlight and check mark.
                paintEntry(*action, *option, *painter);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    static void paintEntry(const TOwnerDrawnAction& action, const QStyleOption& option, QPainter& painter)
    {
        const QRect r = option.rect;
        // An image without a size cannot be painted on.
        if (r.width() <= 0 || r.height() <= 0)
            return;
        // The entry is drawn into an image of its own, so its rectangle starts at 0, 0 wherever it
        // stands in the menu; drawImage then puts it in place.
        QImage image(r.size(), QImage::Format_RGB32);
        {
            TQtCanvas canvas(image);
            TOwnerDrawState state;
            state.Selected = (option.state & State_Selected) != 0;
            state.Disabled = (option.state & State_Enabled) == 0;
            // The mark comes from the action's own flag, not from QAction's checkable state in the
            // option.
            state.Checked = action.Checked();
            const TRect box{0, 0, r.width(), r.height()};
            action.Draw(canvas, box, state);
            if (action.menu()) {
                // The submenu arrow, in the room the menu gave for it.
                const int x = r.width() - 9, y = r.height() / 2;
                canvas.Pen().Color = state.Disabled ? clGray : clBlack;
                canvas.Pen().Style = psSolid;
                canvas.Pen().SetRawWidth(1);
                canvas.Brush().Bitmap.reset();
                canvas.Brush().Style = bsSolid;
                canvas.Brush().Color = state.Disabled ? clGray : clBlack;
                // A triangle pointing right. In an entry 24 pixels high y is 12, so it runs from 9
                // to 15 and its tip lies 6 pixels from the right edge.
                const TPoint arrow[3] = {{x, y - 3}, {x + 3, y}, {x, y + 3}};
                canvas.Polygon(arrow, 3);
            }
            canvas.EndPaint();
        }
        painter.drawImage(r.topLeft(), image);
    }
};

} // namespace

// One style serves every command menu, since setStyle does not take ownership. The QPointer turns
// null when the application object deletes the style, so a later call makes a new one. The
// application object must exist at the first call for the style to get an owner.
QStyle& CommandMenuStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new TCommandMenuStyleImpl;
        // Freed with the application.
        style->setParent(qApp);
    }
    return *style;
}

void CloseOpenMenus()
{
    // Each close takes one pop-up off the stack; a bounded loop in case one refuses.
    for (int i = 0; i < 64; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        popup->close();
        // A pop-up that ignored the close is hidden instead. If it is still active after that, the
        // function gives up, as another round would meet the same widget.
        if (QApplication::activePopupWidget() == popup)
            popup->hide();
        if (QApplication::activePopupWidget() == popup)
            return;
    }
}

// ---- TOwnerDrawnAction ---------------------------------------------------------

TOwnerDrawnAction::TOwnerDrawnAction(QObject* parent) : QAction(parent) {}

void TOwnerDrawnAction::SetOwnerDrawn(bool value)
{
    if (ownerDrawn_ == value)
        return;
    ownerDrawn_ = value;
    Repaint();
}

// Changes the mark that owner drawing shows and leaves QAction's own checked state alone.
void TOwnerDrawnAction::SetChecked(bool value)
{
    if (checked_ == value)
        return;
    checked_ = value;
    Repaint();
}

void TOwnerDrawnAction::Repaint()
{
    // An action can sit in several menus or bars at once, so each widget that holds it is updated;
    // in none, this does nothing.
    for (QObject* object : associatedObjects())
        if (auto* widget = qobject_cast<QWidget*>(object))
            widget->update();
}

// ---- TCommandMenu --------------------------------------------------------------

TCommandMenu::TCommandMenu(QWidget* parent) : QMenu(parent)
{
    setStyle(&CommandMenuStyle());
}

void TCommandMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    // The base call fills in the option first; the style object is then replaced by the entry,
    // which is how the proxy style recognises it. The cast is needed because styleObject is not
    // const.
    QMenu::initStyleOption(option, action);
    if (const auto* entry = qobject_cast<const TOwnerDrawnAction*>(action); entry && entry->OwnerDrawn())
        option->styleObject = const_cast<TOwnerDrawnAction*>(entry);
}

// ---- TCommandMenuItem ------------------------------------------------------------

TCommandMenuItem::TCommandMenuItem(QObject* parent) : TOwnerDrawnAction(parent)
{
    // OnClick is looked up when the item is triggered, so it may be set or replaced at any time
    // after construction.
    connect(this, &QAction::triggered, this, [this] {
        if (OnClick)
            OnClick(*this);
    });
}

TCommandMenuItem::~TCommandMenuItem()
{
    // Moving the handler out keeps it alive during the call, even if it changes OnRelease. It runs
    // while the submenu still exists, but the parts of a derived class are already destroyed, so
    // it must use the pointer as a plain TCommandMenuItem.
    if (auto release = std::move(OnRelease))
        release(this);
    delete subMenu_.data();
}

void TCommandMenuItem::SetItemGlyph(const TBitmap* glyph)
{
    // A null or empty glyph removes the picture; the drawing code takes a width of 0 as none.
    if (!glyph || glyph->Empty()) {
        ItemGlyph = TBitmap();
    } else {
        ItemGlyph = GlyphCell16(*glyph);
    }
    Repaint();
}

void TCommandMenuItem::SetCaption(const std::string& caption)
{
    caption_ = caption;
    // The caption is held twice: caption_ for owner drawing and the action's text for the normal
    // Qt look, so both have to change together.
    setText(QString::fromStdString(caption));
}

// Creates the submenu on the first call. Calling it already turns the entry into one with a
// submenu, which also gives it an arrow.
TCommandMenu* TCommandMenuItem::SubMenu()
{
    if (!subMenu_) {
        // A parent that is not a widget gives a menu without a parent; the destructor deletes the
        // submenu in either case.
        subMenu_ = new TCommandMenu(qobject_cast<QWidget*>(parent()));
        setMenu(subMenu_.data());
    }
    return subMenu_;
}

void TCommandMenuItem::SetOwnerDrawn(bool value)
{
    TOwnerDrawnAction::SetOwnerDrawn(value);
}

TSize TCommandMenuItem::MeasureCommandItem() const
{
    return {ItemTextWidth(caption_) + 18, 24};
}

void TCommandMenuItem::DrawCommandItem(TCanvas& canvas, const TRect& r, const TOwnerDrawState& state) const
{
    FillBox(canvas, r, clMenu);
    canvas.Pen().Color = clBlack;
    canvas.Pen().Style = psSolid;
    const TRect inner{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
    // The checked background is filled before the edges, the glyph and the text, which would
    // otherwise be covered. The selection edge uses the same rectangle and so is drawn over the
    // sunken one.
    if (state.Checked) {
        FillBox(canvas, inner, clCheckedItem);
        DrawEdge(canvas, inner, TEdge::SunkenOuter);
    }
    if (state.Selected && !state.Disabled)
        DrawEdge(canvas, inner, TEdge::RaisedInner);
    if (ItemGlyph.Width() > 0)
        DrawGlyph(canvas, TransparentGlyph(ItemGlyph), r.Left + 3, r.Top + 4, !state.Disabled);
    DrawItemText(canvas, r.Left + 24, r.Top + 4, caption_, !state.Disabled);
}

// Gives the entry's corner in the first visible menu or menu bar that holds it, for placing
// something beside it. When none is visible, for instance after a shortcut, the mouse position
// stands in.
QPoint TCommandMenuItem::ScreenTopLeft() const
{
    for (QObject* object : associatedObjects()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || !widget->isVisible())
            continue;
        if (auto* menu = qobject_cast<QMenu*>(widget))
            return menu->mapToGlobal(menu->actionGeometry(const_cast<TCommandMenuItem*>(this)).topLeft());
        if (auto* bar = qobject_cast<QMenuBar*>(widget))
            return bar->mapToGlobal(bar->actionGeometry(const_cast<TCommandMenuItem*>(this)).topLeft());
    }
    return QCursor::pos();
}

// ---- TColorMnItem --------------------------------------------------------------

TColorMnItem::TColorMnItem(QObject* parent) : TCommandMenuItem(parent)
{
    TCommandMenu* menu = SubMenu();
    // The palette is a widget, so it needs a QWidgetAction to sit in a menu. That action owns the
    // palette and is itself owned by the submenu, so both go when the item deletes the submenu.
    auto* holder = new QWidgetAction(menu);
    palette_ = new TColorPopUp(nullptr, true);
    holder->setDefaultWidget(palette_);
    menu->addAction(holder);
    // The palette calls this before it opens a colour dialog or reports the choice, so the whole
    // chain of menus is closed by then.
    palette_->OnDismiss = [] { CloseOpenMenus(); };
    palette_->OnColorSelect = [this](TColorPopUpItem&, TColor color) {
        // The new colour is stored before the callback, so a handler that reads the item sees it.
        color_ = color;
        Repaint();
        if (OnColorPick)
            OnColorPick(color_);
    };
}

void TColorMnItem::SetColor(TColor color)
{
    // The palette's SetColor raises no event, so OnColorPick is not called for a colour set from
    // code.
    palette_->SetColor(color);
    color_ = color;
    Repaint();
}

TSize TColorMnItem::MeasureCommandItem() const
{
    return {ItemTextWidth(Caption()) + 40, 22};
}

void TColorMnItem::DrawCommandItem(TCanvas& canvas, const TRect& r, const TOwnerDrawState& state) const
{
    FillBox(canvas, r, clMenu);
    if (state.Selected && !state.Disabled)
        DrawEdge(canvas, r, TEdge::RaisedInner);
    if (ItemGlyph.Width() > 0)
        DrawGlyph(canvas, TransparentGlyph(ItemGlyph), r.Left + 3, r.Top + 3, !state.Disabled);
    // A square of 10 by 10 pixels; the caption starts at 38, 4 pixels after its right edge.
    const TRect swatch{r.Left + 24, r.Top + 5, r.Left + 34, r.Top + 15};
    // A disabled entry shows an empty silver frame in place of the colour.
    if (state.Disabled) {
        canvas.Pen().Color = clSilver;
        canvas.Pen().Style = psSolid;
        canvas.Pen().SetRawWidth(1);
        canvas.Brush().Style = bsClear;
        canvas.Rectangle(swatch.Left, swatch.Top, swatch.Right, swatch.Bottom);
    } else {
        FillBox(canvas, swatch, ColorPaletteSwatch(color_).Color);
        // The layer default has no colour of its own to show, so a white letter on the swatch
        // tells it from a fixed colour.
        if (color_ == clLayerDefault) {
            canvas.Brush().Style = bsClear;
            canvas.SetBkMode(TRANSPARENT);
            canvas.Font().Name = "Tahoma";
            canvas.Font().Height = -9; // 7 points at 96 dots per inch
            canvas.Font().Width = 0;
            canvas.Font().Style = fsBold;
            canvas.Font().Color = clWhite;
            canvas.TextOut(r.Left + 26, r.Top + 4, "L");
        }
    }
    DrawItemText(canvas, r.Left + 38, r.Top + 3, Caption(), !state.Disabled);
}

// ---- TOptionsMenuItem ------------------------------------------------------------

TOptionsChildItem::TOptionsChildItem(TOptionsMenuItem& owner, int index, int32_t value,
                                     const std::string& hint)
    : TOwnerDrawnAction(owner.ExistingSubMenu()), owner_(owner), index_(index), value_(value), hint_(hint)
{
    // Owner drawing does not use this text; it is there for the normal Qt look.
    setText(QString::number(index));
    setToolTip(QString::fromStdString(hint));
}

TSize TOptionsChildItem::Measure() const
{
    int width = owner_.CellWidth();
    if (owner_.ShowCaptions())
        width += ItemTextWidth(hint_) + 8;
    // The 12 pixels are 6 above and 6 below the glyph, which Draw places at 6, 6. A cell 16 pixels
    // high gives an entry of 28.
    return {width, owner_.CellHeight() + 12};
}

void TOptionsChildItem::Draw(TCanvas& canvas, const TRect& r, const TOwnerDrawState& state) const
{
    FillBox(canvas, r, clMenu);
    const TRect inner{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
    if (state.Checked) {
        FillBox(canvas, inner, clCheckedItem);
        DrawEdge(canvas, inner, TEdge::SunkenOuter);
    }
    if (state.Selected)
        DrawEdge(canvas, inner, TEdge::RaisedInner);
    const auto& glyphs = owner_.Glyphs();
    // An option without a glyph has an empty bitmap in its place, which is skipped here.
    if (index_ >= 0 && index_ < static_cast<int>(glyphs.size()) && !glyphs[size_t(index_)].Empty())
        canvas.Draw(r.Left + 6, r.Top + 6, TransparentGlyph(glyphs[size_t(index_)]));
    const auto& options = owner_.Options();
    if (owner_.ShowCaptions() && index_ >= 0 && index_ < static_cast<int>(options.size()))
        DrawItemText(canvas, r.Left + owner_.CellWidth() + 12, r.Top + 6, options[size_t(index_)], true);
}

TOptionsMenuItem::TOptionsMenuItem(QObject* parent, bool showCaptions, std::vector<std::string> options,
                                   std::vector<TBitmap> glyphs)
    : TCommandMenuItem(parent), showCaptions_(showCaptions), options_(std::move(options)),
      glyphs_(std::move(glyphs))
{
    // Keeps the glyphs parallel to the options: missing ones become empty bitmaps and surplus ones
    // are dropped, so one index serves both lists.
    glyphs_.resize(options_.size());
    // The first glyph sets the cell size for the whole list; without one the default size stays.
    if (!glyphs_.empty() && !glyphs_.front().Empty()) {
        cellWidth_ = glyphs_.front().Width();
        cellHeight_ = glyphs_.front().Height();
    }
    // Must come before the children are made, because they take the existing submenu as their
    // parent. The menu therefore owns them, and children_ just refers to them.
    TCommandMenu* menu = SubMenu();
    for (size_t i = 0; i < options_.size(); ++i) {
        const int index = static_cast<int>(i);
        auto* child = new TOptionsChildItem(*this, index, OptionNumber(options_[i], index), options_[i]);
        connect(child, &QAction::triggered, this, [this, index] { PickChild(index); });
        menu->addAction(child);
        children_.push_back(child);
    }
    // Puts the check mark on the child that matches the starting value.
    SetValue(value_);
}

TOptionsChildItem* TOptionsMenuItem::Child(int index) const
{
    return index >= 0 && index < ChildCount() ? children_[size_t(index)] : nullptr;
}

// Sets the value from code, without calling OnPick. A value that no child has clears the marks and
// leaves checkedItem_ null.
void TOptionsMenuItem::SetValue(uint8_t value)
{
    value_ = value;
    checkedItem_ = nullptr;
    for (TOptionsChildItem* child : children_) {
        // Compared as int32_t, so a child whose number lies outside 0 to 255 does not match.
        const bool match = child->Value() == int32_t(value);
        child->SetChecked(match);
        if (match)
            checkedItem_ = child;
    }
    Repaint();
}

void TOptionsMenuItem::PickChild(int index)
{
    TOptionsChildItem* child = Child(index);
    if (!child)
        return;
    if (checkedItem_)
        checkedItem_->SetChecked(false);
    SetValue(static_cast<uint8_t>(child->Value()));
    // Value and position are separate: picking an option numbered 5 that stands third calls OnPick
    // with 5 and 2.
    position_ = index;
    if (OnPick)
        OnPick(value_, static_cast<uint8_t>(position_));
}

TSize TOptionsMenuItem::MeasureCommandItem() const
{
    return {ItemTextWidth(Caption()) + cellWidth_ + 5, 22};
}

void TOptionsMenuItem::DrawCommandItem(TCanvas& canvas, const TRect& r, const TOwnerDrawState& state) const
{
    FillBox(canvas, r, clMenu);
    if (!state.Disabled && state.Selected)
        DrawEdge(canvas, r, TEdge::RaisedInner);
    for (size_t i = 0; i < options_.size(); ++i) {
        // The entry shows the glyph of the first option whose number equals the current value.
        // When none matches, the space stays blank and the caption keeps its place.
        if (OptionNumber(options_[i], static_cast<int32_t>(i)) == int32_t(value_)) {
            if (!glyphs_[i].Empty())
                DrawGlyph(canvas, TransparentGlyph(glyphs_[i]), r.Left + 3, r.Top + 3, !state.Disabled);
            break;
        }
    }
    // The glyph starts at 3, so for a cell 16 pixels wide it ends at 19 and the caption begins at
    // 23.
    DrawItemText(canvas, r.Left + cellWidth_ + 7, r.Top + 3, Caption(), !state.Disabled);
}

} // namespace orvane
