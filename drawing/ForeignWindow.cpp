/*
 * Lets a view draw into another window, either on a canvas found by its id or on a picture kept
 * here. With a picture, Canvas sizes it to the window, and Update requests the repaint in which
 * the event filter shows it.
 */
#include "drawing/ForeignWindow.h"

#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace orvane {

TForeignWindow::TForeignWindow(QWidget* window, THandle canvas) : window_(window), canvas_(canvas)
{
    if (canvas_ == 0 && window_)
        window_->installEventFilter(this);
}

TForeignWindow::~TForeignWindow()
{
    if (window_)
        window_->removeEventFilter(this);
}

TCanvas* TForeignWindow::Canvas()
{
    if (!window_)
        return nullptr;
    // A given canvas that has gone yields null; there is no falling back to the picture.
    if (canvas_ != 0)
        return HandleRegistry::Find<TCanvas>(canvas_);
    const int w = std::max(1, window_->width()), h = std::max(1, window_->height());
    if (!picture_)
        picture_ = std::make_unique<TBitmap>(w, h, pf32bit);
    else
        picture_->SetSize(w, h);
    return &picture_->Canvas();
}

void TForeignWindow::Update()
{
    if (window_)
        window_->update();
}

bool TForeignWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == window_.data() && picture_) {
        QPainter painter(window_.data());
        painter.drawImage(0, 0, picture_->Image());
        // Stops the event here, so the window's own painting does not cover the picture.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvane
