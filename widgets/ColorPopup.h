#pragma once
// The colour pop-up of the pen and brush colour pickers: an owner-drawn
// palette menu of 50 swatches in 5 columns of 10 (the palette table of
// ColorPalette.h): "Layer Default" first, the 48 fixed colours, "More Colors"
// last, which opens a colour dialog.
//
// It works like a menu: a click (button released over an item) or Return /
// Enter / Space on the highlighted item chooses it and closes the pop-up;
// the arrow keys move the highlight through the grid, Escape closes it
// without a choice. After every choice OnColorSelect is called with the item
// and the pop-up's Color.
//
// Made embedded, the same palette is a plain child widget (the colour
// submenu of a menu holds one): a choice then calls OnDismiss, so that the
// holder closes its menus, before the colour dialog opens and the choice is
// reported.

#include "platform/Types.h"
#include "render/ColorPalette.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

namespace orvane {

class TCanvas;

// One item of the pop-up.
struct TColorPopUpItem {
    int Index = 0;           // 0 .. 49, in menu order
    std::string Caption;     // its number within its group, "1" .. "10"
    TColor Tag = 0;          // its colour value (clLayerDefault, clMoreColors or a colour)
    std::string Hint;        // "Layer Default", "More Colors" or empty
    bool Break = false;      // starts a new column
    bool Checked = false;
};

class TColorPopUp : public QWidget {
public:
    explicit TColorPopUp(QWidget* owner = nullptr, bool embedded = false);
    ~TColorPopUp() override;

    // The colour last chosen or set; 0 at creation.
    TColor Color() const { return color_; }
    // The item carrying the check mark (null when none does).
    TColorPopUpItem* CheckedItem() const { return checked_; }

    // Called after every choice, with the chosen item and Color.
    std::function<void(TColorPopUpItem& Sender, TColor Color)> OnColorSelect;

    // The colour dialog of "More Colors": shows Color, returns true with the
    // colour confirmed, false when cancelled. By default a modal colour
    // dialog owned by the pop-up; tests put their own in place.
    std::function<bool(TColor& Color)> ColorDialog;

    // Called first on every choice: a pop-up window hides itself, an
    // embedded palette leaves closing to this.
    std::function<void()> OnDismiss;
    bool Embedded() const { return embedded_; }

    // Unchecks every item, checks every item whose tag is Color (the last of
    // them becomes CheckedItem) and stores Color; raises no event.
    void SetColor(TColor Color);

    static constexpr int ItemCount() { return ColorPaletteCount; }
    TColorPopUpItem& Item(int index) { return items_.at(static_cast<size_t>(index)); }
    const TColorPopUpItem& Item(int index) const { return items_.at(static_cast<size_t>(index)); }

    // Chooses an item, as a click on it does (the pop-up closes first).
    void Click(int index);

    // Shows the pop-up with its top-left corner at the global point.
    void Popup(int x, int y);

    // The highlighted item, -1 when none.
    int Highlighted() const { return highlighted_; }

    // Layout: each item's rectangle in the pop-up, and the item at a point
    // (-1 when none). An item is as high as it measures (16 pixels) and as wide
    // as it measures (2 pixels) plus the menu's check-mark column.
    static constexpr int CheckMarkWidth = 16;
    static constexpr int ItemWidth = ColorPaletteCellWidth + CheckMarkWidth;
    static constexpr int ItemHeight = ColorPaletteCellHeight;
    static constexpr int Margin = 2;
    TRect ItemRect(int index) const;
    int ItemAt(int x, int y) const;

    // Owner drawing of one item on Canvas into R.
    void DrawItem(TCanvas& canvas, int index, const TRect& r, bool selected) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setHighlighted(int index);
    void moveHighlight(int dColumn, int dRow);
    bool runColorDialog(TColor& color);

    std::array<TColorPopUpItem, ColorPaletteCount> items_;
    bool embedded_ = false;
    TColor color_ = 0;
    TColorPopUpItem* checked_ = nullptr;
    int highlighted_ = -1;
    QImage buffer_;
};

} // namespace orvane
