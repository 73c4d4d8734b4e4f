#pragma once
// Owner-drawn menu entries: the entries of the command menus measure and
// draw themselves (glyph, caption, checked and selected looks), a colour
// entry shows a swatch and holds the colour palette as its submenu, an
// options entry shows the current option's glyph and holds one entry per
// option.
//
// The entries are QActions in TCommandMenu menus; one proxy style
// (CommandMenuStyle) asks each owner-drawn entry for its size and has it
// paint itself on a canvas. An entry whose owner drawing is switched off
// (the main menu bar's own entries) is drawn by the platform from its text.
//
// Entries know nothing of what they stand for: a click calls OnClick, a
// palette pick OnColorPick, an option pick OnPick; whoever made the entry
// fills these in. When an entry is destroyed it calls OnRelease first, so
// that its maker can forget it.

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Types.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QStyle;

namespace orvane {

class TCanvas;
class TColorPopUp;
class TCommandMenu;

// How an entry is to be painted.
struct TOwnerDrawState {
    bool Selected = false;
    bool Disabled = false;
    bool Checked = false;
};

// A menu entry that measures and draws itself while OwnerDrawn is on.
class TOwnerDrawnAction : public QAction {
    Q_OBJECT
public:
    explicit TOwnerDrawnAction(QObject* parent = nullptr);

    bool OwnerDrawn() const { return ownerDrawn_; }
    virtual void SetOwnerDrawn(bool value);

    // The entry's own checked mark (the action itself is not checkable, so
    // that a click does not flip it).
    bool Checked() const { return checked_; }
    void SetChecked(bool value);

    // Width and height of the entry; the menu adds a check-mark column of
    // CheckMarkWidth in front of nothing (the entry draws its whole row) and
    // room for the submenu arrow.
    virtual TSize Measure() const = 0;
    // Paints the entry on Canvas into R.
    virtual void Draw(TCanvas& canvas, const TRect& r, const TOwnerDrawState& state) const = 0;

    static constexpr int CheckMarkWidth = 16;
    static constexpr int SubmenuArrowWidth = 12;

    // Repaints the menus showing the entry.
    void Repaint();

private:
    bool ownerDrawn_ = true;
    bool checked_ = false;
};

// A command entry: its glyph (drawn transparent at (3, 4)) and caption (at
// (24, 4)), 24 pixels high, light grey and sunken while checked, raised
// while selected, embossed and grey while disabled.
class TCommandMenuItem : public TOwnerDrawnAction {
    Q_OBJECT
public:
    explicit TCommandMenuItem(QObject* parent = nullptr);
    ~TCommandMenuItem() override;

    // The glyph shown; empty for none.
    TBitmap ItemGlyph;
    // Sets ItemGlyph to Glyph drawn without transparency into a 16 × 16
    // bitmap (a new one when still empty), or to an empty bitmap for null.
    void SetItemGlyph(const TBitmap* glyph);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    // A click on the entry (not on one of its submenu's entries).
    std::function<void(TCommandMenuItem& sender)> OnClick;
    // Called once by the destructor, before anything is freed.
    std::function<void(TCommandMenuItem* item)> OnRelease;

    // The entry's submenu: made on first use, owned by the entry.
    TCommandMenu* SubMenu();
    TCommandMenu* ExistingSubMenu() const { return subMenu_; }

    void SetOwnerDrawn(bool value) override;

    virtual TSize MeasureCommandItem() const;
    virtual void DrawCommandItem(TCanvas& canvas, const TRect& r, const TOwnerDrawState& state) const;
    TSize Measure() const override { return MeasureCommandItem(); }
    void Draw(TCanvas& canvas, const TRect& r, const TOwnerDrawState& state) const override
    {
        DrawCommandItem(canvas, r, state);
    }

    // The screen point of the entry's top-left corner in the first visible
    // menu showing it; the pointer's position when none shows it.
    QPoint ScreenTopLeft() const;

private:
    std::string caption_;
    QPointer<TCommandMenu> subMenu_;
};

// A colour entry: glyph, a swatch of Color (red with a white "L" for the
// layer's default colour -255, a silver outline while disabled) and the
// caption, 22 pixels high. Its submenu holds the 50-cell palette; a pick
// there (also a cancelled "More Colors") closes the menus and calls
// OnColorPick with the entry's colour.
class TColorMnItem : public TCommandMenuItem {
    Q_OBJECT
public:
    explicit TColorMnItem(QObject* parent = nullptr);

    TColor Color() const { return color_; }
    // Checks the palette cell of Color and keeps it.
    void SetColor(TColor color);
    // The palette in the submenu.
    TColorPopUp& Palette() const { return *palette_; }

    std::function<void(TColor color)> OnColorPick;

    TSize MeasureCommandItem() const override;
    void DrawCommandItem(TCanvas& canvas, const TRect& r, const TOwnerDrawState& state) const override;

private:
    TColor color_ = 0;
    TColorPopUp* palette_ = nullptr; // owned by the submenu's widget action
};

class TOptionsMenuItem;

// One option in an options entry's submenu: its glyph and, with captions,
// the option's text; its value is the option's number.
class TOptionsChildItem : public TOwnerDrawnAction {
    Q_OBJECT
public:
    TOptionsChildItem(TOptionsMenuItem& owner, int index, int32_t value, const std::string& hint);

    int Index() const { return index_; }
    int32_t Value() const { return value_; }
    const std::string& Hint() const { return hint_; }

    TSize Measure() const override;
    void Draw(TCanvas& canvas, const TRect& r, const TOwnerDrawState& state) const override;

private:
    TOptionsMenuItem& owner_;
    int index_;
    int32_t value_;
    std::string hint_;
};

// An options entry: the glyph of the option whose number is Value and the
// caption, 22 pixels high; its submenu holds one entry per option (no
// column breaks). A pick there calls OnPick with the option's number and
// position.
class TOptionsMenuItem : public TCommandMenuItem {
    Q_OBJECT
public:
    // Options are the option texts as stored (see OptionText.h); Glyphs one
    // per option, empty bitmaps for none. Both are copied.
    TOptionsMenuItem(QObject* parent, bool showCaptions, std::vector<std::string> options,
                     std::vector<TBitmap> glyphs);

    uint8_t Value() const { return value_; }
    int32_t Position() const { return position_; }
    // Value := Value; every child is unchecked, those whose number equals it
    // checked (the last one kept as CheckedItem). A value that no option
    // carries checks nothing.
    void SetValue(uint8_t value);
    TOptionsChildItem* CheckedItem() const { return checkedItem_; }

    bool ShowCaptions() const { return showCaptions_; }
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    const std::vector<std::string>& Options() const { return options_; }
    const std::vector<TBitmap>& Glyphs() const { return glyphs_; }

    int ChildCount() const { return static_cast<int>(children_.size()); }
    TOptionsChildItem* Child(int index) const;
    // What a click on a child does.
    void PickChild(int index);

    std::function<void(uint8_t value, uint8_t position)> OnPick;

    TSize MeasureCommandItem() const override;
    void DrawCommandItem(TCanvas& canvas, const TRect& r, const TOwnerDrawState& state) const override;

private:
    bool showCaptions_;
    std::vector<std::string> options_;
    std::vector<TBitmap> glyphs_;
    int cellWidth_ = 4;
    int cellHeight_ = 22;
    uint8_t value_ = 0;
    int32_t position_ = 0;
    std::vector<TOptionsChildItem*> children_; // owned by the submenu
    TOptionsChildItem* checkedItem_ = nullptr;
};

// A menu whose owner-drawn entries draw themselves (through CommandMenuStyle).
class TCommandMenu : public QMenu {
    Q_OBJECT
public:
    explicit TCommandMenu(QWidget* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

// The one style of the command menus.
QStyle& CommandMenuStyle();

// Closes every open pop-up menu (what a pick in a submenu's widget does).
void CloseOpenMenus();

} // namespace orvane
