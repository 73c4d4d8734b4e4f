// Writing and reading back one million mixed tagged properties: integers,
// bytes, words, doubles, short strings and small blocks, as figure records hold them.

#include "geometry/TaggedStream.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace orvane;

namespace {

// Times the tagged property format in memory: writing a million properties, reading them back, and
// both together. One writer fills a TMemoryStream with a fixed mix chosen by the loop index, so
// the three benchmarks work on the same bytes. Reading starts at the stream position, so each read
// pass first sets it to 0.
constexpr int PropertyCount = 1000000;

void writeMixed(TMemoryStream& s)
{
    // The third literal is split because b and e are hex digits and would otherwise be taken into
    // the escape before them.
    const std::string names[] = {"BaseEnd", "Layer 1", "\xC3\x9C" "berschrift", "", "TPolyline"};
    const double points[6] = {1.5, -2.25, 3.0, 40.125, -5.5, 6.75};
    for (int i = 0; i < PropertyCount; ++i) {
        switch (i % 8) {
        case 0:
        case 1: WriteTaggedInt(static_cast<uint8_t>(20 + i % 70), s, i); break;
        // The casts keep the low bits only: i = 258 gets tag 90 + 18 = 108 and the value 2.
        case 2: WriteTaggedByte(static_cast<uint8_t>(90 + i % 30), s, static_cast<uint8_t>(i)); break;
        case 3: WriteTaggedWord(static_cast<uint8_t>(120 + i % 30), s, static_cast<uint16_t>(i)); break;
        case 4:
        case 5: WriteTaggedDouble(static_cast<uint8_t>(220 + i % 20), s, i * 0.5); break;
        case 6: WriteTaggedString(static_cast<uint8_t>(180 + i % 40), s, names[i % 5]); break;
        case 7: WriteTaggedBlock(152, s, points, sizeof points); break;
        }
    }
}

void BM_TaggedStreamWriteRead(benchmark::State& state)
{
    int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream s;
        writeMixed(s);
        s.SetPosition(0);
        int64_t sum = 0;
        int count = 0;
        TTaggedProperty p;
        while (ReadTaggedProperty(s, p)) {
            sum += p.IntValue + p.ByteValue + static_cast<int64_t>(p.Text.size() + p.Block.size());
            ++count;
        }
        // Losing properties would make the reading look faster, so the count must match what was
        // written.
        if (count != PropertyCount)
            state.SkipWithError("lost properties");
        benchmark::DoNotOptimize(sum);
        bytes = s.Size();
    }
    // The counter takes the count of one iteration; the library multiplies it by the iterations
    // and divides by the time.
    state.counters["properties/s"] =
        benchmark::Counter(static_cast<double>(PropertyCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["stream_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TaggedStreamWriteRead)->Unit(benchmark::kMillisecond);

void BM_TaggedStreamWrite(benchmark::State& state)
{
    for (auto _ : state) {
        TMemoryStream s;
        writeMixed(s);
        benchmark::DoNotOptimize(s.Memory());
    }
}
BENCHMARK(BM_TaggedStreamWrite)->Unit(benchmark::kMillisecond);

void BM_TaggedStreamRead(benchmark::State& state)
{
    // Filled once outside the loop, so that only reading is timed.
    TMemoryStream s;
    writeMixed(s);
    for (auto _ : state) {
        s.SetPosition(0);
        int count = 0;
        ReadTaggedProperties(s, [&](const TTaggedProperty&) { ++count; });
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_TaggedStreamRead)->Unit(benchmark::kMillisecond);

} // namespace
