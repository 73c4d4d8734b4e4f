// The text panel: creation with the drawing's font and text height, drawing
// (never a frame, nine alignments, font in millimetres), the memo editor, the
// popup items, text attributes and replacement, copies of turned panels and
// the record with its style tags and stored colour.

#include "tests/support/FakeDrawing.h"

#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/TextPanel.h"
#include "platform/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <numbers>

namespace orvane::test {
namespace {

// Fixture whose drawing engine writes to a recording canvas, so a test can read back the text
// calls with the font and arguments they carried. The constructor prepares the drawing's font and
// the canvas, SetUp then registers the base classes, and the two helpers add a panel to the
// drawing or send a figure through its record.
class TextPanelTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterBaseFigureClasses(); }

    FakeDrawing drawing;
    // Has the size of the fake drawing's image, so its pixel coordinates are those the drawing's
    // conversion yields: x * 4, and rows counted from the top.
    TRecordingCanvas recorder{TSize{FakeDrawing::ImageWidth, FakeDrawing::ImageHeight}};

    TextPanelTest()
    {
        // Font values that stand apart from plain defaults, so a test can tell that a panel took
        // them from the drawing. The charset is also what a panel read from a record must show.
        drawing.font.Name = "Liberation Serif";
        drawing.font.Charset = 238;
        drawing.font.Color = 0x00AA00;
        drawing.font.Style = fsItalic;
        drawing.engine.SetCanvas(recorder);
    }

    // Takes two opposite corners in millimetres, y growing upwards, so (10, 60)-(60, 20) names the
    // top left and bottom right. The drawing keeps the figure and the pointer returned here is
    // borrowed.
    TTextPanel* AddPanel(double x1, double y1, double x2, double y2)
    {
        return drawing.Add(
            TTextPanel::Create(DoublePoint(x1, y1), DoublePoint(x2, y2), drawing.LayerAt(0), true, &drawing));
    }

    std::unique_ptr<TFigure> ReadBack(TFigure& figure)
    {
        TMemoryStream stream;
        figure.SaveToStream(stream);
        // Saving leaves the position at the end of the record, so without this step the reader
        // would find nothing.
        stream.SetPosition(0);
        return ReadFigure(stream, nullptr, &drawing, true);
    }
};

TEST_F(TextPanelTest, NewPanelFromTheToolTakesTheDrawingsFontAndHeight)
{
    const TFigureClass& cls = TTextPanel::Class();
    EXPECT_EQ(cls.ShapeKind(), skBox);
    // Follows the tool's own route: the tracer starts at (10, 60), the move drags the opposite
    // corner to (60, 20), and CreateFromTracer turns it into a panel on the layer passed in. The
    // points checked below go round the box from the starting corner.
    auto tracer = cls.CreateTracer(10, 60);
    ASSERT_NE(tracer, nullptr);
    tracer->TraceMove(1, 60, 20);
    auto figure = cls.CreateFromTracer(&drawing, drawing.LayerAt(1), *tracer);
    auto* panel = dynamic_cast<TTextPanel*>(figure.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Text, "Text...");
    EXPECT_EQ(panel->Height, drawing.DefaultTextHeight());
    EXPECT_EQ(panel->Spacing, 0);
    // Alignments count row by row from the top left, three to a row, so 4 is the middle row and
    // the centre column.
    EXPECT_EQ(panel->Alignment, 4);
    EXPECT_EQ(panel->Font.Name, "Liberation Serif");
    EXPECT_EQ(panel->Font.Charset, 238);
    EXPECT_EQ(panel->Font.Color, 0x00AA00);
    EXPECT_EQ(panel->Font.Style, fsItalic);
    // The panel inherits pen and brush from the rectangle, and both must be clear for no frame to
    // show.
    EXPECT_EQ(panel->PenStyle, psClear);
    EXPECT_EQ(panel->BrushStyle, bsClear);
    EXPECT_TRUE(panel->InDrawing);
    EXPECT_EQ(panel->Layer, drawing.LayerAt(1));
    EXPECT_EQ(panel->GetPointAt(1), DoublePoint(10, 60));
    EXPECT_EQ(panel->GetPointAt(2), DoublePoint(60, 60));
    EXPECT_EQ(panel->GetPointAt(3), DoublePoint(60, 20));
    EXPECT_EQ(panel->GetPointAt(4), DoublePoint(10, 20));
    std::string name;
    panel->GetTypeName(name);
    EXPECT_EQ(name, "TTextPanel");

    // Drawn centred both ways, word-wrapped, in the font at 4 pixels a millimetre.
    const TFont before = recorder.Font();
    panel->Draw(drawing.engine, false);
    const auto texts = recorder.Find("DrawText");
    ASSERT_EQ(texts.size(), 2u); // measured, then drawn
    const TCanvasCall& drawn = *texts.back();
    EXPECT_EQ(drawn.text, "Text...");
    // The fifth argument holds the engine's format flags. There is no vertical flag among them:
    // the vertical placing shows in the rectangle's top instead.
    EXPECT_EQ(drawn.args[4], DT_CENTER | DT_WORDBREAK | DT_NOCLIP);
    EXPECT_EQ(drawn.font.Name, "Liberation Serif");
    // The default height of 5 mm times 4 pixels per millimetre.
    EXPECT_EQ(drawn.font.Height, 20);
    EXPECT_EQ(drawn.font.Color, 0x00AA00);
    EXPECT_EQ(drawn.font.Style, fsItalic);
    EXPECT_EQ(drawn.font.Charset, 238);
    EXPECT_EQ(drawn.args[0], 40);  // left: 10 mm
    EXPECT_EQ(drawn.args[2], 240); // right: 60 mm
    EXPECT_GT(drawn.args[1], 60);  // moved down from the top (60 mm up: row 60) to centre
    // The canvas gets its font back.
    EXPECT_EQ(recorder.Font(), before);
}

// Column and row come from the one number: for 5, 5 % 3 = 2 is the right column and 5 / 3 = 1 the
// middle row. The top row needs no text height and so makes a single DrawText call; the others
// must measure before they can place the text.
TEST_F(TextPanelTest, AlignmentPicksTheEngineCodes)
{
    struct Case {
        uint8_t alignment;
        uint32_t horizontal;
        bool measured; // vertical centre or bottom measure first
    };
    // The last row matters because plain arithmetic would accept it: 200 % 3 is 2, which would
    // give right alignment instead of the expected centre.
    const Case cases[] = {
        {0, DT_LEFT, false},
        {1, DT_CENTER, false},
        {2, DT_RIGHT, false},
        {3, DT_LEFT, true},
        {4, DT_CENTER, true},
        {5, DT_RIGHT, true},
        {6, DT_LEFT, true},
        {7, DT_CENTER, true},
        {8, DT_RIGHT, true},
        // A value from a damaged record draws centred.
        {200, DT_CENTER, true},
    };
    TTextPanel* panel = AddPanel(10, 60, 60, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        // One recorder serves all the cases, so calls left from the case before would spoil the
        // count.
        recorder.Clear();
        panel->Alignment = c.alignment;
        panel->Draw(drawing.engine, false);
        const auto texts = recorder.Find("DrawText");
        ASSERT_EQ(texts.size(), c.measured ? 2u : 1u);
        EXPECT_EQ(texts.back()->args[4], c.horizontal | DT_WORDBREAK | DT_NOCLIP);
    }
}

TEST_F(TextPanelTest, NeverDrawsAFrameAndHitsByItsRegion)
{
    TTextPanel* panel = AddPanel(10, 60, 60, 20);
    // A style command gives the panel a solid pen and brush.
    panel->SetStyleValue(3, psSolid);
    panel->SetStyleValue(4, bsSolid);
    // Drawing is what puts the two styles back to clear, which is why they are checked after it
    // and not after the style commands.
    panel->Draw(drawing.engine, true);
    EXPECT_EQ(panel->PenStyle, psClear);
    EXPECT_EQ(panel->BrushStyle, bsClear);
    EXPECT_EQ(recorder.Count("Polygon"), 0u);
    EXPECT_EQ(recorder.Count("Rectangle"), 0u);
    EXPECT_EQ(recorder.Count("FillRgn"), 0u);

    // Drawing leaves a region behind. With a clear brush the hit test in the middle of the box
    // depends on it.
    ASSERT_NE(panel->RgnHandle, 0u);
    EXPECT_TRUE(panel->HitTest(30, 40)); // inside the box, away from any text
    // Half a millimetre inside the top left corner, while the two misses below lie to the left of
    // the box and above it.
    EXPECT_TRUE(panel->HitTest(10.5, 59.5));
    EXPECT_FALSE(panel->HitTest(5, 40));
    EXPECT_FALSE(panel->HitTest(30, 70));
}

TEST_F(TextPanelTest, EditAsksForTheTextInTheMemoForm)
{
    auto shell = std::make_unique<FakeShell>();
    // The reference is taken before the shell is moved into the services and holds only while it
    // is installed. The list of questions is therefore read before the previous shell is put back
    // at the end.
    FakeShell& fake = *shell;
    auto previous = SetShellServices(std::move(shell));
    TTextPanel* panel = AddPanel(10, 60, 60, 20);
    panel->Text = "old";
    // An empty answer stands for Cancel: Edit returns 0 and leaves the text alone, yet the
    // question is still logged, so two entries are expected at the end.
    fake.texts.push_back(std::nullopt);
    EXPECT_EQ(panel->Edit(), 0);
    EXPECT_EQ(panel->Text, "old");
    fake.texts.push_back("line one\nline two");
    EXPECT_EQ(panel->Edit(), 1);
    EXPECT_EQ(panel->Text, "line one\nline two");
    EXPECT_EQ(fake.asked, (std::vector<std::string>{"Text Panel Content", "Text Panel Content"}));
    SetShellServices(std::move(previous));
}

TEST_F(TextPanelTest, PopupItemsSetTheAlignmentAndThePresetHeights)
{
    TTextPanel* panel = AddPanel(10, 60, 60, 20);
    TPopupItems menu;
    int id = 100;
    panel->AddPopupItems(menu, id);
    // The id is advanced past the ids used: 100 for the sub-menu, 101 to 109 for the alignments
    // and 110 to 112 for the heights. The separator has tag 0 and uses up none, which makes 14
    // entries but only 13 ids.
    EXPECT_EQ(id, 113);
    EXPECT_EQ(panel->FirstPopupId(), 100);
    ASSERT_EQ(menu.size(), 14u);
    EXPECT_EQ(menu[0].Caption, "Text Alignment");
    EXPECT_EQ(menu[0].Tag, 100);
    EXPECT_EQ(menu[0].Level, 0);
    const char* const captions[9] = {"Text Top Left",    "Text Top Center",    "Text Top Right",
                                     "Text Middle Left", "Text Middle Center", "Text Middle Right",
                                     "Text Bottom Left", "Text Bottom Center", "Text Bottom Right"};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(menu[size_t(k + 1)].Caption, captions[k]);
        EXPECT_EQ(menu[size_t(k + 1)].Tag, 101 + k);
        EXPECT_EQ(menu[size_t(k + 1)].Level, 1);
        // The tick follows the panel's present alignment, which is 4 for a new panel.
        EXPECT_EQ(menu[size_t(k + 1)].Checked, k == 4);
    }
    EXPECT_EQ(menu[10].Caption, "-");
    EXPECT_EQ(menu[10].Tag, 0);
    EXPECT_EQ(menu[11].Caption, "Big Text");
    EXPECT_EQ(menu[11].Tag, 110);
    EXPECT_EQ(menu[12].Caption, "Medium Text");
    EXPECT_EQ(menu[13].Caption, "Small Text");
    EXPECT_EQ(menu[13].Tag, 112);

    struct Case {
        int tag;
        uint8_t alignment;
        double height;
    };
    // The clicks act on one panel in turn, so each row gives the whole state after it. The height
    // stays 5 until the first preset, and the alignment stays 0 after the second row.
    const Case cases[] = {
        {109, 8, 5}, // "Text Bottom Right"
        {101, 0, 5}, // "Text Top Left"
        {112, 0, 2}, // "Small Text"
        {110, 0, 8}, // "Big Text"
        {111, 0, 4}, // "Medium Text"
        {113, 0, 4}, // beyond the items: nothing
        {100, 0, 4}, // the sub-menu's own item: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        panel->ShapeChanged = false;
        panel->PopupItemClick(c.tag);
        EXPECT_EQ(panel->Alignment, c.alignment);
        EXPECT_EQ(panel->Height, c.height);
        // The popup commands leave the flag down, even those that change the text height.
        EXPECT_FALSE(panel->ShapeChanged);
    }
}

TEST_F(TextPanelTest, TextAttributesAndReplacementActLikeTheTextFigures)
{
    TTextPanel* panel = AddPanel(10, 60, 60, 20);
    struct Case {
        uint8_t code;
        std::string text;
        double x;
        int value;
        bool flag;
        bool shapeChanged;
    };
    // Numbers for height, charset and colour travel in x, the style mask in value and the single
    // styles in flag. The order counts: 11 sets bold and underline, 13 adds italic and 12 takes
    // bold away, leaving the underline and italic checked below.
    const Case cases[] = {
        {6, "new text", 0, 0, false, true},  {7, "DejaVu Sans", 0, 0, false, true},
        {8, "", 7.5, 0, false, true},        {9, "", 161, 0, false, true},
        {10, "", 0x0000FF, 0, false, false}, {11, "", 0, fsBold | fsUnderline, false, true},
        {13, "", 0, 0, true, true},          {12, "", 0, 0, false, true},
        {99, "", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        panel->ShapeChanged = false;
        // The answer is true for the unknown code 99 too, so it does not tell whether something
        // was set.
        EXPECT_TRUE(panel->SetTextAttribute(c.code, c.text, c.x, c.value, c.flag));
        EXPECT_EQ(panel->ShapeChanged, c.shapeChanged);
    }
    EXPECT_EQ(panel->Text, "new text");
    EXPECT_EQ(panel->Font.Name, "DejaVu Sans");
    EXPECT_EQ(panel->Height, 7.5);
    EXPECT_EQ(panel->Font.Charset, 161);
    EXPECT_EQ(panel->Font.Color, 0x0000FF);
    // The colour command writes pen and font alike; the record test further down depends on the
    // pen colour to carry it.
    EXPECT_EQ(panel->PenColor, 0x0000FF);
    EXPECT_EQ(panel->Font.Style, fsUnderline | fsItalic);

    panel->Text = "Total: VALUE units";
    panel->ReplaceText("value", "12");
    EXPECT_EQ(panel->Text, "Total: VALUE units"); // not there exactly: nothing
    panel->ReplaceText("VALUE", "12");
    EXPECT_EQ(panel->Text, "Total: 12 units");
}

TEST_F(TextPanelTest, CloneOfATurnedPanelKeepsItsCorners)
{
    TTextPanel* panel = AddPanel(10, 60, 60, 20);
    // Turns the box by 30 degrees about its own centre, so no side is parallel to an axis any
    // more. A copy built afresh from two opposite corners would come out upright and fail the
    // point checks.
    panel->Rotate(DoublePoint(35, 40), std::numbers::pi / 6);
    panel->Angle = std::numbers::pi / 6;
    panel->Text = "turned";
    panel->Alignment = 2;
    panel->Height = 3;
    panel->Spacing = 0.5;
    panel->Font.Style = fsBold;
    panel->Font.Color = 0x123456;
    auto figure = panel->Clone();
    auto* copy = dynamic_cast<TTextPanel*>(figure.get());
    ASSERT_NE(copy, nullptr);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(copy->GetPointAt(i), panel->GetPointAt(i));
        EXPECT_EQ(copy->GetBasePoint(i), panel->GetBasePoint(i));
    }
    EXPECT_EQ(copy->Angle, panel->Angle);
    EXPECT_EQ(copy->RotationAngle(), panel->RotationAngle());
    EXPECT_EQ(copy->RotationCentre, panel->RotationCentre);
    EXPECT_EQ(copy->Text, "turned");
    EXPECT_EQ(copy->Alignment, 2);
    EXPECT_EQ(copy->Height, 3);
    EXPECT_EQ(copy->Spacing, 0.5);
    EXPECT_EQ(copy->Font, panel->Font);
    EXPECT_EQ(copy->Layer, panel->Layer);
    EXPECT_EQ(copy->Drawing, &drawing);
}

TEST_F(TextPanelTest, RecordKeepsTheFieldsAndTheTextColour)
{
    TTextPanel* panel = AddPanel(10, 60, 60, 20);
    panel->Text = "two\nlines";
    // This height and the spacing below are exact in binary, so they can be compared for equality
    // after the round trip.
    panel->Height = 6.5;
    panel->Spacing = -0.25;
    panel->Alignment = 6;
    panel->Font.Name = "DejaVu Sans";
    panel->Font.Style = fsBold | fsItalic | fsUnderline | fsStrikeOut;
    // Red by the colour command, then saved and read into a drawing whose
    // font is green.
    panel->SetTextAttribute(10, "", 0x0000FF, 0, false);
    auto figure = ReadBack(*panel);
    auto* back = dynamic_cast<TTextPanel*>(figure.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Text, "two\nlines");
    EXPECT_EQ(back->Height, 6.5);
    EXPECT_EQ(back->Spacing, -0.25);
    EXPECT_EQ(back->Alignment, 6);
    EXPECT_EQ(back->Font.Name, "DejaVu Sans");
    EXPECT_EQ(back->Font.Style, fsBold | fsItalic | fsUnderline | fsStrikeOut);
    EXPECT_EQ(back->PenColor, 0x0000FF);
    // The font colour is restored from the stored pen colour; taking it from the drawing would
    // give green here.
    EXPECT_EQ(back->Font.Color, 0x0000FF);
    // The charset is not stored: the drawing's.
    EXPECT_EQ(back->Font.Charset, 238);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(back->GetPointAt(i), panel->GetPointAt(i));
    // Saving the panel that was read must give the same bytes, which also covers stored fields not
    // checked one by one.
    EXPECT_EQ(FigureRecordBytes(*back), FigureRecordBytes(*panel));
}

TEST_F(TextPanelTest, RecordSectionFollowsTheRectanglesInItsOrder)
{
    TTextPanel* panel = AddPanel(10, 60, 60, 20);
    panel->Text = "T";
    panel->Font.Name = "F";
    panel->Font.Style = fsBold;
    panel->PenColor = 0x010203;
    panel->Height = 2;
    panel->Spacing = 0;
    panel->Alignment = 4;
    TMemoryStream rectangle;
    // The qualified call writes the rectangle's part alone. Cutting that many bytes off the full
    // record leaves the panel's own section.
    panel->TRectangle::SaveToStream(rectangle);
    const std::vector<uint8_t> whole = FigureRecordBytes(*panel);
    ASSERT_GT(whole.size(), size_t(rectangle.Size()));
    const std::vector<uint8_t> section(whole.begin() + rectangle.Size(), whole.end());
    // Strings end in a zero byte and the colour 0x010203 is stored lowest byte first, as 3, 2, 1,
    // 0. Of the styles only bold is set, so a single style tag appears near the end, before the
    // alignment.
    std::vector<uint8_t> expected = {180, 'T', 0, 181, 'F', 0, 21, 3, 2, 1, 0, 221};
    const uint8_t two[8] = {0, 0, 0, 0, 0, 0, 0, 0x40};
    expected.insert(expected.end(), two, two + 8);
    expected.push_back(222);
    expected.insert(expected.end(), 8, uint8_t(0));
    expected.insert(expected.end(), {100, 1, 104, 4});
    EXPECT_EQ(section, expected);
}

TEST_F(TextPanelTest, StyleTagsAddTheirStyleWhateverTheirByte)
{
    TTextPanel* panel = AddPanel(10, 60, 60, 20);
    // Cleared so that the styles found after reading cannot have come from the drawing's font.
    drawing.font.Style = 0;
    TMemoryStream stream;
    panel->SaveToStream(stream);
    // Tags 100 to 103 holding 0 after the panel's own section.
    for (uint8_t tag : {100, 101, 102, 103}) {
        // The position is still at the end of the record, so these pairs are appended as further
        // properties. The byte 0 does not switch a style off: the tag's presence sets it.
        const uint8_t bytes[2] = {tag, 0};
        stream.Write(bytes, 2);
    }
    stream.SetPosition(0);
    auto figure = ReadFigure(stream, nullptr, &drawing, true);
    auto* back = dynamic_cast<TTextPanel*>(figure.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Font.Style, fsBold | fsItalic | fsUnderline | fsStrikeOut);
}

} // namespace
} // namespace orvane::test
