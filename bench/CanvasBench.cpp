// The canvas against the bare painter: 100,000 short polylines into the same
// image. The ratio of the two times is the canvas's overhead.

#include "platform/QtCanvas.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace orvane;

namespace {

constexpr int kPolylines = 100000;
constexpr int kPoints = 6;

// Built on the first call and shared by all four benchmarks, so canvas and painter draw the same
// shapes. Polyline i takes the kPoints entries from index i * kPoints: polyline 2 has points 12 to
// 17.
const std::vector<TPoint>& polylinePoints()
{
    static const std::vector<TPoint> points = [] {
        // The fixed seed gives the same points on every run with the same standard library.
        std::mt19937 rng(12345);
        // Starts lie inside the 1000 x 1000 image. Five steps of at most 12 separate the first
        // point from the last, so a polyline can stray up to 60 pixels over an edge and be
        // clipped.
        std::uniform_int_distribution<int> start(0, 999), step(-12, 12);
        std::vector<TPoint> pts;
        pts.reserve(static_cast<size_t>(kPolylines) * kPoints);
        for (int i = 0; i < kPolylines; ++i) {
            TPoint p{start(rng), start(rng)};
            for (int k = 0; k < kPoints; ++k) {
                pts.push_back(p);
                p.X += step(rng);
                p.Y += step(rng);
            }
        }
        return pts;
    }();
    return points;
}

void BM_CanvasPolylines(benchmark::State& state)
{
    const std::vector<TPoint>& pts = polylinePoints();
    QImage image(1000, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(image);
    for (auto _ : state) {
        for (int i = 0; i < kPolylines; ++i) {
            // The colour changes with every polyline, so the cost of switching pens is part of the
            // measurement.
            canvas.Pen().Color = (i & 1) ? clBlue : clRed;
            canvas.Polyline(&pts[static_cast<size_t>(i) * kPoints], kPoints);
        }
        // Ends the painting within each iteration, as painter.end() does in the bare version; the
        // same canvas then serves the next iteration.
        canvas.EndPaint();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kPolylines);
}
BENCHMARK(BM_CanvasPolylines)->Unit(benchmark::kMillisecond);

void BM_RawPainterPolylines(benchmark::State& state)
{
    const std::vector<TPoint>& tp = polylinePoints();
    std::vector<QPoint> pts;
    pts.reserve(tp.size());
    // Converted before the loop, so that the painter's time holds no point conversion.
    for (const TPoint& p : tp)
        pts.emplace_back(p.X, p.Y);
    QImage image(1000, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Width 0 gives Qt's one-pixel cosmetic pen. Odd polylines are blue here as well, to match the
    // canvas benchmark.
    const QPen red(QColor(255, 0, 0), 0), blue(QColor(0, 0, 255), 0);
    for (auto _ : state) {
        QPainter painter(&image);
        for (int i = 0; i < kPolylines; ++i) {
            painter.setPen((i & 1) ? blue : red);
            painter.drawPolyline(&pts[static_cast<size_t>(i) * kPoints], kPoints);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kPolylines);
}
BENCHMARK(BM_RawPainterPolylines)->Unit(benchmark::kMillisecond);

// Wide pens go to the painter's stroker in both cases.
void BM_CanvasWidePolylines(benchmark::State& state)
{
    const std::vector<TPoint>& pts = polylinePoints();
    QImage image(1000, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(image);
    // Set once: the wide benchmarks keep one pen throughout, so they measure stroking without pen
    // changes.
    canvas.Pen().SetWidth(3);
    for (auto _ : state) {
        for (int i = 0; i < kPolylines; ++i)
            canvas.Polyline(&pts[static_cast<size_t>(i) * kPoints], kPoints);
        canvas.EndPaint();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kPolylines);
}
BENCHMARK(BM_CanvasWidePolylines)->Unit(benchmark::kMillisecond);

void BM_RawPainterWidePolylines(benchmark::State& state)
{
    const std::vector<TPoint>& tp = polylinePoints();
    std::vector<QPoint> pts;
    for (const TPoint& p : tp)
        pts.emplace_back(p.X, p.Y);
    QImage image(1000, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        // Round caps and joins have to be named, since a QPen has square caps and bevel joins by
        // default.
        painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (int i = 0; i < kPolylines; ++i)
            painter.drawPolyline(&pts[static_cast<size_t>(i) * kPoints], kPoints);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kPolylines);
}
BENCHMARK(BM_RawPainterWidePolylines)->Unit(benchmark::kMillisecond);

} // namespace
