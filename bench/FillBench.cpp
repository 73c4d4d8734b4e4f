// Extended fills as a view draws them: gradient pictures made and stretched
// over a large area, texture fill pictures of a large figure, and the stored
// form of an embedded object read and written.

#include "platform/MetafileCanvas.h"
#include "platform/OleContainer.h"
#include "platform/QtCanvas.h"
#include "render/FillDrawing.h"
#include "render/Gradients.h"
#include "render/Textures.h"

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

// The bitmap pointer starts empty in each round, so allocating and freeing the picture are timed
// along with working out its pixels.
void BM_MakeGradientRadial(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<TBitmap> bitmap;
        MakeGradientBitmap(clNavy, clYellow, 1, bitmap);
        benchmark::DoNotOptimize(bitmap);
    }
}
BENCHMARK(BM_MakeGradientRadial)->Unit(benchmark::kMicrosecond);

// The image and its canvas are made once, outside the timing. The benchmark argument is the
// gradient style, so styles 1 and 22 are reported as separate rows.
void BM_FillRectWithGradient(benchmark::State& state)
{
    QImage image(1000, 1000, QImage::Format_RGB32);
    TQtCanvas canvas(image);
    for (auto _ : state) {
        FillRectWithGradient(canvas, {0, 0, 1000, 1000}, clNavy, clYellow, static_cast<int>(state.range(0)));
        // Ending the paint inside the loop counts its cost in each round.
        canvas.EndPaint();
    }
}
BENCHMARK(BM_FillRectWithGradient)->Arg(1)->Arg(22)->Unit(benchmark::kMillisecond);

void BM_TextureFillBitmap(benchmark::State& state)
{
    // Fetched before the loop, so only building the fill picture from the tile is timed.
    const std::unique_ptr<TBitmap> tile = GetTextureBitmap(6);
    for (auto _ : state) // a 200 mm square figure at 6 pixels per mm
        benchmark::DoNotOptimize(MakeTextureFillBitmap(*tile, 200, 200, 1));
}
BENCHMARK(BM_TextureFillBitmap)->Unit(benchmark::kMillisecond);

void BM_FillRectWithTexture(benchmark::State& state)
{
    const std::unique_ptr<TBitmap> tile = GetTextureBitmap(6);
    QImage image(1000, 1000, QImage::Format_RGB32);
    TQtCanvas canvas(image);
    for (auto _ : state) {
        FillRectWithTexture(canvas, {0, 0, 1000, 1000}, *tile);
        canvas.EndPaint();
    }
}
BENCHMARK(BM_FillRectWithTexture)->Unit(benchmark::kMillisecond);

void BM_OleStoredFormRoundTrip(benchmark::State& state)
{
    TMFSOle ole;
    std::vector<uint8_t> data(1 << 20);
    // Repeating pattern cut to eight bits: i = 9 gives 279, stored as 23. As 31 is odd, each run
    // of 256 bytes holds every value once.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 31);
    ole.SetObject("Orvane.Sheet", std::move(data));
    TMetafile picture;
    {
        // The inner scope destroys the canvas, already closed, before the picture it records into
        // is handed to the object.
        TMetafileCanvas canvas(picture);
        for (int i = 0; i < 1000; ++i)
            canvas.Rectangle(i, i, i + 50, i + 30);
        canvas.Close();
    }
    ole.SetPicture(picture);
    const std::vector<uint8_t> stored = ole.SaveToBytes();
    for (auto _ : state) {
        // A new object each round, so no load meets data left by the one before.
        TMFSOle copy;
        copy.LoadFromBytes(stored);
        benchmark::DoNotOptimize(copy.SaveToBytes());
    }
    // The stored size counts once per round, though it is both read and written, so the rate is
    // for whole round trips.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stored.size()));
}
BENCHMARK(BM_OleStoredFormRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
