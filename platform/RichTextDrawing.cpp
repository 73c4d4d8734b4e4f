#include "platform/RichTextDrawing.h"

#include "platform/Bitmap.h"
#include "platform/QtCanvas.h"
#include "platform/RichText.h"
#include "platform/Round.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane {

namespace {

// Largest picture (pixels) composed off the canvas for a canvas that cannot
// take the layout directly; a bigger rectangle is composed smaller and
// stretched.
constexpr double MaxComposedPixels = double(1 << 24);

// Key colour of the composed rich text: left out when the picture is put on
// the canvas, so the text keeps whatever lies under it.
constexpr TColor ComposeKey = 0x00FE01FE;

// Width or height of an edge pair, held within the integer range.
int32_t Extent(int32_t from, int32_t to)
{
    return int32_t(std::clamp<int64_t>(int64_t(to) - from, INT32_MIN, INT32_MAX));
}

// The part of Rect the canvas can still paint (all of it on a device
// without bounds, such as a metafile being recorded).
TRect PaintablePart(TCanvas& canvas, const TRect& rect)
{
    TRect part = rect;
    TRect clip;
    if (canvas.GetClipBox(clip) > NULLREGION) {
        part.Left = std::max(part.Left, clip.Left);
        part.Top = std::max(part.Top, clip.Top);
        part.Right = std::min(part.Right, clip.Right);
        part.Bottom = std::min(part.Bottom, clip.Bottom);
    }
    const TSize size = canvas.Size();
    const XFORM xf = canvas.WorldTransform();
    const bool identity = xf == XFORM{};
    if (size.cx > 0 && size.cy > 0 && identity) {
        part.Left = std::max(part.Left, 0);
        part.Top = std::max(part.Top, 0);
        part.Right = std::min(part.Right, size.cx);
        part.Bottom = std::min(part.Bottom, size.cy);
    }
    return part;
}

} // namespace

void DrawRichTextOn(const TRichEdit98& edit, TCanvas& canvas, const TRect& rect)
{
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
        return;
    const QRectF target(rect.Left, rect.Top, double(rect.Right) - rect.Left,
                        double(rect.Bottom) - rect.Top);
    const double dpi = canvas.DpiY() > 0 ? canvas.DpiY() : 96;
    if (auto* qc = dynamic_cast<TQtCanvas*>(&canvas)) {
        // The layout goes straight onto the painter, in the canvas's
        // transform and clip.
        QPainter& painter = qc->Painter();
        painter.save();
        edit.Render(painter, target, dpi);
        painter.restore();
        return;
    }
    // Any other canvas (a recorder) gets the visible part as a picture,
    // its background left out.
    const TRect part = PaintablePart(canvas, rect);
    if (part.Right <= part.Left || part.Bottom <= part.Top)
        return;
    const double w = double(part.Right) - part.Left;
    const double h = double(part.Bottom) - part.Top;
    const double f = std::min(1.0, std::sqrt(MaxComposedPixels / (w * h)));
    const int iw = std::max(1, Round(std::ceil(w * f)));
    const int ih = std::max(1, Round(std::ceil(h * f)));
    // Laid out on the key colour in whole pixels: smooth edges would blend
    // into the key and show as a fringe of its colour.
    QImage image(iw, ih, QImage::Format_RGB32);
    image.fill(QColor(GetRValue(ComposeKey), GetGValue(ComposeKey), GetBValue(ComposeKey)));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.scale(f, f);
        painter.translate(-double(part.Left), -double(part.Top));
        edit.RenderAliased(painter, target, dpi);
    }
    // Kept in the 32 bits it was composed in (a format bitmaps hold as it
    // is): a recorder writes its pixels without converting the whole picture
    // twice first.
    const TBitmap picture(std::move(image));
    canvas.TransparentBlt(part.Left, part.Top, Extent(part.Left, part.Right), Extent(part.Top, part.Bottom),
                          picture, 0, 0, iw, ih, ComposeKey);
}

} // namespace orvane
