// Dimension figures: formatting 100,000 labels, and drawing 2,000 horizontal,
// vertical, aligned and circle dimensions with their labels on a page image (the
// hit regions built on the first pass and kept, as a view redraws them).

#include "BenchSupport.h"
#include "figures/DimLine.h"
#include "platform/QtCanvas.h"
#include "render/DrawEngine.h"
#include "tests/support/PageMapping.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace orvane;

namespace {

// Pixels per page unit: points are drawn from 0 to 1200 / 4 = 300 in x and 0 to 900 / 4 = 225 in
// y, and the same factor goes to InstallMapping, so changing it keeps figures and image in step.
constexpr double Scale = 4.0;
constexpr int ImageWidth = 1200;
constexpr int ImageHeight = 900;

using bench::EnsureGuiApplication;

void BM_DimensionLabels(benchmark::State& state)
{
    // A fixed seed, with the lengths filled before the timed loop: runs format the same values,
    // and the generator's cost stays out of the figures.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> length(0, 5000);
    std::vector<double> lengths(100000);
    for (double& l : lengths)
        l = length(rng);
    for (auto _ : state) {
        // The summed label sizes give the formatting a result that is used, so the compiler cannot
        // drop the calls.
        size_t total = 0;
        for (size_t i = 0; i < lengths.size(); ++i)
            total += FormatDimensionLength(lengths[i], 100, i % 2 ? rsWhitworth : rsMetric).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lengths.size()));
}
BENCHMARK(BM_DimensionLabels)->Unit(benchmark::kMillisecond);

void BM_DimensionsDraw(benchmark::State& state)
{
    EnsureGuiApplication();
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> x(0, ImageWidth / Scale), y(0, ImageHeight / Scale);
    std::vector<std::unique_ptr<TDimLine>> dims;
    for (int i = 0; i < 2000; ++i) {
        std::unique_ptr<TDimLine> dim;
        // Kind goes by i % 4 and Labeling by i % 3; as 4 and 3 share no factor, each kind meets
        // each Labeling value within 12 figures: i = 0, 4 and 8 are THDimLine with 0, 1 and 2.
        switch (i % 4) {
        case 0: dim = TFigure::New<THDimLine>(nullptr, true, nullptr); break;
        case 1: dim = TFigure::New<TVDimLine>(nullptr, true, nullptr); break;
        case 2: dim = TFigure::New<TADimLine>(nullptr, true, nullptr); break;
        default: dim = TFigure::New<TCDimLine>(nullptr, true, nullptr); break;
        }
        for (int p = 1; p <= 3; ++p)
            dim->SetPointAt(p, DoublePoint(x(rng), y(rng)));
        dim->FontName = "DejaVu Sans Mono";
        dim->MapScale = 100;
        dim->Labeling = uint8_t(i % 3);
        dims.push_back(std::move(dim));
    }
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        // Canvas and engine are new in each pass and so part of its time, while the figures
        // outlive the loop. The engine needs both canvas and mapping before the first Draw.
        TQtCanvas canvas(image);
        TQVDrawEngine engine;
        engine.SetCanvas(canvas);
        test::InstallMapping(engine, Scale, ImageHeight);
        for (auto& dim : dims)
            dim->Draw(engine, false);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(dims.size()));
}
BENCHMARK(BM_DimensionsDraw)->Unit(benchmark::kMillisecond);

} // namespace
