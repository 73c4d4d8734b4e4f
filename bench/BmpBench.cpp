/*
 * Times BMP reading and writing in memory, and a round trip of text through a Windows code page.
 * Each benchmark builds its input before the timed loop, so only the conversions are measured. The
 * read benchmarks take the writer's own output as their input.
 */
#include "platform/BmpFile.h"
#include "platform/CodePages.h"

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Each channel keeps the low 8 bits: pixel (300, 5) becomes red 44, green 5, blue 41.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    return image;
}

void BM_BmpRead24(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = WriteBmpImage(picture(1000, 1000), 24);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadBmpImage(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_BmpRead24)->Unit(benchmark::kMillisecond);

void BM_BmpRead8(benchmark::State& state)
{
    QImage image = picture(1000, 1000);
    // Only 16 x 16 = 256 colours remain, as many as an 8-bit palette can hold.
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x)
            image.setPixel(x, y, qRgb(x & 15, y & 15, 0));
    const std::vector<uint8_t> bytes = WriteBmpImage(image, 8);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadBmpImage(bytes));
}
BENCHMARK(BM_BmpRead8)->Unit(benchmark::kMillisecond);

void BM_BmpWrite24(benchmark::State& state)
{
    const QImage image = picture(1000, 1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteBmpImage(image, 24));
}
BENCHMARK(BM_BmpWrite24)->Unit(benchmark::kMillisecond);

void BM_CodePageRoundTrip(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "Größe Ärger ";
    for (auto _ : state)
        benchmark::DoNotOptimize(AnsiToWideCP(WideToAnsiCP(text, 1252), 1252));
    // Counts the source text once per round trip, though it is converted twice.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CodePageRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
