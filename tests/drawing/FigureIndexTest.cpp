// The index of where the figures lie answers as a scan of every figure
// does: the figure a click finds, the figures a band selects, after the
// drawing was built, moved, undone, changed behind the index's back and
// added to.

#include "document/FigureIndex.h"
#include "drawing/QVDrawing.h"
#include "figures/Figure.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "geometry/UndoAction.h"
#include "platform/Stream.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace orvane::test {
namespace {

class FigureIndexTest : public ::testing::Test {
protected:
    TQVDrawing d;
    std::mt19937 rng{4711};

    void SetUp() override
    {
        d.SetBevelOuter(TQVPanel::bvNone);
        d.SetAutoRefresh(false);
        d.resize(900, 700);
        d.show();
        QApplication::processEvents();
        d.ZoomFitToWindow();
    }

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

    // Figures of every kind the index holds and of some it keeps aside
    // (arcs, groups), of many sizes and pen widths, over the page and a
    // little beyond it.
    void Populate(int count)
    {
        d.SetRecordUndo(false);
        for (int i = 0; i < count; ++i) {
            const double x = Uniform(-20, 230), y = Uniform(-20, 320);
            const double s = i % 37 == 0 ? Uniform(20, 150) : Uniform(0.05, 6);
            const int pen = i % 11 == 0 ? 8 : 1;
            const TColor colour = TColor(0x102030 * (i % 5));
            switch (i % 8) {
            case 0: d.Line(0, x, y, x + s, y - s / 3, pen, 0, colour, 0, false); break;
            case 1: {
                const double p[8] = {x, y, x + s, y + s / 2, x + s / 3, y + s, x - s / 4, y + s / 3};
                d.PolyLine(0, p, 4, pen, 0, colour, 0, i % 3 ? bsClear : bsSolid, clWhite, i % 2 == 0, false);
                break;
            }
            case 2:
                d.Rectangle(0, x, y, x + s, y + s * 0.6, pen, 0, colour, i % 2 ? bsSolid : bsClear, clYellow,
                            false);
                break;
            case 3:
                d.AddCircleFigure(0, x, y, s / 2, pen, 0, colour, i % 2 ? bsSolid : bsClear, clWhite, false);
                break;
            case 4:
                d.Ellipse(0, x, y, s / 2, s / 5, Uniform(0, 3), pen, 0, colour, i % 2 ? bsSolid : bsClear,
                          clWhite, false);
                break;
            case 5: {
                // Drawn one at a time: each compiler takes a call's
                // arguments in an order of its own, and the drawing is the
                // same whichever built the test.
                const double height = Uniform(1, 6);
                const double angle = Uniform(0, 90);
                d.TextOut(0, x, y, angle, height, 0, "Ix" + std::to_string(i), "DejaVu Sans", 0, colour,
                          false);
                break;
            }
            case 6: d.Arc(0, x, y, s / 2, 0.3, 2.5, pen, 0, colour, bsClear, clWhite, 0, false); break;
            default: {
                d.Line(0, x, y, x + s, y, 1, 0, colour, 0, true);
                d.AddCircleFigure(0, x, y + 1, s / 3, 1, 0, colour, bsClear, clWhite, true);
                d.GroupSelection();
                d.DeselectAll(0);
                break;
            }
            }
        }
        d.SetRecordUndo(true);
    }

    // The figure a click finds, asked of every figure from the top down.
    TFigure* Scan(double x, double y)
    {
        for (int i = d.FigureCount(); i-- > 0;) {
            TFigure* f = d.FigureAt(i);
            if (f->Layer && f->Layer->Mode == lmHidden)
                continue;
            if (f->HitTest(x, y))
                return f;
        }
        return nullptr;
    }

    // Clicks at random and near figures (on an outline, at a corner, just
    // beside it) find what the scan finds.
    void ExpectClicksAgree(int clicks)
    {
        d.Refresh();
        int hits = 0;
        for (int k = 0; k < clicks; ++k) {
            double x = Uniform(-25, 235), y = Uniform(-25, 325);
            if (k % 2) {
                TFigure* f = d.FigureAt(int(rng() % unsigned(d.FigureCount())));
                const TDoublePoint p = f->GetPointAt(1 + int(rng() % unsigned(std::max(1, f->PointCount))));
                const double near = k % 4 == 1 ? 0 : Uniform(-1.5, 1.5);
                x = p.X + near;
                y = p.Y + (k % 8 == 3 ? Uniform(-1, 1) : 0);
            }
            TFigure* expected = Scan(x, y);
            hits += expected != nullptr;
            TDoubleRect e{};
            if (expected)
                expected->GetExtentRect(e);
            ASSERT_EQ(d.FigureAtPoint(0, x, y), expected)
                << "click at " << x << ", " << y << " " << (expected ? expected->ClassName() : "")
                << " extent " << e.Left << ", " << e.Top << ", " << e.Right << ", " << e.Bottom;
        }
        // The clicks were not all on empty paper.
        EXPECT_GT(hits, clicks / 10);
    }

    // A band selects what a scan of every extent selects.
    void ExpectBandsAgree(int bands)
    {
        for (int k = 0; k < bands; ++k) {
            const double x = Uniform(-25, 235), y = Uniform(-25, 325);
            const double w = k % 5 == 0 ? Uniform(50, 300) : Uniform(0.5, 30);
            const double h = k % 5 == 0 ? Uniform(50, 300) : Uniform(0.5, 30);
            // Drawn either way round.
            const TDoubleRect band = k % 2 ? DoubleRect(x, y, x + w, y + h) : DoubleRect(x + w, y + h, x, y);
            std::vector<TFigure*> expected;
            for (int i = 0; i < d.FigureCount(); ++i)
                if (!d.FigureAt(i)->LockSelect && FigureInRect(*d.FigureAt(i), band))
                    expected.push_back(d.FigureAt(i));
            d.DeselectAll(0);
            d.SelectWithInArea(0, band, false);
            const TFigureList selected = d.Model().SelectedInListOrder();
            ASSERT_EQ(std::vector<TFigure*>(selected.begin(), selected.end()), expected)
                << "band " << x << ", " << y << ", " << w << " x " << h;
        }
        d.DeselectAll(0);
    }
};

TEST_F(FigureIndexTest, ClicksAndBandsFindWhatAScanFinds)
{
    Populate(3000);
    // Repaints draw, so the filled figures and texts have their hit regions.
    d.SetAutoRefresh(true);
    ExpectClicksAgree(3000);
    ExpectBandsAgree(150);
}

TEST_F(FigureIndexTest, TheIndexFollowsMovesUndoRedoAndNewFigures)
{
    Populate(2000);
    d.Refresh();
    // A move of a few figures (followed entry by entry) and of many (the
    // index made again), its undo and redo: no repaint between.
    for (int every : {97, 3}) {
        SCOPED_TRACE(every);
        for (int i = 0; i < d.FigureCount(); i += every)
            d.FigureAt(i)->Select();
        d.Model().RelistSelection();
        d.MoveSelection(3.5, -2);
        ExpectClicksAgree(600);
        d.UnDo();
        ExpectClicksAgree(600);
        d.ReDo();
        ExpectClicksAgree(600);
        d.DeselectAll(0);
    }
    // Figures added and removed since the index was made.
    d.Line(0, 100, 100, 140, 100, 1, 0, clBlack, 0, false);
    EXPECT_EQ(d.FigureAtPoint(0, 120, 100), d.FigureAt(d.FigureCount() - 1));
    d.FigureAt(d.FigureCount() - 1)->Select();
    d.Model().RelistSelection();
    d.RemoveSelection();
    ExpectClicksAgree(500);
    ExpectBandsAgree(50);
}

// A move of every figure, its undo and redo, each followed by a repaint:
// the grid moves with the figures and the repaint brings the few entries
// that rounding took across a cell's edge to their cells; clicks and bands
// find what a scan finds.
TEST_F(FigureIndexTest, AMoveOfEveryFigureIsFollowedByTheRepaint)
{
    d.SetRecordUndo(false);
    for (int i = 0; i < 3000; ++i) {
        const double x = Uniform(-20, 230), y = Uniform(-20, 320), s = Uniform(0.05, 6);
        switch (i % 4) {
        case 0: d.Line(0, x, y, x + s, y - s / 3, 1, 0, clBlack, 0, false); break;
        case 1: d.Rectangle(0, x, y, x + s, y + s * 0.6, 1, 0, clBlue, bsSolid, clYellow, false); break;
        case 2: d.AddCircleFigure(0, x, y, s / 2, 1, 0, clRed, bsClear, clWhite, false); break;
        default: {
            const double p[6] = {x, y, x + s, y + s / 2, x + s / 3, y + s};
            d.PolyLine(0, p, 3, 1, 0, clGreen, 0, bsClear, clWhite, false, false);
            break;
        }
        }
    }
    d.SetRecordUndo(true);
    d.SetAutoRefresh(true);
    d.SelectAll(0);
    ASSERT_EQ(d.SelectedCount(), d.FigureCount());
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"move", [&] { d.MoveSelection(3.5, -2); }},
        {"undo", [&] { d.UnDo(); }},
        {"redo", [&] { d.ReDo(); }},
        {"a move of a fraction of a cell", [&] { d.MoveSelection(-0.37, 0.81); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        d.Refresh();
        ExpectClicksAgree(800);
        ExpectBandsAgree(80);
    }
}

// The index built in one pass over a mixed drawing, then followed figure by
// figure as many move far and back (filling cells past what the build laid
// out for them, and the room others left) and new ones come: every figure
// whose grown extent meets an asked rectangle is among the answer, in
// order and once; a figure that left a place is no longer answered there.
TEST_F(FigureIndexTest, AnIndexBuiltInOnePassFollowsFiguresMovedAwayAndBack)
{
    Populate(1500);
    d.Refresh();
    const TOwnedFigureList& figures = d.Model().Figures();
    TFigureIndex index;
    index.Build(figures);
    std::vector<uint32_t> answer;
    auto expectEveryMeetingFigure = [&](int rects) {
        for (int k = 0; k < rects; ++k) {
            const double x = Uniform(-25, 235), y = Uniform(-25, 325);
            const double w = k % 7 == 0 ? Uniform(30, 200) : Uniform(0.1, 12), h = Uniform(0.1, 12);
            const TDoubleRect r = DoubleRect(x, y, x + w, y + h);
            index.Query(r, answer);
            ASSERT_TRUE(std::is_sorted(answer.begin(), answer.end()));
            ASSERT_TRUE(std::adjacent_find(answer.begin(), answer.end()) == answer.end());
            for (size_t i = 0; i < figures.size(); ++i) {
                TDoubleRect e;
                figures[i]->GetExtentRect(e);
                const TDoubleRect g =
                    TFigureIndex::Grown(DoubleRect(std::min(e.Left, e.Right), std::min(e.Top, e.Bottom),
                                                   std::max(e.Left, e.Right), std::max(e.Top, e.Bottom)));
                const bool meets =
                    g.Left <= r.Right && r.Left <= g.Right && g.Top <= r.Bottom && r.Top <= g.Bottom;
                if (meets || !TFigureIndex::Bounded(*figures[i]))
                    ASSERT_TRUE(std::binary_search(answer.begin(), answer.end(), uint32_t(i)))
                        << "figure " << i << " " << figures[i]->ClassName() << " for " << x << ", " << y;
            }
        }
    };
    expectEveryMeetingFigure(200);
    // Small figures of the left part, to the right and back again.
    std::vector<std::pair<uint32_t, TDoubleRect>> moved;
    for (size_t i = 0; i < figures.size(); i += 2) {
        TFigure& f = *figures[i];
        TDoubleRect e;
        f.GetExtentRect(e);
        if (TFigureIndex::Bounded(f) && f.PenWidth == 1 && e.Left > 0 && e.Right < 90 && e.Right - e.Left < 8
            && std::fabs(e.Bottom - e.Top) < 8)
            moved.push_back({uint32_t(i), e});
    }
    ASSERT_GT(moved.size(), 100u);
    for (const double dx : {110.0, -110.0}) {
        SCOPED_TRACE(dx);
        for (auto& [order, was] : moved) {
            figures[order]->Move(dx, 0);
            index.Moved(figures[order].get(), was);
            figures[order]->GetExtentRect(was);
        }
        EXPECT_TRUE(index.Holds(figures));
        expectEveryMeetingFigure(150);
        // Not answered where it was.
        for (const auto& [order, now] : moved) {
            const TDoubleRect e =
                DoubleRect(std::min(now.Left, now.Right) - dx, std::min(now.Top, now.Bottom),
                           std::max(now.Left, now.Right) - dx, std::max(now.Top, now.Bottom));
            index.Query(e, answer);
            ASSERT_FALSE(std::binary_search(answer.begin(), answer.end(), order)) << "figure " << order;
        }
    }
    // New figures, indexed one by one above the others.
    d.SetRecordUndo(false);
    for (int i = 0; i < 300; ++i) {
        const double x = Uniform(0, 200), y = Uniform(0, 290);
        index.Add(d.Line(0, x, y, x + 2, y + 1, 1, 0, clBlack, 0, false));
    }
    EXPECT_TRUE(index.Holds(figures));
    expectEveryMeetingFigure(150);
}

// A line across almost the whole range of numbers (its grown extent is
// infinite, and so is the grid's origin) and one at NaN, as host calls can
// make them: the index answers as a scan does.
TEST_F(FigureIndexTest, FiguresAtTheEndsOfTheNumberRangeAreFoundAsAScanFindsThem)
{
    Populate(200);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    d.Line(0, -1e308, 10, 1e308, 10, 1, 0, clBlack, 0, false);
    d.Line(0, nan, nan, 5, 5, 1, 0, clBlack, 0, false);
    TFigure* small = d.Line(0, 100, 100, 140, 100, 1, 0, clBlack, 0, false);
    d.Refresh();
    EXPECT_EQ(d.FigureAtPoint(0, 120, 100), small);
    ExpectClicksAgree(300);
    ExpectBandsAgree(30);
}

TEST_F(FigureIndexTest, AFigureChangedBehindTheIndexIsFoundAfterARepaint)
{
    Populate(500);
    d.Refresh();
    TFigure* line = d.Line(0, 10, 10, 20, 10, 1, 0, clBlack, 0, false);
    EXPECT_EQ(d.FigureAtPoint(0, 15, 10), line);
    // Points set directly, as a tool dragging a node does, then a repaint.
    line->SetPointAt(1, DoublePoint(150, 250));
    line->SetPointAt(2, DoublePoint(160, 250));
    line->InvalidateRegion();
    d.SetAutoRefresh(true);
    d.Refresh();
    EXPECT_EQ(d.FigureAtPoint(0, 155, 250), line);
    EXPECT_EQ(d.FigureAtPoint(0, 15, 10), Scan(15, 10));
}

// An index kept by a repaint answers as one built then: it holds the figures
// while each lies in the cells it was put in, and no longer once one moved
// out of them behind its back, widened its pen past the widest indexed, or
// the list was reordered or shortened.
TEST_F(FigureIndexTest, AnIndexHoldsTheFiguresOnlyWhileEachLiesWhereItWasPut)
{
    Populate(400);
    d.Refresh();
    const TOwnedFigureList& figures = d.Model().Figures();
    TFigureIndex index;
    index.Build(figures);
    EXPECT_TRUE(index.Holds(figures));
    TFigure* line = nullptr;
    for (const auto& f : figures)
        if (std::string(f->ClassName()) == "TLine" && f->PenWidth == 1) {
            line = f.get();
            break;
        }
    ASSERT_NE(line, nullptr);
    const TDoublePoint a = line->GetPointAt(1), b = line->GetPointAt(2);
    struct Case {
        const char* name;
        std::function<void()> change, undo;
    };
    const Case cases[] = {
        {"a point moved far", [&] { line->SetPointAt(1, DoublePoint(a.X + 120, a.Y + 150)); },
         [&] { line->SetPointAt(1, a); }},
        {"both points moved by a hair",
         [&] {
             line->SetPointAt(1, DoublePoint(a.X + 1e-9, a.Y));
             line->SetPointAt(2, DoublePoint(b.X + 1e-9, b.Y));
         },
         [&] {
             line->SetPointAt(1, a);
             line->SetPointAt(2, b);
         }},
        {"the pen widened past the widest", [&] { line->PenWidth = index.MaxPenWidth() + 1; },
         [&] { line->PenWidth = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // A hair's move keeps the cells: the index still answers for it.
        EXPECT_EQ(index.Holds(figures), std::string(c.name) == "both points moved by a hair");
        c.undo();
        EXPECT_TRUE(index.Holds(figures));
    }
    // Another list order, or fewer figures.
    TOwnedFigureList& list = const_cast<TOwnedFigureList&>(figures);
    std::swap(list[3], list[4]);
    EXPECT_FALSE(index.Holds(figures));
    std::swap(list[3], list[4]);
    EXPECT_TRUE(index.Holds(figures));
    auto last = std::move(list.back());
    list.pop_back();
    EXPECT_FALSE(index.Holds(figures));
    list.push_back(std::move(last));
    EXPECT_TRUE(index.Holds(figures));

    // Through the view: a figure moved behind the index between two
    // repaints is found where it went, and clicks agree with a scan.
    d.SetAutoRefresh(true);
    d.Refresh();
    line->SetPointAt(1, DoublePoint(150, 262));
    line->SetPointAt(2, DoublePoint(160, 262));
    line->InvalidateRegion();
    d.Refresh();
    EXPECT_EQ(d.FigureAtPoint(0, 155, 262), line);
    ExpectClicksAgree(200);
}

// A crowded drawing (many figures over each cell a sparse one would have)
// keeps its figures in the cells: a click is answered from a few
// candidates, in z-order, and finds what the scan finds.
TEST_F(FigureIndexTest, ACrowdedDrawingIsAnsweredFromAFewCandidatesInZOrder)
{
    d.SetRecordUndo(false);
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        const double x = 100 + Uniform(0, 33), y = 100 + Uniform(0, 33), s = Uniform(0.3, 2.5);
        if (i % 2)
            d.Rectangle(0, x, y, x + s, y + s * 0.7, 1, 0, clBlack, bsSolid, clYellow, false);
        else
            d.Line(0, x, y, x + s, y + s / 2, 1, 0, clBlack, 0, false);
    }
    d.SetRecordUndo(true);
    d.Refresh();
    for (int k = 0; k < 300; ++k) {
        const double x = 100 + Uniform(0, 33), y = 100 + Uniform(0, 33);
        const std::vector<TFigure*> near =
            d.Model().FiguresNear(DoubleRect(x - 0.1, y - 0.1, x + 0.1, y + 0.1));
        const std::vector<uint32_t> places = d.Model().NearPlaces();
        ASSERT_LT(near.size(), size_t(count / 10));
        ASSERT_EQ(near.size(), places.size());
        for (size_t i = 0; i < near.size(); ++i) {
            ASSERT_EQ(d.FigureAt(int(places[i])), near[i]);
            if (i > 0)
                ASSERT_LT(places[i - 1], places[i]);
        }
        ASSERT_EQ(d.FigureAtPoint(0, x, y), Scan(x, y)) << "click at " << x << ", " << y;
    }
}

// Whether a move may be undone by its offset: the classes that move by
// their points alone, with nothing glued or inside, and no coordinate
// losing a bit to the addition.
TEST_F(FigureIndexTest, AMoveKeepsItsOffsetOnlyWhereMovingBackIsExact)
{
    d.SetRecordUndo(false);
    TFigure* onGrid = d.Line(0, 10.5, 20.25, 30, 40, 1, 0, clBlack, 0, false);
    TFigure* tenth = d.Line(0, 0.1, 20, 30, 40, 1, 0, clBlack, 0, false);
    TFigure* rect = d.Rectangle(0, 50, 50, 60, 55, 1, 0, clBlack, bsSolid, clYellow, false);
    const double p[6] = {0.1, 5, 10, 10, 15, 5};
    TFigure* poly = d.PolyLine(0, p, 3, 1, 0, clBlack, 0, bsClear, clWhite, false, false);
    TFigure* nan = d.Line(0, 70, 70, 80, 80, 1, 0, clBlack, 0, false);
    nan->SetPointAt(2, DoublePoint(std::nan(""), 80));
    const struct {
        TFigure* figure;
        double dx, dy;
        bool exact;
    } cases[] = {
        {onGrid, 1, -1, true}, {tenth, 1, 0, false}, {tenth, 0, 1, true}, {rect, 1.5, -2.25, true},
        {poly, 0, 1, true},    {poly, 1, 0, false},  {nan, 1, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDrawingModel::MovesBackExactly(*c.figure, c.dx, c.dy), c.exact)
            << c.figure->ClassName() << " by " << c.dx << ", " << c.dy;
    // A line glued to a figure moves with it: both keep their records.
    auto* glued = static_cast<TLine*>(d.Line(0, 50, 50, 90, 90, 1, 0, clBlack, 0, false));
    glued->SetJoin1(rect);
    EXPECT_FALSE(TDrawingModel::MovesBackExactly(*glued, 1, 1));
    EXPECT_FALSE(TDrawingModel::MovesBackExactly(*rect, 1, 1));
}

// Figures whose coordinates an offset changes in their last bits (here
// across 128 mm) keep a record in the move's step, yet the undo puts back
// only what the move changed: their records' bytes come back, a text stays
// settled (the next repaint need not measure it again), and the redo gives
// the bytes of the move. A filled shape with nothing built for its fill
// moves back by the offset where the offset is exact.
TEST_F(FigureIndexTest, AnUndoOfAMoveThatLostBitsPutsBackTheBytesAndLeavesTextsSettled)
{
    d.SetAutoRefresh(true);
    // The last bit of its mantissa set: adding 1 takes it past 128 and loses it.
    const double x = 127 + std::ldexp(1.0, -46);
    TFigure* text = d.TextOut(0, x, 60.7, 0, 4, 0, "Label", "DejaVu Sans", 0, clTeal, false);
    TFigure* filled = d.Rectangle(0, x, 40.3, 131.9, 44.6, 1, 0, clBlack, bsSolid, clYellow, false);
    TFigure* exact = d.Rectangle(0, 20, 40, 30, 50, 1, 0, clBlack, bsSolid, clYellow, false);
    const double p[6] = {x, 10.2, 140.1, 20.9, 135.3, 30.4};
    TFigure* poly = d.PolyLine(0, p, 3, 1, 0, clBlack, 0, bsClear, clWhite, false, false);
    d.Refresh();
    ASSERT_FALSE(text->ShapeChanged);
    // No repaint in between would settle the text again.
    d.SetAutoRefresh(false);
    const std::vector<TFigure*> figures{text, filled, exact, poly};
    auto bytes = [&] {
        std::vector<std::vector<uint8_t>> all;
        for (TFigure* f : figures) {
            TMemoryStream s;
            f->SaveToStream(s);
            all.emplace_back(s.Bytes().begin(), s.Bytes().end());
        }
        return all;
    };
    const auto before = bytes();
    d.SelectAll(0);
    d.MoveSelection(1, 0);
    const auto moved = bytes();
    ASSERT_NE(moved, before);
    const TUndoAction& step = *d.Model().UndoStep(0);
    ASSERT_EQ(step.Items.size(), figures.size());
    for (size_t i = 0; i < step.Items.size(); ++i) {
        // Kept by the offset: past the records, which are every entry.
        const bool byOffset = i >= step.Old.size();
        if (!byOffset)
            EXPECT_NE(std::get<TMemoryStream*>(step.Old[i]), nullptr);
        if (step.Items[i] != text)
            EXPECT_EQ(byOffset, step.Items[i] == exact) << step.Items[i]->ClassName();
    }
    for (int round = 0; round < 2; ++round) {
        d.UnDo();
        EXPECT_FALSE(text->ShapeChanged);
        EXPECT_EQ(bytes(), before);
        d.ReDo();
        EXPECT_FALSE(text->ShapeChanged);
        EXPECT_EQ(bytes(), moved);
    }
}

// The undo of a moved selection gives back the exact points, with figures
// kept as the offset and figures kept as records side by side, and the
// index answers for the figures where they are after the undo and the redo.
TEST_F(FigureIndexTest, UndoOfAMovedSelectionRestoresTheExactPointsTheIndexAnswersFor)
{
    Populate(1500);
    // Coordinates that an offset of 1 changes in their last bits.
    for (int i = 0; i < 40; ++i)
        d.Line(0, 0.1 + i * 0.01, 0.3, 0.7, 0.9 + i * 0.01, 1, 0, clBlack, 0, false);
    // Texts fit their boxes as they are first drawn.
    d.SetAutoRefresh(true);
    d.Refresh();
    auto points = [&](const std::vector<TFigure*>& figures) {
        std::vector<TDoublePoint> list;
        for (TFigure* f : figures)
            for (int k = 1; k <= f->PointCount; ++k)
                list.push_back(f->GetPointAt(k));
        return list;
    };
    std::vector<TFigure*> all;
    for (int i = 0; i < d.FigureCount(); ++i)
        all.push_back(d.FigureAt(i));
    auto same = [](const std::vector<TDoublePoint>& a, const std::vector<TDoublePoint>& b) {
        return a.size() == b.size()
               && std::equal(a.begin(), a.end(), b.begin(), [](const auto& p, const auto& q) {
                      return (p.X == q.X || (std::isnan(p.X) && std::isnan(q.X))) && p.Y == q.Y && p.Z == q.Z;
                  });
    };
    auto indexAnswers = [&] {
        for (int i = 0; i < d.FigureCount(); ++i) {
            TFigure* f = d.FigureAt(i);
            TDoubleRect e;
            f->GetExtentRect(e);
            const TDoubleRect r = DoubleRect(std::min(e.Left, e.Right), std::min(e.Top, e.Bottom),
                                             std::max(e.Left, e.Right), std::max(e.Top, e.Bottom));
            const std::vector<TFigure*>& near = d.Model().FiguresNear(r);
            ASSERT_NE(std::find(near.begin(), near.end(), f), near.end()) << "figure " << i;
        }
    };
    const std::vector<TDoublePoint> before = points(all);
    d.SelectAll(0);
    d.MoveSelection(1, -1);
    ASSERT_FALSE(same(before, points(all)));
    const TUndoAction& step = *d.Model().UndoStep(0);
    ASSERT_EQ(step.Kind, ukModify);
    ASSERT_LE(step.Old.size(), step.Items.size());
    // The items kept by the offset come after those with records.
    std::vector<TFigure*> offsetItems(step.Items.begin() + long(step.Old.size()), step.Items.end());
    for (const TUndoEntry& entry : step.Old)
        EXPECT_NE(std::get<TMemoryStream*>(entry), nullptr);
    EXPECT_GT(offsetItems.size(), 0u);
    EXPECT_LT(offsetItems.size(), step.Items.size());
    const std::vector<TDoublePoint> movedByOffset = points(offsetItems);
    for (int round = 0; round < 2; ++round) {
        d.UnDo();
        EXPECT_TRUE(same(points(all), before));
        indexAnswers();
        ExpectClicksAgree(300);
        d.ReDo();
        // The figures kept as the offset come back to the very points of the
        // move (a record reloaded may round an arc's or a group's points).
        EXPECT_TRUE(same(points(offsetItems), movedByOffset));
        indexAnswers();
        ExpectClicksAgree(300);
    }
}

} // namespace
} // namespace orvane::test
