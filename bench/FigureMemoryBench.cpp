// Where the bytes of a figure go: for each kind of the large drawing's mix
// (lines, polylines, rectangles, circles, texts) the object's own size and
// the heap it takes once made, once in a drawing, and once the drawing has
// been painted (hit regions and what else the first repaint leaves behind).
// Counters only: the heap in use is read from the allocator before and after
// making a few thousand figures of one kind.

#include "bench/BenchSupport.h"
#include "tests/support/LargeDrawingScene.h"
#include "drawing/Quarvel.h"
#include "figures/Ellipse.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

using namespace orvane;
using namespace orvane::bench;

namespace {

int64_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return int64_t(info.uordblks) + int64_t(info.hblkhd);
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
        if (kind == 1) // a polyline also holds one segment object per node
            state.counters["segment_bytes"] = double(sizeof(TPlSegment));
        state.counters["heap_per_figure"] = double(inDrawing - before) / count;
        state.counters["after_paint"] = double(painted - before) / count;
        d.reset();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FigureBytes)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
