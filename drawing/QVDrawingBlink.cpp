// The selection blink: a 400 ms timer shows and hides the handles made to
// blink. The phase lives in the document (handles are made again on every
// repaint and take it from there).

#include "drawing/QVDrawing.h"

#include "drawing/Guard.h"
#include "figures/ModPoint.h"

#include <QTimer>

namespace orvane {

void TQVDrawing::StartBlink()
{
    blinkPaused_ = false;
    if (!blinkTimer_) {
        blinkTimer_ = new QTimer(this);
        blinkTimer_->setInterval(BlinkInterval);
        connect(blinkTimer_, &QTimer::timeout, this, [this] { Guarded([this] { BlinkTimerTick(); }); });
    }
    blinkTimer_->start();
}

void TQVDrawing::StopBlink()
{
    if (blinkTimer_)
        blinkTimer_->stop();
    blinkHidden_ = false;
    for (TModPoint* handle : ModPoints())
        if (handle->Blink)
            handle->Visible = true;
    ReDrawSelectionPoints();
}

bool TQVDrawing::IsBlinking() const
{
    return blinkTimer_ && blinkTimer_->isActive();
}

void TQVDrawing::ResumeBlink()
{
    if (!blinkPaused_)
        return;
    blinkPaused_ = false;
    StartBlink();
}

void TQVDrawing::BlinkTimerTick()
{
    if (!hasFocus()) {
        StopBlink();
        blinkPaused_ = true;
        return;
    }
    blinkPaused_ = false;
    blinkHidden_ = !blinkHidden_;
    for (TModPoint* handle : ModPoints())
        if (handle->Blink)
            handle->Visible = !blinkHidden_;
    // No OnSelectionChange for a tick; a lock set before stays set.
    const bool locked = LockSelChange;
    LockSelChange = true;
    try {
        ReDrawSelectionPoints();
    } catch (...) {
        LockSelChange = locked;
        throw;
    }
    LockSelChange = locked;
}

void TQVDrawing::ActivateSurface()
{
    TQVDrawBox::ActivateSurface();
    ResumeBlink();
}

} // namespace orvane
