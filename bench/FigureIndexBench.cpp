// Building the click index (document/FigureIndex.h) of the large drawing's
// scenes: once a drawing is opened, its first repaint builds it over every
// figure. Range 0: the figures; range 1: the scene (0 seven colours, 1 a
// colour each); range 2: 1 for an index made afresh each time (as after an
// open into a new model), 0 for one built again over its last build's
// storage. Beside the time, one full redraw of the same drawing (on the
// threads it may use) for scale.

#include "bench/BenchSupport.h"
#include "tests/support/LargeDrawingScene.h"
#include "document/FigureIndex.h"
#include "drawing/Quarvel.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace orvane;
using namespace orvane::bench;

namespace {

using TMix = scenes::TLargeDrawingScene::TMix;

void BM_FigureIndexBuild(benchmark::State& state)
{
    EnsureGuiApplication();
    scenes::TLargeDrawingScene scene(int(state.range(0)), TMix(state.range(1)));
    const TOwnedFigureList& figures = scene.Drawing().Model().Figures();
    const bool fresh = state.range(2) != 0;
    auto kept = std::make_unique<TFigureIndex>();
    kept->Build(figures);
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            kept = std::make_unique<TFigureIndex>();
            state.ResumeTiming();
        }
        kept->Build(figures);
        benchmark::DoNotOptimize(kept->Orders());
    }
    const auto start = std::chrono::steady_clock::now();
    scene.Redraw();
    QApplication::processEvents();
    state.counters["redraw_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["figures"] = double(figures.size());
}
BENCHMARK(BM_FigureIndexBuild)
    ->ArgsProduct({{100000, 1000000}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace
