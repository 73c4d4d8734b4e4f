#include "app/GlyphSheets.h"

#include "platform/Canvas.h"

#include <array>

namespace orvane {

namespace {

// A few strong colours the command pictures take in turn (BBGGRR).
constexpr std::array<TColor, 8> inks = {0x800000, 0x008000, 0x000080, 0x808000,
                                        0x800080, 0x008080, 0x404040, 0xC06000};

void pen(TCanvas& c, TColor color, TPenStyle style = psSolid, int width = 1)
{
    c.Pen().Color = color;
    c.Pen().Style = style;
    c.Pen().Mode = pmCopy;
    c.Pen().SetRawWidth(width);
}

void brush(TCanvas& c, TColor color, TBrushStyle style = bsSolid)
{
    c.Brush().Bitmap.reset();
    c.Brush().Color = color;
    c.Brush().Style = style;
}

void line(TCanvas& c, int x1, int y1, int x2, int y2)
{
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
}

void text(TCanvas& c, int x, int y, const char* s, int height, TColor color)
{
    c.SetBkMode(TRANSPARENT);
    c.Brush().Style = bsClear;
    c.Font().Name = "DejaVu Sans";
    c.Font().Height = -height;
    c.Font().Width = 0;
    c.Font().Style = fsBold;
    c.Font().Color = color;
    c.TextOut(x, y, s);
}

// A magnifier with its lens at the top left.
void magnifier(TCanvas& c, int x, int y)
{
    pen(c, clBlack, psSolid, 2);
    line(c, x + 9, y + 9, x + 14, y + 14);
    pen(c, clBlack);
    brush(c, 0xFFF0E0);
    c.Ellipse(x + 1, y + 1, x + 11, y + 11);
}

// A page with a folded corner.
void page(TCanvas& c, int x, int y)
{
    pen(c, clBlack);
    brush(c, clWhite);
    const TPoint p[5] = {{x + 3, y + 1}, {x + 10, y + 1}, {x + 13, y + 4}, {x + 13, y + 15}, {x + 3, y + 15}};
    c.Polygon(p, 5);
    line(c, x + 10, y + 1, x + 10, y + 4);
    line(c, x + 10, y + 4, x + 13, y + 4);
}

// The pictures of the cells the common commands use; false for the others.
bool knownCell(TCanvas& c, int x, int y, int column, int row)
{
    switch (row * 100 + column) {
    case 101: // New
        page(c, x, y);
        return true;
    case 102: { // Open: a folder
        pen(c, 0x004080);
        brush(c, 0x40C0FF);
        const TPoint f[6] = {{x + 1, y + 4},  {x + 6, y + 4},   {x + 7, y + 5},
                             {x + 14, y + 5}, {x + 14, y + 13}, {x + 1, y + 13}};
        c.Polygon(f, 6);
        return true;
    }
    case 103: // Save: a disk
        pen(c, clBlack);
        brush(c, 0x804000);
        c.Rectangle(x + 2, y + 2, x + 14, y + 14);
        brush(c, clWhite);
        c.Rectangle(x + 4, y + 2, x + 12, y + 7);
        brush(c, 0xC0C0C0);
        c.Rectangle(x + 5, y + 10, x + 11, y + 14);
        return true;
    case 104: // Print
    case 105: // Printer Setup
        pen(c, clBlack);
        brush(c, clWhite);
        c.Rectangle(x + 4, y + 1, x + 12, y + 7);
        brush(c, 0xA0A0A0);
        c.Rectangle(x + 1, y + 6, x + 15, y + 12);
        brush(c, clWhite);
        c.Rectangle(x + 4, y + 10, x + 12, y + 15);
        if (column == 5) {
            brush(c, 0x0080FF);
            c.Ellipse(x + 10, y + 7, x + 15, y + 12);
        }
        return true;
    case 106: // Print Preview
        page(c, x, y);
        magnifier(c, x + 2, y + 2);
        return true;
    case 108: { // Selection Tool: an arrow
        pen(c, clBlack);
        brush(c, clBlack);
        const TPoint a[7] = {{x + 4, y + 1},   {x + 4, y + 13}, {x + 7, y + 10}, {x + 10, y + 15},
                             {x + 12, y + 14}, {x + 9, y + 9},  {x + 13, y + 9}};
        c.Polygon(a, 7);
        return true;
    }
    case 109: // Line
        pen(c, 0x800000, psSolid, 2);
        line(c, x + 2, y + 13, x + 13, y + 2);
        return true;
    case 110: // Rectangle
        pen(c, 0x800000);
        brush(c, 0xFFE0C0);
        c.Rectangle(x + 1, y + 3, x + 15, y + 13);
        return true;
    case 201: // Ellipse
        pen(c, 0x800000);
        brush(c, 0xFFE0C0);
        c.Ellipse(x + 1, y + 3, x + 15, y + 13);
        return true;
    case 202: // Circle
        pen(c, 0x800000);
        brush(c, 0xFFE0C0);
        c.Ellipse(x + 2, y + 2, x + 14, y + 14);
        return true;
    case 203: // Arc
        pen(c, 0x800000, psSolid, 2);
        c.Arc(x + 2, y + 3, x + 15, y + 16, x + 15, y + 9, x + 2, y + 9);
        return true;
    case 204: { // Polyline
        pen(c, 0x800000, psSolid, 2);
        const TPoint p[5] = {
            {x + 1, y + 13}, {x + 5, y + 3}, {x + 9, y + 10}, {x + 12, y + 4}, {x + 15, y + 8}};
        c.Polyline(p, 5);
        return true;
    }
    case 205: // Point
        pen(c, 0x800000);
        brush(c, 0x800000);
        c.Rectangle(x + 6, y + 6, x + 10, y + 10);
        line(c, x + 8, y + 2, x + 8, y + 14);
        line(c, x + 2, y + 8, x + 14, y + 8);
        return true;
    case 206: // Insert Text
        text(c, x + 2, y, "A", 15, 0x800000);
        return true;
    case 207: // Text Panel
        pen(c, clBlack);
        brush(c, clWhite);
        c.Rectangle(x + 1, y + 2, x + 15, y + 14);
        for (int k = 0; k < 3; ++k)
            line(c, x + 3, y + 5 + 3 * k, x + 13 - 3 * (k == 2), y + 5 + 3 * k);
        return true;
    case 209:   // Undo
    case 210: { // Redo
        const bool undo = column == 9;
        pen(c, 0x008000, psSolid, 2);
        c.Arc(x + 3, y + 3, x + 14, y + 14, undo ? x + 3 : x + 14, y + 8, undo ? x + 14 : x + 3, y + 8);
        pen(c, 0x008000);
        brush(c, 0x008000);
        const int tip = undo ? x + 3 : x + 13;
        const TPoint a[3] = {{tip - 3, y + 7}, {tip + 3, y + 7}, {tip, y + 11}};
        c.Polygon(a, 3);
        return true;
    }
    case 301: // Cut: scissors
        pen(c, clBlack);
        line(c, x + 4, y + 1, x + 10, y + 10);
        line(c, x + 11, y + 1, x + 5, y + 10);
        brush(c, clWhite, bsClear);
        c.Ellipse(x + 1, y + 9, x + 7, y + 15);
        c.Ellipse(x + 9, y + 9, x + 15, y + 15);
        return true;
    case 302: // Copy
        page(c, x - 2, y - 1);
        page(c, x + 2, y + 1);
        return true;
    case 303: // Paste: a board with a page
        pen(c, clBlack);
        brush(c, 0x4080C0);
        c.Rectangle(x + 2, y + 2, x + 12, y + 15);
        brush(c, 0xC0C0C0);
        c.Rectangle(x + 5, y + 1, x + 9, y + 4);
        page(c, x + 3, y + 3);
        return true;
    case 304: // Delete
        pen(c, 0x0000C0, psSolid, 3);
        line(c, x + 3, y + 3, x + 13, y + 13);
        line(c, x + 13, y + 3, x + 3, y + 13);
        return true;
    case 708: // Actual Size
        text(c, x, y + 2, "1:1", 8, clBlack);
        return true;
    case 709: // Fit To Page
        page(c, x, y);
        pen(c, 0x800000);
        line(c, x + 5, y + 8, x + 12, y + 8);
        line(c, x + 8, y + 5, x + 8, y + 12);
        return true;
    case 710: // Zoom In
    case 801: // Zoom Out
    case 802: // Zoom Area
        magnifier(c, x, y);
        pen(c, clBlack);
        line(c, x + 4, y + 6, x + 9, y + 6);
        if (row == 7)
            line(c, x + 6, y + 4, x + 6, y + 9);
        if (row == 8 && column == 2) {
            pen(c, clBlack, psDot);
            brush(c, clWhite, bsClear);
            c.Rectangle(x + 8, y + 8, x + 16, y + 16);
        }
        return true;
    case 904: // Show Rulers
        pen(c, clBlack);
        brush(c, 0x80FFFF);
        c.Rectangle(x + 1, y + 5, x + 15, y + 11);
        for (int k = 3; k < 15; k += 3)
            line(c, x + k, y + 5, x + k, y + (k % 6 == 0 ? 9 : 7));
        return true;
    case 905: // Show Grids
    case 907: // Snap To Grid
        pen(c, 0x808080);
        for (int k = 2; k < 16; k += 4) {
            line(c, x + k, y + 1, x + k, y + 15);
            line(c, x + 1, y + k, x + 15, y + k);
        }
        if (column == 7) {
            pen(c, 0x0000C0);
            brush(c, 0x0000C0);
            c.Ellipse(x + 8, y + 8, x + 13, y + 13);
        }
        return true;
    default: return false;
    }
}

// One 16 × 16 command picture at (X, Y): the common commands' own pictures,
// else a shape chosen by the cell's number, in the ink of its row; on white
// (the transparent colour, as the bottom-left pixel is white).
void commandCell(TCanvas& c, int x, int y, int number)
{
    if (knownCell(c, x, y, number % 10 + 1, number / 10 + 1))
        return;
    const TColor ink = inks[size_t(number / 10) % inks.size()];
    const TColor fill = inks[size_t(number + 3) % inks.size()];
    pen(c, ink);
    brush(c, fill);
    switch (number % 6) {
    case 0: c.Rectangle(x + 2, y + 3, x + 14, y + 13); break;
    case 1: c.Ellipse(x + 2, y + 2, x + 14, y + 14); break;
    case 2: {
        const TPoint t[3] = {{x + 8, y + 2}, {x + 14, y + 13}, {x + 2, y + 13}};
        c.Polygon(t, 3);
        break;
    }
    case 3: {
        const TPoint d[4] = {{x + 8, y + 1}, {x + 14, y + 8}, {x + 8, y + 14}, {x + 2, y + 8}};
        c.Polygon(d, 4);
        break;
    }
    case 4:
        pen(c, ink, psSolid, 2);
        c.MoveTo(x + 2, y + 13);
        c.LineTo(x + 13, y + 2);
        c.MoveTo(x + 2, y + 3);
        c.LineTo(x + 13, y + 3);
        break;
    default:
        brush(c, clWhite, bsClear);
        c.Rectangle(x + 2, y + 2, x + 14, y + 14);
        brush(c, fill);
        c.Rectangle(x + 5, y + 5, x + 11, y + 11);
        break;
    }
}

} // namespace

TBitmap MakeCommandGlyphSheet()
{
    TBitmap sheet(160, 240);
    sheet.Fill(clWhite);
    for (int row = 0; row < 15; ++row)
        for (int column = 0; column < 10; ++column) {
            // Each picture on its own, so that none reaches into its neighbours;
            // its bottom-left pixel stays white, the transparent colour.
            TBitmap cell(16, 16);
            cell.Fill(clWhite);
            commandCell(cell.Canvas(), 0, 0, row * 10 + column);
            cell.FinishDrawing();
            cell.SetPixel(0, 15, clWhite);
            sheet.Canvas().Draw(column * 16, row * 16, cell);
        }
    sheet.FinishDrawing();
    return sheet;
}

TBitmap MakeOptionGlyphSheet()
{
    // Columns: pen styles, line ends, brush styles, pen widths.
    TBitmap sheet(128, 160);
    sheet.Fill(clWhite);
    TCanvas& c = sheet.Canvas();
    // Pen styles: solid, dash, dot, dash-dot, dash-dot-dot, none (a grey box).
    for (int i = 0; i < 6; ++i) {
        const int y = i * 16 + 8;
        if (i == 5) {
            pen(c, clGray);
            brush(c, clWhite, bsClear);
            c.Rectangle(4, y - 4, 28, y + 4);
            continue;
        }
        pen(c, clBlack, TPenStyle(i));
        c.MoveTo(2, y);
        c.LineTo(30, y);
    }
    // Line ends: none; solid at the right, left, both; light ones the same.
    for (int i = 0; i < 7; ++i) {
        const int x = 32, y = i * 16 + 8;
        pen(c, clBlack);
        c.MoveTo(x + 4, y);
        c.LineTo(x + 28, y);
        const bool right = i == 1 || i == 3 || i == 4 || i == 6;
        const bool left = i == 2 || i == 3 || i == 5 || i == 6;
        const bool solid = i <= 3;
        brush(c, clBlack, solid ? bsSolid : bsClear);
        if (right) {
            const TPoint a[3] = {{x + 29, y}, {x + 22, y - 4}, {x + 22, y + 4}};
            c.Polygon(a, 3);
        }
        if (left) {
            const TPoint a[3] = {{x + 3, y}, {x + 10, y - 4}, {x + 10, y + 4}};
            c.Polygon(a, 3);
        }
    }
    // Brush styles: solid, clear, the six hatches; the ninth the fill editor.
    for (int i = 0; i < 9; ++i) {
        const int x = 64, y = i * 16;
        pen(c, clBlack);
        if (i == 8) {
            brush(c, 0x00C0FF);
            c.Rectangle(x + 3, y + 2, x + 29, y + 14);
            brush(c, 0xFF8000);
            c.Ellipse(x + 10, y + 4, x + 22, y + 12);
            continue;
        }
        brush(c, i == 0 ? TColor(0x808080) : clBlack, TBrushStyle(i));
        c.Rectangle(x + 3, y + 2, x + 29, y + 14);
    }
    // Pen widths 1 to 8.
    for (int i = 0; i < 8; ++i) {
        const int y = i * 16 + 8;
        brush(c, clBlack);
        pen(c, clBlack);
        c.FillRect({96 + 3, y - (i + 1) / 2, 96 + 29, y - (i + 1) / 2 + i + 1});
    }
    sheet.FinishDrawing();
    return sheet;
}

namespace {

TBitmap strips(bool texture)
{
    TBitmap sheet(32, 96);
    sheet.Fill(clWhite);
    for (int n = 0; n < 6; ++n) {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 32; ++x) {
                int t = 0;
                if (texture) {
                    // Small repeating patterns of two browns and greys.
                    t = ((x * (n + 3) + y * (7 - n)) % 11) * 20;
                } else {
                    switch (n) {
                    case 0: t = x * 8; break;
                    case 1: t = y * 16; break;
                    case 2: t = std::min(255, ((x - 16) * (x - 16) + (y - 8) * (y - 8) * 4) / 2); break;
                    case 3: t = (x + y) * 5; break;
                    case 4: t = (x + 16 - y) * 5; break;
                    default: t = std::abs(x - 16) * 16; break;
                    }
                }
                t = std::clamp(t, 0, 255);
                const TColor color = texture
                                         ? TColor(((60 + t / 2) << 16) | ((90 + t / 2) << 8) | (120 + t / 2))
                                         : TColor((t << 16) | ((255 - t) << 8) | 0x40);
                sheet.SetPixel(x, n * 16 + y, color);
            }
        }
    }
    return sheet;
}

} // namespace

TBitmap MakeGradientGlyphSheet()
{
    return strips(false);
}

TBitmap MakeTextureGlyphSheet()
{
    return strips(true);
}

} // namespace orvane
