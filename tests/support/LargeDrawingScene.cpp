/*
 * Fills a drawing with pseudo-random figures from a fixed seed and then works on it through
 * synthetic Qt events. Both constructors end in setUp, which prepares the component, adds the
 * figures and copies their points and extents into plain vectors. User actions go through key and
 * click to the live drawing, while the Raw methods loop over the copies alone, so neither side
 * alters the other. To rebuild the figures, call TakeFiguresOut, MakeFigures and ShowFigures in
 * that order, as the first turns auto refresh off and the last turns it on again.
 */
#include "tests/support/LargeDrawingScene.h"

#include "drawing/PaintBoxExt.h"
#include "drawing/Quarvel.h"
#include "figures/Figure.h"
#include "figures/Layer.h"
#include "platform/Round.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <random>

namespace orvane::scenes {

void AddMixFigure(TQuarvel& d, int kind, double x, double y, double s, TColor colour, int label)
{
    switch (kind) {
    case 0:
        d.Line(0, x, y, x + s, y + s / 2, 1, 0, colour, 0, false);
        break;
    case 1: {
        // Holds x, y pairs. From (0, 0) with s = 2 the nodes are (0, 0), (2, 0), (2, 2) and (1,
        // 3), so the figure reaches 1.5 times s in y.
        const double p[8] = {x, y, x + s, y, x + s, y + s, x + s / 2, y + s * 1.5};
        d.PolyLine(0, p, 4, 1, 0, colour, 0, bsClear, clWhite, false, false);
        break;
    }
    case 2:
        d.Rectangle(0, x, y, x + s, y + s * 0.7, 1, 0, colour, bsSolid, clYellow, false);
        break;
    case 3:
        d.AddCircleFigure(0, x, y, s / 2, 1, 0, colour, bsClear, clWhite, false);
        break;
    default:
        d.TextOut(0, x, y, 0, 1.5, 0, "T" + std::to_string(label), "DejaVu Sans", 0, colour, false);
        break;
    }
}

namespace {

void addColourEachFigure(TQuarvel& d, int kind, double x, double y, double s, TColor colour, int label)
{
    switch (kind) {
    case 0: d.Line(0, x, y, x + s, y + s / 2, 1, 0, colour, 0, false); break;
    case 1: {
        const double p[10] = {x, y, x + s, y, x + s, y + s, x + s / 2, y + s * 1.5, x, y + s / 2};
        d.PolyLine(0, p, 5, 1, 0, colour, 0, bsClear, clWhite, false, false);
        break;
    }
    case 2: d.Rectangle(0, x, y, x + s, y + s * 0.7, 1, 0, colour, bsClear, clWhite, false); break;
    // The XOR flips the top bit of each colour byte, so the fill differs from the outline by 128
    // in each: 0x102030 is filled with 0x90A0B0.
    case 3: d.AddCircleFigure(0, x, y, s / 2, 1, 0, colour, bsSolid, TColor(colour ^ 0x808080), false); break;
    default: d.TextOut(0, x, y, 0, 3, 0, "L" + std::to_string(label), "DejaVu Sans", 0, colour, false); break;
    }
}

} // namespace

TLargeDrawingScene::TLargeDrawingScene(int count, TMix mix)
    : count_(count), mix_(mix), owned_(std::make_unique<TQuarvel>()), drawing_(owned_.get())
{
    setUp();
}

// Leaves owned_ empty, so the caller's drawing and window must outlive the scene.
TLargeDrawingScene::TLargeDrawingScene(int count, TMix mix, TQuarvel& drawing, QWidget& window)
    : count_(count), mix_(mix), drawing_(&drawing), window_(&window)
{
    setUp();
}

QWidget& TLargeDrawingScene::Window() const
{
    return window_ ? *window_ : *drawing_;
}

void TLargeDrawingScene::setUp()
{
    TQuarvel& d = *drawing_;
    d.SetBevelOuter(TQVPanel::bvNone);
    d.SetGrids(false);
    d.SetAutoRefresh(false);
    d.SetPageLayout(plA4);
    if (owned_)
        d.resize(1000, 800);
    // The window is shown and its events handled before the zoom is fitted, so that the fit works
    // on the size the drawing really has.
    Window().show();
    QApplication::processEvents();
    d.ZoomFitToWindow();
    // Recording is off while the figures are added, so that a later Ctrl+Z meets the user actions
    // and not the building of the scene.
    d.SetRecordUndo(false);
    addFigures();
    d.SetRecordUndo(true);
    d.SetAutoRefresh(true);
    Window().activateWindow();
    d.setFocus();
    d.Refresh();
    QApplication::processEvents();

    for (int i = 0; i < d.FigureCount(); ++i) {
        TFigure* f = d.FigureAt(i);
        // Point numbers start at 1 and include PointCount.
        for (int k = 1; k <= f->PointCount; ++k)
            points_.push_back(f->GetPointAt(k));
        TDoubleRect r;
        f->GetExtentRect(r);
        extents_.push_back(r);
    }
    // The untouched copy that RawCopyRecords restores from; both vectors must keep the same
    // length.
    saved_ = points_;
    marks_.assign(size_t(d.FigureCount()), 0);
}

void TLargeDrawingScene::addFigures()
{
    TQuarvel& d = *drawing_;
    // The figure at the bottom of the z-order, across the empty square.
    d.Line(0, EmptyX - 8, FigureY, EmptyX + 8, FigureY, 1, 0, clBlack, 0, false);
    // The fixed seed restarts with each call, so MakeFigures repeats the figures the constructor
    // made.
    std::mt19937 rng(5150);
    const bool colourEach = mix_ == TMix::ColourEach;
    std::uniform_real_distribution<double> px(5, 205), py(5, 292), size(0.3, 2.5), userSize(1, 12);
    // Rejects anchors with x between 93 and 117 and y between 138 and 162, bounds excluded: (100,
    // 150) is drawn again, (93, 150) stays.
    auto inHole = [](double x, double y) {
        return x > EmptyX - 12 && x < EmptyX + 12 && y > FigureY - 8 && y < EmptyY + 12;
    };
    // Starts at 1 because the line above is already the first figure, which makes count_ in all; a
    // count below 1 still gives that line.
    for (int i = 1; i < count_; ++i) {
        double x = px(rng), y = py(rng);
        while (inHole(x, y)) {
            x = px(rng);
            y = py(rng);
        }
        if (colourEach) {
            addColourEachFigure(d, i % 5, x, y, userSize(rng), TColor(rng() & 0xFFFFFF), i % 1000);
            continue;
        }
        const double s = size(rng);
        // Adds the same step to each colour byte without a carry, from 0x203040 up to 0x8696A6.
        // Figure 8, for example, is a circle (8 % 5 = 3) in 0x314151 (8 % 7 = 1).
        const TColor colour = TColor(0x203040 + (i % 7) * 0x111111);
        AddMixFigure(d, i % 5, x, y, s, colour, i % 1000);
    }
}

void TLargeDrawingScene::TakeFiguresOut()
{
    drawing_->SetAutoRefresh(false);
    drawing_->DeselectAll(0);
    drawing_->Clear(0);
    // Comes last so that nothing Clear may have recorded stays in the undo list.
    drawing_->ClearUndoList();
}

void TLargeDrawingScene::MakeFigures()
{
    TQuarvel& d = *drawing_;
    // Puts back the setting it found instead of just switching recording on.
    const bool undo = d.RecordUndo();
    d.SetRecordUndo(false);
    addFigures();
    d.SetRecordUndo(undo);
}

void TLargeDrawingScene::ShowFigures()
{
    drawing_->SetAutoRefresh(true);
    drawing_->Refresh();
    QApplication::processEvents();
}

TLargeDrawingScene::~TLargeDrawingScene() = default;

void TLargeDrawingScene::key(int key, bool ctrl)
{
    const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    if (!window_) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        // sendEvent calls the handlers directly and returns when they are done, so no event loop
        // is needed for the key to take effect.
        QApplication::sendEvent(drawing_, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(drawing_, &release);
        return;
    }
    // In a window the key goes to the control with the focus (the window
    // itself when none has it); the application offers it as a shortcut
    // first, once, as it does a key the window system hands over.
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus && (focus == window_ || window_->isAncestorOf(focus)) ? focus : window_;
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(target, &release);
}

void TLargeDrawingScene::click(double x, double y)
{
    double z = 0;
    // Turns the world point into surface pixels in place, overwriting x and y.
    drawing_->ConvertXY(x, y, z);
    const QPoint at(Round(x), Round(y));
    QWidget* surface = drawing_->Surface();
    const QPointF local(at), global(surface->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &press);
    // The button state is empty on release, since Qt reports the buttons still held after the
    // event.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &release);
}

void TLargeDrawingScene::GrayEverySeventh()
{
    TQuarvel& d = *drawing_;
    d.NewLayer("grayed");
    // Index 1 is the new layer only if the drawing had a single layer before.
    d.LayerAt(1)->Mode = lmGrayed;
    // Takes figures 3, 10, 17 and so on; the line at index 0 that ClickFigure aims at keeps its
    // layer.
    for (int i = 3; i < d.FigureCount(); i += 7)
        d.FigureAt(i)->Layer = d.LayerAt(1);
}

void TLargeDrawingScene::SelectAll()
{
    key(Qt::Key_A, true);
}

void TLargeDrawingScene::DeselectAll()
{
    drawing_->DeselectAll(0);
    drawing_->SelectionChanged();
}

void TLargeDrawingScene::ArrowMove()
{
    // Right and left in turn: the drawing stays where it was built.
    key(rightNext_ ? Qt::Key_Right : Qt::Key_Left, false);
    // Undo does not turn this back, so a move, its undo and another move go right, back and then
    // left.
    rightNext_ = !rightNext_;
}

void TLargeDrawingScene::Undo()
{
    key(Qt::Key_Z, true);
}

void TLargeDrawingScene::ClickEmpty()
{
    click(EmptyX, EmptyY);
}

void TLargeDrawingScene::ClickFigure()
{
    // This is the middle of the bottom line, which runs from x = 97 to 113.
    click(EmptyX, FigureY);
}

void TLargeDrawingScene::Redraw()
{
    drawing_->Refresh();
}

void TLargeDrawingScene::RawMark()
{
    std::fill(marks_.begin(), marks_.end(), uint8_t(1));
}

void TLargeDrawingScene::RawMove()
{
    for (TDoublePoint& p : points_)
        p.X += 1;
}

void TLargeDrawingScene::RawCopyRecords()
{
    std::copy(saved_.begin(), saved_.end(), points_.begin());
}

void TLargeDrawingScene::RawClick()
{
    const double x = EmptyX, y = EmptyY;
    int hits = 0;
    for (auto it = extents_.rbegin(); it != extents_.rend(); ++it) {
        const TDoubleRect& r = *it;
        // The min and max accept extents whose sides are stored in either order, and points on the
        // edge count. Each comparison adds 0 or 1, and the loop tests every extent without
        // stopping at a hit.
        hits += x >= std::min(r.Left, r.Right) && x <= std::max(r.Left, r.Right) && y >= std::min(r.Top, r.Bottom)
                && y <= std::max(r.Top, r.Bottom);
    }
    rawHits_ = hits;
}

} // namespace orvane::scenes
