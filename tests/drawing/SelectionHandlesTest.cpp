// The handles of a large selection, drawn in one pass (their marks worked
// out on several threads): the pixels are those each figure's handles give
// drawn on their own, one figure after the other.

#include "drawing/LayerModes.h"
#include "drawing/Quarvel.h"
#include "figures/Figure.h"
#include "figures/Layer.h"
#include "figures/ModPoint.h"
#include "platform/Bitmap.h"
#include "tests/support/LargeDrawingScene.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace orvane::test {
namespace {

// The view's picture with the selection's handles drawn figure by figure,
// each marker and leg on its own, then the figures' marks.
QImage handlesOneByOne(TQVDrawing& d)
{
    d.SurfaceBitmap() = d.CleanBitmap();
    TCanvas& canvas = d.SurfaceBitmap().Canvas();
    const TLayerModes modes(d);
    d.UsePlainBitmapMapping();
    d.ClipToDrawingArea(&canvas);
    for (TFigure* figure : d.Selection()) {
        const uint8_t mode = modes.Of(figure);
        if (mode != lmHidden)
            figure->DrawHandles(d.Engine(), mode == lmGrayed);
    }
    d.ResetClip(&canvas);
    d.DrawFigureGuides();
    return d.SurfaceBitmap().Image().copy();
}

int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// Select all, an arrow move of everything and its undo, by keys, on a
// drawing of thousands of lines, polylines (a leg from their first node
// among their handles), rectangles, circles and texts (a triangle among
// theirs), in seven colours and in a colour per figure, some on a grayed
// layer; then one of them selected by a click.
TEST(SelectionHandles, ALargeSelectionShowsWhatDrawingEachFigureGives)
{
    using TScene = scenes::TLargeDrawingScene;
    for (const TScene::TMix mix : {TScene::TMix::SevenColours, TScene::TMix::ColourEach}) {
        SCOPED_TRACE(mix == TScene::TMix::ColourEach ? "a colour each" : "seven colours");
        TScene scene(6000, mix);
        TQuarvel& d = scene.Drawing();
        scene.GrayEverySeventh();
        d.Refresh();
        const TDoublePoint before = d.FigureAt(1)->GetPointAt(1);
        const std::pair<const char*, std::function<void()>> steps[] = {
            {"select all", [&] { scene.SelectAll(); }},
            {"arrow move", [&] { scene.ArrowMove(); }},
            {"undo", [&] { scene.Undo(); }},
            {"click",
             [&] {
                 scene.DeselectAll();
                 scene.ClickFigure();
             }},
        };
        for (const auto& [name, step] : steps) {
            SCOPED_TRACE(name);
            step();
            if (std::string(name) == "arrow move")
                EXPECT_NE(d.FigureAt(1)->GetPointAt(1).X, before.X);
            if (std::string(name) == "click")
                EXPECT_EQ(d.SelectedCount(), 1);
            else
                EXPECT_EQ(d.SelectedCount(), d.FigureCount());
            const QImage shown = d.Screen()->Image().copy();
            EXPECT_EQ(differingPixels(shown, handlesOneByOne(d)), 0);
        }
        EXPECT_EQ(d.FigureAt(1)->GetPointAt(1).X, before.X);
    }
}

// What a handle is to the user: where it is, how it looks, where a click
// finds it.
using THandleRow = std::tuple<TFigure*, int, uint8_t, uint8_t, TColor, double, double, bool, bool, int, int>;

std::vector<THandleRow> handleRows(const TQVDrawing& d)
{
    std::vector<THandleRow> rows;
    for (const TModPoint* h : d.ModPoints())
        rows.emplace_back(h->Figure, h->Index, h->Kind, h->Shape, h->Color, h->Point.X, h->Point.Y, h->Hidden,
                          h->Visible, h->DeviceX, h->DeviceY);
    return rows;
}

// Select all from nothing selected (the handles made on several threads,
// their marks kept as they are made), then an arrow move of the selection,
// its undo and its redo, by keys: after each, the screen and the handles
// (their values, where a click finds them, their order) are those the plain
// way gives, each figure's handles made again on their own and drawn one
// figure after the other.
TEST(SelectionHandles, SelectAllMoveUndoAndRedoGiveTheHandlesAndPixelsOfThePlainWay)
{
    using TScene = scenes::TLargeDrawingScene;
    for (const TScene::TMix mix : {TScene::TMix::SevenColours, TScene::TMix::ColourEach}) {
        SCOPED_TRACE(mix == TScene::TMix::ColourEach ? "a colour each" : "seven colours");
        TScene scene(9000, mix);
        TQuarvel& d = scene.Drawing();
        scene.GrayEverySeventh();
        d.Refresh();
        auto redo = [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Y, Qt::ControlModifier);
            QApplication::sendEvent(&d, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Y, Qt::ControlModifier);
            QApplication::sendEvent(&d, &release);
        };
        const TDoublePoint built = d.FigureAt(2)->GetPointAt(1);
        const std::pair<const char*, std::function<void()>> steps[] = {
            {"select all", [&] { scene.SelectAll(); }},
            {"arrow move", [&] { scene.ArrowMove(); }},
            {"undo", [&] { scene.Undo(); }},
            {"redo", redo},
            {"arrow move back", [&] { scene.ArrowMove(); }},
        };
        for (const auto& [name, step] : steps) {
            SCOPED_TRACE(name);
            step();
            ASSERT_EQ(d.SelectedCount(), d.FigureCount());
            const std::string stepName = name;
            if (stepName != "arrow move back")
                EXPECT_EQ(d.FigureAt(2)->GetPointAt(1).X == built.X, stepName == "select all" || stepName == "undo");
            const QImage shown = d.Screen()->Image().copy();
            const std::vector<THandleRow> repainted = handleRows(d);
            std::vector<TModPoint*> byFigure;
            for (TFigure* f : d.Selection())
                byFigure.insert(byFigure.end(), f->Handles.begin(), f->Handles.end());
            EXPECT_EQ(d.ModPoints(), byFigure);
            for (TFigure* f : d.Selection())
                f->RefreshHandles();
            // Drawing the handles one by one also sets where a click finds them.
            EXPECT_EQ(differingPixels(shown, handlesOneByOne(d)), 0);
            EXPECT_EQ(handleRows(d), repainted);
        }
    }
}

} // namespace
} // namespace orvane::test
