// A large drawing as a user works on it, through the drawing component's own
// key and mouse events (tests/support/LargeDrawingScene.h), each step
// against the same work done the simplest way on plain copies of the data:
// select all against a flag set per figure, the arrow move against a loop
// offsetting the same points, its undo against copying the same points
// back, a click against testing every figure's extent.

#include "bench/BenchSupport.h"
#include "bench/Compare.h"
#include "drawing/Quarvel.h"
#include "tests/support/LargeDrawingScene.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace orvane;
using namespace orvane::bench;

namespace {

// Resident and peak resident memory of the process, in bytes.
void memory(int64_t& resident, int64_t& peak)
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

struct TBuilt {
    std::unique_ptr<scenes::TLargeDrawingScene> Scene;
    int64_t Bytes = 0; // resident memory the drawing added
};

// One scene per size, made on first use and kept (the widget lives with the
// application); a larger scene frees the smaller ones first.
TBuilt& scene(int count)
{
    // Never destroyed: a widget cannot be taken down from an exit handler.
    static auto& scenes = *new std::map<int, TBuilt>;
    auto it = scenes.find(count);
    if (it != scenes.end())
        return it->second;
    EnsureGuiApplication();
    scenes.clear();
    QApplication::processEvents();
    int64_t before = 0, peak = 0, after = 0;
    memory(before, peak);
    TBuilt built;
    built.Scene = std::make_unique<scenes::TLargeDrawingScene>(count);
    memory(after, peak);
    built.Bytes = after - before;
    return scenes[count] = std::move(built);
}

int rounds(int count)
{
    return count >= 1000000 ? 3 : count >= 100000 ? 5 : 9;
}

void report(benchmark::State& state, const TBuilt& built)
{
    int64_t resident = 0, peak = 0;
    memory(resident, peak);
    state.counters["figures"] = built.Scene->Count();
    state.counters["bytes_per_figure"] = double(built.Bytes) / built.Scene->Count();
    state.counters["peak_rss_mb"] = double(peak) / (1 << 20);
}

void Compare_LargeSelectAll(benchmark::State& state)
{
    TBuilt& b = scene(int(state.range(0)));
    auto& s = *b.Scene;
    TComparison c;
    c.Baseline = "a flag set per figure";
    c.Rounds = rounds(s.Count());
    c.Subject = {[&] { s.DeselectAll(); }, [&] { s.SelectAll(); }};
    c.Base = {nullptr, [&] { s.RawMark(); }};
    RunComparison(state, c);
    if (s.Drawing().SelectedCount() != s.Drawing().FigureCount())
        state.SkipWithError("not everything was selected");
    report(state, b);
}

void Compare_LargeArrowMove(benchmark::State& state)
{
    TBuilt& b = scene(int(state.range(0)));
    auto& s = *b.Scene;
    s.SelectAll();
    TComparison c;
    c.Baseline = "a loop offsetting the same points";
    c.Rounds = rounds(s.Count());
    c.Subject = {nullptr, [&] { s.ArrowMove(); }};
    c.Base = {nullptr, [&] { s.RawMove(); }};
    RunComparison(state, c);
    report(state, b);
}

void Compare_LargeUndoMove(benchmark::State& state)
{
    TBuilt& b = scene(int(state.range(0)));
    auto& s = *b.Scene;
    s.SelectAll();
    TComparison c;
    c.Baseline = "copying the same points back";
    c.Rounds = rounds(s.Count());
    c.Subject = {[&] { s.ArrowMove(); }, [&] { s.Undo(); }};
    c.Base = {[&] { s.RawMove(); }, [&] { s.RawCopyRecords(); }};
    RunComparison(state, c);
    report(state, b);
}

void Compare_LargeClickEmpty(benchmark::State& state)
{
    TBuilt& b = scene(int(state.range(0)));
    auto& s = *b.Scene;
    TComparison c;
    c.Baseline = "every extent tested against the point";
    c.Rounds = rounds(s.Count()) * 2 + 1;
    c.Subject = {[&] { s.DeselectAll(); }, [&] { s.ClickEmpty(); }};
    c.Base = {nullptr, [&] { s.RawClick(); }};
    RunComparison(state, c);
    report(state, b);
}

void Compare_LargeClickFigure(benchmark::State& state)
{
    TBuilt& b = scene(int(state.range(0)));
    auto& s = *b.Scene;
    TComparison c;
    c.Baseline = "every extent tested against the point";
    c.Rounds = rounds(s.Count()) * 2 + 1;
    c.Subject = {[&] { s.DeselectAll(); }, [&] { s.ClickFigure(); }};
    c.Base = {nullptr, [&] { s.RawClick(); }};
    RunComparison(state, c);
    if (s.Drawing().SelectedCount() != 1 || s.Drawing().GetSelectedHandle(0) != s.Drawing().FigureAt(0))
        state.SkipWithError("the click did not select the figure");
    report(state, b);
}

void Compare_LargeRedraw(benchmark::State& state)
{
    TBuilt& b = scene(int(state.range(0)));
    auto& s = *b.Scene;
    s.DeselectAll();
    TComparison c;
    c.Baseline = "every extent tested against a point (no drawing)";
    c.Rounds = rounds(s.Count());
    c.Subject = {nullptr, [&] { s.Redraw(); }};
    c.Base = {nullptr, [&] { s.RawClick(); }};
    RunComparison(state, c);
    report(state, b);
}

// Every row at one size before the next size, so each drawing is built once.
const bool registered = [] {
    const std::pair<const char*, void (*)(benchmark::State&)> rows[] = {
        {"Compare_LargeSelectAll", Compare_LargeSelectAll},     {"Compare_LargeArrowMove", Compare_LargeArrowMove},
        {"Compare_LargeUndoMove", Compare_LargeUndoMove},       {"Compare_LargeClickEmpty", Compare_LargeClickEmpty},
        {"Compare_LargeClickFigure", Compare_LargeClickFigure}, {"Compare_LargeRedraw", Compare_LargeRedraw},
    };
    for (int count : {10000, 100000, 1000000})
        for (const auto& [name, run] : rows)
            benchmark::RegisterBenchmark(name, run)->Arg(count)->Iterations(1)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
