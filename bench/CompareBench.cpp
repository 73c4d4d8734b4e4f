// The side-by-side figures of scripts/bench (see bench/Compare.h): each
// subject against its raw or peer baseline, in one process, alternately.

#include "bench/BenchSupport.h"
#include "bench/Compare.h"
#include "drawing/QVDrawing.h"
#include "platform/TextWidthCache.h"
#include "tests/support/BenchScenes.h"

#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>

using namespace orvane;
using namespace orvane::bench;

namespace {

// ---- records ------------------------------------------------------------------------

void Compare_RecordsSaveLoad(benchmark::State& state)
{
    QTemporaryDir folder;
    scenes::TRecordScene scene(int(state.range(0)), folder.path().toStdString());
    TComparison c;
    c.Baseline = "raw write + read of the same bytes";
    c.Aim = 3;
    c.Rounds = state.range(0) >= 1000000 ? 5 : 9;
    c.Subject = {[&] { scene.DropLoaded(); }, [&] { scene.SaveAndLoad(); }};
    c.Base = {nullptr, [&] { scene.RawWriteAndRead(); }};
    RunComparison(state, c);
    if (scene.Loaded().size() != scene.Figures().size())
        state.SkipWithError("figures lost on the way");
}
BENCHMARK(Compare_RecordsSaveLoad)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- a whole drawing file -----------------------------------------------------------

void Compare_DrawingSaveLoad(benchmark::State& state)
{
    EnsureGuiApplication();
    QTemporaryDir folder;
    scenes::TDrawingFileScene scene(int(state.range(0)), folder.path().toStdString());
    TComparison c;
    c.Baseline = "raw write (temporary file, renamed) + read of the same bytes";
    c.Aim = 3;
    c.Rounds = 5;
    c.Subject = {[&] { scene.DropLoaded(); }, [&] { scene.SaveAndLoad(); }};
    c.Base = {nullptr, [&] { scene.RawWriteAndRead(); }};
    RunComparison(state, c);
    if (scene.Loaded().FigureCount() != scene.Source().FigureCount())
        state.SkipWithError("figures lost on the way");
}
BENCHMARK(Compare_DrawingSaveLoad)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- hit regions: the first draw after a change against a redraw ---------------------

void Compare_CurveFirstDrawAfterChange(benchmark::State& state)
{
    EnsureGuiApplication();
    scenes::TCurveScene scene;
    scene.Draw(true);
    const QImage first = scene.Image();
    scene.Draw(false);
    TComparison c;
    c.Baseline = "redraw, hit region kept";
    c.Aim = 2;
    c.PixelsDiffer = scenes::PixelsDiffer(first, scene.Image());
    c.Subject = {nullptr, [&] { scene.Draw(true); }};
    c.Base = {nullptr, [&] { scene.Draw(false); }};
    RunComparison(state, c);
}
BENCHMARK(Compare_CurveFirstDrawAfterChange)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the first hit test after a change adds: the region built then.
void Compare_CurveDrawAndHitAfterChange(benchmark::State& state)
{
    EnsureGuiApplication();
    scenes::TCurveScene scene;
    scene.Draw(true);
    TComparison c;
    c.Baseline = "redraw, hit region kept";
    c.Subject = {nullptr, [&] {
                     scene.Draw(true);
                     benchmark::DoNotOptimize(scene.HitRegion(600, 450));
                 }};
    c.Base = {nullptr, [&] { scene.Draw(false); }};
    RunComparison(state, c);
}
BENCHMARK(Compare_CurveDrawAndHitAfterChange)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- a frame of ellipses with hit regions against one without ----------------------

void Compare_Ellipses25kWithHitRegions(benchmark::State& state)
{
    EnsureGuiApplication();
    scenes::TEllipseFrameScene scene(25000);
    scene.DrawWithRegions();
    const QImage with = scene.Image();
    scene.DrawWithoutRegions();
    TComparison c;
    c.Baseline = "the same frame, no hit regions";
    c.PixelsDiffer = scenes::PixelsDiffer(with, scene.Image());
    c.Subject = {nullptr, [&] { scene.DrawWithRegions(); }};
    c.Base = {nullptr, [&] { scene.DrawWithoutRegions(); }};
    RunComparison(state, c);
}
BENCHMARK(Compare_Ellipses25kWithHitRegions)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- labels: the engine against raw QPainter -----------------------------------------

// Every round draws the same labels again, as a view redraws them (scrolled,
// a selection changed, a repaint): the widths are known from the rounds before.
void Compare_Labels10k(benchmark::State& state)
{
    EnsureGuiApplication();
    scenes::TTextScene scene(10000);
    scene.DrawEngine();
    scene.DrawRaw();
    TComparison c;
    c.Baseline = "raw QPainter drawText, same font and pixels";
    c.Aim = 1.3;
    c.PixelsDiffer = scenes::PixelsDiffer(scene.EngineImage(), scene.RawImage());
    c.Subject = {nullptr, [&] { scene.DrawEngine(); }};
    c.Base = {nullptr, [&] { scene.DrawRaw(); }};
    RunComparison(state, c);
}
BENCHMARK(Compare_Labels10k)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same labels drawn for the first time: the engine starts every round
// with no text widths known (the widths are dropped untimed before it).
void Compare_Labels10kFirstDraw(benchmark::State& state)
{
    EnsureGuiApplication();
    scenes::TTextScene scene(10000);
    TTextWidthCache::ForThread().Clear();
    scene.DrawEngine();
    scene.DrawRaw();
    TComparison c;
    c.Baseline = "raw QPainter drawText, same font and pixels";
    c.PixelsDiffer = scenes::PixelsDiffer(scene.EngineImage(), scene.RawImage());
    c.Subject = {[] { TTextWidthCache::ForThread().Clear(); }, [&] { scene.DrawEngine(); }};
    c.Base = {nullptr, [&] { scene.DrawRaw(); }};
    RunComparison(state, c);
}
BENCHMARK(Compare_Labels10kFirstDraw)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- a mixed frame with hit regions: the engine against raw QPainter -----------------

void Compare_MixedFrame12kWithHitRegions(benchmark::State& state)
{
    EnsureGuiApplication();
    scenes::TMixedFrameScene scene(12000);
    scene.DrawEngine();
    scene.DrawRaw();
    TComparison c;
    c.Baseline = "raw QPainter, same pixels, no hit regions";
    c.Aim = 1.5;
    c.PixelsDiffer = scenes::PixelsDiffer(scene.EngineImage(), scene.RawImage());
    c.Subject = {nullptr, [&] { scene.DrawEngine(); }};
    c.Base = {nullptr, [&] { scene.DrawRaw(); }};
    RunComparison(state, c);
}
BENCHMARK(Compare_MixedFrame12kWithHitRegions)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- a metafile played onto an image against the same shapes drawn straight ----------

void Compare_MetafilePlay10k(benchmark::State& state)
{
    EnsureGuiApplication();
    scenes::TMetafilePlayScene scene(10000);
    scene.Play();
    scene.DrawStraight();
    TComparison c;
    c.Baseline = "the same shapes drawn straight onto an image";
    c.PixelsDiffer = scenes::PixelsDiffer(scene.PlayedImage(), scene.StraightImage());
    c.Subject = {nullptr, [&] { scene.Play(); }};
    c.Base = {nullptr, [&] { scene.DrawStraight(); }};
    RunComparison(state, c);
}
BENCHMARK(Compare_MetafilePlay10k)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- figure creation with and without TZ ---------------------------------------------

void setTimeZone(const char* zone)
{
    if (zone)
        setenv("TZ", zone, 1);
    else
        unsetenv("TZ");
    tzset();
}

void Compare_Create100kFiguresWithoutTZ(benchmark::State& state)
{
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    scenes::TCreationScene scene(100000);
    TComparison c;
    c.Baseline = "the same with TZ=UTC";
    c.Subject = {[&] {
                     scene.Drop();
                     setTimeZone(nullptr);
                 },
                 [&] { scene.Create(); }};
    c.Base = {[&] {
                  scene.Drop();
                  setTimeZone("UTC");
              },
              [&] { scene.Create(); }};
    RunComparison(state, c);
    setTimeZone(old ? saved.c_str() : nullptr);
}
BENCHMARK(Compare_Create100kFiguresWithoutTZ)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
