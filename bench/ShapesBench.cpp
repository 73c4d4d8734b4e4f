// The round and box figures: drawing 2,000 ellipses, circles, arcs and
// rectangles of a page onto a 1000 x 700 image, and 100,000 hit tests
// against them.

#include "bench/BenchSupport.h"
#include "figures/Ellipse.h"
#include "figures/Rectangle.h"
#include "platform/QtCanvas.h"
#include "render/DrawEngine.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <memory>
#include <numbers>
#include <vector>

using namespace orvane;

namespace {

// Gives 500 figures of each of the four kinds, and 50 probes per figure in a pass of the hit test.
constexpr int ShapeCount = 2000;
constexpr int ImageWidth = 1000;
constexpr int ImageHeight = 700;
constexpr double Scale = 3.5; // pixels per millimetre

std::vector<std::unique_ptr<TFigure>> makeShapes()
{
    using std::numbers::pi;
    std::vector<std::unique_ptr<TFigure>> shapes;
    shapes.reserve(ShapeCount);
    for (int i = 0; i < ShapeCount; ++i) {
        // x runs from 10 to 269 and y from 10 to 189, so at 3.5 pixels a millimetre the anchor
        // points reach at most 941.5 and 661.5, inside the image.
        const double x = 10 + (i * 37) % 260;
        const double y = 10 + (i * 53) % 180;
        const double r = 2 + i % 9;
        // Thirds against the quarters of the switch below, so all four kinds occur with both brush
        // values.
        const int brush = i % 3 == 0 ? 0 : 1;
        switch (i % 4) {
        case 0:
            shapes.push_back(TEllipse::Create(DoublePoint(x, y), r, r / 2, i * 0.1, {1, 0, 0x102030},
                                              {brush, 0x00FFFF}, {nullptr, true, nullptr}));
            break;
        case 1:
            shapes.push_back(TCircle::Create(1, x, y, r, 0, 0x203040, brush, 0xFFFF00, nullptr, true, nullptr));
            break;
        case 2:
            // Half a turn from a start angle that keeps growing and is not reduced to one turn.
            // The style follows i % 3 as the brush does, so arcs of style 0 are the ones with
            // brush 0.
            shapes.push_back(TArc::Create(1, x, y, r, i * 0.3, i * 0.3 + pi, 0, 0x304050, brush, 0xFF00FF,
                                          TArcStyle(i % 3), nullptr, true, nullptr));
            break;
        default:
            shapes.push_back(TRectangle::Create(DoublePoint(x, y), DoublePoint(x + r * 2, y + r),
                                                {1, 0, 0x405060}, {brush, 0x0000FF},
                                                {nullptr, true, nullptr}));
            break;
        }
    }
    return shapes;
}

void installMapping(TQVDrawEngine& engine)
{
    // Page Y points up and image Y down, hence the subtraction: the page point (10, 10) becomes
    // pixel (35, 665).
    engine.OnConvertPoint = [](double& x, double& y, double&) {
        x *= Scale;
        y = ImageHeight - y * Scale;
    };
    // Lengths are only scaled; the flip and the offset belong to positions.
    engine.OnConvertDim = [](double& v) { v *= Scale; };
}

void BM_ShapeFiguresDraw(benchmark::State& state)
{
    bench::EnsureGuiApplication();
    // Built once, outside the timed loop, which does include clearing the image and setting up the
    // canvas and engine.
    auto shapes = makeShapes();
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        TQtCanvas canvas(image);
        TQVDrawEngine engine;
        engine.SetCanvas(canvas);
        installMapping(engine);
        for (auto& shape : shapes)
            shape->Draw(engine, false);
        canvas.EndPaint();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * ShapeCount);
}

void BM_ShapeFiguresHitTest(benchmark::State& state)
{
    auto shapes = makeShapes();
    constexpr int Probes = 100000;
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < Probes; ++i) {
            TFigure& shape = *shapes[size_t(i % ShapeCount)];
            const TDoublePoint c = shape.GetPointAt(1);
            // The offsets from the figure's first point go up to 8.4 in X and 3.0 in Y, against
            // sizes r of 2 to 10. The pair of offsets repeats after 91 probes, which shares no
            // factor with 2,000, so within a pass no figure is probed twice at the same offset.
            hits += shape.HitTest(c.X + (i % 13) * 0.7, c.Y + (i % 7) * 0.5) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    // Items here are probes, whereas the drawing benchmark counts figures.
    state.SetItemsProcessed(state.iterations() * Probes);
}

} // namespace

BENCHMARK(BM_ShapeFiguresDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeFiguresHitTest)->Unit(benchmark::kMillisecond);
