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
#include "figures/Polyline.h"
#include "hostapi/FigureAdapter.h"
#include "hostapi/HostApi.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>
#include <memory>
#include <vector>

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

// ---- creating figures ---------------------------------------------------------------------------

// 100,000 lines through qvLine (found by name) against the document's own
// factory with the same arguments. Both sides start from an empty drawing
// with an empty undo list; both add each line to the figure list, record
// its undo step and raise the insert event.
void Compare_HostApiLineCreation(benchmark::State& state)
{
    EnsureGuiApplication();
    constexpr int Lines = 100000;
    using TLine = int32_t (*)(int32_t, double, double, double, double, int32_t, int32_t, int32_t, int32_t, int32_t);
    const TLine line = exported<TLine>("qvLine");
    if (!line) {
        state.SkipWithError("the program does not export the function");
        return;
    }
    TQuarvel q;
    q.SetAutoRefresh(false);
    hostapi::BindPluginControl(&q);
    TQuarvel* volatile component = &q;
    auto empty = [&] {
        q.Clear(0);
        q.ClearUndoList();
    };
    int made = 0;
    TComparison c;
    c.Baseline = "TQVDrawing::Line, straight";
    c.Aim = 1.3;
    c.Rounds = 7;
    c.Subject = {empty, [&] {
                     for (int i = 0; i < Lines; ++i)
                         made += line(0, i % 200, i % 150, i % 200 + 5, i % 150 + 3, 1, 0, 0xFF, 0, 0) != 0;
                 }};
    c.Base = {empty, [&] {
                  for (int i = 0; i < Lines; ++i)
                      made += component->Line(0, i % 200, i % 150, i % 200 + 5, i % 150 + 3, 1, 0, 0xFF, 0, false)
                              != nullptr;
              }};
    RunComparison(state, c);
    if (q.FigureCount() != Lines)
        state.SkipWithError("lines lost on the way");
    empty();
    hostapi::BindPluginControl(nullptr);
}
BENCHMARK(Compare_HostApiLineCreation)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// ---- figure points by handle: 100,000 polylines ------------------------------------------------

namespace {

// A bound component holding 100,000 polylines of four points each, with
// their handles and the figures themselves.
struct TPolylineScene {
    static constexpr int Count = 100000;
    static constexpr int Points = 4;

    TPolylineScene()
    {
        EnsureGuiApplication();
        drawing = std::make_unique<TQuarvel>();
        for (int i = 0; i < Count; ++i) {
            const double x = i % 400, y = i / 400;
            auto figure = TPolyline::Create(
                {DoublePoint(x, y), DoublePoint(x + 1, y), DoublePoint(x + 1, y + 1), DoublePoint(x, y + 1)},
                1, 0, clBlack, 0, clWhite, 0, false, drawing->LayerAt(0), true, &drawing->Model());
            handles.push_back(int32_t(figure->UserHandle()));
            figures.push_back(figure.get());
            drawing->Model().AppendFigure(std::move(figure));
        }
    }

    std::unique_ptr<TQuarvel> drawing;
    std::vector<int32_t> handles;
    std::vector<TFigure*> figures;
};

} // namespace

// Every point of every polyline read through the host function, against the
// same reads straight on the figures, and against the by-handle operation
// the host function forwards to (what a caller in the program holding only
// handles would do).
void Compare_HostApiFigureGetPoint(benchmark::State& state)
{
    // Made once and kept to the end of the process, like the application:
    // a widget cannot be taken down from an exit handler.
    static TPolylineScene& scene = *new TPolylineScene;
    hostapi::BindPluginControl(scene.drawing.get());
    using TGetPoint = void (*)(qvDoublePoint*, int32_t, int32_t);
    const TGetPoint get = exported<TGetPoint>("qvFigureGetPoint");
    if (!get) {
        state.SkipWithError("the program does not export the function");
        return;
    }
    double sum = 0, check = 0;
    TComparison c;
    const bool byHandle = state.range(0) == 1;
    c.Baseline = byHandle ? "TFigureAdapter::FigureGetPoint on the same handles" : "TFigure::GetPointAt on the figures";
    c.Aim = 1.5;
    c.Rounds = 9;
    c.Subject = {[&] { sum = 0; }, [&] {
                     qvDoublePoint p{};
                     for (int32_t h : scene.handles)
                         for (int n = 1; n <= TPolylineScene::Points; ++n) {
                             get(&p, h, n);
                             sum += p.X + p.Y;
                         }
                 }};
    if (byHandle)
        c.Base = {[&] { check = 0; }, [&] {
                      TFigureAdapter ops(scene.drawing->Model());
                      for (int32_t h : scene.handles)
                          for (int n = 1; n <= TPolylineScene::Points; ++n) {
                              const TDoublePoint p = ops.FigureGetPoint(THandle(h), n);
                              check += p.X + p.Y;
                          }
                  }};
    else
        c.Base = {[&] { check = 0; }, [&] {
                      for (const TFigure* f : scene.figures)
                          for (int n = 1; n <= TPolylineScene::Points; ++n) {
                              const TDoublePoint p = f->GetPointAt(n);
                              check += p.X + p.Y;
                          }
                  }};
    RunComparison(state, c);
    hostapi::BindPluginControl(nullptr);
    if (sum != check)
        state.SkipWithError("the two ways read different points");
}
BENCHMARK(Compare_HostApiFigureGetPoint)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
