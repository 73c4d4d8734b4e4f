#pragma once
// The options pop-up of an option button: one owner-drawn entry per option
// (its glyph and, with captions, its text), laid out in columns that the
// options marked with ">" start. Each entry carries the option's number
// (OptionText.h) as its value. It works like a menu: a click (or Return /
// Enter / Space on the highlighted entry) picks the entry and closes the
// pop-up, the arrow keys move the highlight, Escape closes it without a pick.
// A pick checks the entry and calls OnPick with its value and position.

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Types.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvane {

class TCanvas;

struct TOptionsPopUpItem {
    int Index = 0;       // position in the strip
    std::string Caption; // the position in decimal
    int32_t Tag = 0;     // the option's value: its number, else its position
    std::string Hint;    // the option's caption (without its marks)
    bool Break = false;  // starts a new column
    bool Checked = false;
};

class TOptionsPopUp : public QWidget {
public:
    // Options are the option texts as stored; Glyphs one per option (empty
    // bitmaps for none). Both are copied: later changes of the strip are
    // not seen.
    TOptionsPopUp(QWidget* owner, bool showCaptions, std::vector<std::string> options,
                  std::vector<TBitmap> glyphs);
    ~TOptionsPopUp() override;

    uint8_t Value() const { return value_; }
    uint8_t Position() const { return position_; }
    // Every entry is unchecked, those whose value equals Value checked (the
    // last one kept); Value := Value. Raises nothing.
    void SetValue(uint8_t value);
    TOptionsPopUpItem* CheckedItem() const { return checked_; }

    bool ShowCaptions() const { return showCaptions_; }
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }

    std::function<void(uint8_t value, uint8_t position)> OnPick;

    int ItemCount() const { return static_cast<int>(items_.size()); }
    TOptionsPopUpItem& Item(int index) { return items_.at(size_t(index)); }
    const TOptionsPopUpItem& Item(int index) const { return items_.at(size_t(index)); }

    // Picks an entry, as a click on it does (the pop-up closes first).
    void Click(int index);
    // Shows the pop-up with its top-left corner at the global point.
    void Popup(int x, int y);
    int Highlighted() const { return highlighted_; }

    static constexpr int Margin = 2;
    // The room between two columns, with a line down its middle.
    static constexpr int BarWidth = 6;
    // Each entry's rectangle in the pop-up; the entry at a point (-1: none).
    TRect ItemRect(int index) const;
    int ItemAt(int x, int y) const;
    // The entry's size as measured: CellWidth (plus its hint's width and 8
    // with captions) by CellHeight + 12.
    TSize MeasureItem(int index) const;
    // Owner drawing of one entry on Canvas into R.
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
    void layout();
    void setHighlighted(int index);

    bool showCaptions_;
    std::vector<std::string> options_;
    std::vector<TBitmap> glyphs_;
    std::vector<TOptionsPopUpItem> items_;
    std::vector<TRect> rects_;
    std::vector<int> columnOf_;
    QSize size_;
    int cellWidth_ = 4;
    int cellHeight_ = 22;
    uint8_t value_ = 0;
    uint8_t position_ = 0;
    TOptionsPopUpItem* checked_ = nullptr;
    int highlighted_ = -1;
    QImage buffer_;
};

} // namespace orvane
