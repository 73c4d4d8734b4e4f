#include "widgets/RollUp.h"

#include "widgets/CaptionForm.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>
#include <qdrawutil.h>

namespace orvane {

namespace {

// The rolled-up edge runs across the top of the form's client area, where
// the form's controls would paint over anything the form paints itself: it
// is drawn by this see-through widget lying above them.
class TRolledEdge : public QWidget {
public:
    TRolledEdge(QWidget* form, std::function<void(QPainter&)> paint) : QWidget(form), paint_(std::move(paint))
    {
        setObjectName(QStringLiteral("RolledEdge"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paint_(painter);
    }

private:
    std::function<void(QPainter&)> paint_;
};

} // namespace

TQVRoller::TQVRoller(QObject* owner)
{
    auto* form = qobject_cast<TCaptionForm*>(owner);
    if (!form)
        throw ERollerError(SRollerOwnerNotForm);
    setParent(form);
    form_ = form;
    Hook();
}

TQVRoller::~TQVRoller()
{
    delete edge_.data();
    Unhook();
}

void TQVRoller::Hook()
{
    if (!form_)
        throw ERollerError(SRollerOwnerNotForm);
    form_->installEventFilter(this);
    unhooked_ = false;
}

void TQVRoller::Unhook()
{
    if (unhooked_)
        return;
    unhooked_ = true;
    // The form may be in its destructor (the roller is its child): reach it
    // as the QObject it still is, not as a TCaptionForm.
    if (QObject* owner = parent())
        owner->removeEventFilter(this);
}

QRect TQVRoller::ButtonRect() const
{
    // Follows the form's width and caption buttons.
    return form_ ? form_->CaptionSlot(form_->CaptionButtonCount()) : QRect();
}

int TQVRoller::RolledUpHeight() const
{
    if (!form_)
        return 0;
    return form_->CaptionHeight() + form_->FrameWidth() + remainHeight_ + 3;
}

void TQVRoller::SetEnabled(bool value)
{
    if (enabled_ == value)
        return;
    enabled_ = value;
    RepaintButton();
}

void TQVRoller::SetVisible(bool value)
{
    visible_ = value;
    if (form_)
        // Shown: the button; hidden: the caption paints over its place.
        form_->update(ButtonRect().adjusted(-CaptionMetrics().SizingFrame, 0, 0, 0));
}

void TQVRoller::SetRemainHeight(int value)
{
    remainHeight_ = value;
    if (roller_ && form_)
        ApplyRegion(form_->width());
}

void TQVRoller::ApplyRegion(int width)
{
    if (!form_)
        return;
    form_->setMask(QRegion(0, 0, width, RolledUpHeight()));
    if (!edge_)
        edge_ = new TRolledEdge(form_, [this](QPainter& painter) { PaintRolledEdge(painter); });
    edge_->setGeometry(0, 0, width, RolledUpHeight());
    edge_->raise();
    edge_->show();
    edge_->update();
}

void TQVRoller::SetRoller(bool value)
{
    if (!enabled_ || value == roller_ || !form_)
        return;
    roller_ = value;
    if (roller_) {
        ApplyRegion(form_->width());
        if (OnRoller)
            OnRoller(this, mdRollUp);
    } else {
        form_->clearMask();
        if (edge_)
            edge_->hide();
        if (OnRoller)
            OnRoller(this, mdRollDown);
    }
    form_->update();
}

void TQVRoller::RepaintButton()
{
    if (form_ && visible_)
        form_->update(ButtonRect());
}

namespace {

// The two arrows of the button, the button's rectangle at the origin
// (right and bottom exclusive); A is the offset of the pass (and of a
// pushed button).
void drawArrows(QPainter& painter, int L, int T, int R, int B, int a, bool rolled)
{
    const int x1 = L + a + 4;
    const int xm = (R + L + 2 * a - 2) / 2;
    const int x3 = 2 * xm - x1;
    const int ym = (T + B + 2 * a) / 2;
    // Upper arrow, pointing up.
    const QPolygon up({QPoint(x1, ym - 2), QPoint(xm, T + a + 2), QPoint(x3, ym - 2)});
    // Lower arrow, pointing down.
    const QPolygon down({QPoint(x1, ym), QPoint(xm, ym + xm - x1), QPoint(x3, ym)});
    const QPolygon& filled = rolled ? down : up;
    painter.drawPolygon(filled);
    // The other arrow is an open chevron two pixels thick.
    if (!rolled) {
        painter.drawPolyline(QPolygon({down[0], down[1], QPoint(x3 + 1, ym - 1)}));
        painter.drawPolyline(QPolygon({QPoint(x1 + 1, ym), QPoint(xm, down[1].y() - 1), QPoint(x3 + 1, ym - 1)}));
    } else {
        painter.drawPolyline(QPolygon({up[0], up[1], QPoint(x3 + 1, ym - 1)}));
        painter.drawPolyline(QPolygon({QPoint(x1 + 1, ym - 2), QPoint(xm, up[1].y() + 1), QPoint(x3 + 1, ym - 1)}));
    }
}

} // namespace

void TQVRoller::PaintButton(QPainter& painter)
{
    const QRect place = ButtonRect();
    if (place.isEmpty() || !visible_)
        return;
    painter.save();
    painter.translate(place.topLeft());
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPalette pal = form_->palette();
    const int w = place.width(), h = place.height();
    qDrawWinButton(&painter, QRect(0, 0, w, h), pal, pressed_, &pal.brush(QPalette::Button));
    const int push = pressed_ ? 1 : 0;
    if (enabled_) {
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::black);
        drawArrows(painter, 0, 0, w, h, push, roller_);
    } else {
        painter.setPen(QPen(Qt::white, 0));
        painter.setBrush(Qt::white);
        drawArrows(painter, 0, 0, w, h, 1 + push, roller_);
        painter.setPen(QPen(pal.color(QPalette::Dark), 0));
        painter.setBrush(QColor(128, 128, 128));
        drawArrows(painter, 0, 0, w, h, push, roller_);
    }
    painter.restore();
}

void TQVRoller::PaintRolledEdge(QPainter& painter)
{
    if (!form_)
        return;
    const int w = form_->width();
    const int h = RolledUpHeight();
    const QPalette pal = form_->palette();
    // A line in the face colour from (1, h - 3) up to the right side.
    painter.setPen(pal.color(QPalette::Button));
    painter.drawLine(1, h - 3, w - 2, h - 3);
    // A raised edge on the left, right and bottom sides of (0, 0, w, h), in
    // the colours of the form's own frame: outer ring light on the left,
    // shadow on the right and bottom; inner ring midlight and dark.
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(0, 0, 0, h - 2);
    painter.setPen(pal.color(QPalette::Midlight));
    painter.drawLine(1, 1, 1, h - 3);
    painter.setPen(pal.color(QPalette::Shadow));
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawLine(1, h - 2, w - 2, h - 2);
    painter.drawLine(w - 2, 1, w - 2, h - 2);
}

bool TQVRoller::eventFilter(QObject* watched, QEvent* event)
{
    // Compared as QObjects: events still reach the filter while the form is
    // being destroyed, when it is no longer a TCaptionForm.
    if (watched != parent() || !visible_ || form_.isNull())
        return false;
    switch (event->type()) {
    case QEvent::Paint: {
        if (painting_)
            return false;
        // The form paints its frame and caption first, then the button goes on top.
        painting_ = true;
        QApplication::sendEvent(form_, event);
        painting_ = false;
        QPainter painter(form_);
        PaintButton(painter);
        return true;
    }
    case QEvent::Resize: {
        const int w = static_cast<QResizeEvent*>(event)->size().width();
        if (roller_)
            ApplyRegion(w);
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (ButtonRect().contains(mouse->position().toPoint())) {
            pressed_ = true;
            tracking_ = true;
            if (enabled_)
                RepaintButton();
            return true;
        }
        RepaintButton();
        return false;
    }
    case QEvent::MouseMove: {
        if (!tracking_)
            return false;
        const bool inside = ButtonRect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (inside != pressed_) {
            pressed_ = inside;
            if (enabled_)
                RepaintButton();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        pressed_ = false;
        const bool wasTracking = tracking_;
        tracking_ = false;
        if (!wasTracking)
            return false;
        if (ButtonRect().contains(mouse->position().toPoint()))
            SetRoller(!roller_);
        if (enabled_)
            RepaintButton();
        return true;
    }
    default:
        return false;
    }
}

} // namespace orvane
