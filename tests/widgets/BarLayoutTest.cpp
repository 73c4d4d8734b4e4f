// The pure layout of docks and bars: rows, positions, margins, wrapping,
// drop rows, and what a hostile settings file can put into them.

#include "widgets/BarLayout.h"

#include <gtest/gtest.h>

#include <climits>

namespace orvane {
namespace {

// Builds a bar as it would come from saved settings. Key doubles as the index into a test's
// expected results, and the default item height of 22 gives a row 26 thick: 22 plus a margin of 4.
TDockedBar bar(int key, int32_t row, int32_t pos, int32_t length, int32_t itemHeight = 22)
{
    TDockedBar b;
    b.Key = key;
    b.DockRow = row;
    b.DockPos = pos;
    b.Length = length;
    b.MaxItemHeight = itemHeight;
    return b;
}

TEST(ArrangeBars, EmptyDockIsZeroOrOneThick)
{
    std::vector<TDockedBar> none;
    EXPECT_EQ(ArrangeBars(none, false, 500, false, false).Thickness, 0);
    // The fourth argument keeps an empty dock one pixel thick instead of letting it vanish.
    EXPECT_EQ(ArrangeBars(none, false, 500, true, false).Thickness, 1);
}

TEST(ArrangeBars, RowsAndPositions)
{
    struct Case {
        const char* what;
        std::vector<TDockedBar> in;
        // Indexed by the bar's Key and not by its place in the vector, so the check still holds if
        // the layout reorders the bars.
        bool oneRow;
        // Per key: row, pos.
        std::vector<std::pair<int32_t, int32_t>> expected;
        // 26 for each row that remains after the blank ones are closed, so two rows give 52.
        int32_t thickness;
    };
    // In the overlap case bar 0 ends at 10 + 100 = 110, so bar 1 moves from 50 to 110. In the
    // pulled-back case bar 1 would end at 550 in a dock of 500; it goes to 350 and pushes bar 0 to
    // 250. Two bars of 300 cannot fit, and pulling back would start the first at -100, so it stays
    // at 0 and the row runs past the end.
    const Case cases[] = {
        {"blank rows close", {bar(0, 0, 0, 100), bar(1, 3, 0, 100)}, false, {{0, 0}, {1, 0}}, 52},
        {"overlap goes side by side", {bar(0, 0, 10, 100), bar(1, 0, 50, 80)}, false, {{0, 10}, {0, 110}}, 26},
        {"-1 lines up from the start", {bar(0, 0, -1, 100), bar(1, 0, -1, 80)}, false, {{0, 0}, {0, 100}}, 26},
        {"pulled back to the dock's end", {bar(0, 0, 300, 100), bar(1, 0, 400, 150)}, false, {{0, 250}, {0, 350}}, 26},
        {"first bar never before 0", {bar(0, 0, 0, 300), bar(1, 0, 0, 300)}, false, {{0, 0}, {0, 300}}, 26},
        {"one row", {bar(0, 0, 0, 100), bar(1, 2, 0, 100)}, true, {{0, 0}, {0, 100}}, 26},
        {"negative row reads 0", {bar(0, -5, 0, 100), bar(1, 1, 0, 100)}, false, {{0, 0}, {1, 0}}, 52},
    };
    for (const Case& c : cases) {
        // ArrangeBars writes its results into the bars, so the constant table entry is copied
        // first.
        std::vector<TDockedBar> bars = c.in;
        const TDockLayout layout = ArrangeBars(bars, false, 500, false, c.oneRow);
        EXPECT_EQ(layout.Thickness, c.thickness) << c.what;
        for (const TDockedBar& b : bars) {
            EXPECT_EQ(b.DockRow, c.expected[size_t(b.Key)].first) << c.what;
            EXPECT_EQ(b.DockPos, c.expected[size_t(b.Key)].second) << c.what;
            // In a horizontal dock X follows the position along the row.
            EXPECT_EQ(b.X, std::max(0, b.DockPos)) << c.what;
        }
    }
}

TEST(ArrangeBars, BarsOfOneRowShareItsThickness)
{
    // The 16-high bar alone would be 20 thick, but the row takes its height from the tallest bar,
    // so both end up at 22 + 4 = 26.
    std::vector<TDockedBar> bars = {bar(0, 0, 0, 100, 22), bar(1, 0, 0, 80, 16)};
    const TDockLayout layout = ArrangeBars(bars, false, 500, false, false);
    ASSERT_EQ(layout.Rows.size(), 1u);
    EXPECT_EQ(layout.Rows[0].RowItemHeight, 22);
    for (const TDockedBar& b : bars)
        EXPECT_EQ(b.Height, 26);

    // Vertical: bars stack along Y, rows go across X.
    std::vector<TDockedBar> vertical = {bar(0, 0, 0, 100), bar(1, 1, 0, 60)};
    vertical[0].MaxItemWidth = 23;
    vertical[1].MaxItemWidth = 16;
    const TDockLayout v = ArrangeBars(vertical, true, 400, false, false);
    // In a vertical dock thickness comes from item widths: 23 + 4 = 27 for the first row and 16 +
    // 4 = 20 for the second, which therefore starts at X 27. The bar's length of 60 becomes its
    // height.
    EXPECT_EQ(v.Thickness, 27 + 20);
    EXPECT_EQ(vertical[1].X, 27);
    EXPECT_EQ(vertical[1].Height, 60);
}

TEST(ArrangeBars, HostilePositionsStaySmallAndInRange)
{
    // A huge row gets one record, sums saturate instead of wrapping.
    std::vector<TDockedBar> bars = {bar(0, INT32_MAX, INT32_MAX, INT32_MAX), bar(1, INT32_MAX, INT32_MAX, 100),
                                    bar(2, INT32_MIN, INT32_MIN, 50)};
    const TDockLayout layout = ArrangeBars(bars, false, 500, false, false);
    // The negative row reads as 0 and both bars at INT32_MAX share the next row, so two records
    // are enough. One record per row number would ask for about two thousand million.
    EXPECT_EQ(layout.Rows.size(), 2u);
    for (const TDockedBar& b : bars) {
        EXPECT_GE(b.DockRow, 0);
        EXPECT_LE(b.DockRow, 1);
        EXPECT_GE(b.X, 0);
    }
}

TEST(GetRowOf, DropRows)
{
    // Row 0 covers 0 to 25 and row 1 covers 26 to 55. A position near a boundary means a new row
    // there, one further inside means the row itself.
    const std::vector<int32_t> rows = {26, 30};
    struct Case {
        int32_t pos;
        int32_t row;
        // True asks for a new row in front of Row, false for a place in it. 24 is two pixels short
        // of row 1 and so goes before it; 13 is in the middle of row 0. Row 2 is one past the
        // last, so 53 asks for a new row at the end.
        bool before;
    } cases[] = {{-10, 0, true}, {3, 0, true}, {13, 0, false}, {24, 1, true},
                 {40, 1, false}, {53, 2, true}, {500, 2, false}, {INT32_MAX, 2, true}};
    for (const Case& c : cases) {
        const TRowHit hit = GetRowOf(rows, c.pos);
        EXPECT_EQ(hit.Row, c.row) << c.pos;
        EXPECT_EQ(hit.Before, c.before) << c.pos;
    }
}

TBarControl control(int w, int h)
{
    TBarControl c;
    c.Width = w;
    c.Height = h;
    return c;
}

// Width and height stay at their defaults, because the layout decides how much room a separator
// takes. Blank is passed on to the line that replaces it when a floating bar wraps.
TBarControl separator(bool blank = false)
{
    TBarControl c;
    c.Separator = true;
    c.Blank = blank;
    return c;
}

TEST(ArrangeControls, DockedMarginsWithAndWithoutGrip)
{
    std::vector<TBarControl> controls = {control(23, 22), control(23, 22)};
    // The second argument says where the bar is: 0 floating, 1 in a horizontal dock, 2 in a
    // vertical one. The third turns the grip on.
    TControlsLayout l = ArrangeControls(controls, 1, true, 0, nullptr);
    // The grip takes 9 pixels after the margin of 2, so the first control starts at 11 and the
    // next at 11 + 23 = 34. Without a grip the first starts at 2.
    EXPECT_EQ(controls[0].X, 11);
    EXPECT_EQ(controls[1].X, 34);
    EXPECT_EQ(l.ClientWidth, 11 + 46 + 2);
    // One control height of 22 plus the 4 pixels of margin.
    EXPECT_EQ(l.ClientHeight, 26);
    ArrangeControls(controls, 1, false, 0, nullptr);
    EXPECT_EQ(controls[0].X, 2);
    // Vertical dock: along Y.
    ArrangeControls(controls, 2, true, 0, nullptr);
    EXPECT_EQ(controls[0].Y, 11);
    // Along Y the step is the control's height, 11 + 22 = 33, not its width.
    EXPECT_EQ(controls[1].Y, 33);
}

TEST(ArrangeControls, FloatingWrapsAtSeparatorsThenInsideGroups)
{
    std::vector<TBarControl> controls = {control(20, 20), control(20, 20), separator(), control(20, 20),
                                         control(20, 20)};
    // A wrap width of 0 means no limit, so both groups stay on one line and the separator keeps
    // its place between them.
    TControlsLayout one = ArrangeControls(controls, 0, true, 0, nullptr);
    EXPECT_EQ(controls[3].Y, controls[0].Y);
    EXPECT_TRUE(one.SeparatorLines.empty());

    // Room for one group a line: the second group goes 6 px below, the
    // separator becomes a line.
    TControlsLayout wrapped = ArrangeControls(controls, 0, true, 60, nullptr);
    EXPECT_EQ(controls[3].X, 4);
    EXPECT_EQ(controls[3].Y, 2 + 20 + 6);
    // The separator at the break no longer takes up width in the line; the entry in SeparatorLines
    // stands for it, at the same offset 28 as the group below.
    EXPECT_EQ(controls[2].W, 0);
    ASSERT_EQ(wrapped.SeparatorLines.size(), 1u);
    EXPECT_EQ(wrapped.SeparatorLines[0].Offset, 28);
    EXPECT_FALSE(wrapped.SeparatorLines[0].Blank);

    // A group longer than the width wraps inside itself without a gap.
    std::vector<TBarControl> long_ = {control(20, 20), control(20, 20), control(20, 20)};
    ArrangeControls(long_, 0, true, 40, nullptr);
    // Two buttons need 40 plus the side margins of 4 each, 48 in all, which is over the limit of
    // 40. So one button goes on a line, and the step down is 20 without the gap of 6 that a
    // separator adds.
    EXPECT_EQ(long_[1].Y, long_[0].Y + 20);
    EXPECT_EQ(long_[1].X, 4);
}

TEST(ArrangeControls, EmptyBarAndRowCentreLine)
{
    std::vector<TBarControl> none;
    const TControlsLayout docked = ArrangeControls(none, 1, true, 0, nullptr);
    // A bar without controls is laid out as if it held 8 x 8 pixels of content, so it keeps a
    // visible size: 11 + 8 + 2 = 21 here, and 16 x 11 when floating.
    EXPECT_EQ(docked.ClientWidth, 11 + 8 + 2);
    const TControlsLayout floating = ArrangeControls(none, 0, true, 0, nullptr);
    EXPECT_EQ(floating.ClientWidth, 4 + 8 + 4);
    EXPECT_EQ(floating.ClientHeight, 2 + 8 + 1);

    // A 16-high bar in a row of 22: 26 thick, centred on the 22 line.
    std::vector<TBarControl> small = {control(16, 16)};
    // The row's measures come from its largest bar: 22 and 23 are the item sizes, 26 and 27 the
    // same with the margin of 4.
    const TRowSize row{22, 23, 26, 27};
    const TControlsLayout l = ArrangeControls(small, 1, true, 0, &row);
    EXPECT_EQ(l.ClientHeight, 26);
    // Half of the spare height, (22 - 16) / 2 = 3, is added to the margin of 2.
    EXPECT_EQ(small[0].Y, 2 + 3);
}

TEST(StretchedWidth, NeverNegative)
{
    // Besides the 150 of the other bars, 14 more pixels are taken off, which leaves 336.
    EXPECT_EQ(StretchedWidth(500, 150), 500 - 164);
    EXPECT_EQ(StretchedWidth(100, 150), 0);
    // The subtraction has to be done in 64 bits: INT32_MIN less about half of INT64_MAX still fits
    // there, and the negative result becomes 0.
    EXPECT_EQ(StretchedWidth(INT32_MIN, INT64_MAX / 2), 0);
}


// ---- floating bars

TEST(FloatingGeometry, MulDivRoundsAndRefusesZero)
{
    // Halves round away from zero: 7 / 2 gives 4 and -7 / 2 gives -4, while 3200 / 199, about
    // 16.08, gives 16. A zero divisor or a quotient beyond 32 bits gives -1. The product itself
    // may exceed 32 bits, as INT32_MAX * 2 / 2 shows, so it must be formed in a wider type.
    struct Case {
        int32_t a, b, c, expected;
    } cases[] = {{32, 0, 199, 0},  {32, 199, 199, 32}, {32, 100, 199, 16},          {7, 1, 2, 4},
                 {-7, 1, 2, -4},   {7, -1, 2, -4},     {5, 3, 0, -1},               {INT32_MAX, INT32_MAX, 1, -1},
                 {INT32_MAX, 2, 2, INT32_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

TEST(FloatingGeometry, FrameRectanglesAndHitTest)
{
    // A border of 4 on each side and a caption of 16.
    const TFloatFrame f{4, 16};
    const TBarRect client{10, 20, 110, 46};
    const TBarRect window = ClientToWindowRect(client, f);
    // The sides move out by 4 each, while the top stays at 20 and the bottom takes the whole 24,
    // two borders and the caption. The client's 100 x 26 becomes a window of 108 x 50.
    EXPECT_EQ(window, (TBarRect{6, 20, 114, 70}));
    // The way back must undo this exactly; otherwise a bar would creep a little with each
    // conversion.
    EXPECT_EQ(WindowToClientRect(window, f), client);
    // Values from a settings file at the ends of the range saturate.
    const TBarRect wide = ClientToWindowRect({INT32_MIN, 0, INT32_MAX, INT32_MAX}, f);
    EXPECT_EQ(wide, (TBarRect{INT32_MIN, 0, INT32_MAX, INT32_MAX}));

    // A 100 x 50 window: caption 4..96 x 4..19, close button from x 81.
    EXPECT_EQ(FloatCaptionRect(100, f), (TBarRect{4, 4, 96, 19}));
    // A square of 15, as high as the caption, set against its right end: 96 - 15 = 81.
    EXPECT_EQ(FloatCloseRect(100, f), (TBarRect{81, 4, 96, 19}));
    // The points sit on the zone borders. On the left x 4 still resizes and 5 does not; on the
    // right 95 does and 94 does not. At the bottom y 45 already counts, but at the top y 4 belongs
    // to the caption, which is reported as client. The point (85, 10) is the close button only if
    // the bar has one.
    struct Case {
        int x, y;
        bool close;
        TFloatHit expected;
    } cases[] = {{10, 10, true, fhClient}, {85, 10, true, fhClose},  {85, 10, false, fhClient},
                 {10, 2, true, fhTop},     {10, 4, true, fhClient},  {10, 45, true, fhBottom},
                 {10, 49, true, fhBottom}, {2, 30, true, fhLeft},    {4, 30, true, fhLeft},
                 {5, 30, true, fhClient},  {95, 30, true, fhRight},  {94, 30, true, fhClient}};
    for (const Case& c : cases)
        EXPECT_EQ(FloatHitTest(100, 50, c.x, c.y, f, c.close), c.expected) << c.x << "," << c.y;
}

TEST(FloatingGeometry, DockToleranceFollowsTheGrabPoint)
{
    const TBarRect top{0, 100, 800, 126};
    const TBarSize size{200, 26};
    // The last pixel of the bar, size less one. The grab point is measured against it, so grabbing
    // at 199 of 199 counts as fully at the right end.
    const TBarPoint ref{199, 25};
    struct Case {
        const char* what;
        TBarRect dock;
        TDockPosition position;
        TBarSize size;
        // grab is the point inside the bar that the mouse holds, cursor the mouse on the screen.
        TBarPoint grab, ref, cursor;
        bool accepted;
    } cases[] = {
        {"left end: 32 px left", top, dpTop, size, {0, 12}, ref, {-32, 110}, true},
        {"left end: not 33", top, dpTop, size, {0, 12}, ref, {-33, 110}, false},
        {"left end: none right", top, dpTop, size, {0, 12}, ref, {800, 110}, false},
        {"right end: 32 px right", top, dpTop, size, {199, 12}, ref, {831, 110}, true},
        {"right end: not 33", top, dpTop, size, {199, 12}, ref, {832, 110}, false},
        {"right end: none left", top, dpTop, size, {199, 12}, ref, {-1, 110}, false},
        {"middle: 16 left", top, dpTop, size, {100, 12}, ref, {-16, 110}, true},
        {"middle: not 17 left", top, dpTop, size, {100, 12}, ref, {-17, 110}, false},
        {"middle: 16 right", top, dpTop, size, {100, 12}, ref, {815, 110}, true},
        {"middle: not 17 right", top, dpTop, size, {100, 12}, ref, {816, 110}, false},
        {"above within 10", top, dpTop, size, {100, 12}, ref, {400, 90}, true},
        {"above by 11", top, dpTop, size, {100, 12}, ref, {400, 89}, false},
        {"below within 10", top, dpTop, size, {100, 12}, ref, {400, 135}, true},
        {"below by 11", top, dpTop, size, {100, 12}, ref, {400, 136}, false},
        {"empty top dock", {0, 50, 800, 50}, dpTop, size, {100, 12}, ref, {400, 50}, true},
        {"empty top dock, near", {0, 50, 800, 50}, dpTop, size, {100, 12}, ref, {400, 39}, true},
        {"empty top dock, far", {0, 50, 800, 50}, dpTop, size, {100, 12}, ref, {400, 61}, false},
        {"side dock: inside its height", {0, 126, 27, 400}, dpLeft, {27, 200}, {13, 100}, {26, 199}, {10, 126}, true},
        {"side dock: above it", {0, 126, 27, 400}, dpLeft, {27, 200}, {13, 100}, {26, 199}, {10, 125}, false},
        {"empty side dock", {0, 126, 0, 400}, dpLeft, {27, 200}, {13, 100}, {26, 199}, {-10, 200}, true},
    };
    // The 32 pixels of tolerance are shared by where the bar is held. At grab 0 they all lie to
    // the left, at 199 all to the right, and at 100, as 32 * 100 / 199 rounds to 16, half on each
    // side. The dock's last pixel is 799, so a middle grab reaches 815 and not 816. Across the
    // dock the margin is 10: 90 is accepted and 89 is not.
    for (const Case& c : cases)
        EXPECT_EQ(DockAcceptsCursor(c.dock, c.position, c.size, c.cursor, c.grab, c.ref), c.accepted) << c.what;
}

TEST(FloatingGeometry, MoveOnScreenAndReachableOutline)
{
    const TBarRect work{0, 0, 800, 600};
    // Saved far right: wholly into the work area.
    EXPECT_EQ(MoveOnScreen({5000, 100, 5200, 130}, work, true), (TBarRect{600, 100, 800, 130}));
    // The width of 200 is kept and the right edge is put on 800, so the left becomes 600.
    EXPECT_EQ(MoveOnScreen({5000, 100, 5200, 130}, work, false), (TBarRect{600, 100, 800, 130}));
    // Partly on the screen: stays when only a wholly hidden bar is moved.
    EXPECT_EQ(MoveOnScreen({790, 590, 990, 620}, work, true), (TBarRect{790, 590, 990, 620}));
    // Here a bar that sticks out is moved as well: up to 570 and left to 600, so that it ends at
    // (800, 600).
    EXPECT_EQ(MoveOnScreen({790, 590, 990, 620}, work, false), (TBarRect{600, 570, 800, 600}));
    // Larger than the work area: the top-left corner wins.
    EXPECT_EQ(MoveOnScreen({-10, -10, 2000, 30}, work, false), (TBarRect{0, 0, 2010, 40}));
    // The width of this rectangle does not fit in 32 bits, so it must be computed wider. The
    // top-left corner is what counts, and it still lands on the work area's.
    const TBarRect huge = MoveOnScreen({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, work, false);
    EXPECT_EQ(huge.Left, 0);
    EXPECT_EQ(huge.Top, 0);

    // FrameWidth + 4 of an outline dragged beyond an edge stays reachable.
    struct Case {
        // With a frame of 4, 8 pixels must stay inside. An outline gone to the left ends at x 8,
        // so its left is 8 - 200 = -192; one gone to the right starts at 800 - 8 = 792. Top and
        // bottom work the same way, and the outline already inside is not moved.
        TBarRect in, out;
    } cases[] = {{{-500, 100, -300, 130}, {-192, 100, 8, 130}},
                 {{900, 100, 1100, 130}, {792, 100, 992, 130}},
                 {{100, -200, 300, -170}, {100, -22, 300, 8}},
                 {{100, 700, 300, 730}, {100, 592, 300, 622}},
                 {{100, 100, 300, 130}, {100, 100, 300, 130}}};
    for (const Case& c : cases)
        EXPECT_EQ(KeepReachable(c.in, work, 4), c.out) << c.in.Left << "," << c.in.Top;
}

// Three groups of two 23 x 22 buttons.
std::vector<TBarControl> threeGroups()
{
    // A group is 46 wide and a separator between groups on one line takes 6, so the content of a
    // single line is 3 * 46 + 2 * 6 = 150.
    return {control(23, 22), control(23, 22), separator(), control(23, 22),
            control(23, 22), separator(),     control(23, 22), control(23, 22)};
}

// Gives the client size the layout takes at a wrap width. ResizeCandidates calls it with widths of
// its own choice, and a fresh set of controls is built each time because ArrangeControls writes
// into them.
TBarSize floatingSize(int32_t wrap)
{
    std::vector<TBarControl> c = threeGroups();
    const TControlsLayout l = ArrangeControls(c, 0, true, wrap, nullptr);
    return {l.ClientWidth, l.ClientHeight};
}

TEST(FloatingGeometry, ResizeCandidatesAreTheLayoutsOnly)
{
    const TFloatFrame f{4, 16};
    // One line, two groups a line, one group a line, one button a line.
    const std::vector<TBarSize> byWidth = ResizeCandidates(floatingSize, 23, f, false);
    // The widest is 150 + 8 of margins + 8 of frame = 166, and its height 2 + 22 + 1 + 24 = 49.
    // The narrowest is 23 + 16 = 39 wide; six buttons and two gaps of 6 make it 2 + 132 + 12 + 1 +
    // 24 = 171 high.
    const std::vector<TBarSize> expected = {{166, 49}, {114, 77}, {62, 105}, {39, 171}};
    EXPECT_EQ(byWidth, expected);
    // The last argument chooses the order: by height, lowest number of lines last, so the list
    // runs the other way round.
    const std::vector<TBarSize> byHeight = ResizeCandidates(floatingSize, 23, f, true);
    EXPECT_EQ(byHeight, (std::vector<TBarSize>{{39, 171}, {62, 105}, {114, 77}, {166, 49}}));
    // No controls: the one layout there is.
    const std::vector<TBarSize> none =
        ResizeCandidates([](int32_t) { return TBarSize{16, 11}; }, 8, f, false);
    // The client size of 16 x 11 plus the frame, 8 across and 24 down.
    EXPECT_EQ(none, (std::vector<TBarSize>{{24, 35}}));
}

TEST(FloatingGeometry, SizingJumpsBetweenCandidatesAndKeepsTheNarrowest)
{
    const TFloatFrame f{4, 16};
    // 166 x 49, the size of the widest candidate, so dragging starts from a layout that really
    // exists.
    const TBarRect start{100, 100, 266, 149};
    // The list must be in the order that suits the dragged border: by width for left and right, by
    // height for top and bottom.
    TBarSizing right(ResizeCandidates(floatingSize, 23, f, false), fhRight, start, f);
    EXPECT_EQ(right.Snap(), 12);
    // Within the snap distance nothing changes.
    EXPECT_EQ(right.Step({160, 20}), start);
    // Past it, the next layout at once, never a size between.
    EXPECT_EQ(right.Step({150, 20}), (TBarRect{100, 100, 214, 177}));
    // Four pixels, one border, less than the new window width of 114.
    EXPECT_EQ(right.NewRightX(), 110);
    // The steps build on one another, since the object keeps the layout it last chose. This one
    // moves from 114 wide to the narrowest, 39, with its height of 171.
    EXPECT_EQ(right.Step({60, 20}), (TBarRect{100, 100, 139, 271}));
    // Below the narrowest: the narrowest stays.
    EXPECT_EQ(right.Step({-500, 20}), (TBarRect{100, 100, 139, 271}));
    // Growing past the widest: the widest.
    EXPECT_EQ(right.Step({900, 20}), start);

    // The left border keeps the right edge, the top border the bottom one.
    TBarSizing left(ResizeCandidates(floatingSize, 23, f, false), fhLeft, start, f);
    // The right edge stays at 266, so a width of 114 puts the left at 152. The height still grows
    // downwards, to 100 + 77 = 177.
    EXPECT_EQ(left.Step({50, 20}), (TBarRect{152, 100, 266, 177}));
    TBarSizing top(ResizeCandidates(floatingSize, 23, f, true), fhTop, start, f);
    // The bottom stays at 149, so a height of 77 puts the top at 72, while the width shrinks to
    // 114 from the fixed left edge.
    EXPECT_EQ(top.Step({20, -20}), (TBarRect{100, 72, 214, 149}));
    // The next layout is 62 x 105, which puts the top at 149 - 105 = 44.
    EXPECT_EQ(top.Step({20, -40}), (TBarRect{100, 44, 162, 149}));
}

} // namespace
} // namespace orvane
