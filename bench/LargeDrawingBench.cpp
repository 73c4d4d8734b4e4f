// A large drawing as a user works on it, through the drawing component's own
// key and mouse events (tests/support/LargeDrawingScene.h), each step
// against the same work done the simplest way on plain copies of the data:
// select all against a flag set per figure, the arrow move against a loop
// offsetting the same points, its undo against copying the same points
// back, a click against testing every figure's extent. Select all through
// the program's main window is set against one full redraw of the same
// drawing in that window: both as a user waits for them, until the
// surface has been painted.

#include "app/MainForm.h"
#include "bench/BenchSupport.h"
#include "bench/Compare.h"
#include "drawing/BandPaint.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/Quarvel.h"
#include "platform/Settings.h"
#include "tests/support/LargeDrawingScene.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <utility>
#include <vector>

using namespace orvane;
using namespace orvane::bench;

namespace {

// The program's main window as it starts for a user of its own: HOME, the
// XDG folders and the settings in a temporary folder, so that its start
// (the user's folders, the GUI file) and its end write nothing of the real
// user's. The window owns its drawing; it counts the paints of the
// drawing's surface.
class TProgramWindow : public QObject {
public:
    TProgramWindow()
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        const QString home = home_.path();
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home + "/.local/share").toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home + "/.cache").toLocal8Bit());
        TSettings::SetSettingsFile((home + "/settings.ini").toStdString());
        Form = std::make_unique<TForm1>();
        Form->FormCreate();
        Form->resize(1200, 1000);
        Form->Quarvel1->Surface()->installEventFilter(this);
    }
    ~TProgramWindow() override
    {
        Form->Quarvel1->Surface()->removeEventFilter(this);
        // Taken down without the closing questions.
        Form.reset();
        TSettings::SetSettingsFile({});
        for (const auto& [name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    // What is waiting, done: a change that asks for no repaint has nothing
    // to wait for.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Events until the drawing's surface has been painted (at most 10 s),
    // then the rest of what is waiting: what a user waits for after a key.
    void WaitForPaint()
    {
        const int before = paints_;
        QElapsedTimer timer;
        timer.start();
        while (paints_ == before && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
    }

    std::unique_ptr<TForm1> Form;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints_;
        return false;
    }

private:
    QTemporaryDir home_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
    int paints_ = 0;
};

struct TBuilt {
    std::unique_ptr<TProgramWindow> Window; // holds the drawing when there is one
    std::unique_ptr<scenes::TLargeDrawingScene> Scene;
    int64_t Bytes = 0; // resident memory the drawing added
};

using TMix = scenes::TLargeDrawingScene::TMix;

// One scene per size, mix and host (the drawing alone or in the main
// window), made on first use and kept (the widget lives with the
// application); another scene frees the ones before it first.
TBuilt& scene(int count, TMix mix, bool inWindow = false)
{
    // Never destroyed: a widget cannot be taken down from an exit handler.
    static auto& scenes = *new std::map<std::tuple<int, TMix, bool>, TBuilt>;
    auto it = scenes.find({count, mix, inWindow});
    if (it != scenes.end())
        return it->second;
    EnsureGuiApplication();
    scenes.clear();
    QApplication::processEvents();
    int64_t before = 0, peak = 0, after = 0;
    TBuilt built;
    if (inWindow) {
        built.Window = std::make_unique<TProgramWindow>();
        QApplication::processEvents();
        ResidentMemory(before, peak);
        TForm1& form = *built.Window->Form;
        built.Scene = std::make_unique<scenes::TLargeDrawingScene>(count, mix, *form.Quarvel1, form);
        TProgramWindow::Settle();
    } else {
        ResidentMemory(before, peak);
        built.Scene = std::make_unique<scenes::TLargeDrawingScene>(count, mix);
    }
    ResidentMemory(after, peak);
    built.Bytes = after - before;
    return scenes[{count, mix, inWindow}] = std::move(built);
}

int rounds(int count)
{
    return count >= 1000000 ? 3 : count >= 100000 ? 5 : 9;
}

void report(benchmark::State& state, const TBuilt& built)
{
    int64_t resident = 0, peak = 0;
    ResidentMemory(resident, peak);
    state.counters["figures"] = built.Scene->Count();
    state.counters["bytes_per_figure"] = double(built.Bytes) / built.Scene->Count();
    state.counters["peak_rss_mb"] = double(peak) / (1 << 20);
}

// One row: the scene of the state's size set up by Before, the comparison
// made, then After may report an error.
using TScene = scenes::TLargeDrawingScene;
struct TRow {
    const char* Baseline;
    int RoundsFactor;
    std::function<void(TScene&)> Before;
    std::function<TComparedSide(TScene&)> Subject;
    std::function<TComparedSide(TScene&)> Base;
    std::function<const char*(TScene&)> After; // an error, or null
};

void runRow(benchmark::State& state, const TRow& row, TMix mix = TMix::SevenColours)
{
    TBuilt& b = scene(int(state.range(0)), mix);
    TScene& s = *b.Scene;
    if (row.Before)
        row.Before(s);
    TComparison c;
    c.Baseline = row.Baseline;
    c.Rounds = rounds(s.Count()) * row.RoundsFactor + (row.RoundsFactor > 1 ? 1 : 0);
    c.Subject = row.Subject(s);
    c.Base = row.Base(s);
    RunComparison(state, c);
    if (const char* error = row.After ? row.After(s) : nullptr)
        state.SkipWithError(error);
    report(state, b);
}

const TRow selectAll{
    "a flag set per figure", 1, nullptr,
    [](TScene& s) { return TComparedSide{[&s] { s.DeselectAll(); }, [&s] { s.SelectAll(); }}; },
    [](TScene& s) { return TComparedSide{nullptr, [&s] { s.RawMark(); }}; },
    [](TScene& s) {
        return s.Drawing().SelectedCount() != s.Drawing().FigureCount() ? "not everything was selected" : nullptr;
    }};
const TRow arrowMove{"a loop offsetting the same points", 1, [](TScene& s) { s.SelectAll(); },
                     [](TScene& s) { return TComparedSide{nullptr, [&s] { s.ArrowMove(); }}; },
                     [](TScene& s) { return TComparedSide{nullptr, [&s] { s.RawMove(); }}; }, nullptr};
const TRow undoMove{"copying the same points back", 1, [](TScene& s) { s.SelectAll(); },
                    [](TScene& s) { return TComparedSide{[&s] { s.ArrowMove(); }, [&s] { s.Undo(); }}; },
                    [](TScene& s) { return TComparedSide{[&s] { s.RawMove(); }, [&s] { s.RawCopyRecords(); }}; },
                    nullptr};
const TRow clickEmpty{"every extent tested against the point", 2, nullptr,
                      [](TScene& s) { return TComparedSide{[&s] { s.DeselectAll(); }, [&s] { s.ClickEmpty(); }}; },
                      [](TScene& s) { return TComparedSide{nullptr, [&s] { s.RawClick(); }}; }, nullptr};
const TRow clickFigure{
    "every extent tested against the point", 2, nullptr,
    [](TScene& s) { return TComparedSide{[&s] { s.DeselectAll(); }, [&s] { s.ClickFigure(); }}; },
    [](TScene& s) { return TComparedSide{nullptr, [&s] { s.RawClick(); }}; },
    [](TScene& s) {
        auto& d = s.Drawing();
        return d.SelectedCount() != 1 || d.GetSelectedHandle(0) != d.FigureAt(0) ? "the click did not select the figure"
                                                                                  : nullptr;
    }};
const TRow redraw{"every extent tested against a point (no drawing)", 1, [](TScene& s) { s.DeselectAll(); },
                  [](TScene& s) { return TComparedSide{nullptr, [&s] { s.Redraw(); }}; },
                  [](TScene& s) { return TComparedSide{nullptr, [&s] { s.RawClick(); }}; }, nullptr};

// The full redraw on as many threads as the repaint takes (at most 8)
// against the same redraw kept on one thread.
const TRow redrawThreads{"the same redraw on one thread", 1, [](TScene& s) { s.DeselectAll(); },
                         [](TScene& s) {
                             return TComparedSide{[] { TBandPainter::SetThreads(0); }, [&s] { s.Redraw(); }};
                         },
                         [](TScene& s) {
                             return TComparedSide{[] { TBandPainter::SetThreads(1); }, [&s] { s.Redraw(); }};
                         },
                         [](TScene&) -> const char* {
                             TBandPainter::SetThreads(0);
                             return nullptr;
                         }};

// The document's side of the arrow move and of its undo alone, without the
// repaint: the move (or undo) of every figure and the click index brought
// to the figures as the next repaint would. The view does not repaint
// meanwhile; the row leaves it as it found it.
struct TModelStep {
    bool Right = true;
    void Move(TScene& s)
    {
        s.Drawing().Model().MoveSelection(Right ? 1.0 : -1.0, 0);
        Right = !Right;
        s.Drawing().Model().RefreshFigureIndex();
    }
    void Undo(TScene& s)
    {
        s.Drawing().Model().UnDo();
        s.Drawing().Model().RefreshFigureIndex();
    }
};
TModelStep modelStep;
void quiet(TScene& s)
{
    s.SelectAll();
    s.Drawing().SetAutoRefresh(false);
    s.Drawing().Model().RefreshFigureIndex();
}
const char* loud(TScene& s)
{
    s.Drawing().SetAutoRefresh(true);
    s.Redraw();
    return nullptr;
}
const TRow modelMove{"a loop offsetting the same points", 1, quiet,
                     [](TScene& s) { return TComparedSide{nullptr, [&s] { modelStep.Move(s); }}; },
                     [](TScene& s) { return TComparedSide{nullptr, [&s] { s.RawMove(); }}; }, loud};
const TRow modelUndo{"copying the same points back", 1, quiet,
                     [](TScene& s) {
                         return TComparedSide{[&s] { modelStep.Move(s); }, [&s] { modelStep.Undo(s); }};
                     },
                     [](TScene& s) { return TComparedSide{[&s] { s.RawMove(); }, [&s] { s.RawCopyRecords(); }}; },
                     loud};

// Select all through the main window (Ctrl+A as the window system hands it
// over, then the repaint) against one full redraw of the same drawing in
// the same window; each starts with nothing selected and the screen
// painted.
void Compare_LargeWindowSelectAll(benchmark::State& state)
{
    TBuilt& b = scene(int(state.range(0)), TMix(state.range(1)), true);
    TScene& s = *b.Scene;
    TProgramWindow& window = *b.Window;
    auto nothingSelected = [&] {
        s.DeselectAll();
        TProgramWindow::Settle();
    };
    TComparison c;
    c.Baseline = "one full redraw in the same window";
    c.Rounds = rounds(s.Count()) * 2 + 1;
    // ORVANE_BENCH_FIRST=1: the first Ctrl+A of the session alone (one
    // round, no warm-up): the handles and their marks then take memory the
    // process has never touched.
    if (const char* first = std::getenv("ORVANE_BENCH_FIRST"); first && *first == '1') {
        c.Rounds = 1;
        c.Warmups = 0;
    }
    c.Subject = {nothingSelected, [&] {
                     s.SelectAll();
                     window.WaitForPaint();
                 }};
    c.Base = {nothingSelected, [&] {
                  s.Redraw();
                  window.WaitForPaint();
              }};
    RunComparison(state, c);
    s.SelectAll();
    window.WaitForPaint();
    if (s.Drawing().SelectedCount() != s.Drawing().FigureCount())
        state.SkipWithError("not everything was selected");
    s.DeselectAll();
    TProgramWindow::Settle();
    report(state, b);
}

void Compare_LargeSelectAll(benchmark::State& state) { runRow(state, selectAll); }
void Compare_LargeArrowMove(benchmark::State& state) { runRow(state, arrowMove); }
void Compare_LargeUndoMove(benchmark::State& state) { runRow(state, undoMove); }
void Compare_LargeClickEmpty(benchmark::State& state) { runRow(state, clickEmpty); }
void Compare_LargeClickFigure(benchmark::State& state) { runRow(state, clickFigure); }
void Compare_LargeRedraw(benchmark::State& state) { runRow(state, redraw); }
void Compare_LargeRedrawThreads(benchmark::State& state) { runRow(state, redrawThreads); }
void Compare_LargeModelMove(benchmark::State& state) { runRow(state, modelMove); }
void Compare_LargeModelUndo(benchmark::State& state) { runRow(state, modelUndo); }

// Every row at one size before the next size, so each drawing is built once.
const bool registered = [] {
    const std::pair<const char*, void (*)(benchmark::State&)> rows[] = {
        {"Compare_LargeSelectAll", Compare_LargeSelectAll},     {"Compare_LargeArrowMove", Compare_LargeArrowMove},
        {"Compare_LargeUndoMove", Compare_LargeUndoMove},       {"Compare_LargeClickEmpty", Compare_LargeClickEmpty},
        {"Compare_LargeClickFigure", Compare_LargeClickFigure}, {"Compare_LargeRedraw", Compare_LargeRedraw},
        {"Compare_LargeRedrawThreads", Compare_LargeRedrawThreads}, {"Compare_LargeModelMove", Compare_LargeModelMove},
        {"Compare_LargeModelUndo", Compare_LargeModelUndo},
    };
    for (int count : {10000, 100000, 1000000})
        for (const auto& [name, run] : rows)
            benchmark::RegisterBenchmark(name, run)->Arg(count)->Iterations(1)->Unit(benchmark::kMillisecond);
    // The same work on a user's kind of drawing, a colour per figure
    // (.../<count>/1), for the rows the stamps and the handles weigh on.
    const std::pair<const char*, const TRow*> colourRows[] = {
        {"Compare_LargeSelectAll", &selectAll},
        {"Compare_LargeArrowMove", &arrowMove},
        {"Compare_LargeUndoMove", &undoMove},
        {"Compare_LargeRedraw", &redraw},
        {"Compare_LargeRedrawThreads", &redrawThreads},
        {"Compare_LargeModelMove", &modelMove},
        {"Compare_LargeModelUndo", &modelUndo},
    };
    // Through the main window, a colour per figure: at the middle size, and
    // at the small one for a quick look.
    for (int count : {10000, 100000})
        benchmark::RegisterBenchmark("Compare_LargeWindowSelectAll", Compare_LargeWindowSelectAll)
            ->Args({count, int(TMix::ColourEach)})
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    for (int count : {100000, 1000000})
        for (const auto& [name, row] : colourRows)
            benchmark::RegisterBenchmark(name, [row = row](benchmark::State& state) {
                runRow(state, *row, TMix::ColourEach);
            })->Args({count, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
