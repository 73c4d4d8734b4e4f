/*
 * Checks the colour menu's table from both ends: position to colour, then colour back to
 * positions. The first test lays out the expected grid by row, while the table itself runs down
 * the columns, ten cells each. The second covers the first and last cells, which stand for a
 * choice instead of a plain colour, and the reverse lookup.
 */
#include "render/ColorPalette.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvane;

TEST(ColorPalette, CellsByColumnAndRow)
{
    // Rows of the palette as the menu shows them (column 1 to 5).
    const TColor rows[10][5] = {
        {clLayerDefault, 0x8080FF, 0x80FFFF, 0x80FF80, 0x80FF00},
        {0xFFFF80, 0xFF8000, 0xC080FF, 0xFF80FF, 0x0000FF},
        {0x00FFFF, 0x00FF80, 0x40FF00, 0xFFFF00, 0xC08000},
        {0xC08080, 0xFF00FF, 0x404080, 0x4080FF, 0x00FF00},
        {0x808000, 0x804000, 0xFF8080, 0x400080, 0x8000FF},
        {0x000080, 0x0080FF, 0x008000, 0x408000, 0xFF0000},
        {0xA00000, 0x800080, 0xFF0080, 0x000040, 0x004080},
        {0x004000, 0x404000, 0x800000, 0x400000, 0x400040},
        {0x800040, 0x000000, 0x008080, 0x408080, 0x808080},
        {0x808040, 0xC0C0C0, 0x400040, 0xFFFFFF, clMoreColors},
    };
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(ColorPaletteCells[ColorPaletteCell(c, r)], rows[r][c]) << r << "," << c;
    // Only row 3, column 2 (from zero) holds this colour, so the initial cell is 2 * 10 + 3 = 23.
    EXPECT_EQ(ColorPaletteCells[ColorPaletteInitialCell], 0x404080);

    std::set<TColor> distinct(ColorPaletteCells.begin(), ColorPaletteCells.end());
    EXPECT_EQ(distinct.size(), 49u); // $400040 twice

    int breaks = 0;
    for (int i = 0; i < ColorPaletteCount; ++i)
        breaks += ColorPaletteBreaksColumn(i);
    EXPECT_EQ(breaks, 4);
    EXPECT_TRUE(ColorPaletteBreaksColumn(10) && ColorPaletteBreaksColumn(40));
    EXPECT_FALSE(ColorPaletteBreaksColumn(0));
}

TEST(ColorPalette, SpecialCellsAndLookup)
{
    EXPECT_STREQ(ColorPaletteHint(0), "Layer Default");
    EXPECT_STREQ(ColorPaletteHint(49), "More Colors");
    EXPECT_STREQ(ColorPaletteHint(5), "");
    // 50 is one past the last cell and must give an empty hint too.
    EXPECT_STREQ(ColorPaletteHint(50), "");
    EXPECT_EQ(ColorPaletteSwatch(clLayerDefault).Color, clRed);
    EXPECT_EQ(ColorPaletteSwatch(clLayerDefault).Letter, 'L');
    EXPECT_EQ(ColorPaletteSwatch(clMoreColors).Color, clNavy);
    EXPECT_EQ(ColorPaletteSwatch(clMoreColors).Letter, 'M');
    EXPECT_EQ(ColorPaletteSwatch(0x123456).Color, 0x123456);
    EXPECT_EQ(ColorPaletteSwatch(0x123456).Letter, 0);

    // Column 2, row 9 is cell 29 and column 4, row 7 is cell 47; both are listed, in ascending
    // order.
    EXPECT_EQ(ColorPaletteCellsOf(0x400040), (std::vector<int>{29, 47}));
    EXPECT_EQ(ColorPaletteCellsOf(clLayerDefault), (std::vector<int>{0}));
    EXPECT_TRUE(ColorPaletteCellsOf(0x123456).empty());
}
