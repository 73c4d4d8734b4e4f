// Feeds arbitrary bytes to the figure-record reader through the class
// registry, with every figure class of the figure library registered. A
// damaged record may only raise an exception derived from std::exception;
// a record that reads keeps the round trip (tests/support/RecordRoundTrip.h),
// and a break of it aborts with a message. The figure is then moved, turned,
// scaled, hit-tested and cloned, which must not crash on whatever was read.

#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "tests/support/RecordRoundTrip.h"

#include <cstdio>

#include <cstdlib>
#include <exception>
#include <vector>

using namespace orvane;

namespace {

std::unique_ptr<TFigure> read(const uint8_t* data, size_t size)
{
    TMemoryStream stream{std::span<const uint8_t>(data, size)};
    return ReadFigure(stream, nullptr, nullptr, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool registered = [] {
        RegisterBaseFigureClasses();
        return true;
    }();
    (void)registered;

    std::unique_ptr<TFigure> figure;
    try {
        figure = read(data, size);
    } catch (const std::exception&) {
        return 0;
    }
    if (!figure)
        return 0;

    if (const std::string why = test::FigureRoundTrip({data, size}); !why.empty()) {
        std::fprintf(stderr, "figure record round trip: %s\n", why.c_str());
        std::abort();
    }

    figure->Move(1.5, -2);
    figure->Rotate(DoublePoint(3, 4), 0.5);
    figure->Scale(DoublePoint(0, 0), 2, 0.5);
    figure->Mirror(DoublePoint(0, 0), DoublePoint(1, 1));
    figure->HitTest(1, 1);
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    figure->GetExtentWithChildren(maxX, maxY, minX, minY);
    auto clone = figure->Clone();
    return 0;
}
