#pragma once
// Small drawing helpers for the 16 × 16 command pictures, and the two halves
// of the picture book (CommandPictures.cpp, ViewPictures.cpp).
//
// Every picture is drawn on its own 16 × 16 cell with the origin at its top
// left. Unlike the canvas, whose rectangles leave out their right and bottom
// edges, the helpers here take inclusive pixel coordinates: box(c, 2, 2, 5, 5)
// covers the pixels 2 to 5. White is the transparent colour.

#include "platform/Canvas.h"

#include <initializer_list>

namespace orvane::glyphs {

// The colours of the pictures (BBGGRR). Outlines are dark; a figure being
// drawn is dark blue on pale blue; what a command acts on or measures by
// (axes, snap points, cut lines) is red; motion is green; guides are azure.
constexpr TColor Black = 0x000000;
constexpr TColor White = 0xFFFFFF;
constexpr TColor Grey = 0x808080;
constexpr TColor Silver = 0xC0C0C0;
constexpr TColor Navy = 0x800000;
constexpr TColor Pale = 0xFFE0C0;
constexpr TColor Red = 0x0000C0;
constexpr TColor Green = 0x008000;
constexpr TColor Azure = 0xFF8000;
constexpr TColor Gold = 0x00C0FF;
constexpr TColor Cream = 0xC0FFFF;
constexpr TColor Brown = 0x004080;
constexpr TColor None = clNone; // no fill

enum class TDir { Up, Down, Left, Right };

void pen(TCanvas& c, TColor color, TPenStyle style = psSolid, int width = 1);
void brush(TCanvas& c, TColor color, TBrushStyle style = bsSolid);
// A canvas line: the end point is left out.
void line(TCanvas& c, int x1, int y1, int x2, int y2);

// One pixel; a line with both ends; straight rows and columns of pixels.
void dot(TCanvas& c, int x, int y, TColor color);
void seg(TCanvas& c, int x1, int y1, int x2, int y2, TColor color);
void hline(TCanvas& c, int x1, int x2, int y, TColor color);
void vline(TCanvas& c, int x, int y1, int y2, TColor color);
// Every other pixel of a row or column, starting at the first.
void hdots(TCanvas& c, int x1, int x2, int y, TColor color);
void vdots(TCanvas& c, int x, int y1, int y2, TColor color);
// A filled block of pixels.
void fill(TCanvas& c, int l, int t, int r, int b, TColor color);

// Outlined shapes; Fill None leaves the inside as it is.
void box(TCanvas& c, int l, int t, int r, int b, TColor ink, TColor fill);
void oval(TCanvas& c, int l, int t, int r, int b, TColor ink, TColor fill);
void shape(TCanvas& c, std::initializer_list<TPoint> points, TColor ink, TColor fill);
// An open line through the points, both ends drawn.
void path(TCanvas& c, std::initializer_list<TPoint> points, TColor ink, TPenStyle style = psSolid);
// A Bezier curve (3n + 1 points).
void curve(TCanvas& c, std::initializer_list<TPoint> points, TColor ink, int width = 1);

// A solid arrow head with its tip at (X, Y), Size pixels deep.
void head(TCanvas& c, int x, int y, TDir dir, TColor color, int size = 3);
// A straight arrow along a row or column ending in a head at (X2, Y2).
void arrow(TCanvas& c, int x1, int y1, int x2, int y2, TColor color);
// A selection handle: 3 × 3 black pixels around (X, Y).
void handle(TCanvas& c, int x, int y);
// A node of a curve: 2 × 2 pixels from (X, Y).
void node(TCanvas& c, int x, int y, TColor color = Black);

// Text in a 3 × 5 pixel font (digits, a few capitals, "m", "n", "i", "?").
// Returns the width drawn.
int tiny(TCanvas& c, int x, int y, const char* text, TColor color);
int tinyWidth(const char* text);
// Pixel art: a '#' in the rows is a pixel of Color, anything else is left.
void art(TCanvas& c, int x, int y, std::initializer_list<const char*> rows, TColor color);

// Things several pictures show.
void page(TCanvas& c, int l, int t, int r, int b, TColor fill = White); // with a folded corner
void magnifier(TCanvas& c, int x, int y);
void landscape(TCanvas& c, int l, int t, int r, int b); // a small framed picture
// A block: a box Size wide seen from above right, Size * 3 / 2 a side from (X, Y).
void cube(TCanvas& c, int x, int y, int size);
void ruler(TCanvas& c, int l, int t, int r, int b);
void pencil(TCanvas& c, int x, int y);                  // 8 × 8, its point at (X, Y + 7)

// The two halves of the picture book: each draws the cell at (Column, Row),
// counted from 1, and says whether it has a picture for it.
bool DrawEditingPicture(TCanvas& c, int column, int row);
bool DrawViewPicture(TCanvas& c, int column, int row);

} // namespace orvane::glyphs
