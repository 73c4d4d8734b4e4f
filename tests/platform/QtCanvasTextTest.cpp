/*
 * Checks how the canvas measures, places, clips and styles text, by drawing into small images and
 * looking at the pixels. Each test makes its own image canvas, sets a font, mostly through
 * useFont, and then draws or measures. Where pixels are examined, EndPaint comes first, and inkBox
 * or the counting helpers then tell where the ink went. Expected positions are mostly bounds with
 * a little slack, because the exact ink depends on how the glyphs are rendered.
 */
#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using namespace orvane;
using orvane::test::TImageCanvas;

namespace {

// Bounding box of the dark pixels.
TRect inkBox(const TImageCanvas& c)
{
    // Starts inside out, so the first dark pixel sets all four sides. An image with no dark pixel
    // returns this box unchanged, and its width and height mean nothing, so callers must have
    // drawn something dark.
    TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < c.image.height(); ++y)
        for (int x = 0; x < c.image.width(); ++x)
            if (c.Dark(x, y)) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                // Right and Bottom lie one past the ink: a single dark pixel at (3, 4) gives the
                // box 3, 4, 4, 5, which is 1 wide and 1 high.
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box;
}

void useFont(TQtCanvas& c, int height)
{
    c.Font().Name = "DejaVu Sans";
    c.Font().Height = height;
    c.Brush().Style = bsClear;
}

} // namespace

TEST(QtCanvasText, CellAndCharacterHeights)
{
    TImageCanvas c(10, 10);
    useFont(*c, 40);
    const TTextMetric cell = c->TextMetrics();
    EXPECT_NEAR(cell.Height, 40, 1);
    EXPECT_EQ(cell.Height, cell.Ascent + cell.Descent);
    EXPECT_GT(cell.InternalLeading, 0);
    EXPECT_GT(cell.AveCharWidth, 0);
    EXPECT_GE(cell.MaxCharWidth, cell.AveCharWidth);
    // The same number made negative asks for characters of 40 without the internal leading. The
    // leading comes on top, so this cell is taller than the one before.
    c->Font().Height = -40;
    const TTextMetric chr = c->TextMetrics();
    EXPECT_NEAR(chr.Height - chr.InternalLeading, 40, 1);
    EXPECT_GT(chr.Height, cell.Height);
    // The extent is a full cell high even though "Hello" has no letter below the base line.
    EXPECT_EQ(c->TextExtent("Hello").cy, chr.Height);
}

TEST(QtCanvasText, WidthStretchesAndCharacterExtraAddsUp)
{
    TImageCanvas c(10, 10);
    useFont(*c, -20);
    const int natural = c->TextExtent("abcdefgh").cx;
    const int ave = c->TextMetrics().AveCharWidth;
    // The average width is a rounded whole number, so doubling it doubles the text only roughly,
    // hence the wide tolerance.
    c->Font().Width = ave * 2;
    const int wide = c->TextExtent("abcdefgh").cx;
    EXPECT_NEAR(static_cast<double>(wide) / natural, 2.0, 0.25);
    // Back to the natural width, so that the spacing is the only difference from the first
    // measurement.
    c->Font().Width = 0;
    c->SetTextCharacterExtra(3);
    // The extra follows the last character too: 8 characters add 8 * 3 = 24 pixels, not 7 * 3 =
    // 21.
    EXPECT_EQ(c->TextExtent("abcdefgh").cx, natural + 8 * 3);
    EXPECT_EQ(c->TextCharacterExtra(), 3);
}

TEST(QtCanvasText, TopLeftReferenceAndAlignment)
{
    const struct {
        uint32_t align;
        bool right;       // ink ends left of x
        bool centred;     // ink straddles x
        bool aboveBase;   // ink above y (baseline or bottom)
    } cases[] = {
        {TA_LEFT | TA_TOP, false, false, false},
        {TA_RIGHT | TA_TOP, true, false, false},
        {TA_CENTER | TA_TOP, false, true, false},
        {TA_LEFT | TA_BASELINE, false, false, true},
        {TA_LEFT | TA_BOTTOM, false, false, true},
    };
    for (const auto& k : cases) {
        TImageCanvas c(300, 120);
        useFont(*c, -30);
        c->SetTextAlign(k.align);
        // The letter H has no descender and nearly fills its width, so its ink shows closely where
        // the base line and the sides of the text are.
        c->TextOut(150, 60, "HHHH");
        c->EndPaint();
        const TRect ink = inkBox(c);
        if (k.right) {
            // Right is exclusive, so 150 means that the last inked column is 149, just left of the
            // reference point.
            EXPECT_LE(ink.Right, 150) << k.align;
        } else if (k.centred) {
            // Ink has to reach more than 10 pixels to either side of 150, which a text aligned
            // left or right could not do.
            EXPECT_LT(ink.Left, 140) << k.align;
            EXPECT_GT(ink.Right, 160) << k.align;
        } else {
            EXPECT_GE(ink.Left, 150) << k.align;
        }
        if (k.aboveBase)
            EXPECT_LE(ink.Bottom, 61) << k.align;
        else
            EXPECT_GE(ink.Top, 60) << k.align;
    }
}

TEST(QtCanvasText, EscapementOf900TurnsTextUpright)
{
    TImageCanvas flat(300, 300), upright(300, 300);
    useFont(*flat, -30);
    useFont(*upright, -30);
    // Escapement counts tenths of a degree, so 900 is a quarter turn.
    upright->Font().Escapement = 900;
    flat->TextOut(100, 200, "Upright text");
    upright->TextOut(100, 200, "Upright text");
    flat->EndPaint();
    upright->EndPaint();
    const TRect f = inkBox(flat), u = inkBox(upright);
    EXPECT_GT(f.Width(), 3 * f.Height());
    EXPECT_GT(u.Height(), 3 * u.Width());
    // Counter-clockwise: the text runs upwards from the reference point, the
    // cell (below the reference point when flat) turns to its right.
    EXPECT_LE(u.Bottom, 201);
    // One pixel of slack on each side allows for the edges of the turned glyphs.
    EXPECT_GE(u.Left, 99);
    EXPECT_LE(u.Right, 101 + upright->TextMetrics().Height);
    // Turning must keep the length of the text; the 3 pixels allow for glyphs placed differently
    // in the two directions.
    EXPECT_NEAR(u.Height(), f.Width(), 3);
}

TEST(QtCanvasText, OpaqueBackgroundAndUpdatedPosition)
{
    TImageCanvas c(200, 60);
    useFont(*c, -20);
    c->SetBkMode(OPAQUE);
    c->SetBkColor(clYellow);
    c->Font().Color = clBlue;
    // With TA_UPDATECP the text starts at the pen position and TextOut's own coordinates are
    // ignored, which is why MoveTo gives (10, 10) and TextOut gets (0, 0).
    c->SetTextAlign(TA_UPDATECP);
    c->MoveTo(10, 10);
    c->TextOut(0, 0, "Ab");
    const TSize ext = c->TextExtent("Ab");
    // The pen moves on by the advance and keeps its row, so a following text would continue the
    // line.
    EXPECT_EQ(c->PenPos(), Point(10 + ext.cx, 10));
    c->EndPaint();
    EXPECT_EQ(c.At(11, 11), clYellow);
    // The last pixel of the cell: with an extent of 24 this would be column 33, and the white
    // check on the next line would look at column 35.
    EXPECT_EQ(c.At(10 + ext.cx - 1, 10 + ext.cy - 1), clYellow);
    EXPECT_EQ(c.At(10 + ext.cx + 1, 12), clWhite);
    EXPECT_EQ(c.At(9, 12), clWhite);
    // One pixel in the pure text colour is enough, since smoothed edges are blends of blue and
    // yellow.
    bool blue = false;
    for (int y = 10; y < 10 + ext.cy; ++y)
        for (int x = 10; x < 10 + ext.cx; ++x)
            blue |= c.At(x, y) == clBlue;
    EXPECT_TRUE(blue);
}

TEST(QtCanvasText, ExtTextOutPlacesCharactersAndClips)
{
    TImageCanvas c(300, 60);
    useFont(*c, -20);
    // Each entry is the distance from one character's origin to the next and replaces the natural
    // advance, so the characters start at 10, 70 and 130. The last entry only says where a fourth
    // one would start.
    const int32_t dx[] = {60, 60, 60};
    c->ExtTextOut(10, 10, 0, nullptr, "III", dx);
    c->EndPaint();
    // Three narrow glyphs 60 pixels apart.
    EXPECT_GT(c.CountDark(10, 10, 20, 30), 0);
    EXPECT_GT(c.CountDark(70, 10, 20, 30), 0);
    EXPECT_GT(c.CountDark(130, 10, 20, 30), 0);
    EXPECT_EQ(c.CountDark(35, 0, 30, 60), 0);

    TImageCanvas d(300, 60);
    useFont(*d, -20);
    d->SetBkColor(clRed);
    const TRect box = Rect(10, 10, 40, 40);
    // ETO_OPAQUE fills the box with the background colour, whatever the length of the text, and
    // ETO_CLIPPED cuts off the letters that run past column 39.
    d->ExtTextOut(10, 10, ETO_OPAQUE | ETO_CLIPPED, &box, "WWWWWWWW", nullptr);
    d->EndPaint();
    EXPECT_EQ(d.At(10, 39), clRed);
    // A stroke of a W may cross this corner, so either the ground or the ink is right here.
    EXPECT_EQ(d.At(39, 10) == clRed || d.Dark(39, 10), true);
    EXPECT_EQ(d.CountNotWhite(40, 0, 260, 60), 0);
}

TEST(QtCanvasText, DrawTextWrapsAlignsAndMeasures)
{
    TImageCanvas c(300, 200);
    useFont(*c, -16);
    const int lineHeight = c->TextMetrics().Height;
    // Only the width of 100 matters going in; DT_CALCRECT sets the bottom from the wrapped lines
    // and fits the right side to the text.
    TRect r = Rect(10, 10, 110, 10);
    const int h = c->DrawText("one two three four five six seven", r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(h, 3 * lineHeight);
    EXPECT_EQ(r.Bottom - r.Top, h);
    EXPECT_LE(r.Right, 110);
    EXPECT_GT(r.Right, 50);
    c->EndPaint();
    EXPECT_EQ(c.CountDark(0, 0, 300, 200), 0); // measuring draws nothing

    TRect single = Rect(0, 0, 0, 0);
    // "&&" stands for one ampersand and the single "&" only marks the next letter, so this
    // measures as "a&b x", the very text given below with DT_NOPREFIX.
    EXPECT_EQ(c->DrawText("a&&b &x", single, DT_CALCRECT | DT_SINGLELINE), lineHeight);
    TRect plain = Rect(0, 0, 0, 0);
    c->DrawText("a&b x", plain, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(single.Right, plain.Right);

    TRect box = Rect(10, 10, 290, 100);
    // Draws again after EndPaint, so the canvas has to take up painting anew. The box spans rows
    // 10 to 100 with its middle at 55, and the bounds of 35 and 75 below lie 20 to either side of
    // that.
    c->DrawText("Right", box, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    c->EndPaint();
    const TRect ink = inkBox(c);
    EXPECT_GT(ink.Left, 200);
    EXPECT_LE(ink.Right, 290);
    EXPECT_GT(ink.Top, 35);
    EXPECT_LT(ink.Bottom, 75);
}

TEST(QtCanvasText, DrawTextClipsToItsBoxUnlessNoClip)
{
    for (const bool noClip : {false, true}) {
        TImageCanvas c(200, 60);
        useFont(*c, -30);
        TRect box = Rect(10, 10, 30, 50);
        c->DrawText("WWWW", box, DT_SINGLELINE | (noClip ? DT_NOCLIP : 0u));
        c->EndPaint();
        // Tests both ways at once: ink from column 30 on must be there with DT_NOCLIP and absent
        // without it.
        EXPECT_EQ(c.CountDark(30, 0, 170, 60) > 0, noClip);
    }
}

TEST(QtCanvasText, StyleBitsShowInTheInk)
{
    // Everything but the style stays the same from call to call, so a difference in ink or box
    // comes from the style bits alone.
    auto ink = [](uint8_t style, TRect* box) {
        TImageCanvas c(200, 60);
        useFont(*c, -30);
        c->Font().Style = style;
        c->TextOut(10, 5, "mmm");
        c->EndPaint();
        *box = inkBox(c);
        return c.CountDark(0, 0, 200, 60);
    };
    TRect plainBox, box;
    const int plain = ink(0, &plainBox);
    EXPECT_GT(ink(fsBold, &box), plain * 5 / 4);
    ink(fsItalic, &box);
    EXPECT_NE(box, plainBox);
    ink(fsUnderline, &box);
    EXPECT_GT(box.Bottom, plainBox.Bottom); // a line below the base line
    // The line starts with the text and not further in, give or take the first letter's side
    // bearing.
    EXPECT_LT(box.Left, plainBox.Left + 2);
    const int struck = ink(fsStrikeOut, &box);
    // The strike-out runs through the letters, so the box keeps its bottom and only the amount of
    // ink grows.
    EXPECT_EQ(box.Bottom, plainBox.Bottom);
    EXPECT_GT(struck, plain);
}

TEST(QtCanvasText, FontObjectKeepsWhatItWasGiven)
{
    TImageCanvas c(10, 10);
    c->Font().Charset = 238;
    c->Font().Name = "Tahoma";
    c->Font().Orientation = 450;
    // Drawing makes the canvas find a real font for the request; the values read back afterwards
    // must still be those that were set and not those of the font found.
    c->TextOut(0, 0, "x");
    EXPECT_EQ(c->Font().Charset, 238);
    EXPECT_EQ(c->Font().Name, "Tahoma");
    // Whatever "Tahoma" resolves to, it has metrics.
    EXPECT_GT(c->TextMetrics().Height, 0);
}

// A device only a few pixels across draws characters no taller than it can
// show, but measures each text at the height its font asks for: a drawing
// measures its texts on the view's surface whatever the window's size.
TEST(QtCanvasText, MeasuresAtTheFontsOwnHeightOnASmallDevice)
{
    TImageCanvas c(10, 10);
    useFont(*c, 40);
    // Taken at height 40, already four times the device's height, as the base for the ratios in
    // the loop.
    const TSize small = c->TextExtent("Hello");
    for (const int height : {400, 4000}) {
        SCOPED_TRACE(height);
        c->Font().Height = height;
        const TTextMetric m = c->TextMetrics();
        EXPECT_NEAR(m.Height, height, height / 100);
        EXPECT_EQ(m.Height, m.Ascent + m.Descent);
        const TSize big = c->TextExtent("Hello");
        EXPECT_EQ(big.cy, m.Height);
        // The width has to grow with the height: 400 / 40 gives 10 within 0.3, and 4000 / 40 gives
        // 100 within 3.
        EXPECT_NEAR(double(big.cx) / small.cx, height / 40.0, height / 40.0 * 0.03);
    }
    // Drawn, the text stays within what the device limits it to.
    c->TextOut(0, 0, "Hello");
    c->EndPaint();
    EXPECT_GT(c.CountDark(0, 0, 10, 10), 0);
}
