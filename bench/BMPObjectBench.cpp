// The magic wand on a 4000 x 3000 picture figure of one colour (the flood
// reaches every pixel), clicked in its middle, with the picture shown at one
// screen pixel per picture pixel and at 30 times that. Beyond the picture's
// own size the wand works at that size, so both zooms do the same work in the
// same memory. The counter peak_MB is the rise of the process's peak resident
// memory during one outline, measured apart from the timed runs.

#include "bench/BenchSupport.h"
#include "figures/BMPObject.h"
#include "platform/Bitmap.h"
#include "tests/support/FakeDrawing.h"
#include "tests/support/PageMapping.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

using namespace orvane;

constexpr int PictureWidth = 4000;
constexpr int PictureHeight = 3000;

// VmHWM or VmRSS of this process in kilobytes (0 when unknown).
long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return 0;
}

// Starts a new peak of the resident memory (the kernel's clear_refs).
bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear);
}

void BM_MagicWandOutline(benchmark::State& state)
{
    bench::EnsureGuiApplication();
    const double zoom = double(state.range(0));
    test::FakeDrawing drawing;
    TBitmap picture(PictureWidth, PictureHeight);
    picture.Canvas().Brush().Color = 0x3366CC;
    picture.Canvas().FillRect({0, 0, PictureWidth, PictureHeight});
    auto figure = TBMPObject::CreateFromBitmap(picture, 0, 1000, nullptr, true, &drawing);
    // One screen pixel per picture pixel at zoom 1 (180 dots per inch).
    const double pixelsPerMm = zoom * DefaultPictureDpi / 25.4;
    test::InstallMapping(drawing.engine, pixelsPerMm, 1000 * pixelsPerMm);
    const TDoublePoint middle = DoublePoint((figure->GetPointAt(1).X + figure->GetPointAt(3).X) / 2,
                                            (figure->GetPointAt(1).Y + figure->GetPointAt(3).Y) / 2);
    size_t outline = 0;
    for (auto _ : state) {
        TDoublePointArr points;
        bool closed = false;
        figure->MagicWandOutline(points, closed, middle.X, middle.Y, 0.3);
        outline = points.size();
        benchmark::DoNotOptimize(points.data());
    }
    if (outline == 0)
        state.SkipWithError("no outline");
    state.counters["outline_points"] = double(outline);
    state.counters["pixels"] = double(PictureWidth) * PictureHeight;
    if (resetPeak()) {
        const long before = statusKilobytes("VmRSS");
        TDoublePointArr points;
        bool closed = false;
        figure->MagicWandOutline(points, closed, middle.X, middle.Y, 0.3);
        state.counters["peak_MB"] = double(statusKilobytes("VmHWM") - before) / 1024;
    }
}
BENCHMARK(BM_MagicWandOutline)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond);

} // namespace
