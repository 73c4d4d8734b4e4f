// The hit tests that run on every mouse move over a drawing: a point against a
// long polyline, against a Bezier chain and an arc, and the crossing of a
// knife line with a curve.

#include "geometry/Bezier.h"
#include "geometry/EllipseArcs.h"
#include "geometry/Intersections.h"
#include "geometry/PointGeometry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

using namespace orvane;

namespace {

// A wavy polyline of N points over about 1 m.
TDoublePointArr Polyline(int n)
{
    TDoublePointArr pts(n);
    for (int i = 0; i < n; ++i)
        pts[i] = DoublePoint(i * 0.1, 50 * std::sin(i * 0.01));
    return pts;
}

// Nearest-first hit test of a point against every segment, as a polyline figure does it.
bool PointNearPolyline(const TDoublePointArr& pts, const TDoublePoint& p)
{
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        if (PointNearSegment(pts[i], pts[i + 1], p, 2, 1))
            return true;
    return false;
}

void BM_PointNearPolyline(benchmark::State& state)
{
    const TDoublePointArr pts = Polyline(static_cast<int>(state.range(0)));
    const TDoublePoint miss = DoublePoint(500, 200); // checks every segment
    for (auto _ : state)
        benchmark::DoNotOptimize(PointNearPolyline(pts, miss));
    state.SetItemsProcessed(state.iterations() * (state.range(0) - 1));
}
BENCHMARK(BM_PointNearPolyline)->Arg(10000);

void BM_PointOnBezierChain(benchmark::State& state)
{
    // A full circle of radius 100 as a chain, tested at a point off the curve.
    T2DPointArray arc;
    CircleArcToBezier(arc, 0, 0, 100, 0, 0);
    TDoublePointArr chain;
    for (const T2DPoint& p : arc)
        chain.push_back(DoublePoint(p.X, p.Y));
    const TDoublePoint miss = DoublePoint(0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(IsPointOnBezierChain(chain, miss));
    state.SetItemsProcessed(state.iterations() * ((chain.size() - 1) / 3));
}
BENCHMARK(BM_PointOnBezierChain);

void BM_PointOnArcPie(benchmark::State& state)
{
    const TDoublePoint centre = DoublePoint(10, 10);
    const TDoublePoint miss = DoublePoint(30, 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(IsPointOnArc(miss, centre, asPie, 50, 0.3, 2.5));
}
BENCHMARK(BM_PointOnArcPie);

void BM_IntersectBezierLine(benchmark::State& state)
{
    const TDoublePoint c0{0, 0}, c1{0, 10}, c2{10, 10}, c3{10, 0};
    TDoublePointArr points;
    for (auto _ : state) {
        int count = 0;
        benchmark::DoNotOptimize(IntersectBezierLine({-5, 3.75}, {15, 4.5}, c0, c1, c2, c3, count, points, false));
    }
}
BENCHMARK(BM_IntersectBezierLine);

void BM_IntersectLines(benchmark::State& state)
{
    const TDoublePointArr pts = Polyline(1000);
    const TDoublePoint k1 = DoublePoint(0, -10), k2 = DoublePoint(100, 10);
    for (auto _ : state) {
        int hits = 0;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            TDoublePoint p;
            hits += IntersectLines(pts[i], pts[i + 1], k1, k2, p, false, false);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * 999);
}
BENCHMARK(BM_IntersectLines);

} // namespace

namespace {

// The hit band of a slanted segment across a large screen.
void BM_SegmentHitRegion(benchmark::State& state)
{
    const double len = static_cast<double>(state.range(0));
    for (auto _ : state) {
        HRGN rgn = SegmentHitRegion({0, 0}, {len, len * 0.6});
        benchmark::DoNotOptimize(rgn);
        DeleteRgn(rgn);
    }
}
BENCHMARK(BM_SegmentHitRegion)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

} // namespace
