/*
 * Shows a grid of colour swatches and reports the one chosen by mouse or keyboard. The items are
 * filled once in the constructor; after that highlighted_ follows the pointer and the arrow keys,
 * while checked_ and color_ hold the choice. ItemRect and ItemAt map between an item's index and
 * its place, and painting, hit testing and tooltips rely on them. A mouse release and the
 * confirming keys meet in Click, which dismisses the palette before a dialog can open and calls
 * OnColorSelect last.
 */
#include "widgets/ColorPopup.h"

#include "platform/Canvas.h"
#include "platform/QtCanvas.h"
#include "platform/Round.h"

#include <QColorDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include <algorithm>

namespace orvane {

namespace {

// The system colours an owner-drawn menu item uses.
constexpr TColor clMenu = TColor(0x80000004);
// These system colour values go through ColorToRGB before they are used to fill.
constexpr TColor clBtnShadow = TColor(0x80000010);
constexpr TColor clBtnHighlight = TColor(0x80000014);
constexpr TColor cl3DDkShadow = TColor(0x80000015);
constexpr TColor cl3DLight = TColor(0x80000016);

// Sets the whole brush state it depends on, since the canvas keeps its brush from one drawing step
// to the next. Right and bottom are exclusive.
void fillBox(TCanvas& canvas, int l, int t, int r, int b, TColor color)
{
    canvas.Brush().Bitmap.reset();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = color;
    canvas.FillRect({l, t, r, b});
}

// A sunken edge (outer and inner bevel) on the border of R.
void drawSunkenEdge(TCanvas& canvas, const TRect& r)
{
    const TColor outerTopLeft = ColorToRGB(clBtnShadow), outerBottomRight = ColorToRGB(clBtnHighlight);
    const TColor innerTopLeft = ColorToRGB(cl3DDkShadow), innerBottomRight = ColorToRGB(cl3DLight);
    // Draws a frame one pixel wide. Bottom and right come last, so the top-right and bottom-left
    // corners take the bottomRight colour. The size test skips the inner ring when the rectangle
    // has no room for it.
    auto ring = [&](const TRect& q, TColor topLeft, TColor bottomRight) {
        if (q.Right - q.Left < 1 || q.Bottom - q.Top < 1)
            return;
        fillBox(canvas, q.Left, q.Top, q.Right, q.Top + 1, topLeft);           // top
        fillBox(canvas, q.Left, q.Top, q.Left + 1, q.Bottom, topLeft);         // left
        fillBox(canvas, q.Left, q.Bottom - 1, q.Right, q.Bottom, bottomRight); // bottom
        fillBox(canvas, q.Right - 1, q.Top, q.Right, q.Bottom, bottomRight);   // right
    };
    ring(r, outerTopLeft, outerBottomRight);
    ring({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, innerTopLeft, innerBottomRight);
}

} // namespace

TColorPopUp::TColorPopUp(QWidget* owner, bool embedded)
    : QWidget(owner, embedded ? Qt::Widget : Qt::Popup), embedded_(embedded)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The index runs down the columns, so with 10 rows item 10 starts the second column and has
    // the caption "1" again.
    for (int i = 0; i < ColorPaletteCount; ++i) {
        TColorPopUpItem& item = items_[static_cast<size_t>(i)];
        item.Index = i;
        item.Caption = std::to_string(i % ColorPaletteRows + 1);
        item.Tag = ColorPaletteCells[static_cast<size_t>(i)];
        item.Hint = ColorPaletteHint(i);
        item.Break = ColorPaletteBreaksColumn(i);
    }
    // checked_ points into items_, a fixed array, so the pointer stays valid as long as the widget
    // lives. The starting check mark does not set color_.
    checked_ = &items_[ColorPaletteInitialCell];
    checked_->Checked = true;
    resize(sizeHint());
}

TColorPopUp::~TColorPopUp() = default;

QSize TColorPopUp::sizeHint() const
{
    // With 5 columns of 10 and items of 18 by 16 pixels this gives 94 by 164.
    return {2 * Margin + ColorPaletteColumns * ItemWidth, 2 * Margin + ColorPaletteRows * ItemHeight};
}

// A colour that is not in the palette, such as one mixed in a dialog, leaves checked_ null but is
// still kept in color_.
void TColorPopUp::SetColor(TColor color)
{
    checked_ = nullptr;
    for (TColorPopUpItem& item : items_) {
        item.Checked = item.Tag == color;
        if (item.Checked)
            checked_ = &item;
    }
    color_ = color;
    update();
}

bool TColorPopUp::runColorDialog(TColor& color)
{
    if (ColorDialog)
        return ColorDialog(color);
    // A dialog of the pop-up's own, released when it closes.
    QPointer<QColorDialog> dialog = new QColorDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const TColor rgb = ColorToRGB(color);
    dialog->setCurrentColor(QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
    const bool ok = dialog->exec() == QDialog::Accepted;
    if (ok && dialog) {
        const QColor c = dialog->selectedColor();
        color = RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                    static_cast<uint8_t>(c.blue()));
    }
    return ok;
}

void TColorPopUp::Click(int index)
{
    if (index < 0 || index >= ColorPaletteCount)
        return;
    // The pop-up goes away first, so that it does not stay open behind a modal dialog; an embedded
    // palette leaves this to OnDismiss.
    if (!embedded_)
        hide();
    if (OnDismiss)
        OnDismiss();
    TColorPopUpItem& item = items_[static_cast<size_t>(index)];
    if (item.Tag == clMoreColors) {
        // The dialog works on a copy, so cancelling leaves color_ and the check mark as they were.
        // OnColorSelect below is still called, with the unchanged colour.
        TColor chosen = color_;
        if (runColorDialog(chosen)) {
            if (checked_)
                checked_->Checked = false;
            SetColor(chosen);
        }
    } else {
        if (checked_)
            checked_->Checked = false;
        item.Checked = true;
        checked_ = &item;
        color_ = item.Tag;
    }
    update();
    // The sender is the item that was clicked. After "More Colors" it need not be the checked one,
    // so take the colour from the second argument.
    if (OnColorSelect)
        OnColorSelect(item, color_);
}

void TColorPopUp::Popup(int x, int y)
{
    // Without a highlight, the first arrow key goes to the checked item.
    highlighted_ = -1;
    resize(sizeHint());
    move(x, y);
    show();
    // The arrow keys work only while the pop-up has the keyboard focus.
    setFocus(Qt::PopupFocusReason);
}

TRect TColorPopUp::ItemRect(int index) const
{
    if (index < 0 || index >= ColorPaletteCount)
        return {};
    // Item 23 with 10 rows is column 2, row 3, which gives the rectangle 38, 50, 56, 66.
    const int column = index / ColorPaletteRows, row = index % ColorPaletteRows;
    const int l = Margin + column * ItemWidth, t = Margin + row * ItemHeight;
    return {l, t, l + ItemWidth, t + ItemHeight};
}

int TColorPopUp::ItemAt(int x, int y) const
{
    // Tested before the division, because integer division rounds towards zero: x = 1 would give
    // (1 - 2) / 18 = 0 and so hit the first column.
    if (x < Margin || y < Margin)
        return -1;
    const int column = (x - Margin) / ItemWidth, row = (y - Margin) / ItemHeight;
    if (column >= ColorPaletteColumns || row >= ColorPaletteRows)
        return -1;
    // The inverse of ItemRect: the point 40, 55 falls in column 2, row 3 and gives 23.
    return column * ColorPaletteRows + row;
}

void TColorPopUp::DrawItem(TCanvas& canvas, int index, const TRect& r, bool selected) const
{
    if (index < 0 || index >= ColorPaletteCount)
        return;
    const TColorPopUpItem& item = items_[static_cast<size_t>(index)];

    fillBox(canvas, r.Left, r.Top, r.Right, r.Bottom, ColorToRGB(clMenu));

    const TPaletteSwatch swatch = ColorPaletteSwatch(item.Tag);
    const TRect inner{r.Left + 1, r.Top + 2, r.Right - 1, r.Bottom - 2};
    // The highlighted swatch fills the whole item, one pixel wider on the left and right and two
    // taller at top and bottom than a normal one.
    const TRect box = selected ? r : inner;
    canvas.Pen().Color = clBlack;
    canvas.Pen().Style = psSolid;
    canvas.Pen().Mode = pmCopy;
    canvas.Pen().SetRawWidth(1);
    canvas.Brush().Bitmap.reset();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = swatch.Color;
    canvas.Rectangle(box.Left, box.Top, box.Right, box.Bottom);

    if (item.Checked)
        drawSunkenEdge(canvas, inner);

    if (swatch.Letter) {
        // At 96 dots per inch the height set below is 7 * 96 / 72 = 9.33, rounded to -9.
        canvas.Font().Name = "Tahoma";
        // 7 points at the device's resolution, as a character height.
        canvas.Font().Height = -Round(7.0 * canvas.DpiY() / 72.0);
        canvas.Font().Width = 0;
        canvas.Font().Escapement = 0;
        canvas.Font().Orientation = 0;
        canvas.Font().Style = fsBold;
        canvas.Font().Color = clWhite;
        canvas.SetBkMode(TRANSPARENT);
        TRect text = inner;
        // DrawText gets a null-terminated string, so the single character is followed by a zero.
        const char letter[2] = {swatch.Letter, 0};
        canvas.DrawText(letter, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void TColorPopUp::paintEvent(QPaintEvent*)
{
    const QSize size = this->size();
    // The buffer is kept between paints and made anew only when the size changes; its whole
    // content is redrawn on each paint.
    if (buffer_.size() != size)
        buffer_ = QImage(size, QImage::Format_RGB32);
    {
        // The inner block ends the canvas's life before the image is copied to the widget.
        TQtCanvas canvas(buffer_);
        fillBox(canvas, 0, 0, size.width(), size.height(), ColorToRGB(clMenu));
        for (int i = 0; i < ColorPaletteCount; ++i)
            DrawItem(canvas, i, ItemRect(i), i == highlighted_);
        canvas.EndPaint();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, buffer_);
}

void TColorPopUp::setHighlighted(int index)
{
    // Mouse moves within one item end here without a repaint.
    if (index == highlighted_)
        return;
    highlighted_ = index;
    update();
}

void TColorPopUp::moveHighlight(int dColumn, int dRow)
{
    if (highlighted_ < 0) {
        // With nothing highlighted, an arrow key shows the starting point and does not move yet.
        setHighlighted(checked_ ? checked_->Index : 0);
        return;
    }
    int column = highlighted_ / ColorPaletteRows, row = highlighted_ % ColorPaletteRows;
    // The count is added before the remainder because % keeps the sign in C++. Left from column 0
    // gives (0 - 1 + 5) % 5 = 4, so the highlight wraps round within its row.
    column = (column + dColumn + ColorPaletteColumns) % ColorPaletteColumns;
    row = (row + dRow + ColorPaletteRows) % ColorPaletteRows;
    setHighlighted(column * ColorPaletteRows + row);
}

void TColorPopUp::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    setHighlighted(ItemAt(p.x(), p.y()));
}

void TColorPopUp::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A Qt pop-up also receives presses made outside it, so the position has to be tested.
    if (!rect().contains(p)) {
        // A press outside closes the pop-up, as a menu does.
        if (!embedded_)
            hide();
        return;
    }
    setHighlighted(ItemAt(p.x(), p.y()));
}

void TColorPopUp::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const QPoint p = event->position().toPoint();
    const int index = ItemAt(p.x(), p.y());
    // A release on the margin or outside the grid chooses nothing.
    if (index >= 0)
        Click(index);
}

void TColorPopUp::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up: moveHighlight(0, -1); break;
    case Qt::Key_Down: moveHighlight(0, 1); break;
    case Qt::Key_Left: moveHighlight(-1, 0); break;
    case Qt::Key_Right: moveHighlight(1, 0); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (highlighted_ >= 0)
            Click(highlighted_);
        break;
    case Qt::Key_Escape:
        // The base class leaves the key unaccepted in an embedded palette, so it can reach the
        // menu that holds it.
        if (embedded_) {
            QWidget::keyPressEvent(event);
            return;
        }
        hide();
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void TColorPopUp::leaveEvent(QEvent*)
{
    setHighlighted(-1);
}

bool TColorPopUp::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = ItemAt(help->pos().x(), help->pos().y());
        if (index >= 0 && !items_[static_cast<size_t>(index)].Hint.empty())
            QToolTip::showText(help->globalPos(),
                               QString::fromStdString(items_[static_cast<size_t>(index)].Hint), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace orvane
