#include "platform/Canvas.h"

#include "platform/Bitmap.h"
#include "platform/Round.h"

namespace orvane {

double PenWidthFactor = 1.0;

void TPen::SetWidth(int width)
{
    width_ = PenWidthFactor > 1.0 ? Round(width * PenWidthFactor) : width;
}

void TCanvas::Draw(int32_t x, int32_t y, const TBitmap& src)
{
    StretchBlt(x, y, src.Width(), src.Height(), src, 0, 0, src.Width(), src.Height(), SRCCOPY);
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& src)
{
    StretchBlt(dest.Left, dest.Top, dest.Width(), dest.Height(), src, 0, 0, src.Width(), src.Height(), SRCCOPY);
}

} // namespace orvane
