// Hostile geometry for the engine's picture operations: bitmaps of any size
// drawn turned or skewed into any four corners (degenerate, mirrored, huge),
// turned and skewed copies made directly, function graphs with any formula,
// scale and label step, and a small metafile drawn into the same corners.
// Nothing may fail, hang or allocate more than the bounded sizes.
#include "fuzz/OffscreenGui.h"
#include "platform/Bitmap.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/QtCanvas.h"
#include "render/DrawEngine.h"

#include <QGuiApplication>
#include <QImage>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <memory>

ORVANE_FUZZ_OFFSCREEN_GUI()

namespace {

using namespace orvane;

// Device coordinates mostly near the canvas, sometimes far beyond it.
double Coordinate(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return in.ConsumeIntegralInRange<int>(-50, 250);
    case 1: return in.ConsumeIntegralInRange<int>(-2000000, 2000000);
    case 2: return in.ConsumeFloatingPoint<double>();
    default: return in.ConsumeIntegralInRange<int>(0, 3) * 100.0;
    }
}

TPoint Point(FuzzedDataProvider& in)
{
    return {in.ConsumeIntegralInRange<int32_t>(-3000, 3000), in.ConsumeIntegralInRange<int32_t>(-3000, 3000)};
}

const TMetafile& SmallPicture()
{
    static const TMetafile picture = [] {
        TMetafile mf;
        mf.SetWidth(40);
        mf.SetHeight(30);
        TMetafileCanvas c(mf);
        c.Brush().Color = clRed;
        c.Rectangle(0, 0, 20, 15);
        c.SetBkColor(clBlue);
        const TRect box{0, 15, 40, 30};
        c.ExtTextOut(2, 16, ETO_OPAQUE, &box, "Mf", nullptr);
        c.Close();
        return mf;
    }();
    return picture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(image);
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    engine.Printing = in.ConsumeBool();

    const int w = in.ConsumeIntegralInRange<int>(0, 64);
    const int h = in.ConsumeIntegralInRange<int>(0, 64);
    TBitmap bitmap(std::max(w, 1), std::max(h, 1));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.SetPixel(x, y, RGB(x * 4, y * 4, 128));
    const TBitmap empty;
    const TBitmap& source = (w == 0 || h == 0) ? empty : bitmap;

    std::unique_ptr<TBitmap> cache;
    bool changed = true;
    int copies = 0;
    while (in.remaining_bytes() > 0) {
        TDoublePoint p[4];
        for (TDoublePoint& q : p)
            q = DoublePoint(Coordinate(in), Coordinate(in));
        HRGN region = in.ConsumeBool() ? 0 : 1;
        switch (in.ConsumeIntegralInRange<int>(0, 5)) {
        case 0:
        case 1:
            changed = changed || in.ConsumeBool();
            // A changed picture is turned anew, up to MaxTurnedPixels (bounded
            // work, but seconds each under the sanitizers): two per input.
            if (changed && ++copies > 2)
                break;
            engine.DrawBitmapObject(p[0], p[1], p[2], p[3], clBlack, 1, in.ConsumeIntegralInRange<int>(0, 7),
                                    in.ConsumeBool(), changed, &source, cache, 0, in.ConsumeBool(), region);
            break;
        case 2: {
            // A turned or skewed copy may be MaxTurnedPixels large (bounded
            // work, but seconds each under the sanitizers): two per input.
            if (++copies > 2)
                break;
            std::unique_ptr<TBitmap> out;
            const TPoint c1 = Point(in), c2 = Point(in), c3 = Point(in), c4 = Point(in);
            // A skewed copy costs every pixel of the corners' box (with the
            // sanitizers about 10 s at MaxTurnedPixels): boxes past 4 Mpx are
            // tried only beyond the bound, where they are refused at once.
            const int64_t boxPixels =
                (int64_t(std::max({c1.X, c2.X, c3.X, c4.X})) - std::min({c1.X, c2.X, c3.X, c4.X}))
                * (int64_t(std::max({c1.Y, c2.Y, c3.Y, c4.Y})) - std::min({c1.Y, c2.Y, c3.Y, c4.Y}));
            const bool skew = in.ConsumeBool();
            if (skew && boxPixels > (int64_t(1) << 22) && boxPixels <= TQVDrawEngine::MaxTurnedPixels)
                break;
            if (skew)
                engine.SkewBitmap(c1, c2, c3, c4, source, out, in.ConsumeBool());
            else
                engine.TurnBitmap(c1, c2, c3, c4, source, out, in.ConsumeBool());
            if (out && int64_t(out->Width()) * out->Height() > TQVDrawEngine::MaxTurnedPixels)
                abort();
            break;
        }
        case 3: {
            const double scale = in.ConsumeBool() ? in.ConsumeFloatingPoint<double>()
                                                  : in.ConsumeIntegralInRange<int>(0, 80) / 4.0;
            const double step = in.ConsumeFloatingPoint<double>();
            const bool ticks = in.ConsumeBool(), labels = in.ConsumeBool(), pi = in.ConsumeBool();
            const std::string formula = in.ConsumeRandomLengthString(64);
            engine.DrawFunctionGraph({p[0].X, p[0].Y, p[1].X, p[1].Y}, clRed, p[2].X, p[2].Y, 1, 0, clBlue, scale,
                                     formula, ticks, labels, pi, step);
            break;
        }
        case 4:
            engine.DrawMetafile(p[0], p[1], p[2], p[3], clBlack, 1, 0, SmallPicture(), in.ConsumeBool(), region);
            break;
        default:
            DrawMetafileClip(engine, p[0], p[1], p[2], p[3], clBlack, 1, 0, SmallPicture(), region);
            break;
        }
        if (region != 0 && region != 1)
            DeleteRgn(region);
    }
    canvas.EndPaint();
    return 0;
}
