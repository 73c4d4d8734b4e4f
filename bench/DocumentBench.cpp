// The drawing document with many figures: painting 100,000 lines against the
// bare painter drawing the same lines into the same picture, a click that
// selects in that drawing, undo and redo of a move of 10,000 figures, and
// the random edits of the reliability test at full length.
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

double minOf(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}
double maxOf(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

void withRange(benchmark::internal::Benchmark* b)
{
    b->Repetitions(10)
        ->ComputeStatistics("min", minOf)
        ->ComputeStatistics("max", maxOf)
        ->Unit(benchmark::kMillisecond);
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
        doc->AppendFigure(TLine::CreateTwoPoint(1, x1, y1, x1 + step(rng), y1 + step(rng), 0,
                                                (i & 1) ? clBlue : clRed, 0, doc->LayerAt(0), true, doc.get()));
    }
    return doc;
}

TQVDrawing& bigDocument()
{
    static std::unique_ptr<TQVDrawing> doc = makeDocument(kFigures);
    return *doc;
}

// The document paints its figures into its surface picture.
void BM_DocumentPaintFigures(benchmark::State& state)
{
    TQVDrawing& doc = bigDocument();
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
    doc.RefreshSurface();
    std::vector<QLine> lines;
    lines.reserve(kFigures);
    for (int i = 0; i < doc.FigureCount(); ++i) {
        TFigure* f = doc.FigureAt(i);
        TDoublePoint a = f->GetPointAt(1), b = f->GetPointAt(2);
        doc.ConvertXY(a.X, a.Y, a.Z);
        doc.ConvertXY(b.X, b.Y, b.Z);
        lines.emplace_back(Round(a.X), Round(a.Y), Round(b.X), Round(b.Y));
    }
    QImage& image = doc.SurfaceBitmap().Image();
    const QPen red(QColor(255, 0, 0), 0), blue(QColor(0, 0, 255), 0);
    for (auto _ : state) {
        QPainter painter(&image);
        for (size_t i = 0; i < lines.size(); ++i) {
            painter.setPen((i & 1) ? blue : red);
            painter.drawLine(lines[i]);
        }
        painter.end();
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

// A click in the 100,000-figure drawing. Each click lands on one of the two
// lowest figures in turn, so the hit test scans the whole z-order, the old
// selection goes and the new one is painted over the clean picture.
void BM_DocumentSelectByPoint(benchmark::State& state)
{
    TQVDrawing& doc = bigDocument();
    doc.RefreshSurface();
    TFigure* targets[2] = {doc.FigureAt(0), doc.FigureAt(1)};
    TDoublePoint points[2];
    for (int k = 0; k < 2; ++k) {
        TDoublePoint a = targets[k]->GetPointAt(1), b = targets[k]->GetPointAt(2);
        points[k] = DoublePoint((a.X + b.X) / 2, (a.Y + b.Y) / 2);
    }
    int k = 0;
    int missed = 0;
    for (auto _ : state) {
        doc.SelectByPoint(0, points[k].X, points[k].Y, false);
        if (doc.SelectedCount() != 1)
            ++missed;
        k ^= 1;
    }
    doc.DeselectAll(0);
    if (missed)
        state.SkipWithError("a click selected other than one figure");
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
    static std::unique_ptr<TQVDrawing> doc = makeDocument(kMoved);
    doc->SetAutoRefresh(false);
    if (doc->UndoStepCount() == 0) {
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
