// The figure fill: building a hatch (lines, checker squares, bricks) over a
// 200 x 150 mm figure at 2 mm spacing, building a texture picture, and
// drawing each fill kind once built, clipped to a figure's region on a
// 400 x 300 pixel surface.

#include "bench/BenchSupport.h"
#include "figures/FigureFill.h"
#include "tests/support/FakeDrawing.h"

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

// A four-corner figure with the base shape operations.
class TBenchBox : public TFigure {
public:
    using TFigure::TFigure;
    uint8_t ShapeKind() const override { return skBox; }
};

std::unique_ptr<TBenchBox> makeBox(test::FakeDrawing& drawing, double w, double h)
{
    auto box = TFigure::New<TBenchBox>(drawing.LayerAt(0), true, &drawing);
    box->PointCount = 4;
    box->SetPointAt(1, DoublePoint(0, 0));
    box->SetPointAt(2, DoublePoint(w, 0));
    box->SetPointAt(3, DoublePoint(w, h));
    box->SetPointAt(4, DoublePoint(0, h));
    box->BrushColor = 0x0000FF;
    box->RgnHandle = CreateRectRgn(0, 0, test::FakeDrawing::ImageWidth, test::FakeDrawing::ImageHeight);
    return box;
}

void BM_FigureFillBuildHatch(benchmark::State& state)
{
    bench::EnsureGuiApplication();
    test::FakeDrawing drawing;
    auto box = makeBox(drawing, 200, 150);
    box->SetHatchFill(uint8_t(state.range(0)), 0xFF0000, clNone, 2.0);
    box->DrawFill(drawing.engine, false);
    for (auto _ : state) {
        box->RefreshFill();
        benchmark::DoNotOptimize(box->Fill->HatchGroup.get());
    }
    state.counters["figures"] = box->Fill->HatchFigureCount();
}
// 3 crossed lines, 7 checker squares, 9 bricks.
BENCHMARK(BM_FigureFillBuildHatch)->Arg(3)->Arg(7)->Arg(9)->Unit(benchmark::kMillisecond);

void BM_FigureFillBuildTexture(benchmark::State& state)
{
    bench::EnsureGuiApplication();
    test::FakeDrawing drawing;
    auto box = makeBox(drawing, 200, 150);
    box->SetPatternFill(7, 1); // 6 px per mm: 1200 x 900 pixels
    box->DrawFill(drawing.engine, false);
    for (auto _ : state) {
        box->RefreshFill();
        benchmark::DoNotOptimize(box->Fill->TextureBitmap.get());
    }
}
BENCHMARK(BM_FigureFillBuildTexture)->Unit(benchmark::kMillisecond);

// Drawing a built fill: 0 solid, 1 crossed hatch, 2 radial gradient, 3 texture.
void BM_FigureFillDraw(benchmark::State& state)
{
    bench::EnsureGuiApplication();
    test::FakeDrawing drawing;
    auto box = makeBox(drawing, 90, 70);
    switch (state.range(0)) {
    case 0: box->BrushStyle = 0; break;
    case 1: box->SetHatchFill(3, 0xFF0000, 0x00FFFF, 2.0); break;
    case 2: box->SetGradientFill(1, 0xFF0000, 0x00FFFF); break;
    default: box->SetPatternFill(7, 2); break;
    }
    box->DrawFill(drawing.engine, false);
    for (auto _ : state) {
        box->DrawFill(drawing.engine, false);
        drawing.canvas.EndPaint();
    }
}
BENCHMARK(BM_FigureFillDraw)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace
