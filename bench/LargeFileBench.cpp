// Saving and opening the large drawing's mix of figures (lines, polylines,
// rectangles, circles, texts; tests/support/LargeDrawingScene.h) as the
// program does: the save writes the preview picture too (on by default), the
// open reads the file into the drawing on screen, which repaints it. Each
// against the same bytes moved the simplest way: written through a temporary
// file flushed to the disk and renamed (cp and sync, as the save writes),
// and read whole (what cat does). The save also against itself without the
// preview, on the mix and on a drawing with a colour for every figure (the
// preview's stamps must not be learnt again for each colour). The open also
// as its parts: the bare load into a model against cat, and File > Open up to
// its first repaint against that load and 1.2 full redraws.
//
// Run one size per process to read its peak memory
// (--benchmark_filter=Compare_LargeOpen/1000000).

#include "bench/BenchSupport.h"
#include "bench/Compare.h"
#include "document/DrawingModel.h"
#include "drawing/Quarvel.h"
#include "platform/Files.h"
#include "tests/support/LargeDrawingScene.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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
    // Never destroyed (a widget cannot be taken down from an exit handler),
    // so the folder, hundreds of megabytes at 1M figures, is removed by hand
    // when the process ends.
    static const bool removedAtExit = [] {
        std::atexit([] {
            if (files)
                QDir(files->Folder.path()).removeRecursively();
        });
        return true;
    }();
    (void)removedAtExit;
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

// The same bytes read as cat reads them: through one small buffer, from
// the page cache, kept nowhere.
qint64 catRaw(const std::string& path)
{
    QFile in(QString::fromStdString(path));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    static char buffer[128 * 1024];
    qint64 total = 0;
    for (qint64 n; (n = in.read(buffer, sizeof buffer)) > 0;)
        total += n;
    benchmark::DoNotOptimize(buffer);
    return total;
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

// The preview alone (what a save with it adds) against the save without
// it: Compare_LargeSavePreview's aim of 1.3 is 0.3 here, without the
// flush to the disk's spread on both sides.
void Compare_LargePreview(benchmark::State& state)
{
    TLargeFile& f = largeFile(int(state.range(0)), TMix(state.range(1)));
    TQuarvel& d = f.Scene->Drawing();
    int64_t pixels = 0;
    TComparison c;
    c.Baseline = "the save without the preview";
    c.Aim = 0.3;
    c.Rounds = rounds(f.Scene->Count());
    c.Subject = {nullptr, [&] { pixels = int64_t(d.CreatePreviewBitmap()->Width()); }};
    c.Base = {[&] { d.SaveWithPreview = false; }, [&] { d.SaveToFile(f.RawPath); }};
    RunComparison(state, c);
    d.SaveWithPreview = true;
    if (pixels <= 0)
        state.SkipWithError("no preview");
    report(state, f);
}
BENCHMARK(Compare_LargePreview)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void Compare_LargeOpen(benchmark::State& state)
{
    TLargeFile& f = largeFile(int(state.range(0)), TMix(state.range(1)));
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
BENCHMARK(Compare_LargeOpen)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The bare load: the file read into a drawing model that no view shows
// (nothing painted, no events), against the same bytes read as cat reads
// them (a small buffer, nothing kept; the file in the page cache for both).
// The model the last run filled goes before the next, untimed.
void Compare_LargeLoad(benchmark::State& state)
{
    TLargeFile& f = largeFile(int(state.range(0)), TMix(state.range(1)));
    std::unique_ptr<TDrawingModel> model;
    bool loaded = true;
    qint64 read = 0;
    TComparison c;
    c.Baseline = "the same bytes read through a 128 KiB buffer (cat)";
    c.Aim = 5;
    c.Rounds = rounds(f.Scene->Count());
    c.Subject = {[&] {
                     model.reset();
                     model = std::make_unique<TDrawingModel>();
                 },
                 [&] { loaded = model->LoadFromFile(f.Path) && loaded; }};
    c.Base = {nullptr, [&] { read = catRaw(f.Path); }};
    RunComparison(state, c);
    if (!loaded || read != f.Bytes.size() || !model || model->FigureCount() != f.Scene->Count())
        state.SkipWithError("the drawing did not load whole");
    model.reset();
    report(state, f);
}
BENCHMARK(Compare_LargeLoad)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// File > Open on the drawing on screen, up to its first repaint shown,
// against what it cannot do without: the bare load into a model (as
// Compare_LargeLoad) and 1.2 full redraws of the drawing once open (the
// repaint a user waits for, and a little over). The drawing on screen is
// emptied before each open, untimed, as a new window would be; the ratio is
// the open over that sum (aim 1). Beside it, the bare load, the redraw, and
// how many redraws the open takes beyond the load.
void Compare_LargeOpenRepaint(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    auto ms = [](clock::time_point from, clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    TLargeFile& f = largeFile(int(state.range(0)), TMix(state.range(1)));
    TQuarvel& d = f.Scene->Drawing();
    std::unique_ptr<TDrawingModel> model;
    bool opened = true;
    auto open = [&] {
        d.Clear(0);
        d.Updated = false;
        QApplication::processEvents();
        const auto start = clock::now();
        d.CmdOpenDrawingFile(f.Path);
        QApplication::processEvents();
        const double took = ms(start, clock::now());
        opened = opened && d.FigureCount() == f.Scene->Count() && !d.Updated;
        return took;
    };
    auto load = [&] {
        model.reset();
        model = std::make_unique<TDrawingModel>();
        const auto start = clock::now();
        opened = model->LoadFromFile(f.Path) && opened;
        return ms(start, clock::now());
    };
    auto redraw = [&] {
        const auto start = clock::now();
        f.Scene->Redraw();
        QApplication::processEvents();
        return ms(start, clock::now());
    };
    std::vector<double> subject, base, ratio, loads, redraws, beyond;
    const int count = rounds(f.Scene->Count());
    for (auto _ : state) {
        // Warm-up: the file in the page cache, the heap grown on both sides.
        open();
        load();
        redraw();
        for (int round = 0; round < count; ++round) {
            double o = 0, l = 0, r = 0;
            if (round % 2 == 0) {
                o = open();
                l = load();
                r = redraw();
            } else {
                l = load();
                o = open();
                r = redraw();
            }
            subject.push_back(o);
            base.push_back(l + 1.2 * r);
            ratio.push_back(o / (l + 1.2 * r));
            loads.push_back(l);
            redraws.push_back(r);
            beyond.push_back(r > 0 ? (o - l) / r : 0);
        }
    }
    ReportComparison(state, subject, base, ratio, 0, 0, count, 1);
    state.counters["load_ms"] = Spread(loads).Median;
    state.counters["redraw_ms"] = Spread(redraws).Median;
    const TSpread b = Spread(beyond);
    state.counters["redraws_beyond_load"] = b.Median;
    state.counters["redraws_beyond_load_lo"] = b.Low;
    state.counters["redraws_beyond_load_hi"] = b.High;
    state.SetLabel("the bare load into a model + 1.2 full redraws");
    if (!opened)
        state.SkipWithError("the drawing did not open whole");
    model.reset();
    report(state, f);
}
BENCHMARK(Compare_LargeOpenRepaint)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
