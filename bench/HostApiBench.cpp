// The host interface against the same work done straight in C++.

#include "BenchSupport.h"
#include "Compare.h"

#include "drawing/Quarvel.h"
#include "figures/Polyline.h"
#include "hostapi/FigureAdapter.h"
#include "hostapi/HostApi.h"
#include "hostapi/qv.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace orvane;
using namespace orvane::bench;

// ---- figure points by handle ----------------------------------------------------------------------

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
            auto figure = TPolyline::Create({DoublePoint(x, y), DoublePoint(x + 1, y), DoublePoint(x + 1, y + 1),
                                             DoublePoint(x, y + 1)},
                                            1, 0, clBlack, 0, clWhite, 0, false, drawing->LayerAt(0), true,
                                            drawing.get());
            handles.push_back(int32_t(figure->UserHandle()));
            figures.push_back(figure.get());
            drawing->AppendFigure(std::move(figure));
        }
        hostapi::BindPluginControl(drawing.get());
    }
    ~TPolylineScene() { hostapi::BindPluginControl(nullptr); }

    std::unique_ptr<TQuarvel> drawing;
    std::vector<int32_t> handles;
    std::vector<TFigure*> figures;
};

// Keeps the compiler from seeing through the host function (a plug-in
// calls it through an address it looked up).
void (*volatile figureGetPoint)(qvDoublePoint*, int32_t, int32_t) = qvFigureGetPoint;

} // namespace

// Every point of every polyline read through the host function, against the
// same reads straight on the figures, and against the by-handle operation
// the host function forwards to (what a caller in the program holding only
// handles would do).
void Compare_HostFigureGetPoint(benchmark::State& state)
{
    static TPolylineScene scene;
    double sum = 0, check = 0;
    TComparison c;
    const bool byHandle = state.range(0) == 1;
    c.Baseline = byHandle ? "TFigureAdapter::FigureGetPoint on the same handles" : "TFigure::GetPointAt on the figures";
    c.Aim = 1.5;
    c.Rounds = 9;
    c.Subject = {[&] { sum = 0; }, [&] {
                     auto* get = figureGetPoint;
                     qvDoublePoint p{};
                     for (int32_t h : scene.handles)
                         for (int n = 1; n <= TPolylineScene::Points; ++n) {
                             get(&p, h, n);
                             sum += p.X + p.Y;
                         }
                 }};
    if (byHandle)
        c.Base = {[&] { check = 0; }, [&] {
                      TFigureAdapter ops(*scene.drawing);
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
    if (sum != check)
        state.SkipWithError("the two ways read different points");
}
BENCHMARK(Compare_HostFigureGetPoint)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
