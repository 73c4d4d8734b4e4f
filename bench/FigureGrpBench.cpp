// Groups of many figures: moving, measuring and cloning a group of 1,000,
// 10,000 and 100,000 rectangles. Each should take time in proportion to the
// member count (compare the per-member rates of the three sizes). The
// baseline does the same to the same rectangles held loose in a list, as the
// drawing holds figures. Medians of ten repetitions with their minimum and
// maximum.

#include "BenchSupport.h"
#include "figures/FigureGrp.h"
#include "figures/FigureRegistry.h"
#include "figures/Rectangle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace orvane;

namespace {

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000);
    b->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
    bench::AddRange(b);
}

std::unique_ptr<TFigureGrp> makeGroup(int count)
{
    RegisterBaseFigureClasses();
    auto group = TFigureGrp::Create(nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        const double x = (i % 100) * 3.0, y = (i / 100) * 3.0;
        group->AddFigure(TRectangle::Create(DoublePoint(x, y), DoublePoint(x + 2, y + 2), {1, 0, 0},
                                            {1, 0xFFFFFF}, {nullptr, true, nullptr}));
    }
    return group;
}

void BM_GroupMove(benchmark::State& state)
{
    auto group = makeGroup(int(state.range(0)));
    double step = 1;
    for (auto _ : state) {
        group->Move(step, -step);
        step = -step;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_GroupMove)->Apply(sizes);

void BM_GroupExtent(benchmark::State& state)
{
    auto group = makeGroup(int(state.range(0)));
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    for (auto _ : state) {
        // Measured afresh, as after an addition.
        group->FrameValid = false;
        group->GetExtent(maxX, maxY, minX, minY);
        benchmark::DoNotOptimize(maxX);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_GroupExtent)->Apply(sizes);

void BM_GroupClone(benchmark::State& state)
{
    auto group = makeGroup(int(state.range(0)));
    for (auto _ : state) {
        auto copy = group->Clone();
        benchmark::DoNotOptimize(copy.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_GroupClone)->Apply(sizes);

// ---- the baseline: the same rectangles, loose ----------------------------------------------

TOwnedFigureList makeLoose(int count)
{
    auto group = makeGroup(count);
    TOwnedFigureList loose;
    loose.swap(group->Members);
    return loose;
}

void BM_LooseMove(benchmark::State& state)
{
    auto loose = makeLoose(int(state.range(0)));
    double step = 1;
    for (auto _ : state) {
        for (auto& figure : loose)
            figure->Move(step, -step);
        step = -step;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LooseMove)->Apply(sizes);

void BM_LooseExtent(benchmark::State& state)
{
    auto loose = makeLoose(int(state.range(0)));
    for (auto _ : state) {
        double maxX = 0, maxY = 0, minX = 0, minY = 0;
        loose.front()->GetExtent(maxX, maxY, minX, minY);
        for (auto& figure : loose)
            figure->UnionExtent(maxX, maxY, minX, minY);
        benchmark::DoNotOptimize(maxX);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LooseExtent)->Apply(sizes);

void BM_LooseClone(benchmark::State& state)
{
    auto loose = makeLoose(int(state.range(0)));
    for (auto _ : state) {
        TOwnedFigureList copies;
        copies.reserve(loose.size());
        for (auto& figure : loose)
            copies.push_back(figure->Clone());
        benchmark::DoNotOptimize(copies.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LooseClone)->Apply(sizes);

} // namespace
