// The places where the drawing aids (grid, guides, pointer feedback,
// snapping, the detail window) join the view's painting and input. The view
// itself draws none of them.

#include "drawing/QVDrawBox.h"

namespace orvane {

void TQVDrawBox::PaintGrid(TCanvas&) {}

void TQVDrawBox::PaintGuides() {}

void TQVDrawBox::PaintCenterGuide(TCanvas&) {}

void TQVDrawBox::PaintPageGuides(TCanvas&) {}

void TQVDrawBox::DrawTraceCross(int32_t x, int32_t y)
{
    if (Locked)
        return;
    TraceY = y;
    TraceX = x;
    OldSnapMarkX = SnapMarkX;
    OldSnapMarkY = SnapMarkY;
}

void TQVDrawBox::DetailWheelZoom(int) {}

void TQVDrawBox::SnapCursorPoint(double&, double&)
{
    SnapMarkX = SnapMarkY = NoMark;
}

void TQVDrawBox::SnapPoint(double&, double&) {}

} // namespace orvane
