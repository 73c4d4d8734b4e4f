// Where the bytes of a figure go: for each kind of the large drawing's mix
// (lines, polylines, rectangles, circles, texts) the object's own size and
// the heap it takes once made, once in a drawing, and once the drawing has
// been painted (hit regions and what else the first repaint leaves behind).
// Counters only: the heap in use is read from the allocator before and after
// making a few thousand figures of one kind.
//
// Then the large drawing's two scenes (tests/support/LargeDrawingScene.h:
// the mix in seven colours, and a colour for every figure) as a whole, at
// 100,000 and 1,000,000 figures: the heap, resident and peak memory the
// drawing added per figure, built and painted once; and the factory calls
// that build 100,000 of them against a full redraw of the same drawing.

#include "bench/BenchSupport.h"
#include "bench/Compare.h"
#include "drawing/Quarvel.h"
#include "figures/Ellipse.h"
#include "figures/FigureHeap.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "tests/support/LargeDrawingScene.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>

using namespace orvane;
using namespace orvane::bench;

namespace {

// The general heap in use and the places in use of the figures' own blocks
// and of the blocks of their points.
int64_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return int64_t(info.uordblks) + int64_t(info.hblkhd) + int64_t(figure_heap::Usage().ObjectBytes)
           + int64_t(point_heap::ObjectBytes());
}

using TMaker = std::function<void(TQuarvel&, int, double, double)>;

void addOne(TQuarvel& d, int kind, double x, double y)
{
    scenes::AddMixFigure(d, kind, x, y, 1.2, clBlack, int(x * 10) % 1000);
}

size_t objectSize(int kind)
{
    switch (kind) {
    case 0: return sizeof(TLine);
    case 1: return sizeof(TPolyline);
    case 2: return sizeof(TRectangle);
    case 3: return sizeof(TCircle);
    default: return sizeof(TText);
    }
}

// Range 0: the kind (0 line, 1 polyline, 2 rectangle, 3 circle, 4 text).
void BM_FigureBytes(benchmark::State& state)
{
    EnsureGuiApplication();
    const int kind = int(state.range(0));
    const int count = 20000;
    for (auto _ : state) {
        auto d = std::make_unique<TQuarvel>();
        d->SetGrids(false);
        d->SetAutoRefresh(false);
        d->SetPageLayout(plA4);
        d->resize(1000, 800);
        d->show();
        QApplication::processEvents();
        d->ZoomFitToWindow();
        d->SetRecordUndo(false);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> px(5, 205), py(5, 292);
        const int64_t before = heapInUse();
        for (int i = 0; i < count; ++i)
            addOne(*d, kind, px(rng), py(rng));
        const int64_t inDrawing = heapInUse();
        d->SetAutoRefresh(true);
        d->Refresh();
        QApplication::processEvents();
        const int64_t painted = heapInUse();
        state.counters["object_bytes"] = double(objectSize(kind));
        if (kind == 1) // a polyline also holds an array of one segment per node
            state.counters["segment_bytes"] = double(sizeof(TPlSegment));
        state.counters["heap_per_figure"] = double(inDrawing - before) / count;
        state.counters["after_paint"] = double(painted - before) / count;
        d.reset();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FigureBytes)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

// Starts the peak resident memory again from the resident memory now.
void resetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

using TMix = scenes::TLargeDrawingScene::TMix;

// Range 0: the figures; range 1: the scene (0 the mix in seven colours, 1 a
// colour for every figure). The scene is built, then its figures are taken
// out and made again through the factories: the heap they take, then the
// heap once painted; beside them the peak and resident memory the first
// build of the scene added (painted once), less the scene's own plain
// copies of the points and extents that the comparisons use.
void BM_LargeDrawingBytes(benchmark::State& state)
{
    EnsureGuiApplication();
    const int count = int(state.range(0));
    for (auto _ : state) {
        QApplication::processEvents();
        resetPeak();
        int64_t resident = 0, peak = 0;
        ResidentMemory(resident, peak);
        auto scene = std::make_unique<scenes::TLargeDrawingScene>(count, TMix(state.range(1)));
        int64_t residentAfter = 0, peakAfter = 0;
        ResidentMemory(residentAfter, peakAfter);
        const double copies = double(scene->PlainCopyBytes());
        scene->TakeFiguresOut();
        const int64_t empty = heapInUse();
        scene->MakeFigures();
        const int64_t made = heapInUse();
        scene->ShowFigures();
        const int64_t painted = heapInUse();
        state.counters["heap_per_figure"] = double(made - empty) / count;
        state.counters["painted_heap_per_figure"] = double(painted - empty) / count;
        state.counters["resident_per_figure"] = (double(residentAfter - resident) - copies) / count;
        state.counters["peak_per_figure"] = (double(peakAfter - resident) - copies) / count;
        scene.reset();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_LargeDrawingBytes)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The factory calls that make the scene's figures (no undo, no drawing)
// against one full redraw of the same drawing. Range 1 as above; range 2: 1
// when the heap the figures left is given back to the system before each
// build (the general heap's, the figures' blocks and their points' blocks),
// so that the build touches its memory for the first time, as the first
// drawing made or imported in a process does; 0 when it builds on the heap
// the last build left.
void Compare_LargeFactories(benchmark::State& state)
{
    EnsureGuiApplication();
    scenes::TLargeDrawingScene s(int(state.range(0)), TMix(state.range(1)));
    TComparison c;
    c.Baseline = "a full redraw of the same drawing";
    c.Aim = 0.5;
    c.Rounds = 7;
    const bool fresh = state.range(2) != 0;
    c.Subject = {[&s, fresh] {
                     s.TakeFiguresOut();
                     if (fresh) {
                         malloc_trim(0);
                         figure_heap::Trim();
                         point_heap::Trim();
                     }
                 },
                 [&s] { s.MakeFigures(); }};
    c.Base = {[&s] { s.ShowFigures(); }, [&s] { s.Redraw(); }};
    RunComparison(state, c);
    if (s.Drawing().FigureCount() != s.Count())
        state.SkipWithError("figures lost on the way");
}
BENCHMARK(Compare_LargeFactories)
    ->ArgsProduct({{100000}, {0, 1}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
