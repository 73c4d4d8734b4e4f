// The DXF export of a large drawing against writing the same entities
// straight from a list of their coordinates with the same group writers.

#include "bench/BenchSupport.h"
#include "bench/Compare.h"
#include "tests/support/DxfExportScene.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvane;
using namespace orvane::bench;

namespace {

void Compare_DxfExport(benchmark::State& state)
{
    EnsureGuiApplication();
    QTemporaryDir folder;
    scenes::TDxfExportScene scene(int(state.range(0)), folder.path().toStdString());
    TComparison c;
    c.Baseline = "the same LINE entities from a coordinate list, same group writers and file write";
    c.Aim = 3;
    c.Rounds = 5;
    c.Subject = {nullptr, [&] { scene.Export(); }};
    c.Base = {nullptr, [&] { scene.WriteList(); }};
    RunComparison(state, c);
}
BENCHMARK(Compare_DxfExport)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Closed figures with solid and hatch fills: the fills come as hatches of
// the figures' shapes and hatch lines cut to them.
void Compare_DxfExportFilled(benchmark::State& state)
{
    EnsureGuiApplication();
    QTemporaryDir folder;
    scenes::TDxfExportScene scene(int(state.range(0)), folder.path().toStdString(), true);
    TComparison c;
    c.Baseline =
        "the same entities from the figures the recording played into, same group writers and file write";
    // The subject also builds each figure's region and hatch, records the
    // figure's shape as its clip and cuts every hatch line to it.
    c.Aim = 5;
    c.Rounds = 5;
    c.Subject = {nullptr, [&] { scene.Export(); }};
    c.Base = {nullptr, [&] { scene.WriteList(); }};
    RunComparison(state, c);
}
BENCHMARK(Compare_DxfExportFilled)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
