// Laying the standard line patterns along a polyline of 1000 straight and
// 1000 curved pieces (each about 20 mm), and writing and reading back 100,000
// pattern records.

#include "figures/LinePattern.h"
#include "tests/support/CountingPainter.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace orvane;
using orvane::test::CountingPainter;

namespace {

// The chain is a start point followed by three points per piece, two controls and an end, so 2000
// pieces give 1 + 2000 * 3 = 6001 points.
TDoublePointArr zigChain()
{
    TDoublePointArr chain = {DoublePoint(0, 0)};
    TDoublePoint p = chain[0];
    for (int i = 0; i < 1000; ++i) {
        const TDoublePoint q = DoublePoint(p.X + 20, p.Y + (i % 2 ? 5 : -5));
        // A straight piece is a curve whose controls sit on its own ends: p, q, then the end q.
        chain.insert(chain.end(), {p, q, q});
        const TDoublePoint r = DoublePoint(q.X + 20, q.Y);
        chain.insert(chain.end(), {DoublePoint(q.X + 5, q.Y + 10), DoublePoint(q.X + 15, q.Y + 10), r});
        p = r;
    }
    return chain;
}

void BM_LinePatternAlongPolyline(benchmark::State& state)
{
    auto patterns = CreateStandardPenPatterns();
    TPattern& pattern = *patterns[static_cast<size_t>(state.range(0))];
    const TDoublePointArr chain = zigChain();
    int64_t calls = 0;
    for (auto _ : state) {
        // A fresh painter each pass, so adding its count to the total never counts earlier passes
        // again.
        CountingPainter painter;
        pattern.DrawAlongChain(painter, chain, static_cast<int>(chain.size()));
        calls += painter.Calls;
    }
    state.SetLabel(pattern.Name);
    state.counters["calls"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
}
// The argument indexes the standard patterns directly, so the list must hold at least six.
BENCHMARK(BM_LinePatternAlongPolyline)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_LinePatternRecords(benchmark::State& state)
{
    auto patterns = CreateStandardPenPatterns();
    for (auto _ : state) {
        TMemoryStream s;
        for (int i = 0; i < 100000; ++i)
            patterns[static_cast<size_t>(i % 6)]->SaveToStream(s);
        // Writing leaves the position at the end; the loads must start from the first record and
        // match the number saved.
        s.SetPosition(0);
        TPattern p;
        for (int i = 0; i < 100000; ++i)
            p.LoadFromStream(s);
        benchmark::DoNotOptimize(p.UnitLength);
    }
}
BENCHMARK(BM_LinePatternRecords)->Unit(benchmark::kMillisecond);

} // namespace
