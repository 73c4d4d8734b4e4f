// The handles of a large selection, drawn in one pass (their marks worked
// out on several threads): the pixels are those each figure's handles give
// drawn on their own, one figure after the other.

#include "drawing/LayerModes.h"
#include "drawing/Quarvel.h"
#include "figures/Figure.h"
#include "figures/Layer.h"
#include "platform/Bitmap.h"
#include "tests/support/LargeDrawingScene.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <utility>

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
            {"click", [&] {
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

} // namespace
} // namespace orvane::test
