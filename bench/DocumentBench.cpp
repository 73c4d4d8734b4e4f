// The drawing document with many figures: painting 100,000 lines against the
// bare painter drawing the same lines into the same picture (both paint
// benchmarks report how many pixels the two ways paint and in how many they
// differ), a click that selects in that drawing, and undo and redo of a move
// of 10,000 figures.
//
// Each benchmark reports its median, minimum and maximum over the
// repetitions (--benchmark_repetitions, 10 by default here).

#include "BenchSupport.h"

#include "drawing/QVDrawing.h"
#include "figures/Line.h"
#include "platform/Bitmap.h"
#include "platform/Round.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using namespace orvane;

namespace {

constexpr int kFigures = 100000;
constexpr int kMoved = 10000;

void withRange(benchmark::internal::Benchmark* b)
{
    b->Repetitions(10)->Unit(benchmark::kMillisecond);
    bench::AddRange(b);
}

// A document on a shown 1000 × 800 surface with Count short lines on the
// visible part of the page (two colours, pen width 1).
std::unique_ptr<TQVDrawing> makeDocument(int count)
{
    bench::EnsureGuiApplication();
    auto doc = std::make_unique<TQVDrawing>();
    doc->SetAutoRefresh(false);
    doc->SetBevelOuter(TQVPanel::bvNone);
    doc->SetPageLayout(plA4);
    doc->resize(1000, 800);
    doc->show();
    QApplication::processEvents();
    doc->CenterLocation(105, 100);
    TDoubleRect visible;
    doc->GetVisibleRect(visible);
    const double left = std::max(0.0, std::min(visible.Left, visible.Right)) + 2;
    const double right = std::min(210.0, std::max(visible.Left, visible.Right)) - 2;
    const double top = std::max(0.0, std::min(visible.Top, visible.Bottom)) + 2;
    const double bottom = std::min(297.0, std::max(visible.Top, visible.Bottom)) - 2;
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> x(left, right), y(top, bottom), step(-3, 3);
    for (int i = 0; i < count; ++i) {
        const double x1 = x(rng), y1 = y(rng);
        doc->Model().AppendFigure(TLine::CreateTwoPoint(1, x1, y1, x1 + step(rng), y1 + step(rng), 0,
                                                        (i & 1) ? clBlue : clRed, 0, doc->LayerAt(0), true,
                                                        &doc->Model()));
    }
    return doc;
}

// The documents live to the end of the process with the application (see
// EnsureGuiApplication): a widget cannot be taken down from an exit handler.
TQVDrawing& bigDocument()
{
    static TQVDrawing* doc = makeDocument(kFigures).release();
    return *doc;
}

// The figures' lines in surface pixels, as the view maps them.
const std::vector<QLine>& bigDocumentLines()
{
    static const std::vector<QLine> lines = [] {
        TQVDrawing& doc = bigDocument();
        std::vector<QLine> list;
        list.reserve(size_t(doc.FigureCount()));
        for (int i = 0; i < doc.FigureCount(); ++i) {
            TFigure* f = doc.FigureAt(i);
            TDoublePoint a = f->GetPointAt(1), b = f->GetPointAt(2);
            doc.ConvertXY(a.X, a.Y, a.Z);
            doc.ConvertXY(b.X, b.Y, b.Z);
            list.emplace_back(Round(a.X), Round(a.Y), Round(b.X), Round(b.Y));
        }
        return list;
    }();
    return lines;
}

// The bare painter's lines: one pixel wide, without the end pixel, as the
// canvas draws thin pens.
void paintRaw(QImage& image, const std::vector<QLine>& lines)
{
    QPen red(QColor(255, 0, 0), 0), blue(QColor(0, 0, 255), 0);
    red.setCapStyle(Qt::FlatCap);
    blue.setCapStyle(Qt::FlatCap);
    QPainter painter(&image);
    for (size_t i = 0; i < lines.size(); ++i) {
        painter.setPen((i & 1) ? blue : red);
        painter.drawLine(lines[i]);
    }
}

// Both ways paint the figures once onto a white picture of the surface.
// Drawn counts the pixels either painted, Differing those where the two
// differ, and Astray those painted by one way with no pixel of the same
// colour within one pixel in the other (a line in another place, not a
// line stepped differently).
struct TPixelCheck {
    int64_t Drawn = 0;
    int64_t Differing = 0;
    int64_t Astray = 0;
};

const TPixelCheck& pixelCheck()
{
    static const TPixelCheck check = [] {
        TQVDrawing& doc = bigDocument();
        doc.RefreshSurface();
        // Image() finishes what the canvas still has pending.
        doc.SurfaceBitmap().Image().fill(Qt::white);
        doc.Draw();
        const QImage byDocument = doc.SurfaceBitmap().Image().convertToFormat(QImage::Format_RGB32);
        doc.SurfaceBitmap().Image().fill(Qt::white);
        paintRaw(doc.SurfaceBitmap().Image(), bigDocumentLines());
        const QImage byPainter = doc.SurfaceBitmap().Image().convertToFormat(QImage::Format_RGB32);
        doc.RefreshSurface();

        const int w = byDocument.width(), h = byDocument.height();
        auto pixel = [](const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; };
        auto near = [&](const QImage& image, int x, int y, QRgb colour) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && pixel(image, nx, ny) == colour)
                        return true;
                }
            return false;
        };
        const QRgb white = qRgb(255, 255, 255);
        TPixelCheck result;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb a = pixel(byDocument, x, y), b = pixel(byPainter, x, y);
                if (a != white || b != white)
                    ++result.Drawn;
                if (a == b)
                    continue;
                ++result.Differing;
                if ((a != white && !near(byPainter, x, y, a)) || (b != white && !near(byDocument, x, y, b)))
                    ++result.Astray;
            }
        return result;
    }();
    return check;
}

void reportPixels(benchmark::State& state)
{
    const TPixelCheck& check = pixelCheck();
    state.counters["px_drawn"] = double(check.Drawn);
    state.counters["px_differing"] = double(check.Differing);
    state.counters["px_astray"] = double(check.Astray);
}

// The document paints its figures into its surface picture.
void BM_DocumentPaintFigures(benchmark::State& state)
{
    TQVDrawing& doc = bigDocument();
    reportPixels(state);
    doc.RefreshSurface();
    for (auto _ : state) {
        doc.Draw();
        benchmark::DoNotOptimize(doc.SurfaceBitmap().Image().constBits());
    }
    state.SetItemsProcessed(state.iterations() * kFigures);
}
BENCHMARK(BM_DocumentPaintFigures)->Apply(withRange);

// The bare painter draws the same lines (the same pixels, as the view maps
// them) into the same picture.
void BM_RawPainterSameLines(benchmark::State& state)
{
    TQVDrawing& doc = bigDocument();
    reportPixels(state);
    doc.RefreshSurface();
    const std::vector<QLine>& lines = bigDocumentLines();
    QImage& image = doc.SurfaceBitmap().Image();
    for (auto _ : state) {
        paintRaw(image, lines);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kFigures);
}
BENCHMARK(BM_RawPainterSameLines)->Apply(withRange);

// The whole rebuild: page, figures, rulers, scroll bars, clean copy, marks, screen.
void BM_DocumentRefreshSurface(benchmark::State& state)
{
    TQVDrawing& doc = bigDocument();
    for (auto _ : state)
        doc.RefreshSurface();
    state.SetItemsProcessed(state.iterations() * kFigures);
}
BENCHMARK(BM_DocumentRefreshSurface)->Apply(withRange);

// A click in the 100,000-figure drawing. Each click lands in turn on one of
// the two lowest figures that no other figure covers at that point, so the
// hit test scans the whole z-order; the old selection goes and the new one
// is painted over the clean picture.
void BM_DocumentSelectByPoint(benchmark::State& state)
{
    TQVDrawing& doc = bigDocument();
    doc.RefreshSurface();
    TFigure* targets[2] = {nullptr, nullptr};
    TDoublePoint points[2];
    for (int i = 0, found = 0; i < doc.FigureCount() && found < 2; ++i) {
        TFigure* f = doc.FigureAt(i);
        const TDoublePoint a = f->GetPointAt(1), b = f->GetPointAt(2);
        const TDoublePoint mid = DoublePoint((a.X + b.X) / 2, (a.Y + b.Y) / 2);
        if (doc.FigureAtPoint(0, mid.X, mid.Y) != f)
            continue;
        targets[found] = f;
        points[found++] = mid;
    }
    if (!targets[1]) {
        state.SkipWithError("no figure is alone under its middle");
        return;
    }
    state.counters["lowest_index"] = double(doc.Model().IndexOfFigure(targets[1]));
    int k = 0;
    int missed = 0;
    for (auto _ : state) {
        doc.SelectByPoint(0, points[k].X, points[k].Y, false);
        if (doc.SelectedCount() != 1 || doc.Selection().front() != targets[k])
            ++missed;
        k ^= 1;
    }
    doc.DeselectAll(0);
    if (missed)
        state.SkipWithError("a click selected other than its figure");
}
BENCHMARK(BM_DocumentSelectByPoint)->Apply(withRange);

// A click on an empty spot with nothing selected: the hit test alone.
void BM_DocumentClickEmpty(benchmark::State& state)
{
    TQVDrawing& doc = bigDocument();
    doc.DeselectAll(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.SelectByPoint(0, -500, -500, false));
}
BENCHMARK(BM_DocumentClickEmpty)->Apply(withRange);

// Undo and redo of one move of 10,000 selected figures (the records of all
// of them reloaded twice), without repainting.
void BM_DocumentUndoRedoMove(benchmark::State& state)
{
    static TQVDrawing* doc = makeDocument(kMoved).release(); // kept to the end, as above
    doc->SetAutoRefresh(false);
    if (doc->Model().UndoStepCount() == 0) {
        doc->SelectAll(0);
        doc->RecordModifyUndo(nullptr);
        for (int i = 0; i < doc->FigureCount(); ++i)
            doc->FigureAt(i)->Move(1.5, -2.5);
        doc->UnDo(); // the first undo also takes the records after the move
        doc->ReDo();
    }
    for (auto _ : state) {
        doc->UnDo();
        doc->ReDo();
    }
    state.SetItemsProcessed(state.iterations() * kMoved);
}
BENCHMARK(BM_DocumentUndoRedoMove)->Apply(withRange);

} // namespace
