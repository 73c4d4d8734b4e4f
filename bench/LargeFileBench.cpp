// Saving and opening the large drawing's mix of figures (lines, polylines,
// rectangles, circles, texts; tests/support/LargeDrawingScene.h) as the
// program does: the save writes the preview picture too (on by default), the
// open reads the file into the drawing on screen, which repaints it. Each
// against the same bytes moved the simplest way: written through a temporary
// file flushed to the disk and renamed (cp and sync, as the save writes),
// and read whole (what cat does). The save also against itself without the
// preview, on the mix and on a drawing with a colour for every figure (the
// preview's stamps must not be learnt again for each colour).
//
// Run one size per process to read its peak memory
// (--benchmark_filter=Compare_LargeOpen/1000000).

#include "bench/BenchSupport.h"
#include "bench/Compare.h"
#include "drawing/Quarvel.h"
#include "platform/Files.h"
#include "tests/support/LargeDrawingScene.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <string>

using namespace orvane;
using namespace orvane::bench;

namespace {

struct TLargeFile {
    std::unique_ptr<scenes::TLargeDrawingScene> Scene;
    QTemporaryDir Folder;
    std::string Path, RawPath;
    QByteArray Bytes;
};

using TMix = scenes::TLargeDrawingScene::TMix;

TLargeFile& largeFile(int count, TMix mix = TMix::SevenColours)
{
    static auto& files = *new std::unique_ptr<TLargeFile>;
    static TMix made = TMix::SevenColours;
    if (files && files->Scene->Count() == count && made == mix)
        return *files;
    EnsureGuiApplication();
    files.reset();
    QApplication::processEvents();
    files = std::make_unique<TLargeFile>();
    made = mix;
    files->Scene = std::make_unique<scenes::TLargeDrawingScene>(count, mix);
    files->Path = files->Folder.filePath("large.qvd").toStdString();
    files->RawPath = files->Folder.filePath("raw.qvd").toStdString();
    files->Scene->Drawing().SaveToFile(files->Path);
    QFile in(QString::fromStdString(files->Path));
    if (in.open(QIODevice::ReadOnly))
        files->Bytes = in.readAll();
    return *files;
}

// The same bytes through the same safe write the program's save uses: a
// temporary file, flushed to the disk, renamed over the target.
bool writeRaw(const std::string& path, const QByteArray& bytes)
{
    try {
        SaveFileSafely(path, bytes.constData(), size_t(bytes.size()));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

qint64 readRaw(const std::string& path)
{
    QFile in(QString::fromStdString(path));
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    return in.readAll().size();
}

void report(benchmark::State& state, TLargeFile& f)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["figures"] = f.Scene->Count();
    state.counters["file_mb"] = double(f.Bytes.size()) / (1 << 20);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024;
    state.counters["peak_bytes_per_figure"] = double(usage.ru_maxrss) * 1024 / f.Scene->Count();
}

int rounds(int count)
{
    return count >= 1000000 ? 3 : 5;
}

void Compare_LargeSave(benchmark::State& state)
{
    TLargeFile& f = largeFile(int(state.range(0)), TMix(state.range(1)));
    TQuarvel& d = f.Scene->Drawing();
    bool written = true;
    TComparison c;
    c.Baseline = "the same bytes written safely (cp + sync)";
    c.Aim = 3;
    c.Rounds = rounds(f.Scene->Count());
    c.Subject = {nullptr, [&] { d.SaveToFile(f.Path); }};
    c.Base = {nullptr, [&] { written = writeRaw(f.RawPath, f.Bytes) && written; }};
    RunComparison(state, c);
    if (!written || !d.SaveWithPreview)
        state.SkipWithError("the raw copy failed or the preview is off");
    report(state, f);
}
// The second number: 0 the mix in seven colours, 1 a colour for every figure.
BENCHMARK(Compare_LargeSave)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// What the preview adds to a save: the same save with it and without it.
void Compare_LargeSavePreview(benchmark::State& state)
{
    TLargeFile& f = largeFile(int(state.range(0)), TMix(state.range(1)));
    TQuarvel& d = f.Scene->Drawing();
    TComparison c;
    c.Baseline = "the same save without the preview";
    c.Aim = 1.3;
    c.Rounds = rounds(f.Scene->Count());
    c.Subject = {[&] { d.SaveWithPreview = true; }, [&] { d.SaveToFile(f.Path); }};
    c.Base = {[&] { d.SaveWithPreview = false; }, [&] { d.SaveToFile(f.RawPath); }};
    RunComparison(state, c);
    d.SaveWithPreview = true;
    report(state, f);
}
BENCHMARK(Compare_LargeSavePreview)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void Compare_LargeOpen(benchmark::State& state)
{
    TLargeFile& f = largeFile(int(state.range(0)));
    TQuarvel& d = f.Scene->Drawing();
    bool opened = true;
    qint64 read = 0;
    TComparison c;
    c.Baseline = "the same bytes read whole (cat)";
    c.Aim = 3;
    c.Rounds = rounds(f.Scene->Count());
    c.Subject = {nullptr, [&] {
                     // The open repaints the drawing itself.
                     opened = d.LoadFromFile(f.Path) && opened;
                     QApplication::processEvents();
                 }};
    c.Base = {nullptr, [&] { read = readRaw(f.Path); }};
    RunComparison(state, c);
    if (!opened || read != f.Bytes.size() || d.FigureCount() != f.Scene->Count())
        state.SkipWithError("the drawing did not open whole");
    report(state, f);
}
BENCHMARK(Compare_LargeOpen)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
