#pragma once
// Side-by-side figures: a subject (what the program does) against a baseline
// (the same work done plainly: raw QPainter, raw file I/O, or the program
// itself in another state), measured as a user waits for them.
//
// Both sides run in one process, alternately (subject first in even rounds,
// baseline first in odd ones), after a warm-up of each, with the heap's trim
// and mmap thresholds fixed for the whole run (BenchMain.cpp), so neither
// side inherits a heap the other shaped. Each round times one run of each
// side (Prepare runs untimed before it); the figures are the medians over
// the rounds with their range, and the ratio is the median of the per-round
// ratios; beside them the median count of page faults in a run of each side
// (memory the run touched for the first time). The counters are what
// scripts/bench prints as its table.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvane::bench {

struct TComparedSide {
    std::function<void()> Prepare; // untimed, before every timed run (may be empty)
    std::function<void()> Run;     // timed
};

struct TComparison {
    std::string Baseline; // what the baseline is, for the table
    TComparedSide Subject;
    TComparedSide Base;
    double Aim = 0;            // the ratio aimed at (0: none)
    int64_t PixelsDiffer = -1; // the two images' differing pixels (-1: no images)
    int Rounds = 9;
    int Warmups = 1;
};

struct TSpread {
    double Median = 0;
    double Low = 0;
    double High = 0;
};

inline TSpread Spread(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

// Page faults of the process so far: memory first touched (fresh from the
// system, or given back to it and faulted in again) costs one each.
inline int64_t PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_minflt) + int64_t(usage.ru_majflt);
}

// The processor time the process has used so far (every thread), in ms:
// on a machine others share, a run's own work apart from its wait for a
// processor.
inline double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct TTimedRun {
    double Ms = 0;
    double Faults = 0;
    double CpuMs = 0;
};

inline TTimedRun TimedRun(const TComparedSide& side)
{
    if (side.Prepare)
        side.Prepare();
    const int64_t faults = PageFaults();
    const double cpu = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    side.Run();
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double, std::milli>(end - start).count(), double(PageFaults() - faults),
            ProcessCpuMs() - cpu};
}

// The figures of a comparison in the state's counters, as scripts/bench's
// table reads them: medians with their ranges; Aim 0 for none.
inline void ReportComparison(benchmark::State& state, const std::vector<double>& subject,
                             const std::vector<double>& base, const std::vector<double>& ratio, double subjectFaults,
                             double baseFaults, int rounds, double aim)
{
    const TSpread s = Spread(subject), b = Spread(base), r = Spread(ratio);
    state.counters["subject_faults"] = subjectFaults;
    state.counters["baseline_faults"] = baseFaults;
    state.counters["subject_ms"] = s.Median;
    state.counters["subject_lo"] = s.Low;
    state.counters["subject_hi"] = s.High;
    state.counters["baseline_ms"] = b.Median;
    state.counters["baseline_lo"] = b.Low;
    state.counters["baseline_hi"] = b.High;
    state.counters["ratio"] = r.Median;
    state.counters["ratio_lo"] = r.Low;
    state.counters["ratio_hi"] = r.High;
    state.counters["rounds"] = rounds;
    if (aim > 0)
        state.counters["aim"] = aim;
}

// Runs the comparison once (register the benchmark with Iterations(1)) and
// reports it in the state's counters and label.
inline void RunComparison(benchmark::State& state, const TComparison& c)
{
    std::vector<double> subject, base, ratio, subjectFaults, baseFaults, subjectCpu, baseCpu, cpuRatio;
    for (auto _ : state) {
        for (int i = 0; i < c.Warmups; ++i) {
            TimedRun(c.Subject);
            TimedRun(c.Base);
        }
        for (int round = 0; round < c.Rounds; ++round) {
            TTimedRun s, b;
            if (round % 2 == 0) {
                s = TimedRun(c.Subject);
                b = TimedRun(c.Base);
            } else {
                b = TimedRun(c.Base);
                s = TimedRun(c.Subject);
            }
            subject.push_back(s.Ms);
            base.push_back(b.Ms);
            ratio.push_back(b.Ms > 0 ? s.Ms / b.Ms : 0);
            subjectFaults.push_back(s.Faults);
            baseFaults.push_back(b.Faults);
            subjectCpu.push_back(s.CpuMs);
            baseCpu.push_back(b.CpuMs);
            cpuRatio.push_back(b.CpuMs > 0 ? s.CpuMs / b.CpuMs : 0);
        }
    }
    ReportComparison(state, subject, base, ratio, Spread(subjectFaults).Median, Spread(baseFaults).Median, c.Rounds,
                     c.Aim);
    // Beside the times waited, the processor time each side used (medians):
    // what a side costs when it has to share the processors.
    state.counters["subject_cpu_ms"] = Spread(subjectCpu).Median;
    state.counters["baseline_cpu_ms"] = Spread(baseCpu).Median;
    state.counters["cpu_ratio"] = Spread(cpuRatio).Median;
    if (c.PixelsDiffer >= 0)
        state.counters["pixels_differ"] = double(c.PixelsDiffer);
    state.SetLabel(c.Baseline);
}

} // namespace orvane::bench
