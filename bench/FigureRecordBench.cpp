// Writing 100,000 line figures through their records into one stream, each
// record behind its 4-byte length as the drawing file keeps them, and reading
// them all back through the class registry.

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

void writeAll(std::vector<std::unique_ptr<TFigure>>& lines, TMemoryStream& out)
{
    TMemoryStream record;
    for (auto& line : lines) {
        record.Clear();
        line->SaveToStream(record);
        out.WriteInt32(static_cast<int32_t>(record.Size()));
        record.SaveToStream(out);
    }
}

size_t readAll(TMemoryStream& in)
{
    size_t count = 0;
    in.SetPosition(0);
    while (in.Remaining() > 0) {
        int32_t length = ReadBlockLength(in);
        TMemoryStream record{in.RemainingBytes().first(static_cast<size_t>(length))};
        in.Seek(length, TSeekOrigin::soCurrent);
        if (auto figure = ReadFigure(record, nullptr, nullptr, true))
            ++count;
    }
    return count;
}

void BM_LineRecordsWriteRead(benchmark::State& state)
{
    RegisterBaseFigureClasses();
    auto lines = makeLines();
    int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream stream;
        writeAll(lines, stream);
        bytes += stream.Size();
        size_t read = readAll(stream);
        if (read != lines.size())
            state.SkipWithError("lines lost on the way");
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * LineCount);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_LineRecordsWriteRead)->Unit(benchmark::kMillisecond);

void BM_LineRecordsWrite(benchmark::State& state)
{
    auto lines = makeLines();
    for (auto _ : state) {
        TMemoryStream stream;
        writeAll(lines, stream);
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
    writeAll(lines, stream);
    for (auto _ : state)
        benchmark::DoNotOptimize(readAll(stream));
    state.SetItemsProcessed(state.iterations() * LineCount);
}
BENCHMARK(BM_LineRecordsRead)->Unit(benchmark::kMillisecond);

} // namespace
