// A text drawn by the canvas lands on the pixels QPainter gives it when drawn
// at its point in the canvas's font, and measures what the font metrics say,
// whichever way the canvas draws it (measured first, or measured by drawing).

#include "CanvasTestSupport.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace orvane;
using orvane::test::TImageCanvas;

namespace {

// Rows of the table fill this struct by position, so a new field has to go where the rows expect
// it. setUp turns a row into canvas settings and drawnStraight turns the same row into the
// reference, so both must read a field the same way.
struct TTextCase {
    const char* Name;
    const char* Font;
    // A positive height is that of the whole cell, a negative one that of the characters without
    // the internal leading, so 31 and -17 in the table ask for different things.
    int Height;
    uint8_t Style;
    int Extra;       // character extra
    int Width;       // character width (0: natural)
    int Escapement;  // tenths of a degree
    uint32_t Align;
    bool Opaque;
    // ScaleX is used for both axes. It has to be 1 for an unscaled text, since 0 would collapse
    // everything to a point.
    double ScaleX, ShiftX, ShiftY; // the canvas's world transform
    std::string Text;
};


// Also run on the canvas that only measures, so a setting left out here would be missing from both
// measurements.
void setUp(TQtCanvas& c, const TTextCase& t)
{
    c.Font().Name = t.Font;
    c.Font().Height = t.Height;
    c.Font().Style = t.Style;
    c.Font().Width = t.Width;
    c.Font().Escapement = t.Escapement;
    // The colour has blue in its high byte: 0x2040A0 is red A0, green 40, blue 20, the same as the
    // QColor(0xA0, 0x40, 0x20) handed to the reference.
    c.Font().Color = 0x2040A0;
    c.SetTextCharacterExtra(t.Extra);
    c.SetTextAlign(t.Align);
    c.Brush().Style = bsClear;
    c.SetBkMode(t.Opaque ? OPAQUE : TRANSPARENT);
    // Only the Opaque flag is passed to the reference, not this colour, so the two have to be kept
    // in step by hand.
    c.SetBkColor(0x80FFC0);
    // Zeroed first, so eM12 and eM21 stay 0 and the transform only scales and shifts. In the
    // scaled row the point (150, 60) lands on 150 * 1.5 + 3 = 228 and 60 * 1.5 + 2 = 92.
    XFORM xf{};
    xf.eM11 = float(t.ScaleX);
    xf.eM22 = float(t.ScaleX);
    xf.eDx = float(t.ShiftX);
    xf.eDy = float(t.ShiftY);
    c.SetWorldTransform(xf);
}

// The text as QPainter draws it at its point: the reference.
QImage drawnStraight(const TTextCase& t, const QFont& font, int x, int y, QSize size)
{
    // Style, character width and letter spacing are not passed on; they can reach the reference
    // only through the font, which the caller takes from the canvas. Turning, alignment, ground
    // and transform are no part of that font and so go separately.
    return test::TextDrawnStraight({t.Text, t.Align, t.Escapement, t.Opaque, QColor(0xA0, 0x40, 0x20),
                                    QTransform(t.ScaleX, 0, 0, t.ScaleX, t.ShiftX, t.ShiftY)},
                                   font, x, y, size);
}

} // namespace

TEST(QtCanvasTextRun, TextsLandWhereQPainterPutsThemAndMeasureAsTheFontSays)
{
    // Rows that end in spaces, a ligature or an overhanging letter are those where the ink and the
    // advance can differ; the extent has to follow the advance. Escapement 300 is a turn of 30
    // degrees, 900 one of 90.
    const TTextCase cases[] = {
        {"plain", "DejaVu Sans", 12, 0, 0, 0, 0, 0, false, 1, 0, 0, "Label 1234"},
        {"serif cell height", "DejaVu Serif", 31, 0, 0, 0, 0, 0, false, 1, 0, 0, "Quick brown fox"},
        {"liberation", "Liberation Sans", -17, 0, 0, 0, 0, 0, false, 1, 0, 0, "fi fl ffi Wave AV"},
        {"liberation serif", "Liberation Serif", 23, fsItalic, 0, 0, 0, 0, false, 1, 0, 0, "office affluent"},
        {"mono", "Liberation Mono", 15, 0, 0, 0, 0, 0, false, 1, 0, 0, "x = y + 1;"},
        {"bold", "DejaVu Sans", 20, fsBold, 0, 0, 0, 0, false, 1, 0, 0, "Bold text"},
        {"underline", "DejaVu Sans", 20, fsUnderline, 0, 0, 0, 0, false, 1, 0, 0, "under line"},
        {"strike-out", "DejaVu Sans", 20, fsStrikeOut, 0, 0, 0, 0, false, 1, 0, 0, "struck out"},
        {"both lines", "Liberation Sans", 25, fsUnderline | fsStrikeOut | fsBold, 0, 0, 0, 0, false, 1, 0, 0,
         "two lines"},
        {"letter spacing", "DejaVu Sans", 18, 0, 3, 0, 0, 0, false, 1, 0, 0, "spaced out"},
        {"spacing and underline", "DejaVu Sans", 18, fsUnderline, 4, 0, 0, 0, false, 1, 0, 0, "spaced"},
        {"negative spacing", "DejaVu Sans", 18, 0, -2, 0, 0, 0, false, 1, 0, 0, "tight"},
        {"stretched", "DejaVu Sans", 18, 0, 0, 14, 0, 0, false, 1, 0, 0, "wide letters"},
        {"narrowed", "DejaVu Sans", 18, 0, 0, 4, 0, 0, false, 1, 0, 0, "narrow letters"},
        {"turned", "DejaVu Sans", 18, 0, 0, 0, 300, 0, false, 1, 0, 0, "turned text"},
        {"upright", "DejaVu Sans", 18, fsUnderline, 0, 0, 900, 0, false, 1, 0, 0, "upright"},
        {"centred", "DejaVu Sans", 18, 0, 0, 0, 0, TA_CENTER, false, 1, 0, 0, "centred text"},
        {"right, baseline", "DejaVu Sans", 18, 0, 0, 0, 0, TA_RIGHT | TA_BASELINE, false, 1, 0, 0, "right"},
        {"bottom", "DejaVu Sans", 18, 0, 0, 0, 0, TA_BOTTOM, false, 1, 0, 0, "bottom"},
        {"opaque", "DejaVu Sans", 18, 0, 0, 0, 0, 0, true, 1, 0, 0, "on a ground"},
        {"shifted", "DejaVu Sans", 16, 0, 0, 0, 0, 0, false, 1, 7, -3, "shifted"},
        {"half-pixel shift", "DejaVu Sans", 16, 0, 0, 0, 0, 0, false, 1, 0.5, 0.25, "half a pixel"},
        {"scaled", "DejaVu Sans", 16, 0, 0, 0, 0, 0, false, 1.5, 3, 2, "scaled"},
        {"trailing spaces", "DejaVu Sans", 16, 0, 0, 0, 0, 0, false, 1, 0, 0, "ends in spaces   "},
        {"leading spaces", "DejaVu Sans", 16, 0, 0, 0, 0, 0, false, 1, 0, 0, "   leading"},
        {"accents", "DejaVu Sans", 16, 0, 0, 0, 0, 0, false, 1, 0, 0, "Äpfel, Öl, Übel: ça été"},
        {"ampersand", "DejaVu Sans", 16, 0, 0, 0, 0, 0, false, 1, 0, 0, "A && B & C"},
        {"tab and return", "DejaVu Sans", 16, 0, 0, 0, 0, 0, false, 1, 0, 0, "a\tb\rc\nd"},
        {"greek and cyrillic", "DejaVu Sans", 16, 0, 0, 0, 0, 0, false, 1, 0, 0, "αβγ жзи"},
        {"hebrew", "DejaVu Sans", 16, 0, 0, 0, 0, 0, false, 1, 0, 0, "abc שלום def"},
        {"combining mark", "DejaVu Sans", 16, 0, 0, 0, 0, 0, false, 1, 0, 0, "e\xCC\x81t\xC3\xA9"},
        {"missing glyphs", "DejaVu Sans", 16, 0, 0, 0, 0, 0, false, 1, 0, 0, "x \xE4\xB8\xAD\xE6\x96\x87 y"},
        {"ends in a ligature", "Liberation Sans", 21, 0, 0, 0, 0, 0, false, 1, 0, 0, "staff office fi"},
        {"ends in a long ligature", "DejaVu Serif", 27, fsItalic, 0, 0, 0, 0, false, 1, 0, 0, "baffl"},
        {"ends overhanging", "DejaVu Sans", 23, fsItalic, 0, 0, 0, 0, false, 1, 0, 0, "Chef V"},
        {"spaced, overhanging", "DejaVu Sans", 23, 0, 2, 0, 0, 0, false, 1, 0, 0, "WAVY"},
        {"one space", "DejaVu Sans", 16, 0, 0, 0, 0, 0, false, 1, 0, 0, " "},
        {"empty", "DejaVu Sans", 16, 0, 0, 0, 0, 0, false, 1, 0, 0, ""},
    };
    // With the point at (150, 60) there is room to the left for right-aligned and centred texts
    // and above it for the turned ones.
    const QSize size(420, 160);
    for (const TTextCase& t : cases) {
        SCOPED_TRACE(t.Name);
        TImageCanvas c(size.width(), size.height());
        setUp(*c, t);
        const int x = 150, y = 60;
        c->TextOut(x, y, t.Text);
        // Asked for after the text was drawn, so the canvas may answer from the drawing; the fresh
        // canvas below has to measure without one.
        const TSize extent = c->TextExtent(t.Text);
        c->EndPaint();
        const QFont font = c->QtFont();
        // The image is given as the device so that the metrics are taken at its resolution and not
        // at the screen's.
        const QFontMetrics fm(font, &c.image);
        const QString s = QString::fromStdString(t.Text);
        // The advance counts spaces at either end, so the one-space row has a width, while the
        // empty row gives 0.
        EXPECT_EQ(extent.cx, fm.horizontalAdvance(s));
        // The height belongs to the font and not to the characters, so it holds for the empty text
        // as well.
        EXPECT_EQ(extent.cy, fm.ascent() + fm.descent());
        EXPECT_EQ(test::PixelsDiffer(c.image, drawnStraight(t, font, x, y, size)), 0);
        // Measured alone, on a canvas that never drew it, the width is the same.
        TImageCanvas fresh(8, 8);
        // This image is only 8 pixels high, less than any font height in the table, so the width
        // must not depend on the device's size either.
        setUp(*fresh, t);
        EXPECT_EQ(fresh->TextExtent(t.Text).cx, extent.cx);
    }
}

// The painter's state kept across texts does not leak into the shapes drawn
// between them, nor theirs into the texts.
TEST(QtCanvasTextRun, TextsAndShapesInTurnKeepTheirOwnPensAndGround)
{
    // One canvas draws all five steps here, so whatever a step leaves set is still there for the
    // next one.
    TImageCanvas mixed(300, 120);
    TImageCanvas apart(300, 120);
    // Sets no background mode, though shapes has asked for OPAQUE on blue before the second and
    // third texts; these must still look as they do on a new canvas.
    auto text = [](TQtCanvas& c, int x, const char* s, TColor color) {
        c.Font().Name = "DejaVu Sans";
        c.Font().Height = 16;
        c.Font().Color = color;
        c.Brush().Style = bsClear;
        c.TextOut(x, 10, s);
    };
    auto shapes = [](TQtCanvas& c, int x) {
        c.Pen().Color = clRed;
        c.Pen().Style = psDash;
        c.Brush().Style = bsSolid;
        c.Brush().Color = clYellow;
        c.SetBkMode(OPAQUE);
        c.SetBkColor(clBlue);
        c.Ellipse(x, 40, x + 60, 100);
        c.Pen().Style = psSolid;
        // An xor line depends on the pixels under it, and this one crosses the ellipse, so the
        // ellipse has to be drawn first on both images.
        c.Pen().Mode = pmXor;
        c.MoveTo(x, 110);
        c.LineTo(x + 80, 45);
        // shapes sets no pen mode before its ellipse, so without this the second call on the mixed
        // canvas would draw that ellipse in xor.
        c.Pen().Mode = pmCopy;
        c.Brush().Style = bsClear;
    };
    text(*mixed, 5, "first", clGreen);
    shapes(*mixed, 5);
    text(*mixed, 100, "second", clBlack);
    shapes(*mixed, 120);
    text(*mixed, 200, "third", clGreen);
    mixed->EndPaint();
    // The same, each on a canvas of its own.
    auto once = [&](const std::function<void(TQtCanvas&)>& draw) {
        // The canvas lives for one call only, so no setting passes to the next step, while the
        // pixels gather in the shared image.
        TQtCanvas c(apart.image);
        draw(c);
    };
    once([&](TQtCanvas& c) { text(c, 5, "first", clGreen); });
    once([&](TQtCanvas& c) { shapes(c, 5); });
    once([&](TQtCanvas& c) { text(c, 100, "second", clBlack); });
    once([&](TQtCanvas& c) { shapes(c, 120); });
    once([&](TQtCanvas& c) { text(c, 200, "third", clGreen); });
    EXPECT_EQ(test::PixelsDiffer(mixed.image, apart.image), 0);
    // Two blank images would be equal too, so this makes sure that texts were drawn. The shapes
    // start at row 40, so ink in rows 0 to 34 comes from the texts alone.
    EXPECT_GT(mixed.CountNotWhite(0, 0, 300, 35), 100);
}
