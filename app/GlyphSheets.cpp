#include "app/GlyphSheets.h"

#include "app/GlyphPen.h"

#include <array>

namespace orvane {

namespace {

using glyphs::brush;
using glyphs::pen;

// A few strong colours the generic pictures take in turn (BBGGRR).
constexpr std::array<TColor, 8> inks = {0x800000, 0x008000, 0x000080, 0x808000,
                                        0x800080, 0x008080, 0x404040, 0xC06000};

bool ownPicture(TCanvas& c, int column, int row)
{
    return glyphs::DrawEditingPicture(c, column, row) || glyphs::DrawViewPicture(c, column, row);
}

// One 16 × 16 command picture, on its own cell: the commands' own pictures,
// else a shape chosen by the cell's number, in the ink of its row; on white
// (the transparent colour, as the bottom-left pixel is white).
void commandCell(TCanvas& c, int number)
{
    if (ownPicture(c, number % 10 + 1, number / 10 + 1))
        return;
    using namespace glyphs;
    const TColor ink = inks[size_t(number / 10) % inks.size()];
    const TColor inside = inks[size_t(number + 3) % inks.size()];
    switch (number % 6) {
    case 0: box(c, 2, 3, 13, 12, ink, inside); break;
    case 1: oval(c, 2, 2, 13, 13, ink, inside); break;
    case 2: shape(c, {{8, 2}, {14, 13}, {2, 13}}, ink, inside); break;
    case 3: shape(c, {{8, 1}, {14, 8}, {8, 14}, {2, 8}}, ink, inside); break;
    case 4:
        pen(c, ink, psSolid, 2);
        line(c, 2, 13, 13, 2);
        line(c, 2, 3, 13, 3);
        break;
    default:
        box(c, 2, 2, 13, 13, ink, None);
        box(c, 5, 5, 10, 10, ink, inside);
        break;
    }
}

} // namespace

bool HasOwnCommandPicture(int column, int row)
{
    TBitmap scratch(16, 16);
    return ownPicture(scratch.Canvas(), column, row);
}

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
            commandCell(cell.Canvas(), row * 10 + column);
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
