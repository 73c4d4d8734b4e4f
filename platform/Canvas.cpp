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
    StretchDraw(Rect(x, y, x + src.Width(), y + src.Height()), src);
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& src)
{
    if (src.Empty())
        return;
    if (src.Transparent())
        TransparentBlt(dest.Left, dest.Top, dest.Width(), dest.Height(), src, 0, 0, src.Width(), src.Height(),
                       src.TransparentColor());
    else
        StretchBlt(dest.Left, dest.Top, dest.Width(), dest.Height(), src, 0, 0, src.Width(), src.Height(),
                   copyMode_);
}

} // namespace orvane
