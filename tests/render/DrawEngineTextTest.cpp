// Rendering engine text: the recording canvas's synthetic metrics (cell height
// = Height, characters Height/2 wide unless Width is set, plus the character
// extra) make every extent computable.

#include "DrawEngineTestSupport.h"

#include "platform/QtCanvas.h"

#include <QImage>

#include <chrono>
#include <cstdint>
#include <numbers>

namespace orvane::test {
namespace {

using std::numbers::pi;

// Height 13 is a decoy: DrawText, MeasureText and FitTextToBox get the cell height in millimetres
// as an argument, so 13 must not turn up in a recorded font. The name is the part that has to come
// through.
TFont TestFont()
{
    TFont f;
    f.Name = "DejaVu Sans";
    f.Height = 13;
    return f;
}

// The limit holds for the height before rounding: 0.39 mm is 3.9 px at 10 px/mm, which would round
// to 4, yet nothing may be drawn. At 0.4 mm the cell is 4 px, the characters 2 px wide, and "Abc"
// takes 6 px.
TEST_F(EngineTest, TextBelowFourPixelsIsNotDrawn)
{
    struct Case {
        double heightMm;
        bool drawn;
        int h, w;
    } cases[] = {{0.39, false, 0, 0}, {0.4, true, 4, 6}, {1.0, true, 10, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heightMm);
        canvas.Clear();
        // Starting at -1 shows who writes the results. DrawText has to set both to 0 even when it
        // draws nothing.
        int h = -1, w = -1;
        const TDoublePoint p = DoublePoint(10, 10);
        engine.DrawText(p, p, p, p, 0, "Abc", TestFont(), c.heightMm, 0, 0, h, w);
        EXPECT_EQ(canvas.Count("TextOut"), c.drawn ? 1u : 0u);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(w, c.w);
        double mw = -1, mh = -1;
        engine.MeasureText(mw, mh, "Abc", TestFont(), c.heightMm, 0, 0);
        // MeasureText differs from DrawText for text that is too small: it leaves both results
        // untouched, so the -1 stays. Otherwise it answers in millimetres, 6 px / 10 = 0.6 for the
        // second case.
        EXPECT_EQ(mw, c.drawn ? c.w / Scale : -1);
        EXPECT_EQ(mh, c.drawn ? c.h / Scale : -1);
        // Cleared so that the count below is that of the centred text alone, not the sum with
        // DrawText.
        canvas.Clear();
        engine.DrawCenteredText(p, clRed, "Abc", "Tahoma", c.heightMm);
        EXPECT_EQ(canvas.Count("TextOut"), c.drawn ? 1u : 0u);
    }
}

// World (10, 20) lands at (100, 600 - 200) = (100, 400). The height of 2 mm gives a 20 px cell and
// the character width of 0.8 mm gives 8 px, so five characters measure 40 px.
TEST_F(EngineTest, DrawTextSetsTheFontAndGivesItBack)
{
    const TFont before = canvas.Font();
    int h = 0, w = 0;
    const TDoublePoint p = DoublePoint(10, 20);
    engine.DrawText(p, p, p, p, 0, "Hello", TestFont(), 2, 0.8, 0, h, w);
    const TCanvasCall* out = canvas.Last("TextOut");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->args, (std::vector<int>{100, 400}));
    EXPECT_EQ(out->text, "Hello");
    EXPECT_EQ(out->font.Name, "DejaVu Sans");
    EXPECT_EQ(out->font.Height, 20);
    EXPECT_EQ(out->font.Width, 8);
    EXPECT_EQ(out->font.Escapement, 0);
    EXPECT_EQ(out->brush.Style, bsClear);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(w, 40);
    // The whole font is compared, so a change to any field that takes part in the comparison and
    // is not put back after the call fails here.
    EXPECT_EQ(canvas.Font(), before);
}

// Angles go in as radians and come out as escapement in tenths of a degree with the sign turned:
// pi / 2 gives -900. A third of the 4 px leading is 1.33, rounded to 1. At -900 the text reads
// downwards and its top faces right, hence dx = 1; upside down the top faces down the page, hence
// dy = 1. Unturned text gets no shift, as the test above shows with its plain (100, 400).
TEST_F(EngineTest, TurnedTextShiftsItsOriginByAThirdOfTheLeading)
{
    struct Case {
        double angle;
        int escapement;
        int dx, dy;
    } cases[] = {
        // Cell 20 px, internal leading 4 px: a shift of 1 px towards the top of the text.
        {pi / 2, -900, 1, 0},
        {-pi / 2, 900, -1, 0},
        {pi, -1800, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        canvas.Clear();
        int h = 0, w = 0;
        const TDoublePoint p = DoublePoint(10, 20);
        engine.DrawText(p, p, p, p, c.angle, "Up", TestFont(), 2, 0, 0, h, w);
        const TCanvasCall* out = canvas.Last("TextOut");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->font.Escapement, c.escapement);
        EXPECT_EQ(out->args, (std::vector<int>{100 + c.dx, 400 + c.dy}));
    }
}

TEST_F(EngineTest, SpacingIsTakenOffTheWidthAndScopedToTheCall)
{
    // This replaces the mapping from SetUp with 4 px per millimetre. The canvas starts with an
    // extra of 2, unlike the 4 and the 0 the calls need, so a value left over from either side
    // would show.
    InstallMapping(engine, 4, Height);
    canvas.SetTextCharacterExtra(2);
    int h = 0, w = 0;
    const TDoublePoint p = DoublePoint(10, 20);
    // 5 mm → 20 px cell, 10 px characters, 1 mm → 4 px extra.
    engine.DrawText(p, p, p, p, 0, "abc", TestFont(), 5, 0, 1, h, w);
    EXPECT_EQ(canvas.Last("TextOut")->charExtra, 4);
    // The canvas adds the extra after each character, the last one included: 3 × (10 + 4) = 42.
    // The reported width drops that trailing gap and is 38.
    EXPECT_EQ(w, 3 * 14 - 4);
    EXPECT_EQ(canvas.TextCharacterExtra(), 2);
    // Without spacing the text has no extra, whatever the canvas held.
    engine.DrawText(p, p, p, p, 0, "abc", TestFont(), 5, 0, 0, h, w);
    EXPECT_EQ(canvas.Last("TextOut")->charExtra, 0);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(canvas.TextCharacterExtra(), 2);
    double mw = 0, mh = 0;
    engine.MeasureText(mw, mh, "abc", TestFont(), 5, 0, 1);
    // MeasureText drops the trailing gap too, so 38 px come back as 9.5 mm, and it must also leave
    // the canvas's own extra at 2.
    EXPECT_DOUBLE_EQ(mw, 38 / 4.0);
    EXPECT_DOUBLE_EQ(mh, 5);
    EXPECT_EQ(canvas.TextCharacterExtra(), 2);
}

// The widths the fitting tried, in order.
std::vector<int> TriedWidths(const TRecordingCanvas& canvas)
{
    // Each recorded call carries the font in force when it was made, so the list shows both the
    // order of the trial widths and how many measurements the fitting cost.
    std::vector<int> out;
    for (const TCanvasCall* c : canvas.Find("TextExtent"))
        out.push_back(c->font.Width);
    return out;
}

// The search starts one pixel above the even share and stops at the first width that fits. A 10 mm
// box is 100 px for ten characters: 11 gives 110, too wide; 10 gives exactly 100, which counts as
// fitting. A spacing of 0.1 mm takes 1 px from each share, so it tries 10 and then 9. The 4 mm box
// has 40 px and goes from 5 to 4.
TEST_F(EngineTest, FitTextToBoxLowersTheWidthUntilTheTextFits)
{
    struct Case {
        TDoublePoint p2;
        double spacing;
        std::vector<int> tried;
        double charWidth;
        int escapement;
    } cases[] = {
        {DoublePoint(20, 10), 0, {11, 10}, 1.0, 0},
        {DoublePoint(20, 10), 0.1, {10, 9}, 0.9, 0},
        {DoublePoint(10, 20), 0, {11, 10}, 1.0, -900},
        {DoublePoint(14, 10), 0, {5, 4}, 0.4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        canvas.Clear();
        canvas.SetTextCharacterExtra(3);
        double cw = -1, fh = -1;
        const TDoublePoint p1 = DoublePoint(10, 10);
        // P1→P4 is the height side and must stand square to P1→P2. For the box along Y it
        // therefore runs along X, again 2 mm long, so all cases expect the same height.
        const TDoublePoint p4 = c.escapement == 0 ? DoublePoint(10, 12) : DoublePoint(8, 10);
        engine.FitTextToBox(p1, c.p2, p1, p4, "0123456789", TestFont(), c.spacing, cw, fh);
        EXPECT_EQ(TriedWidths(canvas), c.tried);
        EXPECT_DOUBLE_EQ(cw, c.charWidth);
        EXPECT_DOUBLE_EQ(fh, 2);
        // The canvas keeps the fitted font, but not the spacing.
        EXPECT_EQ(canvas.Font().Height, 20);
        // The last width tried is the one kept, and the returned character width is the same
        // figure in millimetres: 10 px / 10 = 1.0.
        EXPECT_EQ(canvas.Font().Width, c.tried.back());
        EXPECT_EQ(canvas.Font().Escapement, c.escapement);
        EXPECT_EQ(canvas.TextCharacterExtra(), 3);
    }
}

TEST_F(EngineTest, FitTextToBoxEdgeCases)
{
    double cw = -1, fh = -1;
    const TDoublePoint p1 = DoublePoint(10, 10);
    // An empty text gives width 0 and measures nothing.
    engine.FitTextToBox(p1, DoublePoint(20, 10), p1, DoublePoint(10, 12), "", TestFont(), 0, cw, fh);
    EXPECT_EQ(cw, 0);
    EXPECT_EQ(canvas.Count("TextExtent"), 0u);
    // A box too narrow for any width: 0, the natural width.
    canvas.Clear();
    // The box is 0.05 mm, half a pixel, for ten characters, so even a width of 1 px is too much.
    // Zero is then also what the font must hold.
    engine.FitTextToBox(p1, DoublePoint(10.05, 10), p1, DoublePoint(10, 12), "0123456789", TestFont(), 0.5, cw, fh);
    EXPECT_EQ(cw, 0);
    EXPECT_EQ(canvas.Font().Width, 0);
    // A huge box from a file costs a bounded number of measurements.
    canvas.Clear();
    // 1e9 mm is 1e10 px, more than a 32-bit integer holds, so the starting width has to be limited
    // before it becomes a font width.
    engine.FitTextToBox(p1, DoublePoint(1e9, 10), p1, DoublePoint(10, 12), "0123456789", TestFont(), 0, cw, fh);
    EXPECT_LE(canvas.Count("TextExtent"), 2u);
    canvas.Clear();
    // Here the spacing alone is 50000 px for each of 1000 characters. A search that walked down
    // pixel by pixel over a long range would break the limit of 80.
    engine.FitTextToBox(p1, DoublePoint(1e9, 10), p1, DoublePoint(10, 12), std::string(1000, 'x'), TestFont(), 5000,
                        cw, fh);
    EXPECT_LE(canvas.Count("TextExtent"), 80u);
}

// MakeTextPanelFont changes the canvas and hands back the former font and character extra; the
// caller keeps them and passes them to SetFont when the panel is done. Unlike DrawText, a positive
// angle gives a positive escapement here: pi / 2 becomes 900.
TEST_F(EngineTest, TextPanelFontIsGivenBackWithItsSpacing)
{
    canvas.SetTextCharacterExtra(1);
    // Set to opaque first, so that the transparent mode found later can only come from
    // MakeTextPanelFont.
    canvas.SetBkMode(OPAQUE);
    const TFont before = canvas.Font();
    const TSavedFont saved = engine.MakeTextPanelFont("Liberation Sans", fsBold | fsItalic, 3, 0.5, 0.2, pi / 2, 0,
                                                      clRed);
    EXPECT_EQ(saved.Font, before);
    EXPECT_EQ(saved.CharacterExtra, 1);
    const TFont& f = canvas.Font();
    EXPECT_EQ(f.Name, "Liberation Sans");
    EXPECT_EQ(f.Style, fsBold | fsItalic);
    EXPECT_EQ(f.Height, 30);
    EXPECT_EQ(f.Width, 5);
    EXPECT_EQ(f.Escapement, 900);
    EXPECT_EQ(f.Charset, 0);
    EXPECT_EQ(f.Color, clRed);
    EXPECT_EQ(canvas.TextCharacterExtra(), 2);
    EXPECT_EQ(canvas.BkMode(), TRANSPARENT);
    engine.SetFont(saved);
    EXPECT_EQ(canvas.Font(), before);
    EXPECT_EQ(canvas.TextCharacterExtra(), 1);
}

// DrawTextPanel writes with the font the canvas already holds, hence the height set directly. Code
// 0 centres, 1 means top or left, 2 bottom or right, and the unknown code 9 acts like 1. Centred,
// the 20 px line starts at 300 + (200 - 20) / 2 = 390; at the bottom it starts at 500 - 20 = 480.
TEST_F(EngineTest, TextPanelAlignment)
{
    canvas.Font().Height = 20;
    // Panel (10, 30)-(40, 10) mm: (100, 300)-(400, 500) px; one line of 20 px.
    const TDoublePoint p1 = DoublePoint(10, 30), p2 = DoublePoint(40, 30), p3 = DoublePoint(40, 10),
                       p4 = DoublePoint(10, 10);
    struct Case {
        uint8_t v, h;
        bool measured;
        int top;
        uint32_t flag;
    } cases[] = {
        {0, 0, true, 390, DT_CENTER}, {1, 1, false, 300, DT_LEFT}, {2, 2, true, 480, DT_RIGHT},
        {9, 9, false, 300, DT_LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.v) << " " << int(c.h));
        canvas.Clear();
        engine.DrawTextPanel(p1, p2, p3, p4, "Hello", c.v, c.h);
        const auto calls = canvas.Find("DrawText");
        ASSERT_EQ(calls.size(), c.measured ? 2u : 1u);
        // Centring and bottom alignment need the height of the wrapped text, so a DT_CALCRECT call
        // comes before the drawing one. Top alignment does without it.
        if (c.measured) {
            EXPECT_EQ(uint32_t(calls[0]->args[4]), c.flag | DT_WORDBREAK | DT_CALCRECT);
        }
        const TCanvasCall* draw = calls.back();
        EXPECT_EQ((std::vector<int>(draw->args.begin(), draw->args.begin() + 4)),
                  (std::vector<int>{100, c.top, 400, 500}));
        // DT_NOCLIP is masked out, so the drawing call may carry it or not; the alignment and word
        // break flags must match exactly.
        EXPECT_EQ(uint32_t(draw->args[4]) & ~uint32_t(DT_NOCLIP), c.flag | DT_WORDBREAK);
        // An upright panel must be drawn without touching the world transform; only a turned one
        // needs it.
        EXPECT_EQ(canvas.Count("SetWorldTransform") + canvas.Count("ModifyWorldTransform"), 0u);
    }
}

TEST_F(EngineTest, TextPanelTextEndsAtItsFirstZero)
{
    // The length 12 is given explicitly because a string built from the bare literal would already
    // end at the zero and leave nothing to test.
    engine.DrawTextPanel(DoublePoint(10, 30), DoublePoint(40, 30), DoublePoint(40, 10), DoublePoint(10, 10),
                         std::string("Shown\0hidden", 12), 1, 1);
    ASSERT_NE(canvas.Last("DrawText"), nullptr);
    EXPECT_EQ(canvas.Last("DrawText")->text, "Shown");
}

// The panel is 30 mm along a base line rising 30 degrees and 20 mm square to it, downwards from
// P1; P3 completes the parallelogram.
TEST_F(EngineTest, TurnedTextPanelFollowsItsBaseLine)
{
    canvas.Font().Height = 20;
    const double a = pi / 6;
    const TDoublePoint p1 = DoublePoint(10, 10);
    const TDoublePoint p2 = DoublePoint(10 + 30 * std::cos(a), 10 + 30 * std::sin(a));
    const TDoublePoint p4 = DoublePoint(10 + 20 * std::sin(a), 10 - 20 * std::cos(a));
    const TDoublePoint p3 = DoublePoint(p2.X + p4.X - p1.X, p2.Y + p4.Y - p1.Y);
    engine.DrawTextPanel(p1, p2, p3, p4, "Hello", 1, 1);
    const TCanvasCall* draw = canvas.Last("DrawText");
    ASSERT_NE(draw, nullptr);
    // Drawn upright in a turned space: 300 × 200 px.
    EXPECT_NEAR(draw->args[2] - draw->args[0], 300, 1);
    EXPECT_NEAR(draw->args[3] - draw->args[1], 200, 1);
    // The turn maps the upright panel back onto the page: the device angle
    // of P1→P2 is -30 degrees (Y down).
    const XFORM& xf = draw->transform;
    EXPECT_NEAR(xf.eM11, std::cos(a), 1e-6);
    EXPECT_NEAR(xf.eM12, -std::sin(a), 1e-6);
    // With no offset the transform is a pure turn about the device origin, so the rectangle itself
    // has to hold P1 turned back: about (-163, 483) for the page position (100, 500).
    EXPECT_NEAR(xf.eDx, 0, 1e-6);
    const double x = draw->args[0], y = draw->args[1];
    // Points multiply the matrix from the left as a row, so x' takes eM11 and eM21. The tolerance
    // of 1 px allows for the rectangle's rounding to whole pixels.
    EXPECT_NEAR(x * xf.eM11 + y * xf.eM21, 100, 1);
    EXPECT_NEAR(x * xf.eM12 + y * xf.eM22, 500, 1);
    // The turn has to be taken back after the call, or whatever is drawn next would be turned as
    // well.
    EXPECT_EQ(canvas.WorldTransform(), XFORM{});
}

TEST_F(EngineTest, CenteredText)
{
    const TDoublePoint p = DoublePoint(20, 20);
    engine.DrawCenteredText(p, clGreen, "abcde", "Tahoma", 4);
    const TCanvasCall* out = canvas.Last("TextOut");
    ASSERT_NE(out, nullptr);
    // 40 px cell, 20 px characters: 100 × 40 centred on (200, 400).
    EXPECT_EQ(out->args, (std::vector<int>{150, 380}));
    EXPECT_EQ(out->font.Name, "Tahoma");
    EXPECT_EQ(out->font.Height, 40);
    EXPECT_EQ(out->font.Color, clGreen);
    EXPECT_EQ(out->brush.Style, bsClear);
}

// A panel or a centred text so far off the page that its device places
// are held at the ends of the integer range (a panel scaled by 1.25e8): the
// text is placed there, at the end, not wrapped round to the other.
TEST_F(EngineTest, TextFarOffThePageStaysAtTheEndOfTheRange)
{
    canvas.Font().Height = 20;
    // 1e12 mm is 1e13 px, so both edges of the panel are held at the same end and its height
    // becomes 0. Y is flipped, so far up means INT32_MIN. Taking the 20 px line off that end would
    // wrap round, and at the other end the text, being taller than the panel, still starts at the
    // panel's top.
    struct Case {
        const char* Name;
        double Y; // mm, the panel 20 mm high from there up
        uint8_t Vertical;
        int Top;
    };
    const Case cases[] = {
        {"above, centred", 1e12, 0, INT32_MIN},
        {"above, at the bottom", 1e12, 2, INT32_MIN},
        {"below, centred", -1e12, 0, INT32_MAX},
        {"below, at the bottom", -1e12, 2, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        canvas.Clear();
        engine.DrawTextPanel(DoublePoint(10, c.Y + 20), DoublePoint(40, c.Y + 20), DoublePoint(40, c.Y),
                             DoublePoint(10, c.Y), "Hello", c.Vertical, 1);
        const TCanvasCall* draw = canvas.Last("DrawText");
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ((std::vector<int>(draw->args.begin(), draw->args.begin() + 4)),
                  (std::vector<int>{100, c.Top, 400, c.Top}));
    }
    // 100 × 40 px centred on its point: at the low end it starts there, at
    // the high end half its size before it.
    const struct {
        // X and Y get opposite signs so that the flip sends both to the same end. Half the size,
        // 50 and 20 px, can be taken off at INT32_MAX, but at INT32_MIN it has to stop at the
        // limit.
        double Far;
        std::vector<int> At;
    } centred[] = {{-1e12, {INT32_MIN, INT32_MIN}}, {1e12, {INT32_MAX - 50, INT32_MAX - 20}}};
    for (const auto& c : centred) {
        SCOPED_TRACE(c.Far);
        canvas.Clear();
        engine.DrawCenteredText(DoublePoint(c.Far, -c.Far), clGreen, "abcde", "Tahoma", 4);
        const TCanvasCall* out = canvas.Last("TextOut");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->args, c.At);
    }
}

// ---- pixels ---------------------------------------------------------------------------------

int DarkPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    // QRect's bottom and right are the last row and column inside it, hence the inclusive loops.
    // The area must lie within the image. The limit of 160 also counts the darker part of smoothed
    // edges.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                ++n;
    return n;
}

TEST(DrawEngineTextPixels, TextAppearsWhereTheRecordingSaysAndTurnsWithItsAngle)
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TQtCanvas canvas(image);
        TQVDrawEngine engine;
        engine.SetCanvas(canvas);
        InstallMapping(engine, 10, 300);
        TFont font = TestFont();
        int h = 0, w = 0;
        const TDoublePoint p = DoublePoint(2, 28); // (20, 20) px
        engine.DrawText(p, p, p, p, 0, "HHHHHH", font, 2, 0, 0, h, w);
        EXPECT_NEAR(h, 20, 2);
        EXPECT_GT(w, 40);
        // Turned a quarter clockwise (escapement -900): reads downwards from (250, 20).
        const TDoublePoint q = DoublePoint(25, 28);
        // This overwrites h and w. The first area checked below uses them as well, which works
        // because both calls draw the same string at the same size.
        engine.DrawText(q, q, q, q, pi / 2, "HHHHHH", font, 2, 0, 0, h, w);
        // Painting has to be ended before the image is read.
        canvas.EndPaint();
        EXPECT_GT(DarkPixels(image, QRect(20, 20, w, h)), 50);
        EXPECT_EQ(DarkPixels(image, QRect(20, 45, 200, 30)), 0);
        // Turned a quarter clockwise, the cell lies to the left of its origin: a 20 px cell from x
        // = 250 covers about 230 to 250, and nothing may show from 252 on.
        EXPECT_GT(DarkPixels(image, QRect(230, 20, 21, w)), 50);
        EXPECT_EQ(DarkPixels(image, QRect(252, 10, 40, 200)), 0);
    }
}

// Drawing the same label a second time must take the first one off again exactly, so a label can
// be removed without repainting what is under it. The background is a mixed colour, which also
// shows errors in a single channel.
TEST(DrawEngineTextPixels, CalibrationLabelTwiceLeavesTheCanvasAsItWas)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    const QImage before = image.copy();
    TQtCanvas canvas(image);
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    engine.DrawCalibrateLabel(DoublePoint(20, 20), clLime, "100 mm", "Tahoma", 8);
    canvas.EndPaint();
    // Without this check the test would also pass if the label drew nothing at all.
    EXPECT_NE(image, before);
    engine.DrawCalibrateLabel(DoublePoint(20, 20), clLime, "100 mm", "Tahoma", 8);
    canvas.EndPaint();
    EXPECT_EQ(image, before);
}

TEST(DrawEngineTextPixels, PanelTextIsWrappedAndCentred)
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(image);
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    InstallMapping(engine, 10, 300);
    // The font has to be set before DrawTextPanel and given back after it. 1.6 mm gives a 16 px
    // cell.
    const TSavedFont saved = engine.MakeTextPanelFont("DejaVu Sans", 0, 1.6, 0, 0, 0, 1, clBlack);
    // Panel (5, 25)-(15, 5) mm: (50, 50)-(150, 250) px, three words that cannot share a line.
    engine.DrawTextPanel(DoublePoint(5, 25), DoublePoint(15, 25), DoublePoint(15, 5), DoublePoint(5, 5),
                         "Wwwwww Mmmmmm Wwwwww", 0, 0);
    engine.SetFont(saved);
    canvas.EndPaint();
    // Three lines centred in the panel, each word centred across it.
    int top = 300, bottom = -1, left = 300, right = -1;
    // Finds the box around the dark pixels. The limits start inverted, so bottom stays -1 if
    // nothing was drawn, and the assertion after the loop stops the test before it judges a
    // meaningless box.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0);
    EXPECT_NEAR((top + bottom) / 2.0, 150, 6);
    // Three lines put the first and last two line steps apart, so the ink spans at least 28 px,
    // which a single 16 px line could not reach. The upper limit of 66 px rules out a further line
    // step.
    EXPECT_GE(bottom - top, 2 * 14);
    EXPECT_LE(bottom - top, 3 * 22);
    EXPECT_NEAR((left + right) / 2.0, 100, 4);
    EXPECT_LE(right - left, 100);
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

// Only the time is judged here, for all three sizes together. They come to 1e5, 1e7 and 1e13 px,
// the last beyond a 32-bit integer, and every text call has to cope with them.
TEST(DrawEngineTextPixels, HugeTextFromAFileDoesNotStall)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(image);
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    InstallMapping(engine, 10, 300);
    const auto start = std::chrono::steady_clock::now();
    int h = 0, w = 0;
    // The origin lies about 50000 px off the image, to the left and above.
    const TDoublePoint p = DoublePoint(-5000, 5000);
    for (double mm : {1e4, 1e6, 1e12}) {
        engine.DrawText(p, p, p, p, 0.3, "Huge text", TestFont(), mm, 0, 0, h, w);
        double mw = 0, mh = 0;
        engine.MeasureText(mw, mh, "Huge text", TestFont(), mm, mm / 3, 0);
        engine.DrawCenteredText(p, clBlack, "Huge", "DejaVu Sans", mm);
        // Each round gives the font back, so the next size does not start from the huge font of
        // the one before.
        const TSavedFont saved = engine.MakeTextPanelFont("DejaVu Sans", 0, mm, 0, 0, 0, 1, clBlack);
        engine.DrawTextPanel(DoublePoint(0, 30), DoublePoint(40, 30), DoublePoint(40, 0), DoublePoint(0, 0),
                             "Huge panel text", 0, 0);
        engine.SetFont(saved);
    }
    canvas.EndPaint();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
}

} // namespace
} // namespace orvane::test
