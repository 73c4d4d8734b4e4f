#pragma once
// The paint box the drawing view draws on: a plain child widget that reports
// painting, the mouse (presses, releases, moves, clicks, double clicks, the
// wheel), the pointer leaving it and a middle-button double click through
// events, so that the view handles all its input in one place. It never
// paints on its own: its OnPaint handler copies the owner's picture.

#include "drawing/ViewTypes.h"

#include <QWidget>

#include <functional>

class QMimeData;
class QPainter;

namespace orvane {

// The type of the drag data that carries a block file name (UTF-8) from a
// block preview to a drawing surface.
inline constexpr char BlockMimeType[] = "application/x-orvane-block-file";

class TPaintBoxExt : public QWidget {
    Q_OBJECT
public:
    using TPaintEvent = std::function<void(TPaintBoxExt* sender, QPainter& painter)>;
    using TMouseEvent =
        std::function<void(QObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
    using TMouseMoveEvent = std::function<void(QObject* sender, TShiftState shift, int x, int y)>;
    // Delta in wheel units (120 a notch, positive away from the user);
    // MousePos in the control's own pixels. Handled stops the event here.
    using TMouseWheelEvent =
        std::function<void(QObject* sender, TShiftState shift, int delta, TPoint mousePos, bool& handled)>;
    using TDragDropEvent = std::function<void(QObject* sender, QObject* source, int x, int y)>;
    using TDragOverEvent = std::function<void(QObject* sender, QObject* source, int x, int y,
                                              TDragOverState state, bool& accept)>;
    using TEndDragEvent = std::function<void(QObject* sender, QObject* target, int x, int y)>;
    using TStartDragEvent = std::function<void(QObject* sender, QObject*& dragObject)>;

    explicit TPaintBoxExt(QWidget* parent = nullptr);

    TPaintEvent OnPaint;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnMiddleDblClick;
    TMouseWheelEvent OnMouseWheel;
    TDragDropEvent OnDragDrop;
    TDragOverEvent OnDragOver;
    TEndDragEvent OnEndDrag;
    TStartDragEvent OnStartDrag;

    // The number of the cursor shown over the control (Cursors.h).
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    // The cursor a drag from this control shows.
    TCursor DragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor cursor) { dragCursor_ = cursor; }
    // The data of the drag being handled by OnDragOver or OnDragDrop (null
    // outside those events).
    const QMimeData* DragData() const { return dragData_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Asks OnDragOver whether the drag may drop here.
    void dragOver(QDragMoveEvent& event, TDragOverState state);
    const QMimeData* dragData_ = nullptr;
    QObject* dragSource_ = nullptr;
    TPoint dragPoint_{0, 0};
    TCursor cursor_ = 0;
    TCursor dragCursor_ = -12;
    // A left press began here and has not been released: its release clicks.
    bool clicked_ = false;
};

} // namespace orvane
