// The benchmark binary's main. It fixes the heap's trim and mmap thresholds
// before anything is allocated, so that every benchmark, and both sides of
// every comparison, run under the same allocator rules. glibc otherwise moves
// the mmap threshold (and the trim threshold with it) up as large blocks are
// freed, and a run's time then depends on what ran before it. The values are
// where glibc's own moving thresholds end up in a program that has been
// running a while (as the drawing program has when a user opens a drawing):
// blocks under 32 MB come from the heap, and up to 64 MB of freed heap is
// kept rather than given back and faulted in again. With --table it ends with
// one table of the side-by-side comparisons (bench/Compare.h), as
// scripts/bench prints it.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// glibc's largest moving mmap threshold on 64-bit systems, and the trim
// threshold it sets beside it (twice as much).
constexpr int MmapThreshold = 32 * 1024 * 1024;
constexpr int TrimThreshold = 2 * MmapThreshold;

class TTableReporter : public benchmark::ConsoleReporter {
public:
    TTableReporter() : ConsoleReporter(OO_None) {}

    // Comparisons go to the table only (their progress to stderr); other
    // benchmarks print as usual.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> plain;
        for (const Run& run : runs) {
            if (run.counters.count("ratio")) {
                rows_.push_back(run);
                std::fprintf(stderr, "%s done\n", run.benchmark_name().c_str());
            } else {
                plain.push_back(run);
            }
        }
        if (!plain.empty())
            ConsoleReporter::ReportRuns(plain);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (rows_.empty())
            return;
        std::printf("\n| figure | ms (range) | baseline | baseline ms (range) | ratio (range) | aim | pixels "
                    "differ | page faults (figure / baseline) |\n");
        std::printf("|---|---|---|---|---|---|---|---|\n");
        for (const Run& run : rows_) {
            auto at = [&](const char* name) {
                auto it = run.counters.find(name);
                return it == run.counters.end() ? -1.0 : double(it->second.value);
            };
            std::string name = run.benchmark_name();
            // The comparison's name without the iteration suffix.
            if (auto cut = name.find("/iterations:"); cut != std::string::npos)
                name.erase(cut);
            if (name.rfind("Compare_", 0) == 0)
                name.erase(0, 8);
            char aim[32] = "";
            if (at("aim") > 0)
                std::snprintf(aim, sizeof aim, "<= %.2g", at("aim"));
            char pixels[32] = "";
            if (at("pixels_differ") >= 0)
                std::snprintf(pixels, sizeof pixels, "%.0f", at("pixels_differ"));
            std::printf("| %s | %.3g (%.3g-%.3g) | %s | %.3g (%.3g-%.3g) | %.2f (%.2f-%.2f) | %s | %s | %.0f / %.0f |\n",
                        name.c_str(), at("subject_ms"), at("subject_lo"), at("subject_hi"),
                        run.report_label.c_str(), at("baseline_ms"), at("baseline_lo"), at("baseline_hi"),
                        at("ratio"), at("ratio_lo"), at("ratio_hi"), aim, pixels, at("subject_faults"),
                        at("baseline_faults"));
        }
        std::fflush(stdout);
    }

private:
    std::vector<Run> rows_;
};

} // namespace

int main(int argc, char** argv)
{
    mallopt(M_TRIM_THRESHOLD, TrimThreshold);
    mallopt(M_MMAP_THRESHOLD, MmapThreshold);

    bool table = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table") == 0)
            table = true;
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    if (table) {
        TTableReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
