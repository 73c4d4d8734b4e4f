// Rendering engine: foreign content on the canvas. Rich text laid out into a
// rectangle, embedded objects drawn from their last picture, and the
// device-independent stretched copy of a bitmap used when printing.

#include "render/DrawEngine.h"

#include "platform/Bitmap.h"
#include "platform/Metafile.h"
#include "platform/MetafilePlayer.h"
#include "platform/OleContainer.h"
#include "platform/RichTextDrawing.h"
#include "platform/Round.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace orvane {

namespace {

// Width or height of an edge pair, held within the integer range.
int32_t Extent(int32_t from, int32_t to)
{
    return int32_t(std::clamp<int64_t>(int64_t(to) - from, INT32_MIN, INT32_MAX));
}

TRect NormalisedRect(double x1, double y1, double x2, double y2)
{
    return {Round(std::min(x1, x2)), Round(std::min(y1, y2)), Round(std::max(x1, x2)),
            Round(std::max(y1, y2))};
}

// Both corners of a rectangle through the engine's page mapping.
void ConvertCorners(const TQVDrawEngine& engine, double& x1, double& y1, double& x2, double& y2)
{
    double z = 0;
    engine.ConvertPoint(x1, y1, z);
    z = 0;
    engine.ConvertPoint(x2, y2, z);
}

} // namespace

void TQVDrawEngine::DrawRichText(const TRichEdit98* edit, TCanvas& canvas, double x1, double y1,
                                 double x2, double y2, bool convert)
{
    if (convert)
        ConvertCorners(*this, x1, y1, x2, y2);
    if (edit == nullptr)
        return;
    DrawRichTextOn(*edit, canvas, NormalisedRect(x1, y1, x2, y2));
}

void TQVDrawEngine::DrawOleObject(const TMFSOle* ole, TCanvas& canvas, double x1, double y1,
                                  double x2, double y2, bool convert)
{
    if (convert)
        ConvertCorners(*this, x1, y1, x2, y2);
    if (ole == nullptr)
        return;
    // The container draws the object's last picture stretched into the
    // rectangle, or a frame naming the object when it has none; nothing of
    // the object is run.
    ole->Draw(canvas, NormalisedRect(x1, y1, x2, y2));
}

void StretchBitmapBits(TCanvas& canvas, const TRect& rect, const TBitmap& bitmap, uint32_t rop)
{
    if (bitmap.Empty())
        return;
    // The device-independent copy: 24 bits per pixel, whatever the source.
    TBitmap bits(bitmap);
    if (bits.PixelFormat() != pf24bit)
        bits.SetPixelFormat(pf24bit);
    canvas.StretchBlt(rect.Left, rect.Top, Extent(rect.Left, rect.Right), Extent(rect.Top, rect.Bottom),
                      bits, 0, 0, bits.Width(), bits.Height(), rop);
}

} // namespace orvane
