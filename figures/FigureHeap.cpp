#include "figures/FigureHeap.h"

#include "figures/Figure.h"

namespace orvane::figure_heap {

namespace {

// Never destroyed: a figure may be freed by a static destructor. Made at
// the first figure, which is when the environment is asked where figures go.
TBlockHeap& heap()
{
    static TBlockHeap* const blocks = new TBlockHeap(Alignment, LargestSize, !FiguresOnGeneralHeap());
    return *blocks;
}

} // namespace

bool ServesSize(size_t size)
{
    return heap().ServesSize(size);
}

void* Allocate(size_t size)
{
    return heap().Allocate(size);
}

void Free(void* place, size_t size) noexcept
{
    heap().Free(place, size);
}

void Trim()
{
    heap().Trim();
}

TUsage Usage()
{
    return heap().Usage();
}

} // namespace orvane::figure_heap

namespace orvane {

void* TFigure::operator new(std::size_t size)
{
    return figure_heap::Allocate(size);
}

void TFigure::operator delete(void* place, std::size_t size) noexcept
{
    figure_heap::Free(place, size);
}

} // namespace orvane
