#pragma once
// Set-up the benchmarks share.

#include "figures/FigureRecord.h"
#include "platform/Stream.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace orvane::bench {

// The repetitions' fastest and slowest run beside the mean and median, so
// that a row reads as its median with its range.
inline void AddRange(benchmark::internal::Benchmark* b)
{
    b->ComputeStatistics("min", [](const std::vector<double>& v) {
         return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
     })->ComputeStatistics("max", [](const std::vector<double>& v) {
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    });
}

// Text, pictures and widgets need an application; the benchmark binary's main makes none.
inline void EnsureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "orvane_bench";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt cannot take its application down from an exit handler.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Writes each figure's record into OUT behind its 4-byte length, as the drawing file keeps them.
template <typename Figures>
void WriteRecords(const Figures& figures, TMemoryStream& out)
{
    TMemoryStream record;
    for (auto& figure : figures) {
        record.Clear();
        figure->SaveToStream(record);
        out.WriteInt32(static_cast<int32_t>(record.Size()));
        record.SaveToStream(out);
    }
}

// Reads every record of IN back through the class registry; returns how many came back.
inline size_t ReadRecords(TMemoryStream& in)
{
    size_t count = 0;
    in.SetPosition(0);
    while (in.Remaining() > 0) {
        const int32_t length = ReadBlockLength(in);
        TMemoryStream record{in.RemainingBytes().first(static_cast<size_t>(length))};
        in.Seek(length, TSeekOrigin::soCurrent);
        if (ReadFigure(record, nullptr, nullptr, true))
            ++count;
    }
    return count;
}

// Each iteration writes the records of all FIGURES into one stream and reads
// them back; LOST is the error when some do not come back.
template <typename Figures>
void RunRecordsWriteRead(benchmark::State& state, const Figures& figures, const char* lost)
{
    int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream stream;
        WriteRecords(figures, stream);
        bytes += stream.Size();
        size_t read = ReadRecords(stream);
        if (read != figures.size())
            state.SkipWithError(lost);
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(figures.size()));
    state.SetBytesProcessed(bytes);
}

// Resident and peak resident memory of the process, in bytes.
inline void ResidentMemory(int64_t& resident, int64_t& peak)
{
    resident = peak = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            long long kb = 0;
            if (std::sscanf(line, "VmRSS: %lld", &kb) == 1)
                resident = kb * 1024;
            else if (std::sscanf(line, "VmHWM: %lld", &kb) == 1)
                peak = kb * 1024;
        }
        std::fclose(f);
    }
}

} // namespace orvane::bench
