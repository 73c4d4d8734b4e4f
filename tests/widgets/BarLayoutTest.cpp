// The pure layout of docks and bars: rows, positions, margins, wrapping,
// drop rows, and what a hostile settings file can put into them.

#include "widgets/BarLayout.h"

#include <gtest/gtest.h>

#include <climits>

namespace orvane {
namespace {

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
    EXPECT_EQ(ArrangeBars(none, false, 500, true, false).Thickness, 1);
}

TEST(ArrangeBars, RowsAndPositions)
{
    struct Case {
        const char* what;
        std::vector<TDockedBar> in;
        bool oneRow;
        // Per key: row, pos.
        std::vector<std::pair<int32_t, int32_t>> expected;
        int32_t thickness;
    };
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
        std::vector<TDockedBar> bars = c.in;
        const TDockLayout layout = ArrangeBars(bars, false, 500, false, c.oneRow);
        EXPECT_EQ(layout.Thickness, c.thickness) << c.what;
        for (const TDockedBar& b : bars) {
            EXPECT_EQ(b.DockRow, c.expected[size_t(b.Key)].first) << c.what;
            EXPECT_EQ(b.DockPos, c.expected[size_t(b.Key)].second) << c.what;
            EXPECT_EQ(b.X, std::max(0, b.DockPos)) << c.what;
        }
    }
}

TEST(ArrangeBars, BarsOfOneRowShareItsThickness)
{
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
    EXPECT_EQ(layout.Rows.size(), 2u);
    for (const TDockedBar& b : bars) {
        EXPECT_GE(b.DockRow, 0);
        EXPECT_LE(b.DockRow, 1);
        EXPECT_GE(b.X, 0);
    }
}

TEST(GetRowOf, DropRows)
{
    const std::vector<int32_t> rows = {26, 30};
    struct Case {
        int32_t pos;
        int32_t row;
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
    TControlsLayout l = ArrangeControls(controls, 1, true, 0, nullptr);
    EXPECT_EQ(controls[0].X, 11);
    EXPECT_EQ(controls[1].X, 34);
    EXPECT_EQ(l.ClientWidth, 11 + 46 + 2);
    EXPECT_EQ(l.ClientHeight, 26);
    ArrangeControls(controls, 1, false, 0, nullptr);
    EXPECT_EQ(controls[0].X, 2);
    // Vertical dock: along Y.
    ArrangeControls(controls, 2, true, 0, nullptr);
    EXPECT_EQ(controls[0].Y, 11);
    EXPECT_EQ(controls[1].Y, 33);
}

TEST(ArrangeControls, FloatingWrapsAtSeparatorsThenInsideGroups)
{
    std::vector<TBarControl> controls = {control(20, 20), control(20, 20), separator(), control(20, 20),
                                         control(20, 20)};
    TControlsLayout one = ArrangeControls(controls, 0, true, 0, nullptr);
    EXPECT_EQ(controls[3].Y, controls[0].Y);
    EXPECT_TRUE(one.SeparatorLines.empty());

    // Room for one group a line: the second group goes 6 px below, the
    // separator becomes a line.
    TControlsLayout wrapped = ArrangeControls(controls, 0, true, 60, nullptr);
    EXPECT_EQ(controls[3].X, 4);
    EXPECT_EQ(controls[3].Y, 2 + 20 + 6);
    EXPECT_EQ(controls[2].W, 0);
    ASSERT_EQ(wrapped.SeparatorLines.size(), 1u);
    EXPECT_EQ(wrapped.SeparatorLines[0].Offset, 28);
    EXPECT_FALSE(wrapped.SeparatorLines[0].Blank);

    // A group longer than the width wraps inside itself without a gap.
    std::vector<TBarControl> long_ = {control(20, 20), control(20, 20), control(20, 20)};
    ArrangeControls(long_, 0, true, 40, nullptr);
    EXPECT_EQ(long_[1].Y, long_[0].Y + 20);
    EXPECT_EQ(long_[1].X, 4);
}

TEST(ArrangeControls, EmptyBarAndRowCentreLine)
{
    std::vector<TBarControl> none;
    const TControlsLayout docked = ArrangeControls(none, 1, true, 0, nullptr);
    EXPECT_EQ(docked.ClientWidth, 11 + 8 + 2);
    const TControlsLayout floating = ArrangeControls(none, 0, true, 0, nullptr);
    EXPECT_EQ(floating.ClientWidth, 4 + 8 + 4);
    EXPECT_EQ(floating.ClientHeight, 2 + 8 + 1);

    // A 16-high bar in a row of 22: 26 thick, centred on the 22 line.
    std::vector<TBarControl> small = {control(16, 16)};
    const TRowSize row{22, 23, 26, 27};
    const TControlsLayout l = ArrangeControls(small, 1, true, 0, &row);
    EXPECT_EQ(l.ClientHeight, 26);
    EXPECT_EQ(small[0].Y, 2 + 3);
}

TEST(StretchedWidth, NeverNegative)
{
    EXPECT_EQ(StretchedWidth(500, 150), 500 - 164);
    EXPECT_EQ(StretchedWidth(100, 150), 0);
    EXPECT_EQ(StretchedWidth(INT32_MIN, INT64_MAX / 2), 0);
}

} // namespace
} // namespace orvane
