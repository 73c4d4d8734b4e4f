// The pictures of the file, edit, drawing, format, arrange, transform and
// insert commands. One case per cell, numbered row * 100 + column.

#include "app/GlyphPen.h"

namespace orvane::glyphs {

namespace {

// Two or three overlapping squares, the selected one blue, and an arrow at
// the right: up or down, to a bar when it goes all the way.
void order(TCanvas& c, bool onTop, bool allTheWay)
{
    const TPoint deep[3] = {{0, 1}, {2, 4}, {4, 7}};
    const TPoint shallow[2] = {{1, 2}, {4, 6}};
    const TPoint* at = allTheWay ? deep : shallow;
    const int count = allTheWay ? 3 : 2;
    const int selected = onTop ? count - 1 : 0;
    for (int k = 0; k < count; ++k)
        box(c, at[k].X, at[k].Y, at[k].X + 6, at[k].Y + 6, k == selected ? Navy : Grey,
            k == selected ? 0xFF9050 : Silver);
    if (onTop) {
        arrow(c, 13, 14, 13, allTheWay ? 3 : 2, Green);
        if (allTheWay)
            hline(c, 11, 15, 1, Green);
    } else {
        arrow(c, 13, 1, 13, allTheWay ? 12 : 13, Green);
        if (allTheWay)
            hline(c, 11, 15, 14, Green);
    }
}

// Pale boxes, as the alignment pictures line them up.
void boxes(TCanvas& c, std::initializer_list<TRect> rects)
{
    for (const TRect& r : rects)
        box(c, r.Left, r.Top, r.Right, r.Bottom, Navy, Pale);
}

// A diagonal arrow head at (X, Y) pointing down left (Dx < 0, Dy > 0) or any
// other diagonal.
void diagonalHead(TCanvas& c, int x, int y, int dx, int dy, TColor color)
{
    for (int k = 0; k < 3; ++k) {
        dot(c, x - dx * k, y, color);
        dot(c, x, y - dy * k, color);
    }
    dot(c, x - dx, y - dy, color);
}

// The three nodes shared by the segment pictures.
constexpr TPoint nodeA{1, 13}, nodeB{7, 3}, nodeC{14, 13};

void segmentNodes(TCanvas& c)
{
    for (const TPoint& p : {nodeA, nodeB, nodeC})
        node(c, p.X - (p.X == 14), p.Y - 1);
}

void smoothThroughNodes(TCanvas& c, TColor ink, int width, TPenStyle style = psSolid)
{
    pen(c, ink, style, width);
    const TPoint p[7] = {nodeA, {1, 8}, {4, 3}, nodeB, {10, 3}, {14, 8}, nodeC};
    c.PolyBezier(p, 7);
}

} // namespace

bool DrawEditingPicture(TCanvas& c, int column, int row)
{
    switch (row * 100 + column) {
    // ---- File
    case 101: // New
        page(c, 3, 1, 13, 14);
        return true;
    case 102: // Open: an open folder
        shape(c, {{1, 3}, {6, 3}, {7, 4}, {13, 4}, {13, 13}, {1, 13}}, Brown, 0x2090E0);
        shape(c, {{1, 13}, {4, 7}, {15, 7}, {13, 13}}, Brown, 0x40C0FF);
        return true;
    case 103: // Save: a disk
        box(c, 2, 2, 13, 13, Black, 0x804000);
        box(c, 4, 2, 11, 6, Black, White);
        box(c, 5, 10, 10, 13, Black, Silver);
        return true;
    case 104: // Print
    case 105: // Printer Setup
        box(c, 4, 1, 11, 6, Black, White);
        box(c, 1, 6, 14, 11, Black, 0xA0A0A0);
        box(c, 4, 10, 11, 14, Black, White);
        if (column == 5) { // a cog
            fill(c, 10, 9, 14, 13, 0x0080FF);
            art(c, 9, 8, {"..#.#..", ".#####.", "##...##", ".#...#.", "##...##", ".#####.", "..#.#.."}, Black);
        }
        return true;
    case 106: // Print Preview
        page(c, 3, 1, 13, 14);
        magnifier(c, 2, 2);
        return true;

    // ---- Drawing tools
    case 108: // Selection Tool: an arrow
        shape(c, {{4, 1}, {4, 13}, {7, 10}, {10, 15}, {12, 14}, {9, 9}, {13, 9}}, Black, Black);
        return true;
    case 109: // Draw Line
        pen(c, Navy, psSolid, 2);
        line(c, 2, 13, 13, 2);
        return true;
    case 110: // Draw Rectangle
        box(c, 1, 3, 14, 12, Navy, Pale);
        return true;
    case 201: // Draw Ellipse
        oval(c, 1, 3, 14, 12, Navy, Pale);
        return true;
    case 202: // Draw Circle
        oval(c, 2, 2, 13, 13, Navy, Pale);
        return true;
    case 203: // Draw Arc: half a circle
        pen(c, Navy, psSolid, 2);
        c.Arc(2, 3, 15, 16, 15, 9, 2, 9);
        return true;
    case 1306: // Draw ElipticArc: part of a flat ellipse, the rest dotted
        pen(c, Grey, psDot);
        c.Arc(1, 3, 15, 13, 1, 11, 15, 11);
        pen(c, Navy, psSolid, 2);
        c.Arc(1, 3, 16, 14, 16, 11, 1, 11);
        return true;
    case 204: // Draw Polyline
        pen(c, Navy, psSolid, 2);
        path(c, {{1, 13}, {5, 3}, {9, 10}, {12, 4}, {15, 8}}, Navy);
        return true;
    case 1208: // FreeHand Polyline: a scribble from a pencil
        curve(c, {{1, 13}, {3, 6}, {6, 15}, {8, 9}, {9, 5}, {11, 9}, {9, 11}}, Navy, 2);
        pencil(c, 8, 1);
        return true;
    case 205: // Draw Point
        box(c, 6, 6, 9, 9, Navy, Navy);
        hline(c, 2, 13, 8, Navy);
        vline(c, 8, 2, 13, Navy);
        return true;
    case 206: // Insert Text
        art(c, 3, 2,
            {"....##....", "...####...", "...####...", "..##..##..", "..##..##..", ".##....##.", ".########.",
             ".##....##.", "##......##", "##......##", "##......##"},
            Navy);
        return true;
    case 207: // Text Panel, Insert RichText: a box of lines
        box(c, 1, 2, 14, 13, Black, White);
        for (int k = 0; k < 3; ++k)
            hline(c, 3, 12 - 3 * (k == 2), 5 + 3 * k, Black);
        return true;
    case 208: // Insert Ole Object: a window showing a chart
        box(c, 1, 2, 14, 13, Black, White);
        fill(c, 2, 3, 13, 4, Navy);
        fill(c, 4, 9, 5, 12, Red);
        fill(c, 7, 6, 8, 12, Green);
        fill(c, 10, 8, 11, 12, Azure);
        return true;
    case 1308: // Knife Tool: a blade and its handle
        shape(c, {{5, 9}, {13, 1}, {14, 2}, {14, 4}, {7, 11}}, Black, Silver);
        shape(c, {{1, 13}, {4, 10}, {6, 12}, {3, 15}}, Black, Brown);
        return true;

    // ---- Dimension lines: grey extension lines, a blue measure, a figure
    case 901: // Vertical DimLine
        hline(c, 1, 13, 1, Grey);
        hline(c, 1, 13, 14, Grey);
        vline(c, 4, 2, 13, Navy);
        head(c, 4, 2, TDir::Up, Navy);
        head(c, 4, 13, TDir::Down, Navy);
        tiny(c, 7, 6, "25", Black);
        return true;
    case 902: // Horizontal DimLine
        vline(c, 1, 1, 14, Grey);
        vline(c, 14, 1, 14, Grey);
        hline(c, 2, 13, 11, Navy);
        head(c, 2, 11, TDir::Left, Navy);
        head(c, 13, 11, TDir::Right, Navy);
        tiny(c, 5, 3, "25", Black);
        return true;
    case 903: // Aligned DimLine
        seg(c, 1, 10, 5, 14, Grey);
        seg(c, 10, 1, 14, 5, Grey);
        seg(c, 3, 12, 12, 3, Navy);
        diagonalHead(c, 3, 12, -1, 1, Navy);
        diagonalHead(c, 12, 3, 1, -1, Navy);
        tiny(c, 1, 1, "25", Black);
        return true;
    case 1304: // Radius Dimline
        oval(c, 1, 3, 12, 14, Black, None);
        seg(c, 6, 8, 10, 4, Navy);
        diagonalHead(c, 10, 4, 1, -1, Navy);
        node(c, 6, 8, Navy);
        tiny(c, 12, 1, "R", Black);
        return true;
    case 1305: // Angle DimLine: two rays and the arc between them
        hline(c, 1, 14, 14, Black);
        seg(c, 1, 14, 14, 3, Black);
        pen(c, Navy);
        c.Arc(-8, 5, 11, 24, 11, 14, 14, 3);
        head(c, 10, 13, TDir::Down, Navy);
        head(c, 7, 8, TDir::Left, Navy, 2);
        return true;

    // ---- Edit
    case 209: // Undo Action
    case 210: { // Redo Action
        const bool undo = column == 9;
        pen(c, Green, psSolid, 2);
        c.Arc(3, 3, 14, 14, undo ? 3 : 14, 8, undo ? 14 : 3, 8);
        const int tip = undo ? 3 : 13;
        shape(c, {{tip - 3, 7}, {tip + 3, 7}, {tip, 11}}, Green, Green);
        return true;
    }
    case 301: // Cut Selection: scissors
        seg(c, 4, 1, 10, 10, Black);
        seg(c, 11, 1, 5, 10, Black);
        oval(c, 1, 9, 6, 14, Black, None);
        oval(c, 9, 9, 14, 14, Black, None);
        return true;
    case 302: // Copy Selection
        page(c, 1, 0, 11, 12);
        page(c, 5, 3, 15, 15);
        return true;
    case 303: // Paste: a board with a page
        box(c, 2, 2, 11, 14, Black, 0x4080C0);
        box(c, 5, 1, 8, 3, Black, Silver);
        page(c, 6, 4, 15, 15);
        return true;
    case 304: // Delete
        pen(c, Red, psSolid, 3);
        line(c, 3, 3, 13, 13);
        line(c, 13, 3, 3, 13);
        return true;

    // ---- Arrange
    case 305: // Group Selection: two figures in one frame
        box(c, 4, 4, 9, 9, Navy, Pale);
        oval(c, 7, 7, 12, 12, Green, 0xC0FFC0);
        hdots(c, 4, 12, 2, Black);
        hdots(c, 4, 12, 13, Black);
        vdots(c, 2, 4, 12, Black);
        vdots(c, 13, 4, 12, Black);
        for (const TPoint& p : {TPoint{2, 2}, TPoint{13, 2}, TPoint{2, 13}, TPoint{13, 13}})
            handle(c, p.X, p.Y);
        return true;
    case 306: // UnGroup Selection: the figures apart, each in its own frame
        box(c, 2, 2, 6, 6, Navy, Pale);
        oval(c, 9, 9, 13, 13, Green, 0xC0FFC0);
        for (int k : {0, 7}) {
            hdots(c, k, k + 8, k, Black);
            hdots(c, k, k + 8, k + 8, Black);
            vdots(c, k, k, k + 8, Black);
            vdots(c, k + 8, k, k + 8, Black);
        }
        return true;
    case 307: // Bring To Front, Order
        order(c, true, true);
        return true;
    case 308: // Send To Back
        order(c, false, true);
        return true;
    case 309: // Bring Forward
        order(c, true, false);
        return true;
    case 310: // Send Backwards
        order(c, false, false);
        return true;
    case 1310: // Convert To Bezier, Duplicate As Bezier: a curve and its handles
        seg(c, 2, 13, 4, 3, Grey);
        seg(c, 13, 2, 11, 12, Grey);
        curve(c, {{2, 13}, {4, 3}, {11, 12}, {13, 2}}, Navy, 2);
        node(c, 3, 2, Red);
        node(c, 10, 12, Red);
        handle(c, 2, 13);
        handle(c, 13, 2);
        return true;
    case 1309: // InterBreak: two lines broken where they cross
        pen(c, Navy, psSolid, 2);
        line(c, 1, 1, 6, 6);
        line(c, 10, 10, 15, 15);
        line(c, 1, 14, 6, 9);
        line(c, 10, 5, 15, 0);
        fill(c, 7, 7, 8, 8, Red);
        return true;
    case 1307: // Offset Selection: a figure and a copy inside it
        pen(c, Navy);
        brush(c, Pale);
        c.RoundRect(1, 1, 15, 15, 7, 7);
        pen(c, Red, psDot);
        brush(c, White, bsClear);
        c.RoundRect(4, 4, 12, 12, 4, 4);
        return true;
    case 401: // Invert Arc: the arc becomes the rest of its circle
        pen(c, Red, psDot);
        c.Arc(2, 2, 14, 14, 2, 8, 14, 8);
        pen(c, Navy, psSolid, 2);
        c.Arc(2, 2, 14, 14, 14, 7, 2, 7);
        vline(c, 8, 6, 10, Green);
        head(c, 8, 5, TDir::Up, Green, 2);
        head(c, 8, 11, TDir::Down, Green, 2);
        return true;
    case 402: // Arc Style Open
        pen(c, Navy, psSolid, 2);
        c.Arc(1, 1, 15, 15, 15, 8, 8, 15);
        return true;
    case 403: // Arc Style Pie
        pen(c, Navy);
        brush(c, Pale);
        c.Pie(1, 1, 15, 15, 15, 8, 8, 15);
        return true;
    case 404: // Arc Style Chord
        pen(c, Navy);
        brush(c, Pale);
        c.Chord(1, 1, 15, 15, 15, 5, 5, 15);
        return true;
    case 405: // Flip Image Horizontal: a picture and its mirror side by side
        hline(c, 3, 12, 2, Green);
        head(c, 1, 2, TDir::Left, Green);
        head(c, 14, 2, TDir::Right, Green);
        shape(c, {{1, 14}, {6, 14}, {6, 5}}, 0x006000, 0x00A000);
        shape(c, {{9, 5}, {9, 14}, {14, 14}}, 0x006000, 0xC0F0C0);
        for (int y = 4; y < 15; y += 3)
            fill(c, 7, y, 8, y + 1, Red);
        return true;
    case 406: // Flip Image Vertical: a picture and its mirror one over the other
        vline(c, 2, 3, 12, Green);
        head(c, 2, 1, TDir::Up, Green);
        head(c, 2, 14, TDir::Down, Green);
        shape(c, {{14, 1}, {14, 6}, {5, 6}}, 0x006000, 0x00A000);
        shape(c, {{5, 9}, {14, 9}, {14, 14}}, 0x006000, 0xC0F0C0);
        for (int x = 4; x < 15; x += 3)
            fill(c, x, 7, x + 1, 8, Red);
        return true;
    case 803: // Image Transparent: a picture on a chequered ground
        box(c, 1, 1, 14, 14, Black, White);
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x)
                if ((x / 2 + y / 2) % 2)
                    dot(c, x, y, 0xA0A0A0);
        shape(c, {{3, 12}, {8, 4}, {13, 12}}, 0x006000, 0x00A000);
        return true;
    case 805: // Line/Polyline Bounded: a line glued to two figures
        box(c, 1, 9, 5, 13, Black, Silver);
        oval(c, 10, 2, 14, 6, Black, Silver);
        pen(c, Navy, psSolid, 2);
        line(c, 5, 9, 10, 5);
        fill(c, 4, 8, 6, 10, Red);
        fill(c, 9, 4, 11, 6, Red);
        return true;
    case 806: // Weld Into Polyline: two lines joined into one
        pen(c, Navy, psSolid, 2);
        line(c, 1, 14, 7, 5);
        line(c, 8, 5, 14, 14);
        oval(c, 5, 3, 10, 8, Red, Red);
        for (const TPoint& p : {TPoint{3, 2}, TPoint{12, 2}, TPoint{7, 0}, TPoint{2, 6}, TPoint{13, 6}})
            dot(c, p.X, p.Y, Gold);
        return true;
    case 807: // Make All Segments Linear: the curve straightened
        smoothThroughNodes(c, Grey, 1, psDot);
        pen(c, Navy, psSolid, 2);
        line(c, nodeA.X, nodeA.Y, nodeB.X, nodeB.Y);
        line(c, nodeB.X, nodeB.Y, nodeC.X, nodeC.Y);
        segmentNodes(c);
        return true;
    case 808: // Make All segments Curve: the straight line made smooth
        path(c, {nodeA, nodeB, nodeC}, Grey, psDot);
        smoothThroughNodes(c, Navy, 2);
        segmentNodes(c);
        return true;
    case 809: // Polyline Closed
        shape(c, {{8, 1}, {14, 6}, {12, 14}, {3, 14}, {1, 6}}, Navy, Pale);
        for (const TPoint& p : {TPoint{8, 1}, TPoint{14, 6}, TPoint{12, 14}, TPoint{3, 14}, TPoint{1, 6}})
            node(c, p.X - (p.X > 7), p.Y - (p.Y > 7));
        return true;

    // ---- Alignment: pale boxes lined up on a red line
    case 601: // Align Tops
        boxes(c, {{2, 2, 6, 13}, {9, 2, 13, 8}});
        hline(c, 0, 15, 1, Red);
        return true;
    case 602: // Align Bottoms
        boxes(c, {{2, 2, 6, 13}, {9, 7, 13, 13}});
        hline(c, 0, 15, 14, Red);
        return true;
    case 603: // Align X centers
        boxes(c, {{2, 2, 12, 6}, {5, 9, 9, 13}});
        vline(c, 7, 0, 15, Red);
        return true;
    case 604: // Distrubute X Centers: even steps between the centres
        boxes(c, {{1, 5, 5, 9}, {7, 2, 9, 10}, {11, 4, 15, 8}});
        hline(c, 3, 13, 13, Red);
        for (int x : {3, 8, 13})
            vline(c, x, 12, 14, Red);
        return true;
    case 605: // Align Lefts
        boxes(c, {{2, 2, 13, 6}, {2, 9, 8, 13}});
        vline(c, 1, 0, 15, Red);
        return true;
    case 606: // Align Rights
        boxes(c, {{2, 2, 13, 6}, {7, 9, 13, 13}});
        vline(c, 14, 0, 15, Red);
        return true;
    case 607: // Align Y Centers
        boxes(c, {{2, 2, 6, 12}, {9, 5, 13, 9}});
        hline(c, 0, 15, 7, Red);
        return true;
    case 608: // Distrubute Y Centers
        boxes(c, {{5, 1, 9, 5}, {2, 7, 10, 9}, {4, 11, 10, 15}});
        vline(c, 13, 3, 13, Red);
        for (int y : {3, 8, 13})
            hline(c, 12, 14, y, Red);
        return true;

    // ---- Format
    case 407: // Pen Color: a pencil
        shape(c, {{10, 2}, {13, 5}, {6, 12}, {3, 9}}, Black, Gold);
        shape(c, {{10, 2}, {11, 1}, {14, 4}, {13, 5}}, Black, 0x8080FF);
        shape(c, {{3, 9}, {6, 12}, {1, 14}}, Black, 0x80C0FF);
        fill(c, 1, 13, 2, 14, Black);
        return true;
    case 408: // Brush Color, Fill Editor: a tipped paint pot
        shape(c, {{1, 7}, {7, 1}, {12, 6}, {6, 12}}, Black, Silver);
        shape(c, {{7, 2}, {11, 6}, {10, 7}, {6, 3}}, Azure, Azure);
        fill(c, 12, 7, 13, 11, Azure);
        oval(c, 11, 10, 14, 14, Azure, Azure);
        return true;
    case 409: // Text Bold
        art(c, 4, 2,
            {"#######.", "##....##", "##....##", "##....##", "##...##.", "######..", "##...##.", "##....##",
             "##....##", "##....##", "#######."},
            Black);
        return true;
    case 410: // Text Italic
        art(c, 4, 2,
            {"..######", "....##..", "....##..", "...##...", "...##...", "...##...", "..##....", "..##....",
             "..##....", ".##.....", "######.."},
            Black);
        return true;
    case 501: // Text Underline
        art(c, 4, 1,
            {"##....##", "##....##", "##....##", "##....##", "##....##", "##....##", "##....##", "##....##",
             ".##..##.", "..####.."},
            Black);
        hline(c, 2, 13, 13, Black);
        return true;
    case 502: // Text Strike Through
        art(c, 4, 2,
            {"..#####.", ".##...##", "##......", "##......", ".###....", "..####..", "....###.", "......##",
             "......##", "##...##.", ".#####.."},
            Black);
        hline(c, 1, 14, 7, Red);
        return true;
    case 503: // Text Color: a letter over a bar of colour
        art(c, 4, 1,
            {"...##...", "..####..", "..#..#..", ".##..##.", ".##..##.", ".######.", "##....##", "##....##",
             "##....##"},
            Black);
        fill(c, 1, 11, 14, 14, Red);
        return true;
    case 1205: // Text Charset: a globe
        oval(c, 1, 1, 14, 14, Navy, 0xFFE0A0);
        oval(c, 5, 1, 10, 14, Navy, None);
        hline(c, 1, 14, 7, Navy);
        hline(c, 3, 12, 4, Navy);
        hline(c, 3, 12, 11, Navy);
        return true;

    // ---- Transform
    case 505: // Move Selection: four ways
        arrow(c, 7, 7, 7, 1, Black);
        arrow(c, 7, 7, 7, 13, Black);
        arrow(c, 7, 7, 1, 7, Black);
        arrow(c, 7, 7, 13, 7, Black);
        return true;
    case 506: // Duplicate Selection: a figure, a copy over it and a plus
        box(c, 1, 1, 8, 8, Grey, 0xE8E8E8);
        box(c, 5, 5, 12, 12, Navy, Pale);
        hline(c, 10, 14, 3, Green);
        vline(c, 12, 1, 5, Green);
        return true;
    case 507: // Rotate Selection, Transform Dialog: a turned square, a turning arrow
        shape(c, {{6, 3}, {12, 6}, {9, 12}, {3, 9}}, Navy, Pale);
        pen(c, Green, psSolid, 2);
        c.Arc(1, 1, 15, 15, 8, 15, 15, 8);
        head(c, 14, 5, TDir::Up, Green);
        return true;
    case 508: // Mirror Selection: a figure and its image over a slanted axis
        shape(c, {{7, 14}, {14, 14}, {14, 7}}, Navy, Pale);
        shape(c, {{1, 8}, {1, 1}, {8, 1}}, Grey, 0xE8E8E8);
        for (int x = 1; x < 16; x += 2)
            dot(c, x, 15 - x, Red);
        return true;
    case 509: // Rectangular Array
        for (int y : {1, 6, 11})
            for (int x : {1, 6, 11})
                box(c, x, y, x + 3, y + 3, Navy, x == 1 && y == 1 ? Navy : Pale);
        return true;
    case 510: // Polar Array: copies around a centre
        for (const TPoint& p : {TPoint{12, 8}, TPoint{10, 12}, TPoint{5, 12}, TPoint{3, 8}, TPoint{5, 4},
                                TPoint{10, 4}})
            oval(c, p.X - 2, p.Y - 2, p.X + 2, p.Y + 2, Navy, p.X == 12 ? Navy : Pale);
        fill(c, 7, 7, 8, 8, Red);
        return true;

    // ---- Insert, blocks
    case 609: // Insert Math Graph: a curve over axes
        vline(c, 2, 1, 13, Black);
        head(c, 2, 1, TDir::Up, Black, 2);
        hline(c, 2, 14, 13, Black);
        head(c, 14, 13, TDir::Right, Black, 2);
        path(c, {{3, 8}, {4, 5}, {5, 3}, {6, 3}, {7, 5}, {8, 8}, {9, 11}, {10, 12}, {11, 11}, {12, 8}, {13, 5}},
             Red);
        return true;
    case 610: // Insert Picture
        landscape(c, 1, 2, 14, 13);
        return true;
    case 701: // Insert Block: an arrow into a block
        cube(c, 6, 6, 6);
        seg(c, 1, 1, 5, 5, Green);
        diagonalHead(c, 5, 5, 1, 1, Green);
        return true;
    case 706: // Block Manager, and every block's own tool: a block
        cube(c, 1, 2, 9);
        return true;
    case 810: // A macro or a plug-in verb: a bolt
        shape(c, {{9, 0}, {3, 8}, {7, 8}, {5, 15}, {13, 6}, {9, 6}, {12, 0}}, Brown, Gold);
        return true;
    default: return false;
    }
}

} // namespace orvane::glyphs
