// The drawing file with 1,000,000 lines: saving it (through a temporary
// file renamed over the target) and opening it again into the same drawing,
// against writing the very same bytes the same way and reading them back
// whole. The difference is what the file format costs: building the records
// and the sections, and parsing them into figures.
//
// Each benchmark reports its median, minimum and maximum over 5 repetitions.

#include "BenchSupport.h"

#include "drawing/QVDrawing.h"
#include "figures/Line.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using namespace orvane;

namespace {

constexpr int kFigures = 1000000;

void withRange(benchmark::internal::Benchmark* b)
{
    b->Repetitions(5)->Iterations(1)->Unit(benchmark::kMillisecond);
    bench::AddRange(b);
}

struct TBigFile {
    QTemporaryDir dir;
    std::string path;
    std::unique_ptr<TQVDrawing> doc;
};

TBigFile& bigFile()
{
    static std::unique_ptr<TBigFile> file = [] {
        bench::EnsureGuiApplication();
        auto f = std::make_unique<TBigFile>();
        f->path = f->dir.filePath("big.qvd").toStdString();
        f->doc = std::make_unique<TQVDrawing>();
        f->doc->SetAutoRefresh(false);
        f->doc->SaveWithPreview = false;
        std::mt19937 rng(99);
        std::uniform_real_distribution<double> x(0, 200), y(0, 280), step(-3, 3);
        for (int i = 0; i < kFigures; ++i) {
            const double x1 = x(rng), y1 = y(rng);
            f->doc->Model().AppendFigure(TLine::CreateTwoPoint(1, x1, y1, x1 + step(rng), y1 + step(rng), 0,
                                                               (i & 1) ? clBlue : clRed, 0,
                                                               f->doc->LayerAt(0), true, &f->doc->Model()));
        }
        return f;
    }();
    return *file;
}

void BM_DrawingFileSaveAndLoad(benchmark::State& state)
{
    TBigFile& f = bigFile();
    for (auto _ : state) {
        f.doc->SaveToFile(f.path);
        if (!f.doc->LoadFromFile(f.path))
            state.SkipWithError("the drawing did not read back");
    }
    if (f.doc->FigureCount() != kFigures)
        state.SkipWithError("figures lost");
    state.SetItemsProcessed(state.iterations() * kFigures);
}
BENCHMARK(BM_DrawingFileSaveAndLoad)->Apply(withRange);

// The two halves on their own.
void BM_DrawingFileSave(benchmark::State& state)
{
    TBigFile& f = bigFile();
    for (auto _ : state)
        f.doc->SaveToFile(f.path);
    state.SetItemsProcessed(state.iterations() * kFigures);
}
BENCHMARK(BM_DrawingFileSave)->Apply(withRange);

void BM_DrawingFileLoad(benchmark::State& state)
{
    TBigFile& f = bigFile();
    f.doc->SaveToFile(f.path);
    for (auto _ : state)
        if (!f.doc->LoadFromFile(f.path))
            state.SkipWithError("the drawing did not read back");
    state.SetItemsProcessed(state.iterations() * kFigures);
}
BENCHMARK(BM_DrawingFileLoad)->Apply(withRange);

// The same bytes written through a temporary file and renamed, then read whole.
void BM_RawWriteAndReadSameBytes(benchmark::State& state)
{
    TBigFile& f = bigFile();
    TMemoryStream bytes;
    f.doc->SaveToStream(bytes);
    const auto data = bytes.Bytes();
    for (auto _ : state) {
        QSaveFile out(QString::fromStdString(f.path));
        if (!out.open(QIODevice::WriteOnly)
            || out.write(reinterpret_cast<const char*>(data.data()), qint64(data.size())) != qint64(data.size())
            || !out.commit())
            state.SkipWithError("cannot write");
        QFile in(QString::fromStdString(f.path));
        if (!in.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read");
        const QByteArray back = in.readAll();
        benchmark::DoNotOptimize(back.constData());
        if (size_t(back.size()) != data.size())
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
}
BENCHMARK(BM_RawWriteAndReadSameBytes)->Apply(withRange);

} // namespace
