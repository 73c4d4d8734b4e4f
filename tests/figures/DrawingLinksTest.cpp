// What the drawing document keeps on its figures: the selection counter, the
// active handle, the area test and the end contact of two figures.

#include "DrawingFixture.h"

#include "figures/Figure.h"
#include "figures/Line.h"

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

using DrawingLinks = DrawingFixture;

TEST_F(DrawingLinks, ResetCounterMakesTheNextSelectionFirst)
{
    TLine* a = AddLine(0, 0, 10, 0);
    TLine* b = AddLine(0, 5, 10, 5);
    a->Select();
    b->Select();
    EXPECT_EQ(b->SelectOrder, a->SelectOrder + 1);
    b->Deselect();
    ResetSelectCounter();
    b->Select();
    EXPECT_EQ(b->SelectOrder, 1);
    EXPECT_EQ(NextSelectOrder(), 2);
}

TEST_F(DrawingLinks, ActiveHandleGoesWithTheHandles)
{
    TLine* line = AddLine(0, 0, 10, 0);
    line->Select();
    ASSERT_EQ(line->Handles.size(), 2u);
    line->SetActiveHandle(line->Handles[1]);
    line->RefreshHandles();
    EXPECT_EQ(line->ActiveHandle(), nullptr);
    line->SetActiveHandle(line->Handles[0]);
    line->Deselect();
    EXPECT_EQ(line->ActiveHandle(), nullptr);
}

TEST_F(DrawingLinks, TopLevelIsTheFigureUnlessAGroupHoldsIt)
{
    TLine* member = AddLine(0, 0, 10, 0);
    TLine* holder = AddLine(0, 5, 10, 5);
    EXPECT_EQ(member->TopLevel(), member);
    member->SetTopLevelLink(holder);
    EXPECT_EQ(member->TopLevel(), holder);
    EXPECT_EQ(member->StoredIndex, 0);
}

TEST_F(DrawingLinks, FigureInRectNormalisesAndCountsEdges)
{
    TLine* line = AddLine(2, 3, 8, 9);
    struct Case {
        TDoubleRect r;
        bool inside;
    } cases[] = {
        {{0, 0, 10, 10}, true},
        {{10, 10, 0, 0}, true},  // reversed
        {{2, 3, 8, 9}, true},    // on the edges
        {{8, 9, 2, 3}, true},
        {{2.01, 3, 8, 9}, false},
        {{0, 0, 7.99, 10}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FigureInRect(*line, c.r), c.inside) << c.r.Left << "," << c.r.Top << "," << c.r.Right;
}

TEST_F(DrawingLinks, ArcEndsTouchTellsWhichEndMeets)
{
    struct Case {
        TDoublePoint a1, a2, b1, b2;
        int expected;
    } cases[] = {
        {{0, 0}, {10, 0}, {10, 0.01}, {20, 0}, 2},   // A's end on B's start
        {{0, 0}, {10, 0}, {20, 0}, {0, 0.01}, 1},    // A's start on B's end
        {{0, 0}, {10, 0}, {0, 0}, {10, 0}, 3},       // the same line
        {{0, 0}, {10, 0}, {10, 0}, {0, 0}, 3},       // reversed
        {{0, 0}, {10, 0}, {10.03, 0}, {20, 0}, 0},   // just apart
        {{0, 0}, {10, 0}, {5, 0}, {5, 5}, 0},        // touching in the middle
    };
    for (const Case& c : cases) {
        TLine* a = AddLine(c.a1.X, c.a1.Y, c.a2.X, c.a2.Y);
        TLine* b = AddLine(c.b1.X, c.b1.Y, c.b2.X, c.b2.Y);
        EXPECT_EQ(ArcEndsTouch(*a, *b), c.expected) << c.b1.X << "," << c.b1.Y;
    }
}

} // namespace
} // namespace orvane::test
