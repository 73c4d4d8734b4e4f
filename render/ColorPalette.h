#pragma once
// The colour palette that the pen and brush colour pickers and the colour
// menu items show: 50 cells in 5 columns of 10, the 48 fixed colours between
// "Layer Default" (first cell) and "More Colors" (last cell).

#include "platform/Types.h"

#include <array>
#include <vector>

namespace orvane {

// Cell values that are not colours.
constexpr TColor clLayerDefault = -255; // the layer's default colour
constexpr TColor clMoreColors = -500;   // opens the colour dialog

constexpr int ColorPaletteColumns = 5;
constexpr int ColorPaletteRows = 10;
constexpr int ColorPaletteCount = ColorPaletteColumns * ColorPaletteRows;

// The cells in menu order: column by column, each from top to bottom, so cell
// Column * 10 + Row (both from 0) and a column break before cells 10, 20, 30, 40.
constexpr std::array<TColor, ColorPaletteCount> ColorPaletteCells = {
    clLayerDefault, 0xFFFF80, 0x00FFFF, 0xC08080, 0x808000, 0x000080, 0xA00000, 0x004000, 0x800040, 0x808040,
    0x8080FF, 0xFF8000, 0x00FF80, 0xFF00FF, 0x804000, 0x0080FF, 0x800080, 0x404000, 0x000000, 0xC0C0C0,
    0x80FFFF, 0xC080FF, 0x40FF00, 0x404080, 0xFF8080, 0x008000, 0xFF0080, 0x800000, 0x008080, 0x400040,
    0x80FF80, 0xFF80FF, 0xFFFF00, 0x4080FF, 0x400080, 0x408000, 0x000040, 0x400000, 0x408080, 0xFFFFFF,
    0x80FF00, 0x0000FF, 0xC08000, 0x00FF00, 0x8000FF, 0xFF0000, 0x004080, 0x400040, 0x808080, clMoreColors,
};

constexpr int ColorPaletteCell(int column, int row) { return column * ColorPaletteRows + row; }

// The cell checked when a palette is made: column 3, row 4 ($404080).
constexpr int ColorPaletteInitialCell = ColorPaletteCell(2, 3);

// A cell breaks to a new column when it starts one of columns 2 to 5.
constexpr bool ColorPaletteBreaksColumn(int cell)
{
    return cell > 0 && cell < ColorPaletteCount && cell % ColorPaletteRows == 0;
}

// Hint of a cell: "Layer Default", "More Colors", or empty.
constexpr const char* ColorPaletteHint(int cell)
{
    if (cell < 0 || cell >= ColorPaletteCount)
        return "";
    return ColorPaletteCells[cell] == clLayerDefault ? "Layer Default"
        : ColorPaletteCells[cell] == clMoreColors   ? "More Colors"
                                                    : "";
}

// How a cell's swatch is painted: its colour, and a white letter for the two
// special cells ("L" on red, "M" on navy), else no letter (0).
struct TPaletteSwatch {
    TColor Color;
    char Letter;
};
constexpr TPaletteSwatch ColorPaletteSwatch(TColor value)
{
    if (value == clLayerDefault)
        return {clRed, 'L'};
    if (value == clMoreColors)
        return {clNavy, 'M'};
    return {value, 0};
}

// The cells whose value is Color, in menu order (setting a colour checks all
// of them; $400040 is there twice). Empty for a colour not in the palette.
inline std::vector<int> ColorPaletteCellsOf(TColor color)
{
    std::vector<int> cells;
    for (int i = 0; i < ColorPaletteCount; ++i)
        if (ColorPaletteCells[i] == color)
            cells.push_back(i);
    return cells;
}

// Cell sizes as the menus measure them.
constexpr int ColorPaletteCellWidth = 2;
constexpr int ColorPaletteCellHeight = 16;

} // namespace orvane
