// A macro that makes 100,000 lines and reads two points of each back
// (Line, FigureGetPoint_X, FigureGetPoint_Y) against the same calls on the
// drawing from C++ (TQVDrawing::Line and the by-id point read the host
// functions use). Both sides start from an empty drawing with an empty undo
// list and add the same lines; both sums of the points read must match.
// The macro is compiled once, before the rounds; each round runs it again.

#include "bench/BenchSupport.h"
#include "bench/Compare.h"
#include "drawing/Quarvel.h"
#include "hostapi/FigureAdapter.h"
#include "macro/DrawingBindings.h"
#include "macro/MacroRunner.h"
#include "macro/NameTables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

using namespace orvane;
using namespace orvane::bench;

namespace {

constexpr int Lines = 100000;

const char* const MacroText = "var I, H: Integer; S: Double;\n"
                              "begin\n"
                              "  S := 0;\n"
                              "  for I := 0 to 99999 do\n"
                              "  begin\n"
                              "    H := Line(0, I mod 200, I mod 150, I mod 200 + 5, I mod 150 + 3, 1, 0, 255, 0, False);\n"
                              "    S := S + FigureGetPoint_X(H, 1) + FigureGetPoint_Y(H, 2);\n"
                              "  end;\n"
                              "  Result := S;\n"
                              "end.";

// The C++ side: the same lines, and the same two reads of each, by id.
[[gnu::noinline]] double linesAndPoints(TQuarvel& q)
{
    double sum = 0;
    for (int i = 0; i < Lines; ++i) {
        TFigure* line = q.Line(0, i % 200, i % 150, i % 200 + 5, i % 150 + 3, 1, 0, 0xFF, 0, false);
        const THandle id = line ? line->UserHandle() : 0;
        // A reader made per read, as each host function makes one.
        sum += TFigureAdapter(q.Model()).FigureGetPoint(id, 1).X;
        sum += TFigureAdapter(q.Model()).FigureGetPoint(id, 2).Y;
    }
    return sum;
}

void Compare_MacroLinesAndPoints(benchmark::State& state)
{
    EnsureGuiApplication();
    RegisterHostBindings();
    TQuarvel q;
    q.SetAutoRefresh(false);
    TScriptTargetScope target(&q);
    MacroRunner runner(MacroText);
    runner.LoadOnly = true;
    runner.Run(); // compiled once, outside the rounds
    runner.LoadOnly = false;
    TQuarvel* volatile component = &q;
    auto empty = [&] {
        q.Clear(0);
        q.ClearUndoList();
    };
    double viaMacro = 0, viaCode = 0;
    TComparison c;
    c.Baseline = "TQVDrawing::Line and the point reads, straight";
    c.Aim = 1.5;
    c.Rounds = 7;
    c.Subject = {empty, [&] {
                     runner.Run();
                     viaMacro = MacroResult().AsDouble();
                 }};
    c.Base = {empty, [&] {
                  viaCode = linesAndPoints(*component);
                  benchmark::DoNotOptimize(viaCode);
              }};
    RunComparison(state, c);
    if (q.FigureCount() != Lines || viaMacro != viaCode || viaCode == 0)
        state.SkipWithError(("the two sides made or read different things: " + std::to_string(q.FigureCount()) + " " +
                             std::to_string(viaMacro) + " " + std::to_string(viaCode))
                                .c_str());
    empty();
}
BENCHMARK(Compare_MacroLinesAndPoints)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
