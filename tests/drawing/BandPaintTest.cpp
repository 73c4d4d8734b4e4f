// The full repaint on several threads (drawing/BandPaint.h) against the same
// repaint on one: the same screen, pixel for pixel, on the large drawings'
// mixes and on figures chosen to find a difference (dashes, wide pens,
// arrow heads, fills and hatches, texts, figures across every band,
// grayed layers, handles shown, zoomed and scrolled), one thread when a
// figure's drawing cannot run on one, and hit regions made on request
// that hit as those made while drawing.

#include "drawing/BandPaint.h"
#include "drawing/LayerModes.h"
#include "drawing/Quarvel.h"
#include "figures/Figure.h"
#include "figures/Layer.h"
#include "figures/Text.h"
#include "platform/Bitmap.h"
#include "platform/Region.h"
#include "platform/Stream.h"
#include "platform/TextWidthCache.h"
#include "tests/support/LargeDrawingScene.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace orvane::test {
namespace {

// The threads and the fewest figures for them, back as they were after each test.
class BandPaint : public ::testing::Test {
protected:
    void SetUp() override { TBandPainter::SetMinFigures(1); }
    void TearDown() override
    {
        TBandPainter::SetThreads(0);
        TBandPainter::SetMinFigures(4096);
    }
};

int64_t differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int64_t count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return count;
}

// The screen after a full repaint on this many threads.
QImage repaint(TQuarvel& d, int threads)
{
    TBandPainter::SetThreads(threads);
    d.Refresh();
    QApplication::processEvents();
    return d.Screen()->Image().copy();
}

// Takes Figure's region away, as a move does, and repaints on this many
// threads: the repaint leaves the region to be made on request.
void repaintWithoutRegion(TQuarvel& d, TFigure& figure, int threads)
{
    figure.InvalidateRegion();
    repaint(d, threads);
    ASSERT_EQ(TBandPainter::LastThreads(), threads);
    EXPECT_EQ(figure.RgnHandle.Get(), 0u);
    EXPECT_NE(figure.RegionOnRequest, rdNone);
}

// Repaints on eight threads and on one, twice each in turn (the first
// repaint settles what a first drawing settles), and expects the same
// screen each time, drawn on Threads threads.
void expectSameOnThreads(TQuarvel& d, int threads = 8)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const QImage many = repaint(d, 8);
        EXPECT_EQ(TBandPainter::LastThreads(), threads);
        const QImage one = repaint(d, 1);
        EXPECT_EQ(TBandPainter::LastThreads(), 1);
        EXPECT_EQ(differingPixels(many, one), 0);
    }
}

// A view of the page at fit-to-window, as the large drawings have.
std::unique_ptr<TQuarvel> makeView()
{
    auto d = std::make_unique<TQuarvel>();
    d->SetBevelOuter(TQVPanel::bvNone);
    d->SetGrids(false);
    d->SetPageLayout(plA4);
    d->resize(900, 700);
    d->show();
    QApplication::processEvents();
    d->ZoomFitToWindow();
    return d;
}

// Figures meant to tell a band's drawing from the whole picture's: thin
// dashed and dotted pens, the engine's long dash, wide solid pens, arrow
// heads, filled and hatched shapes, ellipses, closed and open polylines,
// texts upright and turned, and figures across the whole page
// (every band); many, spread over the page. Hatches only with Hatches
// (platform brushes): a figure fill's hatch is drawn on one thread.
void addVariedFigures(TQuarvel& d, int count, bool hatches)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> px(0, 210), py(0, 297), size(0.5, 30);
    std::uniform_int_distribution<int> colour(0, 0xFFFFFF), style(0, 4), brush(0, hatches ? 7 : 1),
        width(1, 6);
    for (int i = 0; i < count; ++i) {
        const double x = px(rng), y = py(rng), s = size(rng);
        const TColor c = TColor(colour(rng)), b = TColor(colour(rng));
        switch (i % 9) {
        case 0: d.Line(0, x, y, x + s, y - s / 3, 1, style(rng), c, 0, false); break;
        case 1: d.Line(0, x, y, x - s / 2, y + s, width(rng), 0, c, 1 + i % 6, false); break;
        case 2: {
            const double p[10] = {x, y, x + s, y, x + s, y + s, x + s / 2, y + s * 1.5, x, y + s / 2};
            d.PolyLine(0, p, 5, 1 + i % 3, i % 2 ? 0 : 7, c, i % 4 == 0 ? 3 : 0, brush(rng), b, i % 3 == 0,
                       false);
            break;
        }
        case 3: d.Rectangle(0, x, y, x + s, y + s * 0.6, width(rng), 0, c, brush(rng), b, false); break;
        case 4: d.AddCircleFigure(0, x, y, s / 3, 1, style(rng), c, brush(rng), b, false); break;
        case 5: d.Ellipse(0, x, y, s / 2, s / 4, 0.3 * (i % 7), 1 + i % 2, 0, c, brush(rng), b, false); break;
        case 6:
            d.TextOut(0, x, y, (i % 4) * 30.0, 2 + s / 4, 0, "Band " + std::to_string(i), "DejaVu Sans", 0, c,
                      false);
            break;
        case 7: d.TextOut(0, x, y, 0, 1, 0, "tiny" + std::to_string(i), "DejaVu Sans", 0, c, false); break;
        default:
            // Across the page: in every band.
            d.Line(0, 5 + i % 200, 2, 205 - i % 200, 295, i % 5 == 0 ? 1 : 1 + i % 3, i % 5 == 0 ? 2 : 0, c,
                   0, false);
            break;
        }
    }
}

TEST_F(BandPaint, BothLargeMixesAreTheOneThreadPictureWithGrayedLayersAndHandles)
{
    using TScene = scenes::TLargeDrawingScene;
    for (const TScene::TMix mix : {TScene::TMix::SevenColours, TScene::TMix::ColourEach}) {
        SCOPED_TRACE(mix == TScene::TMix::ColourEach ? "a colour each" : "seven colours");
        TScene scene(6000, mix);
        TQuarvel& d = scene.Drawing();
        scene.GrayEverySeventh();
        expectSameOnThreads(d);
        scene.SelectAll();
        expectSameOnThreads(d);
        scene.ArrowMove();
        expectSameOnThreads(d);
        scene.Undo();
        expectSameOnThreads(d);
    }
}

TEST_F(BandPaint, VariedFiguresAreTheOneThreadPictureAtEveryZoomAndScroll)
{
    for (const bool native : {false, true}) {
        SCOPED_TRACE(native ? "platform brushes" : "figure fills");
        auto view = makeView();
        TQuarvel& d = *view;
        d.SetNativeFill(native);
        d.SetAutoRefresh(false);
        addVariedFigures(d, 3000, native);
        d.SetAutoRefresh(true);
        d.Refresh();
        const std::pair<const char*, std::function<void()>> views[] = {
            {"fit", [] {}},
            {"zoomed in",
             [&] {
                 d.ZoomIn();
                 d.ZoomIn();
             }},
            {"scrolled", [&] { d.SetScrollPositions(d.HSCBarPosition() + 137, 211); }},
            {"actual size", [&] { d.ZoomActualSize(); }},
        };
        for (const auto& [name, change] : views) {
            SCOPED_TRACE(name);
            change();
            expectSameOnThreads(d);
        }
    }
}

// One figure whose drawing cannot run on a thread keeps the whole repaint on one.
TEST_F(BandPaint, AFigureOfAnotherKindKeepsTheRepaintOnOneThread)
{
    const std::pair<const char*, std::function<void(TQuarvel&)>> others[] = {
        {"wide dashed pen", [](TQuarvel& d) { d.Line(0, 20, 20, 150, 90, 4, 1, clRed, 0, false); }},
        {"arc", [](TQuarvel& d) { d.Arc(0, 100, 100, 30, 0.2, 2.5, 1, 0, clBlue, 1, clWhite, 0, false); }},
        {"hatched fill",
         [](TQuarvel& d) { d.Rectangle(0, 30, 30, 90, 80, 1, 0, clBlack, 4, clGreen, false); }},
        {"outlined text",
         [](TQuarvel& d) {
             TFigure* text = d.TextOut(0, 60, 200, 20, 14, 0, "Outline", "DejaVu Sans", 0, clTeal, false);
             static_cast<TText*>(text)->Outlined = true;
         }},
    };
    for (const auto& [name, add] : others) {
        SCOPED_TRACE(name);
        auto view = makeView();
        TQuarvel& d = *view;
        d.SetAutoRefresh(false);
        addVariedFigures(d, 600, false);
        add(d);
        d.SetAutoRefresh(true);
        d.Refresh();
        expectSameOnThreads(d, 1);
    }
}

// A filled circle, a filled polygon and a clear rectangle drawn on the bands,
// or stamped and painted on one thread, leave their hit regions to be made
// on request: the same regions drawing them makes, and clicks inside find them.
TEST_F(BandPaint, RegionsLeftToBeMadeOnRequestAreTheDrawnOnes)
{
    auto view = makeView();
    TQuarvel& d = *view;
    d.SetNativeFill(true);
    d.SetAutoRefresh(false);
    addVariedFigures(d, 400, true);
    TFigure* circle = d.AddCircleFigure(0, 100, 150, 12, 1, 0, clNavy, 0, clYellow, false);
    const double corners[8] = {120, 40, 170, 50, 160, 90, 125, 80};
    TFigure* polygon = d.PolyLine(0, corners, 4, 1, 0, clPurple, 0, 0, clAqua, true, false);
    TFigure* box = d.Rectangle(0, 40, 40, 80, 70, 2, 0, clMaroon, 1, clWhite, false);
    d.SetAutoRefresh(true);
    // The first repaint makes the ellipses' regions, which only drawing makes.
    repaint(d, 1);
    for (TFigure* figure : {circle, polygon, box}) {
        for (const int threads : {8, 1}) {
            SCOPED_TRACE(threads);
            repaintWithoutRegion(d, *figure, threads);
            const HRGN onRequest = figure->HitRegion();
            ASSERT_NE(onRequest, 0u);
            const TRgnOwner kept(CreateRectRgn(0, 0, 0, 0));
            CombineRgn(kept, onRequest, 0, RGN_COPY);
            // Drawn every figure the plain way, the region is made as it draws.
            figure->InvalidateRegion();
            d.StampFigures = false;
            repaint(d, 1);
            d.StampFigures = true;
            ASSERT_NE(figure->RgnHandle.Get(), 0u);
            EXPECT_TRUE(EqualRgn(kept, figure->RgnHandle));
        }
    }
    // Clicks find them through the regions made on request.
    for (TFigure* figure : {circle, polygon, box})
        figure->InvalidateRegion();
    repaint(d, 8);
    EXPECT_TRUE(circle->HitTest(100, 150));
    EXPECT_TRUE(polygon->HitTest(145, 65));
    EXPECT_TRUE(box->HitTest(40, 55));
    EXPECT_FALSE(circle->HitTest(100, 170));
}

// Shapes whose figure fill is clipped to their hit region, and texts, drawn
// on the bands or painted on one thread, keep no region either: each is
// made when asked for, the one a plain repaint makes while drawing, and
// clicks inside, on the outline and outside answer as with the drawn one.
TEST_F(BandPaint, FilledShapesAndTextsLeaveTheRegionTheirDrawingMade)
{
    auto view = makeView();
    TQuarvel& d = *view;
    d.SetAutoRefresh(false);
    addVariedFigures(d, 400, false);
    TFigure* box = d.Rectangle(0, 40, 40, 80, 70, 2, 0, clMaroon, bsSolid, clYellow, false);
    TFigure* circle = d.AddCircleFigure(0, 100, 150, 12, 1, 0, clNavy, bsSolid, clLime, false);
    const double corners[8] = {120, 40, 170, 50, 160, 90, 125, 80};
    TFigure* polygon = d.PolyLine(0, corners, 4, 1, 0, clPurple, 0, bsSolid, clAqua, true, false);
    TFigure* text = d.TextOut(0, 60, 220, 15, 6, 0, "Region", "DejaVu Sans", 0, clTeal, false);
    d.SetAutoRefresh(true);
    repaint(d, 1);
    const std::pair<const char*, TFigure*> figures[] = {
        {"rectangle", box}, {"circle", circle}, {"polygon", polygon}, {"text", text}};
    // The hit tests at a grid of points over the figure's extent and 2 mm round it.
    auto hits = [](TFigure& figure) {
        TDoubleRect e;
        figure.GetExtentRect(e);
        std::vector<bool> answers;
        for (int i = 0; i <= 24; ++i)
            for (int j = 0; j <= 24; ++j)
                answers.push_back(figure.HitTest(e.Left - 2 + (e.Right - e.Left + 4) * i / 24,
                                                 e.Top - 2 + (e.Bottom - e.Top + 4) * j / 24));
        return answers;
    };
    for (const auto& [name, figure] : figures) {
        SCOPED_TRACE(name);
        // Drawn every figure the plain way, the region is made as it draws.
        figure->InvalidateRegion();
        d.StampFigures = false;
        repaint(d, 1);
        d.StampFigures = true;
        ASSERT_GT(figure->RgnHandle.Get(), 1u);
        const TRgnOwner drawn(CreateRectRgn(0, 0, 0, 0));
        CombineRgn(drawn, figure->RgnHandle, 0, RGN_COPY);
        const std::vector<bool> drawnHits = hits(*figure);
        EXPECT_TRUE(std::find(drawnHits.begin(), drawnHits.end(), true) != drawnHits.end());
        EXPECT_TRUE(std::find(drawnHits.begin(), drawnHits.end(), false) != drawnHits.end());
        for (const int threads : {8, 1}) {
            SCOPED_TRACE(threads);
            repaintWithoutRegion(d, *figure, threads);
            EXPECT_TRUE(hits(*figure) == drawnHits);
            ASSERT_GT(figure->RgnHandle.Get(), 1u);
            EXPECT_TRUE(EqualRgn(drawn, figure->RgnHandle));
            // A repaint with a shape's region at hand keeps it (a text's
            // drawing settles its box, and its region, each time).
            repaint(d, threads);
            if (figure != text) {
                EXPECT_GT(figure->RgnHandle.Get(), 1u);
            }
        }
    }
}

// Texts whose box changed (loaded, newly made, edited, in various fonts,
// alignments and angles) keep the repaint on the threads, and leave what a
// repaint on one thread leaves: the same pixels, the same settled box and
// measure, the same region on a click, and the same next repaint. The two
// views load one saved drawing; each repaint measures with no width known.
TEST_F(BandPaint, TextsWhoseBoxChangedAreSettledAsOnOneThread)
{
    TMemoryStream saved;
    {
        auto source = makeView();
        TQuarvel& d = *source;
        d.SetAutoRefresh(false);
        // Lines, boxes and circles between them (a loaded ellipse keeps the
        // repaint on one thread until drawn once).
        for (int i = 0; i < 600; ++i) {
            const double x = (i * 41) % 200, y = (i * 67) % 290, s = 2 + i % 25;
            if (i % 3 == 0)
                d.Line(0, x, y, x + s, y + s / 2, 1 + i % 3, 0, TColor(0x2040 * i), i % 4, false);
            else if (i % 3 == 1)
                d.Rectangle(0, x, y, x + s, y + s / 2, 1, 0, clNavy, i % 2, clYellow, false);
            else
                d.AddCircleFigure(0, x, y, s / 3, 1, 0, clMaroon, i % 2, clLime, false);
        }
        const char* fonts[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Liberation Sans"};
        for (int i = 0; i < 120; ++i) {
            TFigure* figure =
                d.TextOut(0, 10 + (i * 37) % 190, 15 + (i * 53) % 270, (i % 6) * 33.0, 1.5 + (i % 5) * 1.7, 0,
                          "Changed " + std::to_string(i) + " \u00e9t\u00e9", fonts[i % 4], 0,
                          TColor(0x102030 * (i % 7)), false);
            auto& text = static_cast<TText&>(*figure);
            text.HorzZero = i % 3 == 1;
            text.VertZero = i % 5 == 2;
            text.Font.Style = uint8_t(i % 4);
            if (i % 7 == 3)
                text.Spacing = 0.4;
            if (i % 9 == 4)
                text.CharWidth = 1.2;
        }
        d.SaveWithPreview = false;
        d.SaveToStream(saved);
    }
    auto load = [&] {
        auto view = makeView();
        view->SetAutoRefresh(false);
        saved.SetPosition(0);
        view->LoadFromStream(saved);
        return view;
    };
    auto manyView = load(), oneView = load();
    std::vector<TText*> many, one;
    for (auto [view, texts] : {std::pair{manyView.get(), &many}, std::pair{oneView.get(), &one}}) {
        TQuarvel& d = *view;
        for (int i = 0; i < d.FigureCount(); ++i)
            if (auto* text = dynamic_cast<TText*>(d.FigureAt(i)))
                texts->push_back(text);
        // Edited the same way in both: new words, a new height, the width
        // asked for once, and new texts made (one empty: nothing measured,
        // its box stays an estimate).
        for (size_t i = 0; i < texts->size(); i += 11)
            (*texts)[i]->ReplaceText("Changed", "Edited much longer");
        for (size_t i = 5; i < texts->size(); i += 13) {
            (*texts)[i]->SetTextAttribute(8, "", 4.5, 0, false);
            (*texts)[i]->NaturalWidthOnce = true;
        }
        for (int i = 0; i < 20; ++i)
            texts->push_back(static_cast<TText*>(d.TextOut(
                0, 20 + i * 8, 140 + i * 5, i * 18.0, 3, 0,
                i == 0 ? std::string() : "New " + std::to_string(i), "DejaVu Sans", 0, clBlack, false)));
        d.SetAutoRefresh(true);
    }
    ASSERT_EQ(many.size(), one.size());
    ASSERT_GT(many.size(), 100u);
    EXPECT_TRUE(std::all_of(many.begin(), many.end(), [](const TText* t) { return t->ShapeChanged; }));

    auto repaintFresh = [](TQuarvel& d, int threads) {
        TTextWidthCache::ForThread().Clear();
        return repaint(d, threads);
    };
    const QImage manyFirst = repaintFresh(*manyView, 8);
    EXPECT_EQ(TBandPainter::LastThreads(), 8);
    const QImage oneFirst = repaintFresh(*oneView, 1);
    EXPECT_EQ(differingPixels(manyFirst, oneFirst), 0);

    for (size_t i = 0; i < many.size(); ++i) {
        SCOPED_TRACE(many[i]->Text + " / " + many[i]->Font.Name);
        const TText& a = *many[i];
        const TText& b = *one[i];
        EXPECT_EQ(a.ShapeChanged, b.ShapeChanged);
        EXPECT_EQ(a.NaturalWidthOnce, b.NaturalWidthOnce);
        EXPECT_EQ(a.MeasuredWidth, b.MeasuredWidth);
        EXPECT_EQ(a.MeasuredHeight, b.MeasuredHeight);
        for (int p = 1; p <= 4; ++p) {
            EXPECT_EQ(a.GetPointAt(p).X, b.GetPointAt(p).X) << p;
            EXPECT_EQ(a.GetPointAt(p).Y, b.GetPointAt(p).Y) << p;
            EXPECT_EQ(a.GetPointAt(p).Z, b.GetPointAt(p).Z) << p;
        }
    }
    // A click on each finds the same region.
    for (size_t i = 0; i < many.size(); ++i) {
        const HRGN a = many[i]->HitRegion(), b = one[i]->HitRegion();
        ASSERT_GT(a, 1u);
        ASSERT_GT(b, 1u);
        EXPECT_TRUE(EqualRgn(a, b)) << many[i]->Text;
        TDoubleRect e;
        many[i]->GetExtentRect(e);
        const double x = (e.Left + e.Right) / 2, y = (e.Top + e.Bottom) / 2;
        EXPECT_EQ(many[i]->HitTest(x, y), one[i]->HitTest(x, y)) << many[i]->Text;
    }
    // And the next repaints, either way, are the same picture.
    const QImage manyNext = repaintFresh(*manyView, 8);
    EXPECT_EQ(TBandPainter::LastThreads(), 8);
    EXPECT_EQ(differingPixels(manyNext, repaintFresh(*oneView, 1)), 0);
    EXPECT_EQ(differingPixels(manyNext, repaintFresh(*oneView, 8)), 0);
}

// Shapes whose figure fill is clipped to their hit region, each band
// clipping it to the region made on its own thread: large ones across many
// bands, ones the picture's edges cut, small ones at band edges, grayed
// ones, zoomed in and scrolled. The same screen as on one thread, and each
// shape's region, made after the repaint or on request, the same pixels.
TEST_F(BandPaint, FillsClippedToRegionsMadeOnTheBandsAreTheOneThreadPicture)
{
    auto view = makeView();
    TQuarvel& d = *view;
    d.SetAutoRefresh(false);
    addVariedFigures(d, 300, false);
    std::vector<TFigure*> shapes;
    for (int i = 0; i < 60; ++i) {
        const double x = -20 + 4.1 * i, y = -15 + 5.3 * i, s = 4 + (i * 37) % 90;
        const TColor pen = TColor((i * 0x2F1B3D) & 0xFFFFFF), fill = TColor((i * 0x51A7E3) & 0xFFFFFF);
        switch (i % 3) {
        case 0:
            shapes.push_back(d.Rectangle(0, x, y, x + s, y + s * 1.7, 1 + i % 3, 0, pen, 0, fill, false));
            break;
        case 1: shapes.push_back(d.AddCircleFigure(0, x, 297 - y, s / 2, 1, 0, pen, 0, fill, false)); break;
        default: {
            const double p[10] = {x,         y,         x + s, y + s / 5, x + s * 0.8,
                                  y + s * 2, x + s / 3, y + s, x - s / 4, y + s / 2};
            shapes.push_back(d.PolyLine(0, p, 5, 1, 0, pen, 0, 0, fill, true, false));
            break;
        }
        }
    }
    d.NewLayer("grayed");
    d.LayerAt(1)->Mode = lmGrayed;
    for (size_t i = 0; i < shapes.size(); i += 4)
        shapes[i]->Layer = d.LayerAt(1);
    d.SetAutoRefresh(true);
    d.Refresh();
    // Each shape's region as a repaint leaves it (made then or on request).
    auto regions = [&] {
        std::vector<std::unique_ptr<TRgnOwner>> kept;
        for (TFigure* shape : shapes) {
            auto copy = std::make_unique<TRgnOwner>(CreateRectRgn(0, 0, 0, 0));
            EXPECT_NE(shape->HitRegion(), 0u);
            CombineRgn(*copy, shape->RgnHandle, 0, RGN_COPY);
            kept.push_back(std::move(copy));
        }
        return kept;
    };
    const std::pair<const char*, std::function<void()>> views[] = {
        {"fit", [] {}},
        {"zoomed in", [&] { d.ZoomIn(); }},
        {"scrolled", [&] { d.SetScrollPositions(d.HSCBarPosition() + 90, 160); }},
    };
    for (const auto& [name, change] : views) {
        SCOPED_TRACE(name);
        change();
        expectSameOnThreads(d);
        for (TFigure* shape : shapes)
            shape->InvalidateRegion();
        repaint(d, 8);
        ASSERT_EQ(TBandPainter::LastThreads(), 8);
        const auto many = regions();
        for (TFigure* shape : shapes)
            shape->InvalidateRegion();
        repaint(d, 1);
        const auto one = regions();
        for (size_t i = 0; i < shapes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(EqualRgn(*many[i], *one[i]));
        }
    }
}

} // namespace
} // namespace orvane::test
