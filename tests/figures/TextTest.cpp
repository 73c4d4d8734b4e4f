// The single-line text figure: creation through the text tool, the box that
// follows the measured text, drawing (plain, outlined, rubber band, too
// small), hit tests, handles and the spacing handle, transforms, text
// attributes, replacement, popup commands, the record with its older tags and
// hostile input, and the outline tracing behind the conversion to curves.

#include "tests/support/FakeDrawing.h"
#include "TestFigures.h"

#include "figures/FigureRecord.h"
#include "figures/Polyline.h"
#include "figures/Text.h"
#include "platform/Dialogs.h"
#include "platform/RecordingCanvas.h"
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace orvane::test {
namespace {

using std::numbers::pi;

// Failures are reported at the lines in here and not at the caller, so the loops that use it set a
// trace naming their case. The tolerance absorbs the rounding between pixels and millimetres.
void ExpectNear(const TDoublePoint& p, double x, double y, double tolerance = 1e-9)
{
    EXPECT_NEAR(p.X, x, tolerance);
    EXPECT_NEAR(p.Y, y, tolerance);
}

// The drawing's engine on a recording canvas: its synthetic metrics make a
// cell of H pixels for a height of H and characters H / 2 wide (plus the
// character extra), so with 4 pixels per millimetre a 5 mm text is 20 pixels
// high and 10 pixels (2.5 mm) per character.
class TextOnRecorder : public ::testing::Test {
protected:
    // Declared first, hence built before the drawing and destroyed after it: the box maker it
    // installs is in place as long as the drawing and its figures exist.
    PrimitiveGuard guard;
    FakeDrawing drawing;
    TRecordingCanvas recorder{TSize{FakeDrawing::ImageWidth, FakeDrawing::ImageHeight}};

    // Measuring and drawing both go through the recorder from here on, which makes the sizes in
    // these tests computable by hand.
    TextOnRecorder() { drawing.engine.SetCanvas(recorder); }

    // A character width of 0 means the font's natural width. The text is measured during Create,
    // so changes to the drawing's orientation must come before this call. The drawing keeps the
    // figure and the caller gets a borrowed pointer.
    TText* AddText(const std::string& text, double x, double y, double height = 5, double charWidth = 0)
    {
        return drawing.Add(TText::Create(text, DoublePoint(x, y),
                                         {height, charWidth, "DejaVu Sans", 0, 0x0000FF},
                                         {drawing.LayerAt(0), true, &drawing}));
    }
};

// ---- creation -------------------------------------------------------------------------------

TEST_F(TextOnRecorder, CreateMeasuresTheTextAndPlacesTheCorners)
{
    struct Case {
        const char* name;
        TVertZero vert;
        THorzZero horz;
        std::string text;
        double charWidth;
        TDoublePoint p2, p3, p4;
    };
    // The first corner is the given point, the second lies along the text, and the third and
    // fourth lie one text height below on the page. Three characters of 2.5 mm reach from 10 to
    // 17.5, or to 2.5 when x grows to the left. The 5 mm height leads to 45 with y up and to 55
    // with y down. Four characters of 2 mm end at 18.
    const Case cases[] = {
        {"y up, x right", vzBottom, hzLeft, "abc", 0, DoublePoint(17.5, 50), DoublePoint(17.5, 45),
         DoublePoint(10, 45)},
        {"y down", vzTop, hzLeft, "abc", 0, DoublePoint(17.5, 50), DoublePoint(17.5, 55), DoublePoint(10, 55)},
        {"x left", vzBottom, hzRight, "abc", 0, DoublePoint(2.5, 50), DoublePoint(2.5, 45), DoublePoint(10, 45)},
        // 2 mm characters: 8 pixels each.
        {"character width", vzBottom, hzLeft, "abcd", 2, DoublePoint(18, 50), DoublePoint(18, 45),
         DoublePoint(10, 45)},
        // Multi-byte characters count once.
        {"two-byte characters", vzBottom, hzLeft, "\xC3\xA4\xC3\xB6", 0, DoublePoint(15, 50),
         DoublePoint(15, 45), DoublePoint(10, 45)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawing.verticalZero = c.vert;
        drawing.horizontalZero = c.horz;
        TText* t = AddText(c.text, 10, 50, 5, c.charWidth);
        EXPECT_EQ(t->PenColor, 0x0000FF);
        EXPECT_EQ(t->Font.Color, 0x0000FF);
        EXPECT_EQ(t->Font.Name, "DejaVu Sans");
        EXPECT_EQ(t->PointCount, 4);
        // A new text stays marked although Create has measured it, so the first drawing fits the
        // box again.
        EXPECT_TRUE(t->ShapeChanged);
        ExpectNear(t->GetPointAt(1), 10, 50);
        ExpectNear(t->GetPointAt(2), c.p2.X, c.p2.Y);
        ExpectNear(t->GetPointAt(3), c.p3.X, c.p3.Y);
        ExpectNear(t->GetPointAt(4), c.p4.X, c.p4.Y);
        // The base points must match the corners from the start, because turning works from them.
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(t->GetBasePoint(i), t->GetPointAt(i));
    }
}

TEST(TextCreation, WithoutADrawingOrTooSmallTheCornersStayOnTheOrigin)
{
    // There is no drawing and so no engine to measure with.
    auto loose =
        TText::Create("abc", DoublePoint(3, 4), {5, 0, "DejaVu Sans", 0, 0}, {nullptr, true, nullptr});
    FakeDrawing drawing;
    // 0.5 mm is 2 pixels: under 4, not measured.
    auto tiny =
        TText::Create("abc", DoublePoint(3, 4), {0.5, 0, "DejaVu Sans", 0, 0}, {nullptr, true, &drawing});
    for (TText* t : {loose.get(), tiny.get()}) {
        EXPECT_EQ(t->MeasuredWidth, 0);
        EXPECT_EQ(t->MeasuredHeight, 0);
        // Compared exactly, since an unmeasured text has its corners copied from the origin and
        // not computed.
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(t->GetPointAt(i), DoublePoint(3, 4));
    }
}

TEST_F(TextOnRecorder, TextToolAsksForTheTextAndTakesTheDrawingsFont)
{
    drawing.font.Name = "Liberation Serif";
    drawing.font.Charset = 238;
    drawing.font.Color = 0x00AA00;
    drawing.font.Style = fsBold | fsUnderline;

    const TFigureClass& cls = TText::Class();
    auto tracer = cls.CreateTracer(20, 30);
    ASSERT_NE(tracer, nullptr);
    // The tracer belongs to no drawing yet. CreateFromTracer supplies the layer and the drawing,
    // and takes the place of the click from it.
    EXPECT_FALSE(tracer->InDrawing);
    EXPECT_EQ(tracer->Layer, nullptr);
    EXPECT_EQ(tracer->Drawing, nullptr);
    EXPECT_EQ(static_cast<TText&>(*tracer).Height, 1);
    EXPECT_TRUE(tracer->TraceClick(1, 20, 30)); // one click places the text

    struct Case {
        const char* name;
        bool ok;
        std::string typed;
    };
    // An empty answer confirmed with OK still makes a figure. Only Cancel gives none, so the two
    // must not be told apart by the text.
    const Case cases[] = {{"OK", true, "Hello"}, {"OK with nothing typed", true, ""}, {"Cancel", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = std::make_unique<TScriptedDialogs>();
        TScriptedDialogs& dialogs = *script;
        if (c.ok)
            dialogs.AnswerText(TScriptedDialogs::dkInput, c.typed);
        else
            dialogs.AnswerCancel(TScriptedDialogs::dkInput);
        // The script moves into the override, which is why the reference was taken first. The
        // override lives for one pass of the loop, so each case starts with an empty call log.
        TDialogsOverride override(std::move(script));
        auto figure = cls.CreateFromTracer(&drawing, drawing.LayerAt(1), *tracer);
        ASSERT_EQ(dialogs.Calls().size(), 1u);
        EXPECT_EQ(dialogs.Calls()[0].Caption, "Text Tool");
        EXPECT_EQ(dialogs.Calls()[0].Text, "Enter Text");
        EXPECT_EQ(dialogs.Calls()[0].Value, "");
        if (!c.ok) {
            EXPECT_EQ(figure, nullptr);
            continue;
        }
        auto* t = dynamic_cast<TText*>(figure.get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Text, c.typed);
        EXPECT_TRUE(t->InDrawing);
        EXPECT_EQ(t->Layer, drawing.LayerAt(1));
        EXPECT_EQ(t->Height, drawing.DefaultTextHeight());
        EXPECT_EQ(t->CharWidth, 0);
        EXPECT_EQ(t->Font.Name, "Liberation Serif");
        EXPECT_EQ(t->Font.Charset, 238);
        EXPECT_EQ(t->Font.Color, 0x00AA00);
        EXPECT_EQ(t->PenColor, 0x00AA00);
        EXPECT_EQ(t->Font.Style, fsBold | fsUnderline);
        ExpectNear(t->GetPointAt(1), 20, 30);
        // At 2.5 mm a character, "Hello" ends at 32.5, and the empty text has its second corner on
        // its first.
        ExpectNear(t->GetPointAt(2), 20 + 2.5 * double(c.typed.size()), 30);
    }
    // Without a drawing there are no defaults to place a text with.
    EXPECT_EQ(cls.CreateFromTracer(nullptr, nullptr, *tracer), nullptr);
}

TEST_F(TextOnRecorder, EditStoresTheNewTextOnOk)
{
    TText* t = AddText("old", 0, 50);
    // Create leaves the mark set; it is cleared so that only Edit can raise it.
    t->ShapeChanged = false;
    {
        auto script = std::make_unique<TScriptedDialogs>();
        TScriptedDialogs& dialogs = *script;
        dialogs.AnswerCancel(TScriptedDialogs::dkInput);
        // The enclosing block ends this override before the next script is installed.
        TDialogsOverride override(std::move(script));
        EXPECT_EQ(t->Edit(), 0);
        EXPECT_EQ(t->Text, "old");
        EXPECT_FALSE(t->ShapeChanged);
        ASSERT_EQ(dialogs.Calls().size(), 1u);
        EXPECT_EQ(dialogs.Calls()[0].Caption, "Text Tool");
        EXPECT_EQ(dialogs.Calls()[0].Text, "Enter New Text");
        // The present text is offered as the starting value of the input.
        EXPECT_EQ(dialogs.Calls()[0].Value, "old");
    }
    auto script = std::make_unique<TScriptedDialogs>();
    script->AnswerText(TScriptedDialogs::dkInput, "new text");
    TDialogsOverride override(std::move(script));
    EXPECT_EQ(t->Edit(), 1);
    EXPECT_EQ(t->Text, "new text");
    EXPECT_TRUE(t->ShapeChanged);
}

// ---- drawing --------------------------------------------------------------------------------

TEST_F(TextOnRecorder, DrawingDrawsTheTextAndFitsTheBoxToIt)
{
    TText* t = AddText("ab", 10, 50);
    t->Text = "abcd"; // edited: the box follows at the next drawing
    t->Spacing = 1;   // 4 pixels after every character
    t->Draw(drawing.engine, false);

    const TCanvasCall* out = recorder.Last("TextOut");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->text, "abcd");
    // The top left corner in pixels: 10 * 4 = 40 across, and (10, 50) lies on row 100 from the
    // top.
    EXPECT_EQ(out->args, (std::vector<int>{40, 100}));
    EXPECT_EQ(out->font.Height, 20);
    EXPECT_EQ(out->font.Color, 0x0000FF);
    EXPECT_EQ(out->font.Escapement, 0);
    // The spacing of 1 mm reaches the canvas as 4 extra pixels per character.
    EXPECT_EQ(out->charExtra, 4);
    EXPECT_EQ(out->pen.Mode, pmCopy);
    EXPECT_EQ(recorder.Count("BeginPath"), 0u);

    // 4 × 14 pixels less the last spacing: 52 pixels, 13 mm.
    EXPECT_FALSE(t->ShapeChanged);
    // The spacing after the last character is not part of the box, so the width ends with the last
    // glyph cell.
    EXPECT_NEAR(t->MeasuredWidth, 13, 1e-9);
    EXPECT_NEAR(t->MeasuredHeight, 5, 1e-9);
    ExpectNear(t->GetPointAt(2), 23, 50);
    ExpectNear(t->GetPointAt(3), 23, 45);
    ExpectNear(t->GetPointAt(4), 10, 45);
    // The base points follow the refitted corners; otherwise a later turn would start from the
    // old, shorter box.
    EXPECT_EQ(t->GetBasePoint(3), t->GetPointAt(3));
    EXPECT_EQ(TDoublePoint(t->RotationCentre), DoublePoint(-1000, -1000));
    ASSERT_NE(t->RgnHandle, 0u);
    TRect box;
    GetRgnBox(t->RgnHandle, box);
    EXPECT_EQ(box.Left, 40);
    EXPECT_EQ(box.Top, 100);
    // The box covers 52 by 20 pixels from (40, 100), so its edges are 92 and 120. The limits are
    // one lower to allow for a region that leaves out its last pixel.
    EXPECT_GE(box.Right, 91);
    EXPECT_GE(box.Bottom, 119);
}

TEST_F(TextOnRecorder, ColourAngleAndCharacterWidthReachTheEngine)
{
    struct Case {
        const char* name;
        TColor penColor;
        bool grayed;
        double angle;
        bool naturalOnce;
        TColor expectedColour;
        int expectedEscapement;
        int expectedWidth;
    };
    // The width of 2 mm becomes 8 pixels, and a quarter turn becomes 900 because the font counts
    // in tenths of a degree. In the last row the width 0 asks for the natural width.
    const Case cases[] = {
        {"own colour", 0x112233, false, 0, false, 0x112233, 0, 8},
        {"layer's text colour", LayerDefaultColor, false, 0, false, 0x445566, 0, 8},
        {"grayed", 0x112233, true, 0, false, GrayedColor, 0, 8},
        // The view's y axis points down: the engine gets -Angle and turns the
        // font by +Angle, counter-clockwise on the page.
        {"turned a quarter", 0x112233, false, pi / 2, false, 0x112233, 900, 8},
        {"natural width once", 0x112233, false, 0, true, 0x112233, 0, 0},
    };
    drawing.LayerAt(0)->DefaultTextColor = 0x445566;
    // Set apart from the text colour, so that taking the layer's pen colour by mistake would show.
    drawing.LayerAt(0)->DefaultPenColor = 0x999999;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.Clear();
        TText* t = AddText("abc", 10, 50, 5, 2);
        t->PenColor = c.penColor;
        t->Angle = c.angle;
        t->NaturalWidthOnce = c.naturalOnce;
        t->Draw(drawing.engine, c.grayed);
        const TCanvasCall* out = recorder.Last("TextOut");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->font.Color, c.expectedColour);
        EXPECT_EQ(out->font.Escapement, c.expectedEscapement);
        EXPECT_EQ(out->font.Width, c.expectedWidth);
        // Drawing uses the flag up, so the next drawing is back at the set width.
        EXPECT_FALSE(t->NaturalWidthOnce);
        EXPECT_EQ(t->CharWidth, 2); // the setting stays; only one drawing ignores it
        EXPECT_EQ(t->Font.Color, 0x0000FF); // the figure's own font is not touched
    }
}

TEST_F(TextOnRecorder, TurnedTextTurnsCounterClockwiseOnThePageInEitherViewOrientation)
{
    struct Case {
        const char* name;
        bool yDown; // world y grows down the screen
        int escapement;
    };
    // The flipped view comes last because the replaced conversion is not put back inside the loop.
    const Case cases[] = {{"page y up", false, 900}, {"page y down", true, -900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.yDown)
            drawing.engine.OnConvertPoint = [](double& x, double& y, double&) {
                // Scales without turning y over, so world y and screen rows grow the same way. The
                // same angle then needs an escapement of the opposite sign.
                x *= FakeDrawing::Scale;
                y *= FakeDrawing::Scale;
            };
        recorder.Clear();
        TText* t = AddText("abc", 10, 50);
        t->Angle = pi / 2;
        t->Draw(drawing.engine, false);
        const TCanvasCall* out = recorder.Last("TextOut");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->font.Escapement, c.escapement);
        std::vector<TTextContour> contours;
        t->TraceOutline(contours); // the same direction for the outline
        const TCanvasCall* traced = recorder.Last("TextOut");
        ASSERT_NE(traced, nullptr);
        // Shows that this is the call made by the outline tracing and not the earlier drawing,
        // which ran outside a path.
        EXPECT_TRUE(traced->inPath);
        EXPECT_EQ(traced->font.Escapement, c.escapement);
    }
}

TEST_F(TextOnRecorder, TurnedTextGetsATurnedBox)
{
    TText* t = AddText("abcd", 10, 50); // 10 mm by 5 mm
    t->Angle = pi / 2;
    t->Draw(drawing.engine, false);
    // The upright sides (10, 0) and (0, -5) become (0, 10) and (5, 0) after a quarter turn. From
    // (10, 50) this gives (10, 60), (15, 60) and (15, 50).
    ExpectNear(t->GetPointAt(2), 10, 60);
    ExpectNear(t->GetPointAt(3), 15, 60);
    ExpectNear(t->GetPointAt(4), 15, 50);
}

TEST_F(TextOnRecorder, TooSmallOrEmptyTextsFallBackToTheEstimate)
{
    struct Case {
        const char* name;
        std::string text;
        double height;
        double width; // of the estimated box
    };
    // The estimate is 0.8 of the height per character, so a box exists even when the engine draws
    // nothing. Empty text has no width but keeps its height, and a height of zero gives zero both
    // ways.
    const Case cases[] = {
        // 0.5 mm: 2 pixels, not drawn; 3 characters × 0.5 × 0.8.
        {"under 4 pixels", "abc", 0.5, 1.2},
        {"empty text", "", 5, 0},
        {"zero height", "abc", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.Clear();
        TText* t = AddText("x", 10, 50, 5);
        // The text and height change after Create has measured the "x", so the box checked below
        // must come from this drawing.
        t->Text = c.text;
        t->Height = c.height;
        t->Draw(drawing.engine, false);
        // Checked for the small heights alone; the empty text has a height of 5 mm and is above
        // the drawing limit.
        if (c.height < 1) {
            EXPECT_EQ(recorder.Count("TextOut"), 0u);
        }
        EXPECT_TRUE(t->ShapeChanged); // stays marked until the text is drawn with an extent
        EXPECT_NEAR(t->MeasuredWidth, c.width, 1e-9);
        EXPECT_NEAR(t->MeasuredHeight, c.height, 1e-9);
        ExpectNear(t->GetPointAt(2), 10 + c.width, 50);
        ExpectNear(t->GetPointAt(4), 10, 50 - c.height);
    }
}

TEST_F(TextOnRecorder, RubberBandIsAnXorBoxAndNothingElse)
{
    auto tracer = TText::Class().CreateTracer(10, 50);
    // Moves the corner opposite the start, which gives the box an area to draw.
    tracer->SetPointAt(3, DoublePoint(20, 40));
    tracer->Draw(drawing.engine, false);
    EXPECT_EQ(recorder.Count("TextOut"), 0u);
    const TCanvasCall* polygon = recorder.Last("Polygon");
    ASSERT_NE(polygon, nullptr);
    // Drawing the same box a second time in this mode restores the pixels. The black brush leaves
    // the inside as it is, since XOR with 0 changes nothing.
    EXPECT_EQ(polygon->pen.Mode, pmXor);
    EXPECT_EQ(polygon->pen.Color, TracerColor);
    EXPECT_EQ(polygon->pen.Style, psDash);
    EXPECT_EQ(polygon->brush.Color, clBlack);
    EXPECT_EQ(polygon->brush.Style, bsSolid);
    // The rubber band takes no part in hit tests, so no region is made for it.
    EXPECT_EQ(tracer->RgnHandle, 0u);
}

TEST_F(TextOnRecorder, OutlinedTextIsAPathStrokedWithThePenAndFilledWithTheBrush)
{
    struct Case {
        const char* name;
        bool combined;
        int brushStyle;
        TBrushStyle expectedBrush;
    };
    // Brush codes that are not a plain style, such as -1 for unset and the gradient code 22, fall
    // back to a clear brush, so the path is only stroked. A combined text ignores the outline
    // setting.
    const Case cases[] = {
        {"solid fill", false, bsSolid, bsSolid},
        {"hatched", false, bsCross, bsCross},
        {"unset fill", false, -1, bsClear},
        {"gradient code", false, 22, bsClear},
        {"combined: plain text", true, bsSolid, bsSolid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.Clear();
        TText* t = AddText("abc", 10, 50);
        t->Outlined = true;
        t->Combined = c.combined;
        t->PenColor = 0x0000FF;
        t->PenWidth = 3;
        t->PenStyle = 2;
        t->BrushColor = 0x00FF00;
        t->BrushStyle = c.brushStyle;
        t->Draw(drawing.engine, false);
        if (c.combined) {
            // The search for "Path" covers both the start of a path and the call that strokes and
            // fills it.
            EXPECT_EQ(recorder.Ops().find("Path"), std::string::npos);
            continue;
        }
        EXPECT_NE(recorder.Ops().find("BeginPath"), std::string::npos);
        const TCanvasCall* out = recorder.Last("TextOut");
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(out->inPath);
        const TCanvasCall* fill = recorder.Last("StrokeAndFillPath");
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->pen.Color, 0x0000FF);
        // The pen width is not multiplied by the scale as the text height is: 3 stays 3.
        EXPECT_EQ(fill->pen.Width(), 3);
        EXPECT_EQ(fill->pen.Style, psDot);
        EXPECT_EQ(fill->brush.Color, 0x00FF00);
        EXPECT_EQ(fill->brush.Style, c.expectedBrush);
    }
}

// The figure on a real canvas: the glyphs land inside the box.
TEST(TextPixels, GlyphsAreDrawnInsideTheBox)
{
    FakeDrawing drawing;
    TText* t = drawing.Add(TText::Create("HHHH", DoublePoint(10, 50), {10, 0, "DejaVu Sans", 0, 0x0000FF},
                                         {drawing.LayerAt(0), true, &drawing}));
    t->Draw(drawing.engine, false);
    // The second drawing works from the box the first one fitted, and the glyphs of both must stay
    // inside it.
    t->Draw(drawing.engine, false);
    const TPoint a = FakeDrawing::Device(10, 50);
    // The third corner is the bottom right one on the page, so these two points enclose the text.
    const TPoint c = FakeDrawing::Device(t->GetPointAt(3).X, t->GetPointAt(3).Y);
    int inside = 0, outside = 0;
    for (int y = 0; y < FakeDrawing::ImageHeight; ++y) {
        for (int x = 0; x < FakeDrawing::ImageWidth; ++x) {
            const TColor p = drawing.Pixel(x, y);
            if (p == 0xFFFFFF)
                continue;
            if (x >= a.X && x <= c.X && y >= a.Y && y <= c.Y)
                ++inside;
            else
                ++outside;
        }
    }
    // Without this lower limit an empty image would pass the check for pixels outside the box.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(t->GetPointAt(2).X, 20); // four capitals of 10 mm are wider than 10 mm
}

// ---- hit tests and handles -------------------------------------------------------------------

TEST_F(TextOnRecorder, HitTestsTheEdgesAndTheDrawnArea)
{
    TText* t = AddText("abcd", 10, 50); // box (10, 45)-(20, 50)
    struct Case {
        const char* name;
        double x, y;
        bool beforeDrawing, afterDrawing;
    };
    // The edges count from the start because they are found from the corners. A point inside is
    // hit only once drawing has made the region, so that row alone changes between the two loops.
    const Case cases[] = {
        {"on the top edge", 15, 50, true, true},
        {"near the left edge", 10.2, 47, true, true},
        {"inside", 15, 47.5, false, true},
        {"outside", 25, 47.5, false, false},
        {"below", 15, 40, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t->HitTest(c.x, c.y), c.beforeDrawing);
    }
    t->Draw(drawing.engine, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t->HitTest(c.x, c.y), c.afterDrawing);
    }
}

TEST_F(TextOnRecorder, TheSpacingHandleIsTheRedMiddleOfTheFarSide)
{
    for (bool diagonal : {false, true}) {
        SCOPED_TRACE(diagonal ? "diagonal" : "with sides");
        TText* t = AddText("abcd", 10, 50);
        t->Diagonal = diagonal;
        t->Select();
        // Four corners and four side middles make 8, with the spacing handle standing in for the
        // middle of the far side. The diagonal setting drops the plain side handles but keeps the
        // spacing one: 4 + 1 = 5.
        ASSERT_EQ(t->Handles.size(), diagonal ? 5u : 8u);
        int spacing = 0;
        for (TModPoint* h : t->Handles) {
            if (h->Index == TText::SpacingHandleIndex) {
                ++spacing;
                EXPECT_EQ(h->Shape, 4);
                EXPECT_EQ(h->Color, 0x0000FF);
                EXPECT_EQ(h->Kind, hkBox);
                // The far side runs from (20, 50) to (20, 45), so its middle is at 47.5.
                ExpectNear(h->Point, 20, 47.5);
            } else {
                EXPECT_EQ(h->Color, HandleColor);
                EXPECT_EQ(h->Shape, 0);
            }
        }
        EXPECT_EQ(spacing, 1);
        t->Deselect();
    }
}

TEST_F(TextOnRecorder, DraggingTheSpacingHandleSpreadsTheCharacters)
{
    struct Case {
        const char* name;
        std::string text;
        double spacing;
        double widen; // mm the far side moves out
        double expected;
    };
    // The movement is shared among the gaps and not the characters. Four characters have three
    // gaps, so 6 mm adds 2 to the 0.5 there was, and -3 mm gives -1. With no gap to share it
    // among, the spacing becomes 0 instead of dividing by zero.
    const Case cases[] = {
        {"four characters", "abcd", 0.5, 6, 2.5},
        {"narrowed", "abcd", 0, -3, -1},
        {"one character", "a", 0.7, 6, 0},
        {"empty", "", 0.7, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TText* t = AddText("abcd", 10, 50);
        // Changed after the box was measured, so the short texts still start from the 10 mm box of
        // "abcd".
        t->Text = c.text;
        t->Spacing = c.spacing;
        t->Select();
        TModPoint* handle = nullptr;
        for (TModPoint* h : t->Handles)
            if (h->Index == TText::SpacingHandleIndex)
                handle = h;
        ASSERT_NE(handle, nullptr);
        auto copy = t->CreateDragCopy();
        ASSERT_NE(copy, nullptr);
        // Moves the far side of the drag copy out as the mouse would. The copy carries the new
        // box, and ApplyHandleDrag compares it with the text's own.
        copy->SetPointAt(2, DoublePoint(20 + c.widen, 50));
        copy->SetPointAt(3, DoublePoint(20 + c.widen, 45));
        const double height = t->Height;
        t->ApplyHandleDrag(&drawing, handle, copy.get(), 20 + c.widen, 47.5, 0);
        EXPECT_NEAR(t->Spacing, c.expected, 1e-9);
        EXPECT_EQ(t->Height, height);
        EXPECT_TRUE(t->ShapeChanged);
        t->Deselect();
    }
}

TEST_F(TextOnRecorder, DraggingACornerFitsHeightAndWidthToTheBox)
{
    TText* t = AddText("abcd", 10, 50);
    t->Select();
    TModPoint* corner = nullptr;
    for (TModPoint* h : t->Handles)
        if (h->Index == 5) // the far corner, P3
            corner = h;
    ASSERT_NE(corner, nullptr);
    auto copy = t->CreateDragCopy();
    // Stretches the copy to 20 mm by 8 mm while the first corner stays at (10, 50).
    copy->SetPointAt(2, DoublePoint(30, 50));
    copy->SetPointAt(3, DoublePoint(30, 42));
    copy->SetPointAt(4, DoublePoint(10, 42));
    t->ApplyHandleDrag(&drawing, corner, copy.get(), 30, 42, 0);
    EXPECT_NEAR(t->Height, 8, 1e-9);
    // 20 mm is 80 pixels for 4 characters: 20 pixels, 5 mm each.
    EXPECT_NEAR(t->CharWidth, 5, 1e-9);
    EXPECT_TRUE(t->ShapeChanged);
    t->Draw(drawing.engine, false);
    // The refitted text, drawn again, fills the dragged box: 4 * 5 = 20 mm across and 8 mm down
    // from (10, 50).
    ExpectNear(t->GetPointAt(3), 30, 42);

    // No drag copy (no box primitive to drag with): nothing is refitted.
    TText* other = AddText("abcd", 10, 20);
    other->Select();
    other->ApplyHandleDrag(&drawing, other->Handles.front(), nullptr, 40, 0, 0);
    // The corners must stay as well: (20, 15) is still 10 mm to the right of and 5 mm below the
    // origin.
    EXPECT_EQ(other->Height, 5);
    EXPECT_EQ(other->CharWidth, 0);
    ExpectNear(other->GetPointAt(3), 20, 15);
}

// ---- transforms -----------------------------------------------------------------------------

TEST_F(TextOnRecorder, TransformsKeepTheTextUpright)
{
    TText* t = AddText("abcd", 10, 50);
    t->Draw(drawing.engine, false);

    t->Move(5, -5);
    ExpectNear(t->GetPointAt(1), 15, 45);
    ExpectNear(t->GetPointAt(3), 25, 40);

    const TDoublePointArr before = t->GetPoints();
    // Mirroring would make the text unreadable, so the call leaves both the points and the angle
    // as they were.
    t->Mirror(DoublePoint(0, 0), DoublePoint(0, 10));
    EXPECT_EQ(t->GetPoints(), before);
    EXPECT_EQ(t->Angle, 0);

    t->Rotate(DoublePoint(15, 45), pi / 6);
    EXPECT_NEAR(t->Angle, pi / 6, 1e-12);
    // The two turns add up to 60 degrees. Working from the base points keeps rounding errors from
    // piling up over repeated turns about one centre.
    t->Rotate(DoublePoint(15, 45), pi / 6); // the same centre: from the base points
    EXPECT_NEAR(t->Angle, pi / 3, 1e-12);

    // An empty text without a drawing has its four corners on one point, so there is no first side
    // to read an angle from. The turn is then added to the stored angle: 0.25 + 0.5.
    auto fresh = TText::Create("", DoublePoint(1, 1), {5, 0, "DejaVu Sans", 0, 0}, {nullptr, true, nullptr});
    fresh->Angle = 0.25;
    fresh->Rotate(DoublePoint(0, 0), 0.5); // no direction to read: turned by the angle
    EXPECT_NEAR(fresh->Angle, 0.75, 1e-12);
}

TEST_F(TextOnRecorder, ScalingFitsTheTextToTheScaledBox)
{
    TText* t = AddText("abcd", 10, 50); // 10 × 5 mm
    t->Draw(drawing.engine, false);
    // The box grows from 10 by 5 to 20 by 7.5 mm. Unequal factors change the proportions, so the
    // natural width gives way to a fitted one of 20 / 4 = 5 mm.
    t->Scale(DoublePoint(10, 50), 2, 1.5);
    EXPECT_NEAR(t->Height, 7.5, 1e-9);
    EXPECT_NEAR(t->CharWidth, 5, 1e-9); // 80 pixels for 4 characters
    EXPECT_TRUE(t->ShapeChanged);

    // Without a drawing only the corners scale.
    auto loose =
        TText::Create("abcd", DoublePoint(0, 0), {5, 1, "DejaVu Sans", 0, 0}, {nullptr, true, nullptr});
    // Set by hand because without a drawing the corners all lie on the origin, where scaling would
    // show nothing.
    loose->SetPointAt(2, DoublePoint(10, 0));
    loose->Scale(DoublePoint(0, 0), 3, 3);
    EXPECT_EQ(loose->Height, 5);
    EXPECT_EQ(loose->CharWidth, 1);
    ExpectNear(loose->GetPointAt(2), 30, 0);
}

// The same scale both ways grows the text's measures alike, measuring
// nothing: a natural width stays natural and the text drawn afterwards fills
// the scaled box. Scaling down, then up again, gives back the text it was.
TEST_F(TextOnRecorder, EvenScalingGrowsTheTextWithoutMeasuringIt)
{
    struct Case {
        const char* name;
        double charWidth, spacing, factor;
    };
    // In the last row the text is 4 * 11 - 1 = 43 pixels wide before scaling. Afterwards its cells
    // are 30 pixels with 3 extra, and 4 * 33 - 3 = 129 is three times 43, so the redrawn text
    // meets the scaled box.
    const Case cases[] = {
        {"natural width, doubled", 0, 0, 2},
        {"given width and spacing, halved", 2, 0.5, 0.5},
        {"natural width with spacing, tripled", 0, 0.25, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TText* t = AddText("abcd", 10, 50, 5, c.charWidth);
        t->Spacing = c.spacing;
        t->Draw(drawing.engine, false);
        recorder.Clear();
        // Measuring calls are logged only while this is on. Without it the count of zero below
        // would hold whatever Scale did.
        recorder.SetLogQueries(true);
        t->Scale(DoublePoint(10, 50), c.factor, c.factor);
        EXPECT_EQ(recorder.Count("TextExtent"), 0u);
        recorder.SetLogQueries(false);
        EXPECT_DOUBLE_EQ(t->Height, 5 * c.factor);
        EXPECT_DOUBLE_EQ(t->CharWidth, c.charWidth * c.factor);
        EXPECT_DOUBLE_EQ(t->Spacing, c.spacing * c.factor);
        EXPECT_TRUE(t->ShapeChanged);
        // Kept before drawing, because drawing fits the corners to the text again. Equal points
        // afterwards mean that the scaled measures and the scaled box agree.
        const TDoublePointArr scaled = t->GetPoints();
        t->Draw(drawing.engine, false);
        for (int i = 1; i <= 4; ++i)
            ExpectNear(t->GetPointAt(i), scaled[size_t(i - 1)].X, scaled[size_t(i - 1)].Y);

        // The factor 1 / 3 is not exact in binary, so the way back is compared with a tolerance.
        t->Scale(DoublePoint(10, 50), 1 / c.factor, 1 / c.factor);
        EXPECT_DOUBLE_EQ(t->Height, 5);
        EXPECT_DOUBLE_EQ(t->CharWidth, c.charWidth);
        EXPECT_NEAR(t->Spacing, c.spacing, 1e-12);
    }
}

TEST_F(TextOnRecorder, ExtentIsTheBoxOfTheCorners)
{
    TText* t = AddText("abcd", 10, 50);
    t->Angle = pi / 2;
    t->Draw(drawing.engine, false);
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    // The arguments come maxima first, then minima, x before y each time. Being all of one type
    // they can be swapped without the compiler noticing.
    t->GetExtent(maxX, maxY, minX, minY);
    EXPECT_NEAR(minX, 10, 1e-9);
    EXPECT_NEAR(maxX, 15, 1e-9);
    EXPECT_NEAR(minY, 50, 1e-9);
    EXPECT_NEAR(maxY, 60, 1e-9);
}

// ---- attributes, replacement, popup, clone --------------------------------------------------------

TEST(TextAttributes, EveryCodeSetsItsAttribute)
{
    struct Case {
        const char* name;
        uint8_t code;
        std::string text;
        double x;
        int value;
        bool flag;
        bool shapeChanged;
        // Run on a fresh text for each row, so no row sees what another one set.
        std::function<void(const TText&)> check;
    };
    // Numbers come in as doubles and are rounded: 161.4 gives charset 161. A charset outside a
    // byte, such as 300 or -1, becomes 0, and a height that is no number leaves the old 5. The
    // style mask 0xFF keeps the four known bits, which make 15. The rows for single styles start
    // from italic and change one bit.
    const Case cases[] = {
        {"6 text", 6, "new", 0, 0, false, true, [](const TText& t) { EXPECT_EQ(t.Text, "new"); }},
        {"7 face", 7, "Liberation Mono", 0, 0, false, true,
         [](const TText& t) { EXPECT_EQ(t.Font.Name, "Liberation Mono"); }},
        {"8 height", 8, "", 7.25, 0, false, true, [](const TText& t) { EXPECT_EQ(t.Height, 7.25); }},
        {"8 height no number", 8, "", std::nan(""), 0, false, true,
         [](const TText& t) { EXPECT_EQ(t.Height, 5); }},
        {"9 charset", 9, "", 161.4, 0, false, true, [](const TText& t) { EXPECT_EQ(t.Font.Charset, 161); }},
        {"9 charset out of range", 9, "", 300, 0, false, true,
         [](const TText& t) { EXPECT_EQ(t.Font.Charset, 0); }},
        {"9 charset negative", 9, "", -1, 0, false, true, [](const TText& t) { EXPECT_EQ(t.Font.Charset, 0); }},
        {"10 colour", 10, "", 255.6, 0, false, false, [](const TText& t) {
             // 255.6 rounds up to 256 instead of being cut to 255, and the pen and font colours
             // receive the same value.
             EXPECT_EQ(t.PenColor, 256);
             EXPECT_EQ(t.Font.Color, 256);
         }},
        {"11 style mask", 11, "", 0, 0xFF, false, true, [](const TText& t) { EXPECT_EQ(t.Font.Style, 15); }},
        {"12 bold on", 12, "", 0, 0, true, true,
         [](const TText& t) { EXPECT_EQ(t.Font.Style, fsBold | fsItalic); }},
        {"13 italic off", 13, "", 0, 0, false, true, [](const TText& t) { EXPECT_EQ(t.Font.Style, 0); }},
        {"14 underline on", 14, "", 0, 0, true, true,
         [](const TText& t) { EXPECT_EQ(t.Font.Style, fsItalic | fsUnderline); }},
        {"15 strike-out on", 15, "", 0, 0, true, true,
         [](const TText& t) { EXPECT_EQ(t.Font.Style, fsItalic | fsStrikeOut); }},
        {"99 unknown", 99, "x", 1, 1, true, false, [](const TText& t) {
             EXPECT_EQ(t.Text, "abc");
             EXPECT_EQ(t.Font.Style, fsItalic);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = TText::Create("abc", DoublePoint(0, 0), {5, 0, "DejaVu Sans", 0, 0x123456},
                               {nullptr, true, nullptr});
        // A style to start from, so that switching one on shows the others kept and switching
        // italic off has something to remove.
        t->Font.Style = fsItalic;
        t->ShapeChanged = false;
        EXPECT_TRUE(t->SetTextAttribute(c.code, c.text, c.x, c.value, c.flag));
        // The mark tells whether the box must be measured again. Colour does not affect it, while
        // a refused height or charset still raises it.
        EXPECT_EQ(t->ShapeChanged, c.shapeChanged);
        c.check(*t);
    }
}

TEST(TextAttributes, ReplaceTextReplacesTheFirstMatchWithoutRegardToCase)
{
    struct Case {
        std::string text, oldText, newText, expected;
    };
    // An exact occurrence decides whether anything is replaced, but the first match in any case is
    // what gets replaced. In "abc ABC" the exact "ABC" stands second, yet the "abc" before it
    // becomes "x". Case is ignored for letters beyond ASCII too, and an empty search text changes
    // nothing.
    const Case cases[] = {
        {"abc ABC", "ABC", "x", "x ABC"},
        {"abc ABC", "Abc", "x", "abc ABC"}, // no exact occurrence
        {"abc abc", "abc", "xyz", "xyz abc"},
        {"abc", "", "x", "abc"},
        {"Straße STRASSE straße", "straße", "road", "road STRASSE straße"},
        {"ÄBC äbc", "äbc", "-", "- äbc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.oldText);
        auto t =
            TText::Create(c.text, DoublePoint(0, 0), {5, 0, "DejaVu Sans", 0, 0}, {nullptr, true, nullptr});
        t->ReplaceText(c.oldText, c.newText);
        EXPECT_EQ(t->Text, c.expected);
    }
}

TEST(TextAttributes, PopupItemsAndTheirCommands)
{
    auto t = TText::Create("abc", DoublePoint(0, 0), {5, 2, "DejaVu Sans", 0, 0}, {nullptr, true, nullptr});
    t->Spacing = 1.5;
    // An item already in the menu shows that the text appends its own and does not start the list
    // over.
    TPopupItems menu{{"Other", 3}};
    int id = 10;
    t->AddPopupItems(menu, id);
    // Three items take the ids 10 to 12, and the id handed back is the next free one.
    EXPECT_EQ(id, 13);
    EXPECT_EQ(t->FirstPopupId(), 10);
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[1].Caption, "Aspect Ratio");
    EXPECT_EQ(menu[2].Caption, "Default Spacing");
    EXPECT_EQ(menu[3].Caption, "Outlined");
    EXPECT_EQ(menu[3].Tag, 12);
    EXPECT_FALSE(menu[3].Checked);

    t->ShapeChanged = false;
    // One below the first id, which belongs to some other item, so nothing may change.
    t->PopupItemClick(9);
    EXPECT_FALSE(t->ShapeChanged);
    t->PopupItemClick(10);
    EXPECT_EQ(t->CharWidth, 0);
    // Aspect Ratio clears the set width and also asks for the natural width at the next drawing.
    EXPECT_TRUE(t->NaturalWidthOnce);
    EXPECT_TRUE(t->ShapeChanged);
    t->PopupItemClick(11);
    EXPECT_EQ(t->Spacing, 0);
    t->PopupItemClick(12);
    EXPECT_TRUE(t->Outlined);
    // With the menu emptied the text's items start at index 0, so Outlined is menu[2]. The ids
    // continue from 13, which makes id - 1 = 15 the tag of that last item.
    menu.clear();
    t->AddPopupItems(menu, id);
    EXPECT_TRUE(menu[2].Checked);
    t->PopupItemClick(id - 1);
    EXPECT_FALSE(t->Outlined);
}

TEST_F(TextOnRecorder, CloneIsAnEqualTextWithItsOwnFont)
{
    TText* t = AddText("abcd", 10, 50, 5, 1.5);
    t->Draw(drawing.engine, false);
    // Turns the text so that the copy has a rotation angle and centre to take over besides its
    // corners.
    t->Rotate(DoublePoint(10, 50), 0.5);
    t->Spacing = 0.25;
    t->Font.Style = fsBold;
    t->Font.Charset = 204;
    t->PenColor = 0x00FF00;
    t->Outlined = true;
    t->PenWidth = 2;
    t->BrushStyle = 0;
    t->BrushColor = 0xABCDEF;
    auto clone = t->Clone();
    auto* c = dynamic_cast<TText*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text, "abcd");
    EXPECT_EQ(c->Height, 5);
    EXPECT_EQ(c->CharWidth, 1.5);
    EXPECT_EQ(c->Spacing, 0.25);
    EXPECT_EQ(c->Angle, t->Angle);
    EXPECT_EQ(c->Font.Style, fsBold);
    EXPECT_EQ(c->Font.Charset, 204);
    EXPECT_EQ(c->PenColor, 0x00FF00);
    EXPECT_EQ(c->RotationAngle(), t->RotationAngle());
    EXPECT_EQ(c->RotationCentre, t->RotationCentre);
    EXPECT_EQ(c->Layer, t->Layer);
    EXPECT_EQ(c->Drawing, t->Drawing);
    EXPECT_EQ(c->GetPoints(), t->GetPoints());
    // The outline setting, pen width and brush are not copied.
    EXPECT_FALSE(c->Outlined);
    EXPECT_NE(c->PenWidth, 2);
    EXPECT_NE(c->BrushColor, 0xABCDEF);
    // Changing the copy's font must leave the original alone, so the two cannot share one.
    c->Font.Name = "changed";
    EXPECT_EQ(t->Font.Name, "DejaVu Sans");
}

// ---- record ---------------------------------------------------------------------------------------

std::vector<uint8_t> ClassSection(const std::vector<uint8_t>& record)
{
    // The base part of a record ends with this marker and its zero byte; what follows is the class
    // section. The zero is added as a character so that it counts in the string's length and is
    // searched for as well.
    const std::string marker = std::string(FigureBaseEnd) + '\0';
    const auto at = std::search(record.begin(), record.end(), marker.begin(), marker.end());
    EXPECT_NE(at, record.end());
    return {at + std::ptrdiff_t(marker.size()), record.end()};
}

// Returns null when the reader gives no figure or one of another class, so the callers can assert
// on the result.
std::unique_ptr<TText> ReadText(const std::vector<uint8_t>& bytes, TDrawingServices* drawing = nullptr)
{
    TMemoryStream stream{std::span<const uint8_t>(bytes)};
    auto figure = ReadFigure(stream, nullptr, drawing, true);
    auto* text = dynamic_cast<TText*>(figure.get());
    if (!text)
        return nullptr;
    // Ownership passes from the base pointer to one of the derived type. Releasing first keeps the
    // figure from being deleted twice.
    figure.release();
    return std::unique_ptr<TText>(text);
}

// A text record whose class section is Section (base of a fresh text).
std::vector<uint8_t> RecordWithSection(const std::vector<uint8_t>& section, int points = 4)
{
    auto t = TText::Create("", DoublePoint(1, 2), {5, 0, "DejaVu Sans", 0, 0}, {nullptr, true, nullptr});
    // Changes the count without touching the points, which lets a caller write a base part that
    // does not have four corners.
    t->PointCount = points;
    TMemoryStream stream;
    // The qualified call writes the base part alone, so the caller's section can follow it in
    // place of the text's own.
    t->TFigure::SaveToStream(stream);
    auto bytes = stream.Bytes();
    std::vector<uint8_t> record(bytes.begin(), bytes.end());
    record.insert(record.end(), section.begin(), section.end());
    return record;
}

TEST(TextRecord, ClassSectionGoldenBytes)
{
    RegisterBaseFigureClasses();
    auto t = TText::Create("Hi", DoublePoint(0, 0), {2.5, 0, "Arial", 0, 0x0000FF}, {nullptr, true, nullptr});
    t->Font.Style = fsBold | fsUnderline;
    t->Outlined = true;
    t->BrushColor = 0x00FF00;
    t->BrushStyle = 0;
    t->Spacing = -0.5;
    t->CharWidth = 1;
    t->Angle = 0;
    // Strings end in a zero byte, and colours are stored lowest byte first, so 0x0000FF begins
    // with 0xFF. Only the styles that are set get a tag: bold and underline appear, italic and
    // strike-out leave no bytes. The order is part of the format checked here.
    const std::vector<uint8_t> expected = {
        180, 'H', 'i', 0,
        181, 'A', 'r', 'i', 'a', 'l', 0,
        21, 0xFF, 0, 0, 0,
        22, 0, 0xFF, 0, 0,
        221, 0, 0, 0, 0, 0, 0, 0x04, 0x40,    // 2.5
        222, 0, 0, 0, 0, 0, 0, 0xE0, 0xBF,    // -0.5
        223, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,    // 1
        224, 0, 0, 0, 0, 0, 0, 0, 0,          // 0
        90, 1,
        93, 1,
        94, 1,
        95, 0,
    };
    EXPECT_EQ(ClassSection(FigureRecordBytes(*t)), expected);
}

TEST(TextRecord, RoundTripKeepsEveryStoredField)
{
    RegisterBaseFigureClasses();
    FakeDrawing drawing;
    auto t = TText::Create("round trip", DoublePoint(3, 4), {6.5, 1.25, "Liberation Sans", 0, 0x102030},
                           {drawing.LayerAt(1), true, &drawing});
    t->Font.Style = fsItalic | fsStrikeOut;
    t->Spacing = 0.75;
    t->Angle = 0.3;
    t->Outlined = true;
    t->BrushColor = 0x405060;
    t->BrushStyle = 4;
    // Moves a corner off the measured box. The points read back must be the stored ones and not a
    // box worked out again from the text.
    t->SetPointAt(3, DoublePoint(9, -2));
    const auto bytes = FigureRecordBytes(*t);
    auto back = ReadText(bytes, &drawing);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Text, "round trip");
    EXPECT_EQ(back->Font.Name, "Liberation Sans");
    EXPECT_EQ(back->Font.Style, fsItalic | fsStrikeOut);
    EXPECT_EQ(back->PenColor, 0x102030);
    EXPECT_EQ(back->BrushColor, 0x405060);
    EXPECT_EQ(back->BrushStyle, 4);
    EXPECT_EQ(back->Height, 6.5);
    EXPECT_EQ(back->CharWidth, 1.25);
    EXPECT_EQ(back->Spacing, 0.75);
    EXPECT_EQ(back->Angle, 0.3);
    EXPECT_TRUE(back->Outlined);
    EXPECT_EQ(back->Layer, drawing.LayerAt(1));
    EXPECT_EQ(back->GetPoints(), t->GetPoints());
    // A text just read is marked, so its first drawing fits the box with the fonts at hand.
    EXPECT_TRUE(back->ShapeChanged);
    EXPECT_EQ(FigureRecordBytes(*back), bytes);
}

TEST(TextRecord, OlderTagsAndLenientStyleBytes)
{
    RegisterBaseFigureClasses();
    // Builds one property from its tag and a double. Shifting the bits out lowest byte first gives
    // the same bytes on a machine of either byte order.
    auto dbl = [](uint8_t tag, double v) {
        std::vector<uint8_t> out{tag};
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            out.push_back(uint8_t(bits >> (8 * i)));
        return out;
    };
    auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> section;
        std::function<void(const TText&)> check;
    };
    // Tag 20 counts tenths, so 35 is 3.5 mm. A positive tag 220 multiplies the height, 0.5 * 4 =
    // 2, and so has to follow the height in the section; a negative one is the width itself, -3
    // giving 3. Style tags count by being there, while the outline needs exactly 1. In the last
    // row the text after the unknown tags is read correctly only if each was skipped by its right
    // length.
    const Case cases[] = {
        {"tag 20: tenths of a millimetre", {20, 35, 0, 0, 0},
         [](const TText& t) { EXPECT_DOUBLE_EQ(t.Height, 3.5); }},
        {"tag 220: factor of the height", cat({dbl(221, 4), dbl(220, 0.5)}),
         [](const TText& t) { EXPECT_DOUBLE_EQ(t.CharWidth, 2); }},
        {"tag 220: negative is the width", dbl(220, -3), [](const TText& t) { EXPECT_DOUBLE_EQ(t.CharWidth, 3); }},
        {"style bytes of any value", {90, 0, 91, 7, 92, 0, 93, 2},
         [](const TText& t) { EXPECT_EQ(t.Font.Style, fsBold | fsItalic | fsStrikeOut | fsUnderline); }},
        {"outline only for 1", {94, 2}, [](const TText& t) { EXPECT_FALSE(t.Outlined); }},
        {"unknown tags skipped", cat({{25, 1, 2, 3, 4}, {150, 2, 0, 0, 0, 9, 9}, dbl(230, 1), {180, 'o', 'k', 0}}),
         [](const TText& t) { EXPECT_EQ(t.Text, "ok"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = ReadText(RecordWithSection(c.section));
        ASSERT_NE(t, nullptr);
        c.check(*t);
    }
}

TEST(TextRecord, HostileRecordsReadSafelyOrFailClearly)
{
    RegisterBaseFigureClasses();
    auto dbl = [](uint8_t tag, double v) {
        std::vector<uint8_t> out{tag};
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            out.push_back(uint8_t(bits >> (8 * i)));
        return out;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Values that are no number are not taken.
    for (double bad : {std::nan(""), inf, -inf}) {
        std::vector<uint8_t> section;
        // Covers the five properties that hold a double, from the older width factor to the angle.
        for (uint8_t tag : {220, 221, 222, 223, 224}) {
            auto d = dbl(tag, bad);
            section.insert(section.end(), d.begin(), d.end());
        }
        auto t = ReadText(RecordWithSection(section));
        ASSERT_NE(t, nullptr);
        // The figure being read starts at 0 and not at the 5 mm of the text that was saved, so a
        // refused value leaves 0.
        EXPECT_EQ(t->Height, 0);
        EXPECT_EQ(t->CharWidth, 0);
        EXPECT_EQ(t->Spacing, 0);
        EXPECT_EQ(t->Angle, 0);
    }
    {
        // A factor that overflows with the height gives no width either.
        std::vector<uint8_t> section = dbl(221, -1.5e145);
        auto factor = dbl(220, 1.2e199);
        section.insert(section.end(), factor.begin(), factor.end());
        auto t = ReadText(RecordWithSection(section));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->CharWidth, 0);
    }
    // Too few or too many points: always the four corners.
    for (int points : {0, 1, 3}) {
        SCOPED_TRACE(points);
        auto t = ReadText(RecordWithSection({}, points));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->PointCount, 4);
        EXPECT_EQ(t->Points.size(), 4u);
        EXPECT_EQ(t->BasePointCount(), 4u);
        // Turning and moving go through the points and the base points, so both lists must really
        // hold four entries by now.
        t->Rotate(DoublePoint(0, 0), 1);
        t->Move(1, 1);
    }
    {
        auto t = TText::Create("", DoublePoint(1, 2), {5, 0, "DejaVu Sans", 0, 0}, {nullptr, true, nullptr});
        for (int i = 5; i <= 9; ++i)
            t->SetPointAt(i, DoublePoint(i, i));
        // The count is raised to match the extra points, so that the record holds nine and the
        // reader has to drop five.
        t->PointCount = 9;
        auto back = ReadText(FigureRecordBytes(*t));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->PointCount, 4);
        EXPECT_EQ(back->Points.size(), 4u);
    }
    // Cut short inside the class section: the tagged stream's error.
    auto t = TText::Create("cut", DoublePoint(1, 2), {5, 0, "DejaVu Sans", 0, 0}, {nullptr, true, nullptr});
    auto bytes = FigureRecordBytes(*t);
    const size_t sectionSize = ClassSection(bytes).size();
    // Stops before the whole section is gone, so the base part stays complete and the cuts fall
    // inside the text's own properties.
    for (size_t cut = 1; cut < sectionSize; ++cut) {
        std::vector<uint8_t> shorter(bytes.begin(), bytes.end() - std::ptrdiff_t(cut));
        // Either outcome is accepted: a figure when the cut falls between two properties, or the
        // stream's own error. An exception of another type would escape and fail the test.
        try {
            auto back = ReadText(shorter);
            ASSERT_NE(back, nullptr); // a cut between two properties reads what is there
        } catch (const ETaggedStreamError&) {
        }
    }
}

// ---- outline ------------------------------------------------------------------------------------

TEST(TextOutline, TheLetterOTracesTwoClosedCurvedContours)
{
    // Uses the drawing's own canvas, since the contours need real glyph shapes and the recorder
    // has only synthetic metrics.
    FakeDrawing drawing;
    TText* t = drawing.Add(TText::Create("O", DoublePoint(10, 50), {20, 0, "DejaVu Sans", 0, 0},
                                         {drawing.LayerAt(0), true, &drawing}));
    t->NaturalWidthOnce = true;
    std::vector<TTextContour> contours;
    t->TraceOutline(contours);
    // The outer edge of the letter and the hole inside it.
    ASSERT_EQ(contours.size(), 2u);
    for (const TTextContour& c : contours) {
        EXPECT_TRUE(c.Closed);
        ASSERT_GE(c.Points.size(), 3u);
        // Segments join neighbouring points, and a closed contour repeats its first point at the
        // end, so there is one segment fewer than points.
        EXPECT_EQ(c.Segments.size(), c.Points.size() - 1);
        bool curved = false;
        for (const auto& s : c.Segments)
            curved = curved || s.Bezier;
        EXPECT_TRUE(curved);
        // World units inside the text's cell.
        for (const TDoublePoint& p : c.Points) {
            // The cell begins at x = 10 and reaches from y = 50 down to 30 for a height of 20 mm.
            // Half a millimetre, 2 pixels, is allowed at the edges for rounding.
            EXPECT_GE(p.X, 9.5);
            EXPECT_LE(p.X, 10 + 20);
            EXPECT_LE(p.Y, 50.5);
            EXPECT_GE(p.Y, 30 - 0.5);
        }
    }
    // Tracing uses the flag up just as drawing does.
    EXPECT_FALSE(t->NaturalWidthOnce);
    EXPECT_GT(t->MeasuredWidth, 0);
    // The canvas is left without a path: the next drawing paints.
    std::vector<TPoint> left;
    std::vector<uint8_t> leftTypes;
    // A path left open would swallow the next drawing, which would then be collected and not
    // painted.
    EXPECT_FALSE(drawing.canvas.GetPath(left, leftTypes));

    // Too small on this view: nothing to trace.
    t->Height = 0.5;
    // The list still holds the two contours from before, so the call has to empty it when there is
    // nothing to trace.
    t->TraceOutline(contours);
    EXPECT_TRUE(contours.empty());
}

TEST(TextOutline, TheLetterOBecomesTwoClosedBezierPolylines)
{
    FakeDrawing drawing;
    TText* t = drawing.Add(TText::Create("O", DoublePoint(10, 50), {20, 0, "DejaVu Sans", 0, 0x0000FF},
                                         {drawing.LayerAt(1), true, &drawing}));
    t->PenWidth = 2;
    std::vector<TTextContour> contours;
    // Traced separately for comparison. OutlinePolylines makes its own tracing of the same text,
    // and the two must agree point for point.
    t->TraceOutline(contours);
    TOwnedFigureList list;
    t->OutlinePolylines(list);
    ASSERT_EQ(list.size(), 2u);
    for (size_t k = 0; k < list.size(); ++k) {
        auto* p = dynamic_cast<TPolyline*>(list[k].get());
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->Closed);
        EXPECT_EQ(p->Layer, drawing.LayerAt(1));
        EXPECT_EQ(p->Drawing, &drawing);
        EXPECT_TRUE(p->InDrawing);
        EXPECT_EQ(p->PenColor, 0x0000FF);
        EXPECT_EQ(p->BrushColor, 0x0000FF);
        EXPECT_EQ(p->BrushStyle, bsClear);
        EXPECT_EQ(p->PenStyle, psSolid);
        EXPECT_EQ(p->PenWidth, 2);
        EXPECT_EQ(p->RowStyle, rsNone);
        // The contour returns to its start: that node is kept once and the
        // last curve closes the outline.
        const TTextContour& c = contours[k];
        ASSERT_EQ(c.Points.back(), c.Points.front());
        // Leaving out the repeated end point makes the polyline's closing segment match the
        // contour's last one. Both lists of segments are then equally long, and index i - 1 stays
        // in range below.
        ASSERT_EQ(p->PointCount, int(c.Points.size()) - 1);
        for (int i = 1; i <= p->PointCount; ++i)
            EXPECT_EQ(p->GetPointAt(i), c.Points[size_t(i - 1)]);
        int curves = 0;
        for (int i = 1; i <= p->SegmentCount(); ++i) {
            // The polyline counts its points and segments from 1, the contour's vectors from 0.
            const TTextContourSegment& s = c.Segments[size_t(i - 1)];
            EXPECT_EQ(p->GetSegmentType(i), s.Bezier ? stCurve : stLine);
            if (s.Bezier) {
                ++curves;
                EXPECT_EQ(p->Segment(i)->Control1, s.Control1);
                EXPECT_EQ(p->Segment(i)->Control2, s.Control2);
            }
        }
        EXPECT_GE(curves, 4);
    }
}

TEST(TextOutline, ConvertToCurvesHandsThePolylinesToTheInstalledMaker)
{
    FakeDrawing drawing;
    TText* t = drawing.Add(TText::Create("O", DoublePoint(10, 50), {20, 0, "DejaVu Sans", 0, 0},
                                         {drawing.LayerAt(0), true, &drawing}));
    // The maker is one setting for the whole program, so a known state is set before the first
    // check.
    SetTextCurvesMaker(nullptr);
    EXPECT_EQ(t->ConvertToCurves(), nullptr); // no group figure to collect the curves

    size_t seen = 0;
    SetTextCurvesMaker([&](TText& text, TOwnedFigureList& polylines) -> std::unique_ptr<TFigure> {
        EXPECT_EQ(&text, t);
        seen = polylines.size();
        // Hands back the first contour alone; the second stays in the list, which still owns it.
        return std::move(polylines.front());
    });
    auto result = t->ConvertToCurves();
    ASSERT_NE(result, nullptr);
    EXPECT_NE(dynamic_cast<TPolyline*>(result.get()), nullptr);
    EXPECT_EQ(seen, 2u);
    EXPECT_EQ(t->Text, "O"); // the text itself stays
    // Nothing to convert: no call, no result.
    seen = 99;
    t->Height = 0.5;
    EXPECT_EQ(t->ConvertToCurves(), nullptr);
    EXPECT_EQ(seen, 99u);
    auto loose =
        TText::Create("O", DoublePoint(0, 0), {20, 0, "DejaVu Sans", 0, 0}, {nullptr, true, nullptr});
    EXPECT_EQ(loose->ConvertToCurves(), nullptr);
    // The maker holds references to local variables of this test, so it must be gone before they
    // are.
    SetTextCurvesMaker(nullptr);
}

TEST(TextRegistry, TheClassIsRegisteredWithTheBaseClasses)
{
    RegisterBaseFigureClasses();
    const TFigureClass* cls = FindFigureClass("TText");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->ShapeKind(), skBox);
    auto figure = cls->CreateDefault(nullptr, true, nullptr);
    std::string name;
    // The name shown for the type is "Text", while the registry finds the class as "TText".
    figure->GetTypeName(name);
    EXPECT_EQ(name, "Text");
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

// Values no one types but a damaged file or a script may hold: the text is
// drawn, measured, boxed and traced without harm.
TEST(TextExtremes, OutlandishValuesDrawWithoutHarm)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::string text;
        double height, charWidth, spacing, angle;
    };
    // Each row puts one value outside its normal range, leaving the others plain. The zero-byte
    // text is built with its length, because a plain literal would end at the zero.
    const Case cases[] = {
        {"huge height", "Ab", 1e300, 0, 0, 0},
        {"infinite height", "Ab", inf, 0, 0, 0},
        {"negative height", "Ab", -5, 0, 0, 0},
        {"huge width", "Ab", 5, 1e300, 0, 0},
        {"negative width", "Ab", 5, -3, 0, 0},
        {"huge spacing", "Ab", 5, 0, 1e300, 0},
        {"huge negative spacing", "Ab", 5, 0, -1e300, 0},
        {"huge angle", "Ab", 5, 0, 0, 1e300},
        {"no-number angle", "Ab", 5, 0, 0, std::nan("")},
        {"long text", std::string(5000, 'W'), 5, 0, 0.5, 0.3},
        {"zero bytes", std::string("a\0b", 3), 5, 0, 0, 0},
        {"broken UTF-8", "\xC3\x28\xFF\xFE", 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh drawing for each case, so that nothing one extreme value left behind reaches the
        // next.
        FakeDrawing drawing;
        TText* t = drawing.Add(TText::Create(c.text, DoublePoint(10, 50),
                                             {c.height, c.charWidth, "DejaVu Sans", 0, 0},
                                             {drawing.LayerAt(0), true, &drawing}));
        // Set after Create has measured the text, so these values first reach the engine in the
        // drawing below.
        t->Spacing = c.spacing;
        t->Angle = c.angle;
        t->Draw(drawing.engine, false);
        // The second drawing starts from the corners and measures the first one left, which may be
        // extreme themselves.
        t->Draw(drawing.engine, false);
        t->Outlined = true;
        t->Draw(drawing.engine, true);
        t->HitTest(12, 48);
        // Equal factors multiply height, width and spacing directly, which pushes the extreme
        // values further before the next drawing.
        t->Scale(DoublePoint(0, 0), 2, 2);
        t->Draw(drawing.engine, false);
        TOwnedFigureList pieces;
        t->OutlinePolylines(pieces);
        // No expectation follows: the case passes when the whole sequence, handles included, runs
        // through.
        t->Select();
        t->Deselect();
    }
}

// The engine's text operations at the ends of the integer range: results
// saturate instead of wrapping round.
TEST(TextExtremes, EngineResultsSaturate)
{
    FakeDrawing drawing;
    TQVDrawEngine& engine = drawing.engine;
    TFont font;
    font.Name = "DejaVu Sans";
    int height = 0, width = 0;
    // A spacing far below the integers: the drawn width is what is left after
    // taking it off, as large as it goes.
    engine.DrawText(DoublePoint(10, 50), DoublePoint(0, 0), DoublePoint(0, 0), DoublePoint(0, 0), 0, "Ab", font, 5, 0,
                    -1e300, height, width);
    EXPECT_GT(height, 0);
    // The spacing is taken off the drawn width, so a huge negative one makes the width huge. It
    // must stop at the largest 32-bit value and not wrap round to a negative one.
    EXPECT_EQ(width, std::numeric_limits<int32_t>::max());
    double w = 0, h = 0;
    engine.MeasureText(w, h, "Ab", font, 5, 0, -1e300);
    // The saturated width comes back in millimetres: 2147483647 / 4 is about 5.4e8, well above the
    // limit used here.
    EXPECT_GT(w, 1e8);
    // A box far wider than the integers: the widest character cell.
    double charWidth = -1, fontHeight = 0;
    engine.FitTextToBox(DoublePoint(0, 50), DoublePoint(1e300, 50), DoublePoint(0, 0), DoublePoint(0, 45), "Ab",
                        font, 0, charWidth, fontHeight);
    // The height is not affected by the extreme width: 50 - 45 = 5 mm.
    EXPECT_EQ(fontHeight, 5);
    // The cell stops at 8192 pixels, which is 2048 mm at 4 pixels per millimetre.
    EXPECT_EQ(charWidth, 8192 / FakeDrawing::Scale);
}

} // namespace
} // namespace orvane::test
