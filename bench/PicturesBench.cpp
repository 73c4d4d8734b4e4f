// The engine's picture operations on a 1600 × 1200 view: a function graph
// (one evaluation per visible column, whatever the zoom), a skewed bitmap
// figure drawn at a normal and at a very high zoom (only the visible part of
// the skewed copy is built), a turned copy, and a metafile drawn turned.

#include "bench/BenchSupport.h"
#include "platform/Bitmap.h"
#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/QtCanvas.h"
#include "render/DrawEngine.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace orvane;

constexpr int ViewWidth = 1600;
constexpr int ViewHeight = 1200;

using bench::EnsureGuiApplication;

struct TView {
    QImage image{ViewWidth, ViewHeight, QImage::Format_RGB32};
    std::unique_ptr<TQtCanvas> canvas;
    TQVDrawEngine engine;
    explicit TView(double zoom)
    {
        EnsureGuiApplication();
        image.fill(Qt::white);
        canvas = std::make_unique<TQtCanvas>(image);
        engine.SetCanvas(*canvas);
        // zoom pixels per millimetre, Y up, the world origin in the view's centre.
        engine.OnConvertPoint = [zoom](double& x, double& y, double&) {
            x = ViewWidth / 2 + x * zoom;
            y = ViewHeight / 2 - y * zoom;
        };
        engine.OnConvertDim = [zoom](double& v) { v *= zoom; };
    }
};

TBitmap PatternBitmap(int w, int h)
{
    TBitmap b(w, h);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            row[x * 3] = uint8_t(x);
            row[x * 3 + 1] = uint8_t(y);
            row[x * 3 + 2] = uint8_t(x ^ y);
        }
    }
    return b;
}

void BM_FunctionGraph(benchmark::State& state)
{
    // Zoom 4 and 40,000 pixels a millimetre: the same work per draw.
    TView view(double(state.range(0)));
    for (auto _ : state) {
        view.engine.DrawFunctionGraph({-100, 75, 100, -75}, clRed, 0, 0, 1, 0, clBlue, 10,
                                      "Sin(x) * Exp(-Abs(x) / 10) + x / 5", true, true, true, 1);
        view.canvas->EndPaint();
    }
}
BENCHMARK(BM_FunctionGraph)->Arg(4)->Arg(40000)->Unit(benchmark::kMicrosecond);

void BM_SkewedBitmapFigure(benchmark::State& state)
{
    // A 600 × 400 picture skewed into a parallelogram of 150 × 100 mm; at
    // zoom 4 it is wholly on the view (built once, then drawn from the
    // cache); at zoom 400 its box is 60,000 pixels wide and only the
    // view's part is built, on every draw.
    TView view(double(state.range(0)));
    const TBitmap pic = PatternBitmap(600, 400);
    std::unique_ptr<TBitmap> cache;
    bool changed = true;
    for (auto _ : state) {
        HRGN region = 1;
        view.engine.DrawBitmapObject(DoublePoint(-60, 50), DoublePoint(90, 50), DoublePoint(60, -50),
                                     DoublePoint(-90, -50), clBlack, 1, 0, false, changed, &pic, cache, 0,
                                     true, region);
        view.canvas->EndPaint();
    }
}
BENCHMARK(BM_SkewedBitmapFigure)->Arg(4)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_TurnBitmap(benchmark::State& state)
{
    TQVDrawEngine engine;
    const TBitmap pic = PatternBitmap(600, 400);
    std::unique_ptr<TBitmap> out;
    for (auto _ : state) {
        engine.TurnBitmap({0, 500}, {500, 0}, {800, 300}, {300, 800}, pic, out, false);
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_TurnBitmap)->Unit(benchmark::kMillisecond);

void BM_MetafileTurned(benchmark::State& state)
{
    TView view(4);
    TMetafile mf;
    mf.SetWidth(400);
    mf.SetHeight(300);
    {
        TMetafileCanvas c(mf);
        for (int i = 0; i < 200; ++i) {
            c.Brush().Color = RGB(i, 255 - i, 128);
            c.Rectangle(i * 2, i, i * 2 + 40, i + 30);
            c.MoveTo(0, i);
            c.LineTo(400, 300 - i);
        }
        c.Close();
    }
    for (auto _ : state) {
        HRGN region = 1;
        view.engine.DrawMetafile(DoublePoint(-50, -20), DoublePoint(30, 40), DoublePoint(90, -40),
                                 DoublePoint(10, -100), clBlack, 1, 0, mf, true, region);
        view.canvas->EndPaint();
    }
}
BENCHMARK(BM_MetafileTurned)->Unit(benchmark::kMicrosecond);

} // namespace
