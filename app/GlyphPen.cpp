/*
 * Draws small pictures on a 16 by 16 pixel canvas from simple strokes, shapes and a tiny font.
 * Work takes one of two routes: pixel by pixel through dot, which drops what falls outside the
 * picture, or through the canvas's own shape calls, which set the pen and brush first. Those
 * settings stay on the canvas afterwards, so the order of drawing matters, and later parts cover
 * earlier ones. Right and bottom coordinates count as part of the figure.
 */
#include "app/GlyphPen.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace orvane::glyphs {

void pen(TCanvas& c, TColor color, TPenStyle style, int width)
{
    c.Pen().Color = color;
    c.Pen().Style = style;
    // Setting the mode again keeps a drawing mode left by earlier work from affecting this stroke.
    c.Pen().Mode = pmCopy;
    c.Pen().SetRawWidth(width);
}

void brush(TCanvas& c, TColor color, TBrushStyle style)
{
    // A bitmap left from an earlier pattern would otherwise stay in the brush beside the new
    // colour and style.
    c.Brush().Bitmap.reset();
    c.Brush().Color = color;
    c.Brush().Style = style;
}

void line(TCanvas& c, int x1, int y1, int x2, int y2)
{
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
}

void dot(TCanvas& c, int x, int y, TColor color)
{
    if (x >= 0 && y >= 0 && x < 16 && y < 16)
        c.SetPixel(x, y, color);
}

void seg(TCanvas& c, int x1, int y1, int x2, int y2, TColor color)
{
    pen(c, color);
    line(c, x1, y1, x2, y2);
    // LineTo leaves out its end point, so that pixel is set separately.
    dot(c, x2, y2, color);
}

void hline(TCanvas& c, int x1, int x2, int y, TColor color)
{
    // The ends may come in either order and both are painted; equal ends give one pixel.
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
        dot(c, x, y, color);
}

void vline(TCanvas& c, int x, int y1, int y2, TColor color)
{
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        dot(c, x, y, color);
}

void hdots(TCanvas& c, int x1, int x2, int y, TColor color)
{
    // Unlike hline, the ends are not sorted: x1 beyond x2 paints nothing. From 2 to 7 it paints 2,
    // 4 and 6, so x2 is reached only at an even distance.
    for (int x = x1; x <= x2; x += 2)
        dot(c, x, y, color);
}

void vdots(TCanvas& c, int x, int y1, int y2, TColor color)
{
    for (int y = y1; y <= y2; y += 2)
        dot(c, x, y, color);
}

void fill(TCanvas& c, int l, int t, int r, int b, TColor color)
{
    for (int y = t; y <= b; ++y)
        hline(c, l, r, y, color);
}

namespace {

void outlineAndFill(TCanvas& c, TColor ink, TColor fill)
{
    pen(c, ink);
    // None leaves the inside of the figure as it was, drawing the outline alone.
    if (fill == None)
        brush(c, White, bsClear);
    else
        brush(c, fill);
}

} // namespace

void box(TCanvas& c, int l, int t, int r, int b, TColor ink, TColor fill)
{
    outlineAndFill(c, ink, fill);
    // Rectangle stops before its right and bottom edges, hence the added 1: l = 2 and r = 5 cover
    // four columns.
    c.Rectangle(l, t, r + 1, b + 1);
}

void oval(TCanvas& c, int l, int t, int r, int b, TColor ink, TColor fill)
{
    outlineAndFill(c, ink, fill);
    c.Ellipse(l, t, r + 1, b + 1);
}

void shape(TCanvas& c, std::initializer_list<TPoint> points, TColor ink, TColor fill)
{
    outlineAndFill(c, ink, fill);
    c.Polygon(points.begin(), int(points.size()));
}

void path(TCanvas& c, std::initializer_list<TPoint> points, TColor ink, TPenStyle style)
{
    pen(c, ink, style);
    c.Polyline(points.begin(), int(points.size()));
    // A solid path gets its missing last pixel here; a dashed one may end in a gap. The size test
    // guards the read of the last point.
    if (style == psSolid && points.size() > 0)
        dot(c, points.end()[-1].X, points.end()[-1].Y, ink);
}

void curve(TCanvas& c, std::initializer_list<TPoint> points, TColor ink, int width)
{
    pen(c, ink, psSolid, width);
    // PolyBezier takes a start point and then three points per curve, so 4 points make one curve
    // and 7 make two.
    c.PolyBezier(points.begin(), int(points.size()));
}

void head(TCanvas& c, int x, int y, TDir dir, TColor color, int size)
{
    // Row k behind the tip at (x, y) is 2k + 1 pixels wide, so size 3 gives rows of 1, 3 and 5.
    for (int k = 0; k < size; ++k)
        for (int s = -k; s <= k; ++s) {
            switch (dir) {
            case TDir::Up: dot(c, x + s, y + k, color); break;
            case TDir::Down: dot(c, x + s, y - k, color); break;
            case TDir::Left: dot(c, x + k, y + s, color); break;
            case TDir::Right: dot(c, x - k, y + s, color); break;
            }
        }
}

void arrow(TCanvas& c, int x1, int y1, int x2, int y2, TColor color)
{
    // Only upright and level arrows are meant: the level shaft lies on y1 while the head sits at
    // y2, so the two must be equal. Identical points give a head pointing down.
    if (x1 == x2) {
        vline(c, x1, y1, y2, color);
        head(c, x2, y2, y2 < y1 ? TDir::Up : TDir::Down, color);
    } else {
        hline(c, x1, x2, y1, color);
        head(c, x2, y2, x2 < x1 ? TDir::Left : TDir::Right, color);
    }
}

void handle(TCanvas& c, int x, int y)
{
    fill(c, x - 1, y - 1, x + 1, y + 1, Black);
}

void node(TCanvas& c, int x, int y, TColor color)
{
    fill(c, x, y, x + 1, y + 1, color);
}

namespace {

// The length of the first row is taken as the glyph's width, so all five rows must be equally
// long.
struct TTinyGlyph {
    char Char;
    const char* Rows[5];
};

// A 3 × 5 pixel font for the few labels the pictures carry.
constexpr TTinyGlyph tinyFont[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"##.", "..#", ".#.", "#..", "###"}}, {'3', {"##.", "..#", ".#.", "..#", "##."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "##.", "..#", "##."}},
    {'6', {".##", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "##."}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'L', {"#..", "#..", "#..", "#..", "###"}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {'?', {"##.", "..#", ".#.", "...", ".#."}},
    {'m', {".....", "####.", "#.#.#", "#.#.#", "#.#.#"}}, {'n', {"...", "##.", "#.#", "#.#", "#.#"}},
    {'i', {"#", ".", "#", "#", "#"}},
};

const TTinyGlyph* tinyGlyph(char ch)
{
    for (const TTinyGlyph& g : tinyFont)
        if (g.Char == ch)
            return &g;
    // Characters without a glyph, including the other letter case of a listed one, end here, and
    // both callers skip them.
    return nullptr;
}

} // namespace

int tinyWidth(const char* s)
{
    int width = 0;
    for (; *s; ++s)
        if (const TTinyGlyph* g = tinyGlyph(*s))
            width += int(std::char_traits<char>::length(g->Rows[0])) + (width > 0 ? 1 : 0);
    return width;
}

int tiny(TCanvas& c, int x, int y, const char* s, TColor color)
{
    const int left = x;
    for (; *s; ++s) {
        const TTinyGlyph* g = tinyGlyph(*s);
        if (!g)
            continue;
        const int w = int(std::char_traits<char>::length(g->Rows[0]));
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < w; ++col)
                if (g->Rows[row][col] == '#')
                    dot(c, x + col, y + row, color);
        x += w + 1;
    }
    // Takes off the gap after the last glyph, so text with at least one known character returns
    // the same width as tinyWidth.
    return x - left - 1;
}

void art(TCanvas& c, int x, int y, std::initializer_list<const char*> rows, TColor color)
{
    for (const char* row : rows) {
        // Each row ends at its own terminator, so rows may differ in length; characters other than
        // # leave the canvas untouched.
        for (int col = 0; row[col]; ++col)
            if (row[col] == '#')
                dot(c, x + col, y, color);
        ++y;
    }
}

void page(TCanvas& c, int l, int t, int r, int b, TColor fill)
{
    shape(c, {{l, t}, {r - 3, t}, {r, t + 3}, {r, b}, {l, b}}, Black, fill);
    // The fold of the cut corner comes after the shape, whose filling would otherwise cover it.
    vline(c, r - 3, t, t + 3, Black);
    hline(c, r - 3, r, t + 3, Black);
}

void magnifier(TCanvas& c, int x, int y)
{
    pen(c, Black, psSolid, 2);
    // The handle goes first so that the lens covers its upper end.
    line(c, x + 9, y + 9, x + 14, y + 14);
    oval(c, x + 1, y + 1, x + 10, y + 10, Black, 0xFFF0E0);
}

void landscape(TCanvas& c, int l, int t, int r, int b)
{
    box(c, l, t, r, b, Black, 0xFFE0A0);
    // The ground takes the lower third: t = 2 and b = 14 put it at row 10.
    const int ground = b - (b - t) / 3;
    shape(c, {{l + 1, ground}, {l + (r - l) / 3, t + 3}, {l + (r - l) * 2 / 3, ground}}, 0x006000, 0x00A000);
    // Painted after the hill to hide its black base line, and one pixel inside the box to keep the
    // frame.
    fill(c, l + 1, ground, r - 1, b - 1, 0x00A000);
    oval(c, r - 5, t + 2, r - 2, t + 5, 0x0080C0, Gold);
}

void cube(TCanvas& c, int x, int y, int size)
{
    // The depth is half the size, rounded down, so size 10 spans 16 pixels each way. The three
    // faces share corner points, which makes their outlines meet.
    const int s = size, d = size / 2;
    shape(c, {{x, y + d}, {x + s, y + d}, {x + s, y + d + s}, {x, y + d + s}}, Black, 0x2080E0);
    shape(c, {{x, y + d}, {x + d, y}, {x + d + s, y}, {x + s, y + d}}, Black, 0x80C0FF);
    shape(c, {{x + s, y + d}, {x + d + s, y}, {x + d + s, y + s}, {x + s, y + d + s}}, Black, 0x1060A0);
}

void ruler(TCanvas& c, int l, int t, int r, int b)
{
    box(c, l, t, r, b, Black, 0x80FFFF);
    // Every second tick is longer: with l = 0, x = 2 gets two pixels and x = 4 gets three.
    for (int x = l + 2; x < r; x += 2)
        vline(c, x, t + 1, t + ((x - l) % 4 == 0 ? 3 : 2), Black);
}

void pencil(TCanvas& c, int x, int y)
{
    shape(c, {{x + 5, y}, {x + 7, y + 2}, {x + 2, y + 7}, {x, y + 7}, {x, y + 5}}, Black, Gold);
    seg(c, x + 1, y + 5, x + 2, y + 6, 0x80C0FF);
    // The black point at the lower left comes last, over the body already drawn.
    dot(c, x, y + 7, Black);
    dot(c, x + 1, y + 6, Black);
}

} // namespace orvane::glyphs
