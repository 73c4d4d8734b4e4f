/*
 * Connects three custom-drawn widgets to TPaintEditor, which holds the state they show. The paint
 * box passes its painting and mouse input straight on, while the layer grid and the brush grid
 * draw themselves from the editor's layer stack and brush cell and write clicks back. The widgets
 * hold the editor by reference, so it must outlive them, and layers_ must be set before the paint
 * box is resized or the layer grid is measured or painted. A layer drag spans press, move and
 * release, tracked by two flags in the grid.
 */
#include "plugins/tintory/PaintWidgets.h"

#include "plugins/tintory/PaintEditor.h"
#include "platform/Round.h"

#include <QMouseEvent>
#include <QPainter>

namespace orvane::paint {

TPaintBox::TPaintBox(TPaintEditor& editor) : editor_(editor)
{
    setObjectName("paintBox");
    // Without tracking, Qt sends moves only while a button is down, and the editor would get no
    // hover position.
    setMouseTracking(true);
    setMinimumSize(200, 200);
    setFocusPolicy(Qt::ClickFocus);
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    editor_.paintView(p);
}

void TPaintBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        editor_.mouseDown(e->position().toPoint(), e->modifiers());
}

void TPaintBox::mouseMoveEvent(QMouseEvent* e)
{
    // A move event has no button of its own, so the buttons held down tell the editor whether this
    // is a drag or a hover.
    editor_.mouseMove(e->position().toPoint(), e->modifiers(), e->buttons() & Qt::LeftButton);
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        editor_.mouseUp(e->position().toPoint(), e->modifiers());
}

void TPaintBox::resizeEvent(QResizeEvent*)
{
    // A new size shifts the middle of the view, so the editor is asked to centre again on the
    // canvas midpoint, given in canvas pixels.
    editor_.requestRecentre(QPoint(editor_.layers_->Width() / 2, editor_.layers_->Height() / 2));
}

TLayerGrid::TLayerGrid(TPaintEditor& editor) : editor_(editor)
{
    setObjectName("layerGrid");
    setMinimumWidth(EyeColumn + NameColumn);
}

QSize TLayerGrid::sizeHint() const
{
    // An empty stack still gets the height of one row, 35 pixels.
    return QSize(EyeColumn + NameColumn, std::max(1, editor_.layers_->Count()) * RowHeight);
}

void TLayerGrid::Refresh()
{
    setMinimumHeight(std::max(1, editor_.layers_->Count()) * RowHeight);
    update();
}

void TLayerGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const TLayerStack& layers = *editor_.layers_;
    const int selected = layers.CurrentIndex();
    for (int row = 0; row < layers.Count(); ++row) {
        const TPaintLayer& l = layers.At(row);
        const int top = row * RowHeight;
        const QRect eye(0, top, EyeColumn, RowHeight);
        const QRect name(EyeColumn, top, NameColumn, RowHeight);
        const bool sel = row == selected;
        p.fillRect(eye, sel ? Qt::red : Qt::white);
        p.fillRect(name, sel ? Qt::red : Qt::white);
        if (l.Visible) {
            // The eye: an almond with its pupil, 16 x 16.
            const QRect e(eye.left() + 2, top + 4, 16, 16);
            p.setPen(sel ? Qt::white : Qt::black);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(e.adjusted(0, 4, 0, -4));
            p.setBrush(sel ? Qt::white : Qt::black);
            p.drawEllipse(e.center(), 2, 2);
        }
        // The thumbnail, fitted into 30 x 30 keeping the aspect ratio.
        const int w = l.Bitmap.width(), h = l.Bitmap.height();
        // An empty bitmap has no thumbnail, and the test also keeps the divisions below from
        // dividing by zero. The longer side becomes 30: a 300 x 100 layer gives 30 x 10, set 10
        // pixels lower to sit centred. The minimum of 1 keeps a very thin layer visible.
        if (w > 0 && h > 0) {
            int tw = 30, th = 30;
            if (w >= h)
                th = std::max(1, Round(double(h) / w * 30));
            else
                tw = std::max(1, Round(double(w) / h * 30));
            const QRect thumb(name.left() + 2 + (30 - tw) / 2, top + 2 + (30 - th) / 2, tw, th);
            p.drawImage(thumb, l.Bitmap);
        }
        p.setPen(sel ? Qt::white : Qt::black);
        p.drawText(QPoint(name.left() + 36, top + 4 + fontMetrics().ascent()), QString::fromStdString(l.Name));
        p.setPen(Qt::black);
        p.drawLine(0, top + RowHeight - 1, width(), top + RowHeight - 1);
    }
}

void TLayerGrid::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    const int row = RowAt(at.y());
    if (row < 0 || row >= editor_.layers_->Count())
        return;
    // The eye column returns before the drag is armed, so a press there neither selects the row
    // nor starts a move.
    if (at.x() < EyeColumn) {
        TPaintLayer& l = editor_.layers_->At(row);
        l.Visible = !l.Visible;
        update();
        editor_.recompose();
        return;
    }
    editor_.SelectLayerRow(row);
    armed_ = true;
    dragging_ = false;
    press_ = at;
}

void TLayerGrid::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    if (armed_ && !dragging_ && std::abs(at.x() - press_.x()) >= 3 && std::abs(at.y() - press_.y()) > 2)
        dragging_ = true;
}

void TLayerGrid::mouseReleaseEvent(QMouseEvent* e)
{
    // A plain click leaves dragging_ false and so moves no layer.
    if (dragging_)
        editor_.DropLayerOnRow(RowAt(e->position().toPoint().y()));
    armed_ = dragging_ = false;
}

TBrushGrid::TBrushGrid(TPaintEditor& editor) : editor_(editor)
{
    setObjectName("brushGrid");
    setFixedSize(sizeHint());
}

void TBrushGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 8; ++col) {
            const QRect cell(col * Cell, row * Cell, Cell, Cell);
            const bool sel = col == editor_.brushColumn_ && row == editor_.brushRow_;
            p.fillRect(cell, sel ? Qt::red : Qt::white);
            const TBrushShape b = BrushOfCell(col, row);
            // The one-pixel pen makes the drawn shape one pixel larger than its rectangle, hence
            // Size - 1. The largest brush, 18, starts 2 pixels into the 22-pixel cell.
            const QRect shape(cell.left() + (Cell - b.Size) / 2, cell.top() + (Cell - b.Size) / 2, b.Size - 1, b.Size - 1);
            p.setPen(QColor(100, 100, 255));
            p.setBrush(QColor(100, 100, 255));
            if (b.Round)
                p.drawEllipse(shape);
            else
                p.drawRect(shape);
        }
    }
}

void TBrushGrid::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    editor_.brushColumn_ = std::clamp(at.x() / Cell, 0, 7);
    editor_.brushRow_ = std::clamp(at.y() / Cell, 0, 3);
    update();
}

} // namespace orvane::paint
