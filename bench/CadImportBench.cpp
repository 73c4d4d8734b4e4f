// Importing a CAD drawing into the drawing through the host functions (the
// plug-in's whole path: the file read into the CAD model, the flat walk,
// one host call per figure, the fitting, one repaint) against loading the very figures
// that import made from the program's own file. Both sides end with the
// same figures in a fresh component.

#include "bench/BenchSupport.h"
#include "bench/Compare.h"
#include "bench/MillionDxf.h"
#include "drawing/Quarvel.h"
#include "hostapi/HostApi.h"
#include "plugins/cadimport/import/CadFileImport.h"
#include "plugins/hostbinding/HostBinding.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <fstream>
#include <memory>

using namespace orvane;
using namespace orvane::bench;

namespace {

void Compare_CadImportMillionEntities(benchmark::State& state)
{
    EnsureGuiApplication();
    QTemporaryDir dir;
    const std::string dxf = dir.filePath("model.dxf").toStdString();
    const std::string native = dir.filePath("model.qvd").toStdString();
    std::ofstream(dxf, std::ios::binary) << MillionEntityDxf(int(state.range(0)));
    void* program = dlopen(nullptr, RTLD_NOW);
    hostbinding::BindHostFunctions(program);
    cad::TImportRequest request;
    request.FileName = dxf;
    request.ClearBefore = false;
    std::unique_ptr<TQuarvel> drawing;
    int imported = 0, loaded = 0;
    // The native file holds what one import made.
    {
        TQuarvel q;
        hostapi::BindPluginControl(&q);
        cad::ImportCADFile(request);
        hostapi::BindPluginControl(nullptr);
        q.SaveToFile(native);
    }
    TComparison c;
    c.Baseline = "loading the same figures from the program's own file";
    c.Aim = 2;
    c.Rounds = 3;
    c.Subject = {[&] {
                     hostapi::BindPluginControl(nullptr);
                     drawing = std::make_unique<TQuarvel>();
                     hostapi::BindPluginControl(drawing.get());
                 },
                 [&] {
                     cad::ImportCADFile(request);
                     imported = drawing->FigureCount();
                 }};
    c.Base = {[&] {
                  hostapi::BindPluginControl(nullptr);
                  drawing = std::make_unique<TQuarvel>();
              },
              [&] {
                  drawing->LoadFromFile(native);
                  loaded = drawing->FigureCount();
              }};
    RunComparison(state, c);
    hostapi::BindPluginControl(nullptr);
    drawing.reset();
    hostbinding::BindHostFunctions(nullptr);
    if (program)
        dlclose(program);
    state.counters["figures"] = imported;
    if (imported == 0 || imported != loaded)
        state.SkipWithError("the two sides made different drawings");
}
BENCHMARK(Compare_CadImportMillionEntities)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
