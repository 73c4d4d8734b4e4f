// Align and distribute: the reference figure, each alignment mode against
// the page's zero corner, spreading across and up and down, one undo step.

#include "OpsFixture.h"

#include <vector>

namespace orvane::test {
namespace {

using Align = OpsTest;

// Gives a copy of the figure's extent as it is at the call, so a test must ask again after
// AlignSelection to see a move.
TDoubleRect extent(const TFigure* f)
{
    TDoubleRect r;
    f->GetExtentRect(r);
    return r;
}

// A lone figure is its own reference, so there is nothing to align it to.
TEST_F(Align, OneFigureMovesNothingAndRecordsNothing)
{
    auto& d = Make();
    TRectangle* r = AddRect(0, 0, 10, 10);
    Select({r});
    d.AlignSelection(1, 1);
    // Zero also shows that AddRect and Select record no steps, which the undo test's count of 1
    // relies on.
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
    EXPECT_EQ(r->GetPointAt(1), DoublePoint(0, 0));
}

// Mode 4 spreads the figures between the two outermost ones. With only two, both are ends and stay
// put on both axes.
TEST_F(Align, TwoFiguresAreNotSpread)
{
    auto& d = Make();
    TRectangle* a = AddRect(0, 0, 10, 10);
    TRectangle* b = AddRect(30, 40, 35, 45);
    Select({a, b});
    d.AlignSelection(4, 4);
    EXPECT_EQ(extent(a).Left, 0);
    EXPECT_EQ(extent(b).Left, 30);
    EXPECT_EQ(extent(b).Top, 40);
}

// The end centres 5 and 105 leave two gaps of 50, so the middle centre goes from 22 to 55 and its
// Left from 20 to 53. Vertical mode 0 leaves Top alone.
TEST_F(Align, ThreeSpreadAcrossPutTheMiddleHalfway)
{
    auto& d = Make();
    TRectangle* left = AddRect(0, 0, 10, 10);   // centre 5
    TRectangle* middle = AddRect(20, 0, 24, 4); // centre 22
    TRectangle* right = AddRect(100, 0, 110, 10); // centre 105
    Select({left, middle, right});
    d.AlignSelection(4, 0);
    const TDoubleRect m = extent(middle);
    EXPECT_DOUBLE_EQ(m.Left + (m.Right - m.Left) / 2, 55);
    EXPECT_EQ(extent(left).Left, 0);
    EXPECT_EQ(extent(right).Left, 100);
    EXPECT_EQ(m.Top, 0);
}

TEST_F(Align, SpreadUpAndDownRoundsTheSlotOffset)
{
    auto& d = Make();
    TRectangle* low = AddRect(0, 0, 10, 2);    // centre 1, smallest Top
    TRectangle* middle = AddRect(0, 1, 10, 3); // centre 2
    TRectangle* high = AddRect(0, 7, 10, 9);   // centre 8
    Select({low, middle, high});
    d.AlignSelection(0, 4);
    // Step 3.5: slot 1 lies round(3.5) = 4 above the lowest centre.
    const TDoubleRect m = extent(middle);
    // The middle one moves from 1-3 to 4-6; an unrounded step would put its centre at 4.5.
    EXPECT_DOUBLE_EQ(m.Top + (m.Bottom - m.Top) / 2, 5);
    EXPECT_EQ(extent(low).Top, 0);
    EXPECT_EQ(extent(high).Top, 7);
}

// The heights differ, so the centres are 1, 3 and 2; equal Tops alone are enough for every figure
// to stay.
TEST_F(Align, EqualTopsSpreadNothing)
{
    auto& d = Make();
    TRectangle* a = AddRect(0, 0, 10, 2);
    TRectangle* b = AddRect(20, 0, 30, 6);
    TRectangle* c = AddRect(40, 0, 50, 4);
    Select({a, b, c});
    d.AlignSelection(0, 4);
    EXPECT_EQ(extent(a).Top, 0);
    EXPECT_EQ(extent(b).Top, 0);
    EXPECT_EQ(extent(c).Top, 0);
}

// Each alignment mode against the reference (the first selected one), for
// both vertical zero corners; Expected is the moved figure's extent.
TEST_F(Align, ModesAgainstTheReference)
{
    // The size is kept and only the position changes: with Vert 3 the reference's centre is 5 and
    // the other is 4 high, giving 3 to 7. Modes 1 and 2 swap edges when the vertical zero is at
    // the bottom.
    struct Case {
        TVertZero Zero;
        int Vert, Horz;
        TDoubleRect Expected;
    };
    // Reference (0,0)-(20,10); the other (50,30)-(54,34).
    const Case cases[] = {
        {vzTop, 1, 0, DoubleRect(50, 0, 54, 4)},
        {vzBottom, 1, 0, DoubleRect(50, 6, 54, 10)}, // "Align Tops" matches the Bottoms
        {vzTop, 2, 0, DoubleRect(50, 6, 54, 10)},
        {vzBottom, 2, 0, DoubleRect(50, 0, 54, 4)},
        {vzTop, 3, 0, DoubleRect(50, 3, 54, 7)},
        {vzTop, 0, 1, DoubleRect(0, 30, 4, 34)},
        {vzTop, 0, 2, DoubleRect(16, 30, 20, 34)},
        {vzTop, 0, 3, DoubleRect(8, 30, 12, 34)},
        {vzTop, 3, 3, DoubleRect(8, 3, 12, 7)},
    };
    for (const Case& c : cases) {
        auto& d = Make();
        d.SetVerticalZero(c.Zero);
        // Added before the reference, so creation order and selection order disagree about which
        // figure comes first.
        TRectangle* other = AddRect(50, 30, 54, 34);
        TRectangle* reference = AddRect(0, 0, 20, 10);
        Select({reference, other}); // the first selected is the anchor
        reference->AlignAnchor = true;
        d.AlignSelection(c.Vert, c.Horz);
        const TDoubleRect r = extent(other);
        // The modes in the message tell which case failed, as the loop goes on after a failed
        // EXPECT.
        EXPECT_DOUBLE_EQ(r.Left, c.Expected.Left) << c.Vert << "/" << c.Horz;
        EXPECT_DOUBLE_EQ(r.Top, c.Expected.Top) << c.Vert << "/" << c.Horz;
        EXPECT_DOUBLE_EQ(r.Right, c.Expected.Right) << c.Vert << "/" << c.Horz;
        EXPECT_DOUBLE_EQ(r.Bottom, c.Expected.Bottom) << c.Vert << "/" << c.Horz;
        EXPECT_EQ(extent(reference).Left, 0);
    }
}

TEST_F(Align, OneUndoRestoresEveryMovedFigure)
{
    auto& d = Make();
    TRectangle* ref = AddRect(0, 0, 10, 10);
    TRectangle* a = AddRect(30, 30, 40, 40);
    TRectangle* b = AddRect(60, 50, 70, 60);
    Select({ref, a, b});
    ref->AlignAnchor = true;
    d.AlignSelection(1, 1);
    EXPECT_EQ(extent(a).Left, 0);
    EXPECT_EQ(extent(b).Left, 0);
    // Two figures moved but one step is recorded. This must hold before UnDo, or a single undo
    // could not be expected to restore both.
    ASSERT_EQ(d.Model().UndoStepCount(), 1);
    d.UnDo();
    EXPECT_EQ(extent(a).Left, 30);
    EXPECT_EQ(extent(b).Left, 60);
}

} // namespace
} // namespace orvane::test
