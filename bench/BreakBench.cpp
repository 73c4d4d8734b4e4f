// InterBreak and the knife on the figures that showed their faults, each
// step run as the menu entry or the host function runs it, on a shown
// drawing component, one row a step:
//
//   Break_Asterisk/lines:N/curve:C  N lines 40 mm long through about
//       (100,100), at N even angles, every other one moved 0.1 mm off the
//       point; with C, a circle of radius 6 mm round it made curves
//       (Convert To Bezier); everything selected; timed: InterBreak.
//   Break_LargeCircles/knife:K      20 circles at (0,0), radius 150 mm
//       growing by a fifth to 4,790 mm, made curves; the line
//       (-6000,100)-(6000,130) across them; timed: InterBreak of all (or,
//       with K, the knife along the line across the circles).
//   Break_MacroArray125             the host calls of a macro: beside a
//       line and a selected circle of radius 10 mm on a second layer, an
//       ellipse and a circle of radius 300 mm, made curves with the circle,
//       and a line; the five arrayed in 5 columns and 5 rows 3 and 5 mm
//       apart, every line bound; timed: InterBreak of all 125.
//
// Each repetition makes its drawing afresh, untimed, and times its step
// once; the rows report the figures the step left (and the polylines among
// them) and whether it refused with its message, beside the time. Run
// several repetitions for the median and its range:
//
//   orvane_bench --benchmark_filter=Break_ --benchmark_repetitions=7
//       --benchmark_report_aggregates_only=true

#include "bench/BenchSupport.h"
#include "drawing/Quarvel.h"
#include "figures/CommandIds.h"
#include "figures/Polyline.h"
#include "hostapi/HostApi.h"
#include "hostapi/qv.h"
#include "platform/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

using namespace orvane;
using namespace orvane::bench;

namespace {

void oneRunEach(benchmark::internal::Benchmark* b)
{
    b->Iterations(1)->Unit(benchmark::kMillisecond);
    AddRange(b);
}

// Messages answered at once, and counted.
class TCountedDialogs : public test::TQuietDialogs {
public:
    int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override
    {
        ++Shown;
        return TQuietDialogs::MessageBox(text, caption, flags);
    }
    int Shown = 0;
};

// A shown component with nothing on it, bound for the host functions, its
// messages counted.
struct TScene {
    TScene()
    {
        EnsureGuiApplication();
        auto counted = std::make_unique<TCountedDialogs>();
        Dialogs = counted.get();
        Quiet = std::make_unique<TDialogsOverride>(std::move(counted));
        Q = std::make_unique<TQuarvel>();
        Q->resize(1000, 800);
        Q->show();
        QApplication::processEvents();
        hostapi::BindPluginControl(Q.get());
    }
    ~TScene() { hostapi::BindPluginControl(nullptr); }

    void Command(TCommandId id) { Q->ExecuteTBCommand(CommandNumber(id)); }
    void Report(benchmark::State& state)
    {
        int polylines = 0;
        for (const auto& figure : Q->Model().Figures())
            polylines += dynamic_cast<const TPolyline*>(figure.get()) ? 1 : 0;
        state.counters["figures"] = double(Q->Model().Figures().size());
        state.counters["polylines"] = polylines;
        state.counters["refused"] = Dialogs->Shown;
    }

    TCountedDialogs* Dialogs = nullptr;
    std::unique_ptr<TDialogsOverride> Quiet;
    std::unique_ptr<TQuarvel> Q;
};

void BM_Break_Asterisk(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const bool curve = state.range(1) == 1;
    TScene scene;
    if (curve) {
        qvDrawCircle(0, 100, 100, 6, 1, 0, 0, 0, 0, 1);
        scene.Command(TCommandId::cmConvertToBezier);
    }
    for (int i = 0; i < lines; ++i) {
        const double angle = std::numbers::pi * i / lines, c = std::cos(angle), s = std::sin(angle);
        const double off = i % 2 ? 0.1 : 0;
        const double x = 100 - off * s, y = 100 + off * c;
        qvLine(0, x - 20 * c, y - 20 * s, x + 20 * c, y + 20 * s, 1, 0, 0, 0, 1);
    }
    qvSelectAll(0);
    QApplication::processEvents();
    state.counters["figures_before"] = double(scene.Q->Model().Figures().size());
    for (auto _ : state)
        scene.Command(TCommandId::cmInterBreak);
    scene.Report(state);
}
BENCHMARK(BM_Break_Asterisk)
    ->Args({3, 0})
    ->Args({4, 0})
    ->Args({8, 0})
    ->Args({3, 1})
    ->Args({8, 1})
    ->ArgNames({"lines", "curve"})
    ->Apply(oneRunEach);

void BM_Break_LargeCircles(benchmark::State& state)
{
    const bool knife = state.range(0) == 1;
    TScene scene;
    double r = 150;
    for (int i = 0; i < 20; ++i, r *= 1.2)
        qvDrawCircle(0, 0, 0, r, 1, 0, 0, 0, 0, 1);
    scene.Command(TCommandId::cmConvertToBezier);
    if (!knife)
        qvLine(0, -6000, 100, 6000, 130, 1, 0, 0, 0, 1);
    qvSelectAll(0);
    QApplication::processEvents();
    state.counters["figures_before"] = double(scene.Q->Model().Figures().size());
    const qvDoublePoint from{-6000, 100, 0}, to{6000, 130, 0};
    for (auto _ : state) {
        if (knife)
            qvKnifeSelection(&from, &to);
        else
            scene.Command(TCommandId::cmInterBreak);
    }
    scene.Report(state);
}
BENCHMARK(BM_Break_LargeCircles)->Arg(0)->Arg(1)->ArgName("knife")->Apply(oneRunEach);

void BM_Break_MacroArray125(benchmark::State& state)
{
    TScene scene;
    qvNewLayer("second");
    qvLine(0, 10, 10, 50, 40, 1, 0, 0, 0, 0);
    qvDrawCircle(1, 30, 30, 10, 1, 0, 0, 1, 0, 1);
    qvEllipse(0, 30, 30, 20, 8, 90, 1, 0, 0, 1, 0, 1);
    qvConvertSelectionToBezier();
    qvDrawCircle(1, 0, 0, 300, 1, 0, 0, 0, 0, 1);
    qvConvertSelectionToBezier();
    qvLine(0, 0, 30, 60, 30, 1, 0, 0, 0, 1);
    qvSelectAll(0);
    qvArrayRectSelection(3, 5, 5, 5);
    qvSelectAll(0);
    qvBoundSelectedLine();
    QApplication::processEvents();
    state.counters["figures_before"] = double(scene.Q->Model().Figures().size());
    for (auto _ : state)
        qvInterBreakSelection();
    scene.Report(state);
}
BENCHMARK(BM_Break_MacroArray125)->Apply(oneRunEach);

} // namespace
