// Writing 100,000 line figures through their records into one stream, each
// record behind its 4-byte length as the drawing file keeps them, and reading
// them all back through the class registry.

#include "bench/BenchSupport.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Line.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace orvane;

namespace {

constexpr int LineCount = 100000;

std::vector<std::unique_ptr<TFigure>> makeLines()
{
    std::vector<std::unique_ptr<TFigure>> lines;
    lines.reserve(LineCount);
    for (int i = 0; i < LineCount; ++i)
        lines.push_back(TLine::CreateTwoPoint(1 + i % 3, i * 0.5, -i * 0.25, i * 0.5 + 10, 7.5, i % 7, 0x102030 + i,
                                              i % 7, nullptr, true, nullptr));
    return lines;
}

void BM_LineRecordsWriteRead(benchmark::State& state)
{
    RegisterBaseFigureClasses();
    auto lines = makeLines();
    bench::RunRecordsWriteRead(state, lines, "lines lost on the way");
}
BENCHMARK(BM_LineRecordsWriteRead)->Unit(benchmark::kMillisecond);

void BM_LineRecordsWrite(benchmark::State& state)
{
    auto lines = makeLines();
    for (auto _ : state) {
        TMemoryStream stream;
        bench::WriteRecords(lines, stream);
        benchmark::DoNotOptimize(stream.Size());
    }
    state.SetItemsProcessed(state.iterations() * LineCount);
}
BENCHMARK(BM_LineRecordsWrite)->Unit(benchmark::kMillisecond);

void BM_LineRecordsRead(benchmark::State& state)
{
    RegisterBaseFigureClasses();
    auto lines = makeLines();
    TMemoryStream stream;
    bench::WriteRecords(lines, stream);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::ReadRecords(stream));
    state.SetItemsProcessed(state.iterations() * LineCount);
}
BENCHMARK(BM_LineRecordsRead)->Unit(benchmark::kMillisecond);

} // namespace

// The part of reading records that is the figures' own making: as many line
// figures made through the class registry the way the reader makes them
// (constructor, defaults, room for two points), held, then freed untimed. A
// read of that many records can be no cheaper than this. A million of them
// take more memory than the heap keeps once they are freed, so each round
// of that size makes them in memory fresh from the system, as the first
// drawing a program opens does.
void BM_LineFiguresMadeAsTheReaderMakesThem(benchmark::State& state)
{
    RegisterBaseFigureClasses();
    const int count = int(state.range(0));
    const TFigureClass* lineClass = FindFigureClass("TLine");
    std::vector<std::unique_ptr<TFigure>> made;
    for (auto _ : state) {
        made.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            auto figure = lineClass->CreateForRecord(nullptr, true, nullptr);
            figure->InitDefaults();
            figure->Points.reserve(2);
            made.push_back(std::move(figure));
        }
        state.PauseTiming();
        made.clear();
        made.shrink_to_fit();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LineFiguresMadeAsTheReaderMakesThem)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
