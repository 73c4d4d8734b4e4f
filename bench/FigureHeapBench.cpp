// How fast the figures' own heap makes and frees places of the sizes the
// large drawing's figures have (lines, polylines, rectangles, circles,
// texts): a drawing's worth at a time, every place made and then freed in
// another order than made (a drawing built, edited and closed); and one
// place made and freed at once, again and again (a tool's figure made and
// dropped on every mouse move). The heap alone, without what a figure's
// constructor does.

#include "figures/Ellipse.h"
#include "figures/FigureHeap.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace orvane;

namespace {

constexpr size_t FigureSizes[] = {sizeof(TLine), sizeof(TPolyline), sizeof(TRectangle), sizeof(TCircle),
                                  sizeof(TText)};

// Range 0: the places made before they are freed.
void BM_FigureHeapDrawing(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    struct TPlace {
        void* At;
        size_t Size;
    };
    std::vector<TPlace> places(count);
    // The order they are freed in: shuffled once, the same every round.
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            const size_t size = FigureSizes[i % std::size(FigureSizes)];
            places[i] = {figure_heap::Allocate(size), size};
        }
        benchmark::DoNotOptimize(places.data());
        for (size_t i : order)
            figure_heap::Free(places[i].At, places[i].Size);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}
BENCHMARK(BM_FigureHeapDrawing)->Arg(10000)->Arg(100000);

void BM_FigureHeapOneAtATime(benchmark::State& state)
{
    size_t next = 0;
    for (auto _ : state) {
        const size_t size = FigureSizes[next++ % std::size(FigureSizes)];
        void* place = figure_heap::Allocate(size);
        benchmark::DoNotOptimize(place);
        figure_heap::Free(place, size);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FigureHeapOneAtATime);

} // namespace
