/*
 * Draws a window frame and caption by hand on a frameless widget and turns mouse input on the
 * caption into window actions. The border style and the icon bits drive the geometry: frame width,
 * caption height and button places are computed from them on demand, so painting and hit testing
 * agree. A press stores the button in pressed_, mouse moves keep pressedInside_ current, and the
 * release carries out the action. The client widget is not in a Qt layout, so layoutClient has to
 * run after a change of size or border style.
 */
#include "widgets/CaptionForm.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <qdrawutil.h>

namespace orvane {

const TCaptionMetrics& CaptionMetrics()
{
    // Built on the first call; callers may hold the reference until the program exits.
    static const TCaptionMetrics metrics;
    return metrics;
}

TCaptionForm::TCaptionForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("Client"));
    client_->setAutoFillBackground(true);
    // close() then hides the form and keeps the object, so it can be shown again and its owner
    // decides when to delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    layoutClient();
}

TCaptionForm::~TCaptionForm() = default;

void TCaptionForm::SetBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style;
    // The window keeps its outer size here, so a style with another frame or caption makes
    // Client() larger or smaller.
    layoutClient();
    update();
}

void TCaptionForm::SetBorderIcons(int icons)
{
    borderIcons_ = icons;
    update();
}

int TCaptionForm::FrameWidth() const
{
    const TCaptionMetrics& m = CaptionMetrics();
    switch (borderStyle_) {
    case bsNone:
        return 0;
    case bsSizeable:
    case bsSizeToolWin:
        return m.SizingFrame;
    default:
        return m.FixedFrame;
    }
}

int TCaptionForm::CaptionHeight() const
{
    if (borderStyle_ == bsNone)
        return 0;
    const TCaptionMetrics& m = CaptionMetrics();
    return ToolWindowBorder() ? m.SmallCaptionHeight : m.CaptionHeight;
}

QRect TCaptionForm::CaptionRect() const
{
    if (borderStyle_ == bsNone)
        return {};
    const int f = FrameWidth();
    return QRect(f, f, width() - 2 * f, CaptionHeight());
}

void TCaptionForm::SetClientSize(int w, int h)
{
    const int f = FrameWidth();
    // Turns the client size into the outer size for the current style. With bsDialog, 100 by 50
    // becomes 106 by 75: 3 pixels of frame on both sides, plus 19 for the caption. Set the border
    // style first, or the result is for the old one.
    resize(w + 2 * f, h + 2 * f + CaptionHeight());
}

void TCaptionForm::layoutClient()
{
    const int f = FrameWidth();
    const int top = f + CaptionHeight();
    // A window smaller than its frame gives a client of size 0, not a negative one. With bsDialog
    // and a height of 20, top is 22 and 20 - 22 - 3 is clamped to 0.
    client_->setGeometry(f, top, std::max(0, width() - 2 * f), std::max(0, height() - top - f));
}

// Has to agree with buttonRect about which buttons exist, because paintEvent takes the count as
// the first slot without a button.
int TCaptionForm::CaptionButtonCount() const
{
    if (borderStyle_ == bsNone || !(borderIcons_ & biSystemMenu))
        return 0;
    int count = 1;
    if (ToolWindowBorder())
        return count;
    if (borderIcons_ & biMinimize)
        ++count;
    if ((borderIcons_ & biMaximize) && borderStyle_ == bsSizeable)
        ++count;
    // Help takes the place beside close only when neither minimise nor maximise was counted.
    if (count == 1 && (borderIcons_ & biHelp))
        ++count;
    return count;
}

// Slots lie bw + 2 pixels apart, counted from the right edge, and the slot number is not checked
// against the button count.
QRect TCaptionForm::CaptionSlot(int slot) const
{
    if (borderStyle_ == bsNone)
        return {};
    const TCaptionMetrics& m = CaptionMetrics();
    const int f = FrameWidth();
    const bool small = ToolWindowBorder();
    const int bw = small ? m.SmallButtonWidth : m.CaptionButtonWidth;
    const int bh = small ? m.SmallButtonHeight : m.CaptionButtonHeight;
    const int top = f + 2;
    const int right = width() - (f + 2) - slot * (bw + 2);
    // QRect's corner points are inclusive. For bsDialog at width 200, slot 0 runs from x 179 to
    // 194 and y 5 to 18, so 16 by 14; slot 1 starts at x 159.
    return QRect(QPoint(right - bw + 2, top), QPoint(right - 1, top + bh - 4 - 1));
}

// Walks the slots from the right and skips buttons that are not shown. On a bsSizeable form with
// close, minimise and maximise, maximise gets slot 1 and minimise slot 2; without maximise,
// minimise moves to slot 1.
QRect TCaptionForm::buttonRect(TCaptionButton button) const
{
    if (CaptionButtonCount() == 0)
        return {};
    // From the right: close, then maximise, minimise (or help).
    int slot = 0;
    if (button == cbClose)
        return CaptionSlot(slot);
    ++slot;
    if (ToolWindowBorder())
        return {};
    const bool max = (borderIcons_ & biMaximize) && borderStyle_ == bsSizeable;
    if (button == cbMaximize)
        return max ? CaptionSlot(slot) : QRect();
    if (max)
        ++slot;
    if (button == cbMinimize)
        return (borderIcons_ & biMinimize) ? CaptionSlot(slot) : QRect();
    if (button == cbHelp)
        return (CaptionButtonCount() == 2 && !(borderIcons_ & biMinimize) && !max && (borderIcons_ & biHelp))
                   ? CaptionSlot(slot)
                   : QRect();
    return {};
}

QRect TCaptionForm::CloseButtonRect() const { return buttonRect(cbClose); }
QRect TCaptionForm::MinimizeButtonRect() const { return buttonRect(cbMinimize); }
QRect TCaptionForm::MaximizeButtonRect() const { return buttonRect(cbMaximize); }
QRect TCaptionForm::HelpButtonRect() const { return buttonRect(cbHelp); }

TCaptionForm::TCaptionButton TCaptionForm::buttonAt(const QPoint& p) const
{
    // A button that is not shown has an empty rectangle, which contains no point, so it cannot be
    // hit.
    for (TCaptionButton b : {cbClose, cbMinimize, cbMaximize, cbHelp})
        if (buttonRect(b).contains(p))
            return b;
    return cbNone;
}

void TCaptionForm::paintEvent(QPaintEvent*)
{
    if (borderStyle_ == bsNone)
        return;
    QPainter painter(this);
    const QPalette pal = palette();
    const QRect whole = rect();
    qDrawWinPanel(&painter, whole, pal, false, &pal.brush(QPalette::Button));

    const QRect caption = CaptionRect();
    const bool active = isActiveWindow();
    QLinearGradient gradient(caption.topLeft(), caption.topRight());
    gradient.setColorAt(0, active ? QColor(0, 0, 128) : QColor(128, 128, 128));
    gradient.setColorAt(1, active ? QColor(16, 132, 208) : QColor(192, 192, 192));
    painter.fillRect(caption, gradient);

    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(ToolWindowBorder() ? 10 : 11);
    painter.setFont(font);
    painter.setPen(active ? Qt::white : QColor(212, 208, 200));
    int textRight = caption.right() - 4;
    // The title ends before the slot after the last button, which keeps that slot clear for an
    // extra button. For bsDialog at width 200 with close alone, slot 1 starts at 159 and the text
    // limit is 157.
    if (CaptionButtonCount() > 0)
        textRight = CaptionSlot(CaptionButtonCount()).left() - 2;
    painter.drawText(QRect(caption.left() + 3, caption.top(), textRight - caption.left() - 3, caption.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, windowTitle());

    for (TCaptionButton b : {cbClose, cbMinimize, cbMaximize, cbHelp}) {
        const QRect r = buttonRect(b);
        if (r.isEmpty())
            continue;
        const bool sunken = pressed_ == b && pressedInside_;
        qDrawWinButton(&painter, r, pal, sunken, &pal.brush(QPalette::Button));
        const int d = sunken ? 1 : 0;
        // The symbol area shifts by one pixel right and down while the button is sunken; a 16 by
        // 14 button leaves 8 by 8 for it.
        const QRect g = r.adjusted(4 + d, 3 + d, -4 + d, -3 + d);
        painter.setPen(QPen(Qt::black, 2));
        switch (b) {
        case cbClose:
            painter.drawLine(g.topLeft(), g.bottomRight());
            painter.drawLine(g.topRight(), g.bottomLeft());
            break;
        case cbMinimize:
            painter.drawLine(g.left(), g.bottom(), g.right() - 2, g.bottom());
            break;
        case cbMaximize:
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(g);
            painter.drawLine(g.left(), g.top() + 1, g.right(), g.top() + 1);
            break;
        case cbHelp:
            painter.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
            break;
        default:
            break;
        }
    }
}

void TCaptionForm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || borderStyle_ == bsNone) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    pressed_ = buttonAt(p);
    pressedInside_ = pressed_ != cbNone;
    if (pressed_ != cbNone) {
        update();
        return;
    }
    // A native window is needed to start the move; from then on the window system handles the
    // drag.
    if (CaptionRect().contains(p) && windowHandle())
        windowHandle()->startSystemMove();
}

void TCaptionForm::mouseMoveEvent(QMouseEvent* event)
{
    // The held button pops up when the pointer leaves it and sinks again on return; the repaint is
    // asked for only when that changes.
    if (pressed_ != cbNone) {
        const bool inside = buttonRect(pressed_).contains(event->position().toPoint());
        if (inside != pressedInside_) {
            pressedInside_ = inside;
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void TCaptionForm::mouseReleaseEvent(QMouseEvent* event)
{
    // The pressed state is copied and cleared before the action runs, so the form is already back
    // to rest when it is closed or minimised.
    const TCaptionButton button = pressed_;
    const bool inside = button != cbNone && buttonRect(button).contains(event->position().toPoint());
    pressed_ = cbNone;
    pressedInside_ = false;
    if (button == cbNone) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    update();
    // Releasing outside the pressed button cancels the click.
    if (!inside)
        return;
    switch (button) {
    case cbClose:
        close();
        break;
    case cbMinimize:
        showMinimized();
        break;
    case cbMaximize:
        isMaximized() ? showNormal() : showMaximized();
        break;
    default:
        break;
    }
}

void TCaptionForm::resizeEvent(QResizeEvent* event)
{
    layoutClient();
    QWidget::resizeEvent(event);
}

void TCaptionForm::changeEvent(QEvent* event)
{
    // The caption's colours depend on activation and its text on the title, and both are painted
    // here, so either change needs a repaint.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowTitleChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace orvane
