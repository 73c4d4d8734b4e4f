/*
 * Carries the drawing calls that work the same on every backend: they reduce to StretchBlt,
 * TransparentBlt, Rectangle and Ellipse, which the concrete canvas supplies.
 */
#include "platform/Canvas.h"

#include "platform/Bitmap.h"
#include "platform/Round.h"

namespace orvane {

double PenWidthFactor = 1.0;

void TPen::SetWidth(int width)
{
    // The scaling happens once, as the width is set: with a factor of 2 a width of 3 is stored as
    // 6, and a later change of the factor leaves it at 6.
    width_ = PenWidthFactor > 1.0 ? Round(width * PenWidthFactor) : width;
}

void TCanvas::Draw(int32_t x, int32_t y, const TBitmap& src)
{
    if (src.Empty())
        return;
    if (src.Transparent())
        TransparentBlt(x, y, src.Width(), src.Height(), src, 0, 0, src.Width(), src.Height(), src.TransparentColor());
    else
        StretchBlt(x, y, src.Width(), src.Height(), src, 0, 0, src.Width(), src.Height(), copyMode_);
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& src)
{
    if (src.Empty())
        return;
    // Extents in 64 bits: a rectangle across the whole range has no 32-bit width.
    const int64_t w = int64_t(dest.Right) - dest.Left, h = int64_t(dest.Bottom) - dest.Top;
    // The transfers take 32-bit extents, so a wider box is skipped, not wrapped by the casts
    // below. Negative extents pass through, as they mirror the picture.
    if (w < INT32_MIN || w > INT32_MAX || h < INT32_MIN || h > INT32_MAX)
        return;
    if (src.Transparent())
        TransparentBlt(dest.Left, dest.Top, int32_t(w), int32_t(h), src, 0, 0, src.Width(), src.Height(),
                       src.TransparentColor());
    else
        StretchBlt(dest.Left, dest.Top, int32_t(w), int32_t(h), src, 0, 0, src.Width(), src.Height(), copyMode_);
}

void TCanvas::Rectangles(const TRect* boxes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Rectangle(boxes[i].Left, boxes[i].Top, boxes[i].Right, boxes[i].Bottom);
}

void TCanvas::Ellipses(const TRect* boxes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Ellipse(boxes[i].Left, boxes[i].Top, boxes[i].Right, boxes[i].Bottom);
}

} // namespace orvane
