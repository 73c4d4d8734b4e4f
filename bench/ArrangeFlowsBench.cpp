// Curve commands of the Arrange menu and the host functions, step by step,
// on a shown drawing component (so that each step's repaint is part of what
// is waited for), each step run as the menu entry or the host function runs
// it (the component's command or operation), one row a step:
//
//   InterBreakOffsetCurves/first   the line (10,10)-(50,40) and the circle
//       at (30,30) r 10; the circle Convert To Bezier, Offset Selection 2 mm,
//       Select All; timed: InterBreak.
//   InterBreakOffsetCurves/second  the same, then timed: Make All Segments
//       Curve and a second InterBreak.
//   OffsetOfOffsetCurves/offsets   the circle Convert To Bezier; timed:
//       Offset -2 mm, Make All Segments Curve, Offset 5 mm.
//   OffsetOfOffsetCurves/simplify  the same, then timed: Simplify Polyline.
//   InterBreakFlattenedCurves      Select All, the selected lines made a
//       polyline, a line (0,0)-(25,25) added selected, turned by 45 degrees,
//       Make All Segments Curve, scaled by 0 and 1.5 about (0,0); timed:
//       InterBreak.
//   LinesBounded                   500 selected lines of 2,000, each end of
//       each on another line; timed: Line/Polyline Bounded.
//   LinesBoundedMeeting/polar:0    the line (10,10)-(50,40) and the circle
//       selected, copied by a rectangular array of 1 column and 3,600 rows
//       0 mm apart (each copy on the one before), Select All; timed:
//       Line/Polyline Bounded.
//   LinesBoundedMeeting/polar:1    a line (32.502,32.502)-(60,32.5) added
//       and selected with the circle, both turned round (0,0) by 0.1 degree
//       3,599 times by a polar array, Select All; timed: Line/Polyline
//       Bounded.
//
// Each repetition makes its drawing afresh, untimed, and times its step
// once; the rows report what the step left (figures and pieces, nodes,
// glued ends) beside the time. Run several repetitions for the median and
// its range:
//
//   orvane_bench --benchmark_filter=Flow_ --benchmark_repetitions=7
//       --benchmark_report_aggregates_only=true

#include "bench/BenchSupport.h"
#include "drawing/Quarvel.h"
#include "figures/CommandIds.h"
#include "figures/Line.h"
#include "figures/Polyline.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace orvane;
using namespace orvane::bench;

namespace {

void oneRunEach(benchmark::internal::Benchmark* b)
{
    b->Iterations(1)->Unit(benchmark::kMillisecond);
    AddRange(b);
}

// A shown component with nothing on it, its repaints on.
std::unique_ptr<TQuarvel> shownComponent()
{
    EnsureGuiApplication();
    auto q = std::make_unique<TQuarvel>();
    q->resize(1000, 800);
    q->show();
    QApplication::processEvents();
    return q;
}

void command(TQuarvel& q, TCommandId id)
{
    q.ExecuteTBCommand(CommandNumber(id));
}

// The line (10,10)-(50,40) on the first layer and the selected circle at
// (30,30) r 10 on a second one.
std::unique_ptr<TQuarvel> lineAndCircle()
{
    auto q = shownComponent();
    q->NewLayer("second");
    q->Line(0, 10, 10, 50, 40, 1, 0, 0, 0, false);
    q->AddCircleFigure(1, 30, 30, 10, 1, 0, 0, 1, 0, true);
    QApplication::processEvents();
    return q;
}

// What a step left: the figures, and the nodes of the polylines among them.
void reportDrawing(benchmark::State& state, TQuarvel& q)
{
    int64_t nodes = 0;
    for (const auto& figure : q.Model().Figures())
        if (dynamic_cast<const TPolyline*>(figure.get()))
            nodes += figure->PointCount;
    state.counters["figures"] = double(q.Model().Figures().size());
    state.counters["polyline_nodes"] = double(nodes);
}

void BM_Flow_InterBreakOffsetCurves(benchmark::State& state)
{
    const bool second = state.range(0) == 1;
    auto q = lineAndCircle();
    command(*q, TCommandId::cmConvertToBezier);
    q->OffSetSelection(2);
    q->SelectAll(0);
    if (second)
        command(*q, TCommandId::cmInterBreak);
    QApplication::processEvents();
    state.counters["figures_before"] = double(q->Model().Figures().size());
    for (auto _ : state) {
        if (second)
            command(*q, TCommandId::cmSegmentsCurve);
        command(*q, TCommandId::cmInterBreak);
    }
    reportDrawing(state, *q);
}
BENCHMARK(BM_Flow_InterBreakOffsetCurves)->Arg(0)->Arg(1)->ArgName("second")->Apply(oneRunEach);

void BM_Flow_OffsetOfOffsetCurves(benchmark::State& state)
{
    const bool simplify = state.range(0) == 1;
    auto q = lineAndCircle();
    command(*q, TCommandId::cmConvertToBezier);
    auto offsets = [&] {
        q->OffSetSelection(-2);
        command(*q, TCommandId::cmSegmentsCurve);
        q->OffSetSelection(5);
    };
    if (simplify)
        offsets();
    QApplication::processEvents();
    state.counters["figures_before"] = double(q->Model().Figures().size());
    for (auto _ : state) {
        if (simplify)
            q->SimplfySelectedPolyline();
        else
            offsets();
    }
    reportDrawing(state, *q);
}
BENCHMARK(BM_Flow_OffsetOfOffsetCurves)->Arg(0)->Arg(1)->ArgName("simplify")->Apply(oneRunEach);

void BM_Flow_InterBreakFlattenedCurves(benchmark::State& state)
{
    auto q = lineAndCircle();
    q->SelectAll(0);
    q->MakeSelectedLinesPolyline();
    q->Line(1, 0, 0, 25, 25, 1, 0, 0, 0, true);
    q->RotateSelectionCenter(45);
    command(*q, TCommandId::cmSegmentsCurve);
    q->ScaleSelection(0, 1.5, DoublePoint(0, 0));
    QApplication::processEvents();
    state.counters["figures_before"] = double(q->Model().Figures().size());
    for (auto _ : state)
        command(*q, TCommandId::cmInterBreak);
    reportDrawing(state, *q);
}
BENCHMARK(BM_Flow_InterBreakFlattenedCurves)->Apply(oneRunEach);

// 1,500 short horizontal lines in 20 rows 14 mm apart, and 500 vertical
// lines from one row to the next, each end on the middle of a short line
// of its row; the vertical ones are selected.
std::unique_ptr<TQuarvel> rungsAndRails()
{
    auto q = shownComponent();
    constexpr int Rows = 20, RailsPerRow = 75, Rungs = 500;
    constexpr double Top = 10, RowGap = 14, Left = 10, RailStep = 5.4, RailLength = 5;
    q->SetAutoRefresh(false);
    for (int row = 0; row < Rows; ++row)
        for (int k = 0; k < RailsPerRow; ++k) {
            const double x = Left + k * RailStep, y = Top + row * RowGap;
            q->Line(0, x, y, x + RailLength, y, 1, 0, 0, 0, false);
        }
    for (int i = 0; i < Rungs; ++i) {
        const int row = i % (Rows - 1), k = (i / (Rows - 1)) % RailsPerRow;
        const double x = Left + k * RailStep + RailLength / 2, y = Top + row * RowGap;
        q->Line(0, x, y, x, y + RowGap, 1, 0, 0, 0, true);
    }
    q->SetAutoRefresh(true);
    q->Refresh();
    QApplication::processEvents();
    return q;
}

void BM_Flow_LinesBounded(benchmark::State& state)
{
    auto q = rungsAndRails();
    int selected = 0;
    for (const auto& figure : q->Model().Figures())
        selected += figure->Selected;
    state.counters["figures"] = double(q->Model().Figures().size());
    state.counters["selected"] = selected;
    for (auto _ : state) {
        q->SetCurrentFlag(true);
        command(*q, TCommandId::cmBindLine);
    }
    int glued = 0;
    for (const auto& figure : q->Model().Figures())
        if (const auto* line = dynamic_cast<const TLine*>(figure.get()))
            glued += (line->Join1 != nullptr) + (line->Join2 != nullptr);
    state.counters["glued_ends"] = glued;
}
BENCHMARK(BM_Flow_LinesBounded)->Apply(oneRunEach);

void BM_Flow_LinesBoundedMeeting(benchmark::State& state)
{
    const bool polar = state.range(0) == 1;
    auto q = lineAndCircle();
    if (polar) {
        q->Line(0, 32.502, 32.502, 60, 32.5, 1, 0, 0, 0, true);
        q->ArrayPolarSelection(DoublePoint(0, 0), 0.00174533);
    } else {
        q->SelectAll(0);
        q->ArrayRectSelection(1, 3600, 0, 0);
    }
    q->SelectAll(0);
    QApplication::processEvents();
    state.counters["figures"] = double(q->Model().Figures().size());
    for (auto _ : state) {
        q->SetCurrentFlag(true);
        command(*q, TCommandId::cmBindLine);
    }
    int glued = 0;
    for (const auto& figure : q->Model().Figures())
        if (const auto* line = dynamic_cast<const TLine*>(figure.get()))
            glued += (line->Join1 != nullptr) + (line->Join2 != nullptr);
    state.counters["glued_ends"] = glued;
}
BENCHMARK(BM_Flow_LinesBoundedMeeting)->Arg(0)->Arg(1)->ArgName("polar")->Apply(oneRunEach);

} // namespace
