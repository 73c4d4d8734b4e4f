// The parallel copy of a closed polyline of 10,000 nodes, all straight and
// with 100 curve segments (each becomes a few curves), and of twice
// as many nodes (and curves): the copy should take about twice the time.
//
//   build/release/bench/orvane_bench --benchmark_filter=Offset \
//       --benchmark_repetitions=7 --benchmark_report_aggregates_only=true

#include "figures/FigureRegistry.h"
#include "figures/Polyline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace orvane;

namespace {

// A closed polyline of Nodes nodes round a circle (every side straight),
// with Curves of its segments, evenly spread, turned into curves.
std::unique_ptr<TPolyline> makeRing(int nodes, int curves)
{
    TDoublePointArr points;
    points.reserve(size_t(nodes));
    for (int i = 0; i < nodes; ++i) {
        const double a = 2 * std::numbers::pi * i / nodes;
        // A little ripple, so that neighbouring sides are never parallel.
        const double r = 500 + ((i % 2) ? 0.5 : 0.0);
        points.push_back(DoublePoint(r * std::cos(a), r * std::sin(a)));
    }
    auto p = TPolyline::Create(points, 1, 0, 0x000000, 1, 0xFFFFFF, 0, true, nullptr, true, nullptr);
    for (int c = 0; c < curves; ++c)
        p->SetSegmentType(1 + int(int64_t(c) * nodes / curves), stCurve);
    return p;
}

void BM_PolylineOffsetCopy(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    // 100 curves for every 10,000 nodes.
    const int curves = int(state.range(1) * nodes / 10000);
    auto ring = makeRing(nodes, curves);
    int64_t copied = 0;
    for (auto _ : state) {
        auto copy = ring->CreateOffsetCopy(1.5);
        copied = copy ? copy->PointCount : 0;
        benchmark::DoNotOptimize(copy.get());
    }
    state.counters["nodes_out"] = double(copied);
    state.SetItemsProcessed(state.iterations() * nodes);
}
BENCHMARK(BM_PolylineOffsetCopy)
    ->Args({10000, 0})
    ->Args({20000, 0})
    ->Args({10000, 100})
    ->Args({20000, 100})
    ->ArgNames({"nodes", "curves_per_10k"})
    ->Unit(benchmark::kMillisecond);

} // namespace
