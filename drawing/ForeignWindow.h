#pragma once
// A window of the program that a view draws into instead of its own
// surface. It draws either on a canvas its owner gave (by registry id, looked
// up at every use, so a canvas that went away is never touched) or on a
// picture of the window's size that the window then shows in place of its
// own painting.

#include "platform/Handles.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace orvane {

class TBitmap;
class TCanvas;

class TForeignWindow : public QObject {
    Q_OBJECT
public:
    TForeignWindow(QWidget* window, THandle canvas);
    ~TForeignWindow() override;

    // Null once the window is gone.
    QWidget* Window() const { return window_.data(); }
    // The canvas to draw on: the given one while it lives, else the window's
    // picture; null when neither is there.
    TCanvas* Canvas();
    // Shows what was drawn on the window's picture.
    void Update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    THandle canvas_ = 0;
    std::unique_ptr<TBitmap> picture_;
};

} // namespace orvane
