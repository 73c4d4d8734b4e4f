// The index of where the figures lie answers as a scan of every figure
// does: the figure a click finds, the figures a band selects, after the
// drawing was built, moved, undone, changed behind the index's back and
// added to.

#include "drawing/QVDrawing.h"
#include "figures/Figure.h"
#include "figures/Layer.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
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
            case 3: d.AddCircleFigure(0, x, y, s / 2, pen, 0, colour, i % 2 ? bsSolid : bsClear, clWhite, false); break;
            case 4:
                d.Ellipse(0, x, y, s / 2, s / 5, Uniform(0, 3), pen, 0, colour, i % 2 ? bsSolid : bsClear, clWhite,
                          false);
                break;
            case 5:
                d.TextOut(0, x, y, Uniform(0, 90), Uniform(1, 6), 0, "Ix" + std::to_string(i), "DejaVu Sans", 0,
                          colour, false);
                break;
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
                << "click at " << x << ", " << y << " " << (expected ? expected->ClassName() : "") << " extent "
                << e.Left << ", " << e.Top << ", " << e.Right << ", " << e.Bottom;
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

} // namespace
} // namespace orvane::test
