// The host functions against the same reads straight on the component: a
// million property reads (the zoom) and a million figure-count reads, each
// through the exported function found by name (dlsym, as a plug-in finds
// it), against the component's own getter called through a pointer the
// compiler cannot see through (so each read is made, as each exported call
// is). What the exported side adds: the call through the pointer, the
// binding check and the guard.

#include "bench/BenchSupport.h"
#include "bench/Compare.h"
#include "drawing/Quarvel.h"
#include "hostapi/HostApi.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>

using namespace orvane;
using namespace orvane::bench;

namespace {

constexpr int Calls = 1000000;

// The program's export of that name, as a plug-in finds it.
template <class F>
F exported(const char* name)
{
    void* program = dlopen(nullptr, RTLD_NOW);
    return program ? reinterpret_cast<F>(dlsym(program, name)) : nullptr;
}

// A component with figures, bound to the host functions.
struct TBoundScene {
    TBoundScene()
    {
        for (int i = 0; i < 100; ++i)
            Q.Line(0, i, 0, i + 10, 10, 1, 0, 0, 0, false);
        Q.SetZoomScale(150);
        hostapi::BindPluginControl(&Q);
    }
    ~TBoundScene() { hostapi::BindPluginControl(nullptr); }
    TQuarvel Q;
};

void compareReads(benchmark::State& state, const char* name, int32_t (*straight)(TQuarvel&))
{
    EnsureGuiApplication();
    TBoundScene scene;
    using TGetter = int32_t (*)();
    const TGetter read = exported<TGetter>(name);
    if (!read) {
        state.SkipWithError("the program does not export the function");
        return;
    }
    // Read through a volatile pointer: the component is read on every call.
    TQuarvel* volatile component = &scene.Q;
    int64_t viaExport = 0, viaComponent = 0;
    TComparison c;
    c.Baseline = "the component's getter, straight";
    c.Aim = 1.5;
    c.Subject = {[&] { viaExport = 0; }, [&] {
                     for (int i = 0; i < Calls; ++i)
                         viaExport += read();
                     benchmark::DoNotOptimize(viaExport);
                 }};
    c.Base = {[&] { viaComponent = 0; }, [&] {
                  for (int i = 0; i < Calls; ++i)
                      viaComponent += straight(*component);
                  benchmark::DoNotOptimize(viaComponent);
              }};
    RunComparison(state, c);
    if (viaExport != viaComponent || viaExport == 0)
        state.SkipWithError("the two sides read different values");
}

void Compare_HostApiZoomScaleReads(benchmark::State& state)
{
    compareReads(state, "qvGetPropZoomScale", [](TQuarvel& q) { return q.ZoomScale(); });
}
BENCHMARK(Compare_HostApiZoomScaleReads)->Iterations(1)->Unit(benchmark::kMillisecond);

void Compare_HostApiFigureCountReads(benchmark::State& state)
{
    compareReads(state, "qvGetPropFigureCount", [](TQuarvel& q) { return int32_t(q.FigureCount()); });
}
BENCHMARK(Compare_HostApiFigureCountReads)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
