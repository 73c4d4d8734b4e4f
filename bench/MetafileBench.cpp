// Metafiles of a drawing-sized picture: 10 000 shapes with changing pens and
// brushes (about what the DXF export of a large drawing records), recorded,
// saved, loaded and played back.

#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/MetafilePlayer.h"
#include "tests/support/BenchScenes.h"

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

// Also the item count reported by recordShapes and playShapes, so their rates are per shape drawn,
// however many records a shape leaves in the metafile.
constexpr int ShapeCount = 10000;

void drawShapes(TCanvas& c)
{
    for (int i = 0; i < ShapeCount; ++i) {
        // 37 and 53 share no factor with 2000, so the positions run through 2,000 different pairs
        // before repeating; shape 60 lands at x = 220, y = 1180.
        const int x = (i * 37) % 2000, y = (i * 53) % 2000;
        c.Pen().Color = RGB(static_cast<uint8_t>(i % 7 * 30), 0, 0);
        c.Pen().Style = static_cast<TPenStyle>(i % 5);
        c.Brush().Color = RGB(0, static_cast<uint8_t>(i % 3 * 80), 0);
        scenes::DrawMixedShape(c, i, x, y);
    }
}

TMetafile picture()
{
    TMetafile mf;
    TMetafileCanvas c(mf, 4, 4);
    drawShapes(c);
    // The return value is made before c is destroyed, so the recording is ended here and not left
    // to the canvas's destructor.
    c.Close();
    return mf;
}

} // namespace

static void recordShapes(benchmark::State& state)
{
    for (auto _ : state) {
        TMetafile mf = picture();
        benchmark::DoNotOptimize(mf.Records().size());
    }
    state.SetItemsProcessed(state.iterations() * ShapeCount);
}
BENCHMARK(recordShapes)->Unit(benchmark::kMillisecond);

static void saveAndLoad(benchmark::State& state)
{
    const TMetafile mf = picture();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> image = mf.SaveToBytes();
        TMetafile back;
        back.LoadFromBytes(image);
        // The image is counted once per pass, though it is both written and read in that pass.
        bytes += image.size();
        benchmark::DoNotOptimize(back.Records().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(saveAndLoad)->Unit(benchmark::kMillisecond);

static void playShapes(benchmark::State& state)
{
    const TMetafile mf = picture();
    for (auto _ : state) {
        // Playback goes into a second metafile, so the time covers replaying and recording again,
        // with no pixels painted.
        TMetafile out;
        TMetafileCanvas target(out, 4, 4);
        PlayMetafile(target, mf, {0, 0, 1000, 1000});
        target.Close();
        benchmark::DoNotOptimize(out.Records().size());
    }
    state.SetItemsProcessed(state.iterations() * ShapeCount);
}
BENCHMARK(playShapes)->Unit(benchmark::kMillisecond);
