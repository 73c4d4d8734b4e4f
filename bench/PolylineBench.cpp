// The polyline figure at size: hit tests and drawing of one polyline of
// 10,000 nodes (straight, and with every third segment a curve and every
// fifth an arc), and the record round trip of 10,000 polylines of 20 nodes.

#include "bench/BenchSupport.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Polyline.h"
#include "platform/QtCanvas.h"
#include "render/DrawEngine.h"
#include "tests/support/PageMapping.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace orvane;

namespace {

constexpr int NodeCount = 10000;
constexpr int PolylineCount = 10000;
constexpr int ImageWidth = 1200;
constexpr int ImageHeight = 900;
constexpr double Scale = 4.0;

// A zigzag across the page, row after row.
TDoublePointArr zigzag(int count)
{
    TDoublePointArr points;
    points.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // A row holds 100 nodes: node 250 is row 2, column 50, at (145, 4.4). Rows all start at
        // the left, so a long side runs back across the page between them, as from node 99 at
        // (287.1, 1.1) to node 100 at (0.7, 2.2).
        const int row = i / 100;
        const int column = i % 100;
        points.push_back(DoublePoint(column * 2.9 + (row % 2) * 0.7, row * 2.2 + (column % 2) * 1.1));
    }
    return points;
}

std::unique_ptr<TPolyline> makeBig(bool mixed)
{
    auto p = TPolyline::Create(zigzag(NodeCount), 1, 0, 0x000000, 1, 0xFFFFFF, 0, false, nullptr, true, nullptr);
    if (mixed) {
        // Segments are numbered from 1, unlike the points in the array.
        for (int s = 1; s <= NodeCount; ++s) {
            // Tested before the fives, so a multiple of 15 becomes a curve. Over the whole loop
            // that asks for 3,333 curves and 1,334 arcs.
            if (s % 3 == 0)
                p->SetSegmentType(s, stCurve);
            else if (s % 5 == 0)
                p->SetSegmentType(s, stArc);
        }
    }
    return p;
}

// A miss walks every segment: the worst case of a hit test.
void BM_PolylineHitTestMiss(benchmark::State& state)
{
    auto p = makeBig(state.range(0) != 0);
    for (auto _ : state) {
        // The nodes all have coordinates of zero or more, so this point lies well to the left of
        // and below them.
        bool hit = p->HitTest(-50, -50);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations() * NodeCount);
}
BENCHMARK(BM_PolylineHitTestMiss)->Arg(0)->Arg(1)->ArgNames({"curves"})->Unit(benchmark::kMillisecond);

void BM_PolylineDraw(benchmark::State& state)
{
    auto p = makeBig(state.range(0) != 0);
    // Closed and filled: the hit region of the outline is built as well.
    if (state.range(1) != 0) {
        p->SetClosed(true);
        p->BrushStyle = bsSolid;
    }
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        // Clearing the image and setting up the canvas and engine are inside the loop, so they
        // count towards the time of a draw.
        image.fill(Qt::white);
        TQtCanvas canvas(image);
        TQVDrawEngine engine;
        engine.SetCanvas(canvas);
        test::InstallMapping(engine, Scale, ImageHeight);
        // Makes the figure work out its region again; otherwise later passes could reuse what the
        // first one built.
        p->InvalidateRegion();
        p->Draw(engine, false);
        canvas.EndPaint();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * NodeCount);
}
BENCHMARK(BM_PolylineDraw)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->ArgNames({"curves", "closed"})
    ->Unit(benchmark::kMillisecond);

void BM_PolylineOutlineChain(benchmark::State& state)
{
    auto p = makeBig(true);
    for (auto _ : state) {
        TDoublePointArr chain = p->BuildBezierChain();
        benchmark::DoNotOptimize(chain.data());
    }
    state.SetItemsProcessed(state.iterations() * NodeCount);
}
BENCHMARK(BM_PolylineOutlineChain)->Unit(benchmark::kMillisecond);

void BM_PolylineRecordsWriteRead(benchmark::State& state)
{
    RegisterBaseFigureClasses();
    std::vector<std::unique_ptr<TPolyline>> polylines;
    polylines.reserve(PolylineCount);
    for (int i = 0; i < PolylineCount; ++i) {
        // Twenty nodes stay within row 0, so this is a single zigzag strip. The shift below
        // spreads the strips out: the last one moves by 99.99 in X and -199.98 in Y.
        TDoublePointArr points = zigzag(20);
        for (auto& pt : points) {
            pt.X += i * 0.01;
            pt.Y -= i * 0.02;
        }
        auto p = TPolyline::Create(points, 1, 0, 0x102030 + i, 1, 0xFFFFFF, 0, i % 2 == 0, nullptr, true, nullptr);
        // The two numbers stay within 1 to 20 and are 7 apart round the ring, so the arc does not
        // overwrite the curve; for i = 14 they are segments 15 and 2.
        p->SetSegmentType(1 + i % 20, stCurve);
        p->SetSegmentType(1 + (i + 7) % 20, stArc);
        polylines.push_back(std::move(p));
    }
    // The helper is given the state and runs the timed loop itself; building the polylines stays
    // outside it.
    bench::RunRecordsWriteRead(state, polylines, "polylines lost on the way");
}
BENCHMARK(BM_PolylineRecordsWriteRead)->Unit(benchmark::kMillisecond);

} // namespace
