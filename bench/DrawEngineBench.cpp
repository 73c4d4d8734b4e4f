// The rendering engine against raw QPainter: 100,000 mixed primitives (arrow
// lines, polylines, ellipses, texts) into a 4000 × 3000 image. The engine
// converts world millimetres through its callbacks and draws through the
// device-context canvas; the raw run draws the same primitives, converted
// beforehand, straight with QPainter. The ratio of the two times is the
// engine's overhead.

#include "bench/BenchSupport.h"
#include "platform/QtCanvas.h"
#include "render/DrawEngine.h"
#include "tests/support/PageMapping.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace orvane;

constexpr int ImageWidth = 4000;
constexpr int ImageHeight = 3000;
constexpr int PrimitiveCount = 100000;
constexpr double Scale = 4; // pixels per millimetre

// The kind decides what is filled in: an arrow line has two points, a polyline eight, an ellipse
// its centre and radii, a text its position and string. Both benchmarks switch on these numbers,
// so a new kind needs a case in each.
struct TPrimitive {
    int kind; // 0 arrow line, 1 polyline, 2 ellipse, 3 text
    TDoublePointArr points;
    double rx = 0;
    double ry = 0;
    std::string text;
};

using bench::EnsureGuiApplication;

// Built on the first call and kept to the end of the process, so both benchmarks draw the same
// list. Each calls it ahead of its timed loop, which keeps the building out of the figures.
const std::vector<TPrimitive>& Primitives()
{
    static const std::vector<TPrimitive> prims = [] {
        std::mt19937 rng(12345);
        std::uniform_real_distribution<double> px(0, ImageWidth / Scale);
        std::uniform_real_distribution<double> py(0, ImageHeight / Scale);
        std::uniform_real_distribution<double> step(-20, 20);
        std::uniform_real_distribution<double> radius(2, 30);
        std::vector<TPrimitive> out;
        out.reserve(PrimitiveCount);
        for (int i = 0; i < PrimitiveCount; ++i) {
            TPrimitive p;
            // The kinds take turns, 25,000 of each, so pen, brush and font needs change from one
            // primitive to the next rather than coming in long runs.
            p.kind = i % 4;
            TDoublePoint a = DoublePoint(px(rng), py(rng));
            p.points.push_back(a);
            if (p.kind == 0) {
                p.points.push_back(DoublePoint(a.X + step(rng), a.Y + step(rng)));
            } else if (p.kind == 1) {
                for (int k = 0; k < 7; ++k) {
                    // Each point starts from the one before, up to 20 mm away in x and in y.
                    // Nothing holds the walk on the page: from x = 995 a step of 15 gives 1010,
                    // beyond the 1000 mm width, so some drawing is clipped.
                    a = DoublePoint(a.X + step(rng), a.Y + step(rng));
                    p.points.push_back(a);
                }
            } else if (p.kind == 2) {
                p.rx = radius(rng);
                p.ry = radius(rng);
            } else {
                p.text = "Label " + std::to_string(i);
            }
            out.push_back(std::move(p));
        }
        return out;
    }();
    return prims;
}

// Takes the same Scale and ImageHeight as toDevice in the raw run; the two must agree for the
// comparison to hold.
void InstallPageMapping(TQVDrawEngine& engine)
{
    test::InstallMapping(engine, Scale, ImageHeight);
}

void BM_DrawEngineMixed(benchmark::State& state)
{
    EnsureGuiApplication();
    const auto& prims = Primitives();
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    TFont font;
    font.Name = "DejaVu Sans";
    for (auto _ : state) {
        // Both runs clear the image inside the timed loop, so the fill adds the same work to each
        // time.
        image.fill(Qt::white);
        TQtCanvas canvas(image);
        TQVDrawEngine engine;
        engine.SetCanvas(canvas);
        InstallPageMapping(engine);
        HRGN none = 1;
        for (const TPrimitive& p : prims) {
            switch (p.kind) {
            case 0:
                engine.DrawArrowLine(p.points[0], p.points[1], clBlue, 1, 0, rsRightSolid, 3.5, 1.2, false);
                break;
            case 1:
                // DrawPoints is handed no colour or style, unlike the arrow and ellipse calls, so
                // the pen is set on the canvas beforehand.
                canvas.Pen().Color = clBlack;
                canvas.Pen().Style = psSolid;
                engine.DrawPoints(p.points, false);
                break;
            case 2:
                engine.DrawEllipse(clRed, 1, p.points[0].X, p.points[0].Y, p.rx, p.ry, 0, 0, clYellow,
                                   bsSolid, none, false);
                break;
            default: {
                int h = 0;
                int w = 0;
                engine.DrawText(p.points[0], p.points[0], p.points[0], p.points[0], 0, p.text, font, 3, 0,
                                0, h, w);
                break;
            }
            }
        }
        // Painting ends within the timed pass, before the bits are read, as painter.end() does in
        // the raw run.
        canvas.EndPaint();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * PrimitiveCount);
}

void BM_RawQPainterMixed(benchmark::State& state)
{
    EnsureGuiApplication();
    const auto& prims = Primitives();
    // The same primitives converted to pixels beforehand.
    struct TDevice {
        int kind;
        // For an arrow line, 0 and 1 are the shaft and 2 to 4 the head, if it has one.
        std::vector<QPoint> points;
        QPainterPath path;
        QString text;
    };
    std::vector<TDevice> dev;
    dev.reserve(prims.size());
    // World y grows upwards and image y downwards, hence the subtraction: (100, 50) mm becomes
    // pixel (400, 3000 - 200 = 2800).
    auto toDevice = [](const TDoublePoint& p) {
        return QPoint(Round(p.X * Scale), Round(ImageHeight - p.Y * Scale));
    };
    for (const TPrimitive& p : prims) {
        TDevice d;
        d.kind = p.kind;
        for (const TDoublePoint& q : p.points)
            d.points.push_back(toDevice(q));
        if (p.kind == 0) {
            // The arrow head: a 3.5 × 2.4 mm triangle at the end point.
            const double dx = p.points[1].X - p.points[0].X;
            const double dy = p.points[1].Y - p.points[0].Y;
            const double len = std::hypot(dx, dy);
            // A line of no length has no direction and would divide by zero; it keeps two points,
            // and the draw loop then skips its head.
            if (len > 0) {
                const double ux = dx / len;
                const double uy = dy / len;
                const TDoublePoint tip = p.points[1];
                // The head's base lies 3.5 mm back along the line, its corners 1.2 mm to either
                // side along the normal (-uy, ux). A line from (0, 0) to (10, 0) has its tip at
                // (10, 0) and corners at (6.5, 1.2) and (6.5, -1.2).
                const TDoublePoint base = DoublePoint(tip.X - ux * 3.5, tip.Y - uy * 3.5);
                d.points.push_back(toDevice(DoublePoint(base.X - uy * 1.2, base.Y + ux * 1.2)));
                d.points.push_back(toDevice(tip));
                d.points.push_back(toDevice(DoublePoint(base.X + uy * 1.2, base.Y - ux * 1.2)));
            }
        } else if (p.kind == 2) {
            // The centre stays fractional here, where toDevice would round it to a whole pixel.
            // The radii are only scaled: 2 mm becomes 8 pixels.
            const QPointF c(p.points[0].X * Scale, ImageHeight - p.points[0].Y * Scale);
            d.path.addEllipse(c, p.rx * Scale, p.ry * Scale);
        } else if (p.kind == 3) {
            d.text = QString::fromStdString(p.text);
        }
        dev.push_back(std::move(d));
    }
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    QFont font("DejaVu Sans");
    font.setPixelSize(10); // the 12 px cell of the engine's 3 mm text
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        // Each pass has a new painter, which starts without this font.
        painter.setFont(font);
        for (const TDevice& d : dev) {
            switch (d.kind) {
            case 0:
                // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
                painter.setPen(QPen(QColor(0, 0, 255), 0));
                painter.setBrush(QColor(0, 0, 255));
                // Five points mean shaft plus head; with two, index 2 would lie past the end.
                if (d.points.size() == 5)
                    painter.drawPolygon(&d.points[2], 3);
                painter.setBrush(Qt::NoBrush);
                painter.drawLine(d.points[0], d.points[1]);
                break;
            case 1:
                painter.setPen(QPen(Qt::black, 0));
                painter.drawPolyline(d.points.data(), int(d.points.size()));
                break;
            case 2:
                painter.setPen(QPen(QColor(255, 0, 0), 0));
                painter.setBrush(QColor(255, 255, 0));
                painter.drawPath(d.path);
                break;
            default:
                painter.setPen(Qt::black);
                // QPainter takes y as the baseline, so adding 10 hangs the text below its point: a
                // point at y = 2800 gets its baseline at 2810.
                painter.drawText(d.points[0].x(), d.points[0].y() + 10, d.text);
                break;
            }
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * PrimitiveCount);
}

} // namespace

// Both run for at least two seconds, so that each mean rests on more passes; keep the settings
// alike, as the two times are read as a ratio.
BENCHMARK(BM_DrawEngineMixed)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawQPainterMixed)->Unit(benchmark::kMillisecond)->MinTime(2.0);
