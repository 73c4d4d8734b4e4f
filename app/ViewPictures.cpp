// The pictures of the view, options and tools commands: zoom, rulers, grids,
// guides, snapping, page settings and the managers. One case per cell,
// numbered row * 100 + column.

#include "app/GlyphPen.h"

namespace orvane::glyphs {

namespace {

// Guides drawn from the bottom-left corner at every multiple of Step degrees
// up to a right angle.
void angularGuides(TCanvas& c, int step)
{
    hline(c, 1, 14, 14, Azure);
    if (90 % step == 0)
        vline(c, 1, 1, 14, Azure);
    // The far ends of the rays at 30, 45 and 60 degrees.
    if (step == 30 || step == 60)
        seg(c, 1, 14, 8, 2, Azure);
    if (step == 30)
        seg(c, 1, 14, 14, 7, Azure);
    if (step == 45)
        seg(c, 1, 14, 13, 2, Azure);
    fill(c, 1, 13, 2, 14, Red);
}

// A page of a given size, its name across it.
void paperSize(TCanvas& c, const char* name)
{
    page(c, 1, 1, 14, 14);
    tiny(c, (16 - tinyWidth(name)) / 2, 7, name, Navy);
}

// A frame for the grid kinds.
void gridFrame(TCanvas& c)
{
    box(c, 1, 1, 14, 14, Grey, White);
}

} // namespace

bool DrawViewPicture(TCanvas& c, int column, int row)
{
    switch (row * 100 + column) {
    // ---- View
    case 704: // Show Layers Dialog: three sheets stacked
        for (const auto& [y, color] : {std::pair{7, Gold}, std::pair{4, TColor(0x80E080)}, std::pair{1, Pale}})
            shape(c, {{1, y + 3}, {8, y}, {14, y + 3}, {7, y + 7}}, Black, color);
        return true;
    case 708: // Actual Size
        tiny(c, 2, 5, "1", Black);
        fill(c, 7, 6, 8, 7, Black);
        fill(c, 7, 9, 8, 10, Black);
        tiny(c, 11, 5, "1", Black);
        box(c, 0, 2, 15, 12, Grey, None);
        return true;
    case 709: // Fit To Page: a page and arrows to its corners
        page(c, 3, 1, 13, 14);
        hline(c, 5, 11, 8, Navy);
        vline(c, 8, 4, 12, Navy);
        head(c, 5, 8, TDir::Left, Navy, 2);
        head(c, 11, 8, TDir::Right, Navy, 2);
        head(c, 8, 4, TDir::Up, Navy, 2);
        head(c, 8, 12, TDir::Down, Navy, 2);
        return true;
    case 710: // Zoom In
    case 801: // Zoom Out
    case 802: // Zoom Area
        magnifier(c, 0, 0);
        hline(c, 4, 7, 5, Black);
        if (row == 7)
            vline(c, 5, 3, 7, Black);
        if (row == 8 && column == 2) {
            pen(c, Black, psDot);
            brush(c, White, bsClear);
            c.Rectangle(8, 8, 16, 16);
        }
        return true;

    // ---- Rulers, grids, guides, snapping
    case 904: // Show Rulers
        ruler(c, 1, 1, 14, 5);
        box(c, 1, 1, 5, 14, Black, 0x80FFFF);
        for (int y = 7; y < 14; y += 2)
            hline(c, 2, y % 4 == 3 ? 4 : 3, y, Black);
        return true;
    case 905: // Show Grids, Grid Color
    case 907: // Snap To Grid
        for (int k = 2; k < 16; k += 4) {
            vline(c, k, 1, 14, Grey);
            hline(c, 1, 14, k, Grey);
        }
        if (column == 7)
            oval(c, 8, 8, 12, 12, Red, Red);
        return true;
    case 906: // Show Guide Lines, Guide Color
    case 908: // Snap To Guides
        hline(c, 0, 15, 4, Azure);
        hline(c, 0, 15, 11, Azure);
        vline(c, 10, 0, 15, Azure);
        head(c, 10, 2, TDir::Down, Azure, 3);
        head(c, 2, 4, TDir::Right, Azure, 3);
        head(c, 2, 11, TDir::Right, Azure, 3);
        if (column == 8)
            oval(c, 8, 9, 12, 13, Red, Red);
        return true;
    case 909: // Snap To Near Object: the pull of a figure's corner
        box(c, 2, 5, 11, 14, Navy, Pale);
        oval(c, 9, 2, 13, 6, Red, Red);
        return true;
    case 1207: // Show Center Guides: the middle of the page
        page(c, 2, 1, 13, 14);
        hline(c, 0, 15, 8, Azure);
        vline(c, 7, 0, 15, Azure);
        return true;
    case 1209: // Line Grid
        gridFrame(c);
        for (int k : {5, 10}) {
            hline(c, 2, 13, k, Navy);
            vline(c, k, 2, 13, Navy);
        }
        return true;
    case 1210: // Point Grid
        gridFrame(c);
        for (int y : {3, 7, 11})
            for (int x : {3, 7, 11})
                node(c, x, y, Navy);
        return true;
    case 1303: // Cross Grid
        gridFrame(c);
        for (int y : {4, 8, 12})
            for (int x : {4, 8, 12}) {
                hline(c, x - 1, x + 1, y, Navy);
                vline(c, x, y - 1, y + 1, Navy);
            }
        return true;
    case 910: // Angular Guides: 90 Degrees
        angularGuides(c, 90);
        return true;
    case 1001: // 45 Degrees
        angularGuides(c, 45);
        return true;
    case 1002: // 30 Degrees
        angularGuides(c, 30);
        return true;
    case 1003: // 60 Degrees
        angularGuides(c, 60);
        return true;
    case 1004: // No angular guides
        pen(c, Red, psSolid, 2);
        brush(c, White, bsClear);
        c.Ellipse(2, 2, 14, 14);
        line(c, 4, 11, 11, 4);
        return true;
    case 1006: // Ruler System: Metric (mm)
        ruler(c, 1, 9, 14, 14);
        tiny(c, 2, 2, "mm", Navy);
        return true;
    case 1007: // Ruler System: Witworth (Inch)
        ruler(c, 1, 9, 14, 14);
        tiny(c, 5, 2, "in", Navy);
        return true;
    case 1301: // Ruler Mode: World, from the drawing's origin
        hline(c, 1, 14, 9, Black);
        head(c, 14, 9, TDir::Right, Black);
        vline(c, 6, 1, 14, Black);
        head(c, 6, 1, TDir::Up, Black);
        fill(c, 5, 8, 7, 10, Red);
        return true;
    case 1302: // Ruler Mode: Page, from the page's corner
        page(c, 4, 4, 14, 14);
        ruler(c, 4, 0, 15, 3);
        box(c, 0, 4, 3, 14, Black, 0x80FFFF);
        for (int y = 6; y < 14; y += 2)
            hline(c, 1, y % 4 == 2 ? 2 : 1, y, Black);
        fill(c, 2, 2, 5, 5, Red);
        return true;

    // ---- Page
    case 1009: // Page Color
        page(c, 2, 1, 13, 14, 0x80E0FF);
        return true;
    case 1010: // Background Color: round the page
        box(c, 1, 1, 14, 14, Black, 0xC08040);
        box(c, 5, 3, 10, 12, Black, White);
        return true;
    case 1101: // Portrait
        page(c, 3, 1, 12, 14);
        for (int y : {5, 7, 9, 11})
            hline(c, 5, 10, y, Grey);
        return true;
    case 1102: // Landscape
        page(c, 1, 3, 14, 12);
        for (int y : {6, 8, 10})
            hline(c, 3, 12, y, Grey);
        return true;
    case 1103: paperSize(c, "A6"); return true;
    case 1104: paperSize(c, "A5"); return true;
    case 1105: paperSize(c, "A4"); return true;
    case 1106: paperSize(c, "A0"); return true;
    case 1107: paperSize(c, "A1"); return true;
    case 1108: paperSize(c, "A2"); return true;
    case 1109: paperSize(c, "A3"); return true;
    case 1110: paperSize(c, "B4"); return true;
    case 1201: paperSize(c, "B5"); return true;
    case 1202: paperSize(c, "TAB"); return true; // Tabloid
    case 1203: paperSize(c, "LTR"); return true; // Letter
    case 1204: // Custom page size: a page with a stretching arrow
        page(c, 1, 1, 14, 14);
        seg(c, 4, 11, 10, 5, Red);
        for (int k = 0; k < 3; ++k) {
            dot(c, 4 + k, 11, Red);
            dot(c, 4, 11 - k, Red);
            dot(c, 10 - k, 5, Red);
            dot(c, 10, 5 + k, Red);
        }
        return true;

    // ---- Tools
    case 707: // Macro Manager: a script and a start button
        page(c, 1, 1, 11, 14);
        for (int y : {5, 7, 9})
            hline(c, 3, 8, y, Grey);
        shape(c, {{9, 7}, {15, 11}, {9, 15}}, 0x006000, 0x00C000);
        return true;
    case 1206: // Plugin Manager: a plug
        fill(c, 5, 1, 6, 4, Black);
        fill(c, 9, 1, 10, 4, Black);
        box(c, 3, 4, 12, 9, Black, Silver);
        shape(c, {{4, 9}, {11, 9}, {9, 12}, {6, 12}}, Black, Silver);
        fill(c, 7, 13, 8, 15, Black);
        return true;
    case 1008: // Make Block: a new block
        cube(c, 6, 6, 6);
        hline(c, 1, 5, 3, Green);
        vline(c, 3, 1, 5, Green);
        return true;
    default: return false;
    }
}

} // namespace orvane::glyphs
