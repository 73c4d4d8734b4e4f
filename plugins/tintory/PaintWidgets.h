#pragma once
// The paint editor's own widgets: the paint box that shows the canvas and
// takes the tools' mouse input, the layer grid, and the brush grid.

#include <QWidget>

namespace orvane::paint {

class TPaintEditor;

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(TPaintEditor& editor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TPaintEditor& editor_;
};

// One row per layer, top layer first: the eye in column 0 (a click shows or
// hides the layer), a thumbnail and the name in column 1 (a press selects
// the row; dragging it onto another row moves the layer there).
class TLayerGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int RowHeight = 35;
    static constexpr int EyeColumn = 25;
    static constexpr int NameColumn = 204;

    explicit TLayerGrid(TPaintEditor& editor);
    int RowAt(int y) const { return y / RowHeight; }
    QSize sizeHint() const override;
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TPaintEditor& editor_;
    bool armed_ = false;
    bool dragging_ = false;
    QPoint press_;
};

// 8 columns x 4 rows of 22-pixel cells, one brush each.
class TBrushGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int Cell = 22;
    explicit TBrushGrid(TPaintEditor& editor);
    QSize sizeHint() const override { return QSize(8 * Cell, 4 * Cell); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TPaintEditor& editor_;
};

} // namespace orvane::paint
