/*
 * Shows options as a pop-up of entries in columns and reports the one picked by mouse or keyboard.
 * The constructor parses the option texts into items and lays them out once; painting, hit testing
 * and key movement then work from the stored rectangles and column numbers. Mouse and keys move a
 * single highlighted index, and both kinds of pick end in Click, which hides the pop-up, updates
 * the checked entry and calls OnPick. The widget is kept after hiding, so Popup can show it again.
 */
#include "widgets/OptionsPopUp.h"

#include "platform/QtCanvas.h"
#include "widgets/MenuPaint.h"
#include "widgets/OptionText.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace orvane {

TOptionsPopUp::TOptionsPopUp(QWidget* owner, bool showCaptions, std::vector<std::string> options,
                             std::vector<TBitmap> glyphs)
    : QWidget(owner, Qt::Popup), showCaptions_(showCaptions), options_(std::move(options)),
      glyphs_(std::move(glyphs))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Moves must arrive with no button held, or the highlight would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Gives every option a glyph slot, empty if need be, so that DrawItem can index glyphs_ by
    // item.
    glyphs_.resize(options_.size());
    // The first glyph sets the cell size for the whole pop-up; an empty one leaves the defaults.
    if (!glyphs_.empty() && !glyphs_.front().Empty()) {
        cellWidth_ = glyphs_.front().Width();
        cellHeight_ = glyphs_.front().Height();
    }
    for (size_t i = 0; i < options_.size(); ++i) {
        const int index = static_cast<int>(i);
        const TOptionEntry entry = ParseOptionText(options_[i], index);
        TOptionsPopUpItem item;
        item.Index = index;
        item.Caption = std::to_string(index);
        item.Tag = entry.Value;
        item.Hint = entry.Caption;
        item.Break = entry.Break;
        items_.push_back(item);
    }
    // A separate pass, because checked_ points into items_ and a push_back could move the items.
    // For the same reason items_ must not grow or shrink later.
    for (TOptionsPopUpItem& item : items_) {
        item.Checked = item.Tag == int32_t(value_);
        if (item.Checked)
            checked_ = &item;
    }
    // Needs the cell size and the items, so it comes after both.
    layout();
    resize(sizeHint());
}

TOptionsPopUp::~TOptionsPopUp() = default;

TSize TOptionsPopUp::MeasureItem(int index) const
{
    if (index < 0 || index >= ItemCount())
        return {};
    int width = cellWidth_;
    if (showCaptions_)
        width += ItemTextWidth(items_[size_t(index)].Hint) + 8;
    // Leaves 6 pixels above and below the glyph, matching the offset in DrawItem: a 16-pixel glyph
    // makes a 28-pixel row.
    return {width, cellHeight_ + 12};
}

void TOptionsPopUp::layout()
{
    // Columns: an entry with Break starts a new one; each column is as wide
    // as its widest entry.
    rects_.assign(items_.size(), TRect{});
    columnOf_.assign(items_.size(), 0);
    int left = Margin, top = Margin, columnWidth = 0, bottom = Margin, column = 0;
    size_t columnStart = 0;
    // Widens the finished column's entries to its widest one, so that highlight and hit testing
    // cover the full column width. It runs at a break and once more for the last column.
    auto closeColumn = [&](size_t end) {
        for (size_t k = columnStart; k < end; ++k)
            rects_[k].Right = rects_[k].Left + columnWidth;
    };
    for (size_t i = 0; i < items_.size(); ++i) {
        // A break on the first entry is ignored, since it would leave an empty column in front.
        if (items_[i].Break && i > 0) {
            closeColumn(i);
            left += columnWidth + BarWidth;
            top = Margin;
            columnWidth = 0;
            columnStart = i;
            ++column;
        }
        const TSize s = MeasureItem(static_cast<int>(i));
        rects_[i] = {left, top, left + s.cx, top + s.cy};
        columnOf_[i] = column;
        columnWidth = std::max(columnWidth, static_cast<int>(s.cx));
        top += s.cy;
        // Keeps the lowest edge of any column, because the last column may be shorter than an
        // earlier one.
        bottom = std::max(bottom, top);
    }
    closeColumn(items_.size());
    size_ = QSize(left + columnWidth + Margin, bottom + Margin);
}

QSize TOptionsPopUp::sizeHint() const
{
    return size_.isValid() && !size_.isEmpty() ? size_ : QSize(2 * Margin, 2 * Margin);
}

void TOptionsPopUp::SetValue(uint8_t value)
{
    // Cleared first, so that a value no entry carries leaves nothing checked. When several entries
    // share the value, all are checked and checked_ keeps the last.
    checked_ = nullptr;
    for (TOptionsPopUpItem& item : items_) {
        item.Checked = item.Tag == int32_t(value);
        if (item.Checked)
            checked_ = &item;
    }
    value_ = value;
    update();
}

void TOptionsPopUp::Click(int index)
{
    if (index < 0 || index >= ItemCount())
        return;
    // Hidden before OnPick runs, so the handler does not find the pop-up still open. Picking the
    // entry that is already checked calls OnPick too.
    hide();
    if (checked_)
        checked_->Checked = false;
    SetValue(static_cast<uint8_t>(items_[size_t(index)].Tag));
    position_ = static_cast<uint8_t>(index);
    if (OnPick)
        OnPick(value_, position_);
}

void TOptionsPopUp::Popup(int x, int y)
{
    // Forgets the highlight of the last showing, so that the first arrow key starts at the checked
    // entry.
    highlighted_ = -1;
    resize(sizeHint());
    move(x, y);
    show();
    setFocus(Qt::PopupFocusReason);
}

TRect TOptionsPopUp::ItemRect(int index) const
{
    return index >= 0 && index < ItemCount() ? rects_[size_t(index)] : TRect{};
}

int TOptionsPopUp::ItemAt(int x, int y) const
{
    for (size_t i = 0; i < rects_.size(); ++i) {
        const TRect& r = rects_[i];
        // Right and bottom are excluded, so a point on the border of two entries belongs to one
        // only. Margins and the gaps between columns give -1.
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
            return static_cast<int>(i);
    }
    return -1;
}

void TOptionsPopUp::DrawItem(TCanvas& canvas, int index, const TRect& r, bool selected) const
{
    if (index < 0 || index >= ItemCount())
        return;
    const TOptionsPopUpItem& item = items_[size_t(index)];
    FillBox(canvas, r, clMenu);
    const TRect inner{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
    if (item.Checked) {
        FillBox(canvas, inner, clCheckedItem);
        DrawEdge(canvas, inner, TEdge::SunkenOuter);
    }
    // Uses the same rectangle as the sunken edge, so on a checked entry the raised edge replaces
    // it while the grey fill stays.
    if (selected)
        DrawEdge(canvas, inner, TEdge::RaisedInner);
    const TBitmap& glyph = glyphs_[size_t(index)];
    if (!glyph.Empty())
        canvas.Draw(r.Left + 6, r.Top + 6, TransparentGlyph(glyph));
    if (showCaptions_)
        DrawItemText(canvas, r.Left + cellWidth_ + 12, r.Top + 6, item.Hint, true);
}

void TOptionsPopUp::paintEvent(QPaintEvent*)
{
    const QSize size = this->size();
    if (size.isEmpty())
        return;
    // The off-screen image is reused until the widget's size changes; painting there first avoids
    // flicker.
    if (buffer_.size() != size)
        buffer_ = QImage(size, QImage::Format_RGB32);
    {
        TQtCanvas canvas(buffer_);
        FillBox(canvas, {0, 0, size.width(), size.height()}, clMenu);
        for (int i = 0; i < ItemCount(); ++i) {
            DrawItem(canvas, i, rects_[size_t(i)], i == highlighted_);
            // The bar is a dark and a light pixel in the middle of the gap: with a BarWidth of 6
            // and an entry starting at 30, the gap is 24 to 29 and the bar takes 26 and 27.
            if (items_[size_t(i)].Break && i > 0) {
                // The bar before a new column.
                const int x = rects_[size_t(i)].Left - BarWidth / 2 - 1;
                FillBox(canvas, {x, Margin, x + 1, size.height() - Margin}, clBtnShadow);
                FillBox(canvas, {x + 1, Margin, x + 2, size.height() - Margin}, clBtnHighlight);
            }
        }
        // Drawing on the buffer has to be finished before the painter below copies it to the
        // widget.
        canvas.EndPaint();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, buffer_);
}

void TOptionsPopUp::setHighlighted(int index)
{
    // Mouse moves within one entry end here and cause no repaint.
    if (index == highlighted_)
        return;
    highlighted_ = index;
    update();
}

void TOptionsPopUp::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    setHighlighted(ItemAt(p.x(), p.y()));
}

void TOptionsPopUp::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // An open pop-up also receives presses outside itself; such a press closes it without a pick.
    if (!rect().contains(p)) {
        hide();
        return;
    }
    setHighlighted(ItemAt(p.x(), p.y()));
}

void TOptionsPopUp::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const QPoint p = event->position().toPoint();
    // The entry under the pointer at release counts, not the one pressed, so a press can be
    // dragged to another entry. A release over no entry leaves the pop-up open.
    const int index = ItemAt(p.x(), p.y());
    if (index >= 0)
        Click(index);
}

void TOptionsPopUp::keyPressEvent(QKeyEvent* event)
{
    const int count = ItemCount();
    // With nothing highlighted, the first arrow key only lands on the checked entry, or on the
    // first if none is checked; the next one moves.
    auto start = [&] { return checked_ ? checked_->Index : 0; };
    switch (event->key()) {
    case Qt::Key_Up:
        // Adding count keeps the remainder from going negative: with 4 entries, Up from 0 gives 3
        // % 4 = 3, the last entry.
        if (count)
            setHighlighted(highlighted_ < 0 ? start() : (highlighted_ + count - 1) % count);
        break;
    case Qt::Key_Down:
        if (count)
            setHighlighted(highlighted_ < 0 ? start() : (highlighted_ + 1) % count);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (count) {
            if (highlighted_ < 0) {
                setHighlighted(start());
                break;
            }
            // The entry of the neighbouring column nearest in height.
            const int column = columnOf_[size_t(highlighted_)] + (event->key() == Qt::Key_Left ? -1 : 1);
            const int y = rects_[size_t(highlighted_)].Top;
            int best = -1;
            for (int i = 0; i < count; ++i)
                if (columnOf_[size_t(i)] == column
                    && (best < 0
                        || std::abs(rects_[size_t(i)].Top - y) < std::abs(rects_[size_t(best)].Top - y)))
                    best = i;
            // Beyond the first or last column no entry matches, so the highlight stays put instead
            // of wrapping. On equal distance the strict comparison above keeps the upper entry.
            if (best >= 0)
                setHighlighted(best);
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (highlighted_ >= 0)
            Click(highlighted_);
        break;
    case Qt::Key_Escape: hide(); break;
    // Returns before accept, leaving keys not handled here to QWidget.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void TOptionsPopUp::leaveEvent(QEvent*)
{
    // Without a highlight, Enter and Space pick nothing once the pointer has left.
    setHighlighted(-1);
}

bool TOptionsPopUp::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Over a gap or an entry without a hint, a tip still showing from another entry is taken
        // away.
        const int index = ItemAt(help->pos().x(), help->pos().y());
        if (index >= 0 && !items_[size_t(index)].Hint.empty())
            QToolTip::showText(help->globalPos(), QString::fromStdString(items_[size_t(index)].Hint), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace orvane
