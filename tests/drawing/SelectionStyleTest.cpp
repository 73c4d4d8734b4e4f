// Style of the selection: the default setters with and without a selection,
// text attributes going to texts or to the drawing's font, the Modify
// family, and the values common to the selection.

#include "OpsFixture.h"

#include "figures/Text.h"
#include "figures/TextPanel.h"

namespace orvane::test {
namespace {

using SelectionStyle = OpsTest;

// The model takes ownership when the figure is appended, which leaves the local pointer empty. The
// raw pointer therefore has to be taken first, and it is valid only while the model keeps the
// figure.
TText* addText(TQVDrawing& d, const std::string& s, double x, double y, const std::string& font = "DejaVu Sans")
{
    auto text = TText::Create(s, DoublePoint(x, y), {5, 0, font, 0, clBlack}, {d.LayerAt(0), true, &d.Model()});
    TText* raw = text.get();
    d.Model().AppendFigure(std::move(text));
    return raw;
}

// The same property goes to two places: with nothing selected the setter changes only the default,
// and with a line selected the Modify call changes only the line.
TEST_F(SelectionStyle, PenWidthGoesToTheDefaultOrToTheSelection)
{
    auto& d = Make();
    TLine* line = AddLine(0, 0, 10, 0);
    d.SetDefaultPenWidth(3);
    EXPECT_EQ(d.DefaultPenWidth(), 3);
    // The property engine holds 2 for a width of 3, so its value must not be read as the width
    // itself.
    EXPECT_EQ(d.PropertyEngine(TQVDrawing::PenWidthNotifier)->IntValue(), 2);
    EXPECT_EQ(line->PenWidth, 1);

    Select({line});
    d.ModifyPenWidth(5);
    EXPECT_EQ(line->PenWidth, 5);
    EXPECT_EQ(d.DefaultPenWidth(), 3);
    // Adding and selecting the line leave no undo step, so the single step is the width change,
    // and undoing it brings the width back from 5 to 1.
    ASSERT_EQ(d.Model().UndoStepCount(), 1);
    d.UnDo();
    EXPECT_EQ(line->PenWidth, 1);
}

TEST_F(SelectionStyle, PenColourReachesEveryKindOfSelectedFigure)
{
    auto& d = Make();
    TLine* line = AddLine(0, 0, 10, 0);
    TText* text = addText(d, "abc", 20, 20);
    Select({line, text});
    int modified = 0;
    d.OnFigureModify = [&](QObject*, TFigure*) { ++modified; };
    d.ModifyPenColor(clRed);
    EXPECT_EQ(line->PenColor, clRed);
    EXPECT_EQ(text->PenColor, clRed);
    // The event fires once for each changed figure, not once for the whole call: a line and a text
    // give 2.
    EXPECT_EQ(modified, 2);
    EXPECT_EQ(d.DefaultPenColor(), clBlack);
}

// A line has no font, so with no text in the selection the font changes land on the drawing's own
// font.
TEST_F(SelectionStyle, BoldWithOnlyLinesSelectedGoesToTheDrawingsFont)
{
    auto& d = Make();
    TLine* line = AddLine(0, 0, 10, 0);
    Select({line});
    d.ModifyFontBold(true);
    EXPECT_TRUE(d.Font().Style & fsBold);
    d.ModifyFontBold(false);
    EXPECT_FALSE(d.Font().Style & fsBold);
    d.ModifyFontName("Liberation Serif");
    EXPECT_EQ(d.Font().Name, "Liberation Serif");
    d.ModifyFontColor(clBlue);
    EXPECT_EQ(d.Font().Color, clBlue);
    d.SetSelectionTextAttribute(11, "", 0, fsItalic | fsUnderline, true);
    // The whole style is compared, so this relies on bold having been switched off above. Both
    // flags of the mask are set by one call.
    EXPECT_EQ(d.Font().Style, fsItalic | fsUnderline);
}

// One text among the selected figures is enough to keep the drawing's font out of the change.
TEST_F(SelectionStyle, TextTakesTheAttributesAndTheDrawingsFontStays)
{
    auto& d = Make();
    TText* text = addText(d, "abc", 20, 20);
    TLine* line = AddLine(0, 0, 10, 0);
    Select({text, line});
    EXPECT_TRUE(d.IsTextSelected());
    d.ModifyFontItalic(true);
    EXPECT_TRUE(text->Font.Style & fsItalic);
    EXPECT_FALSE(d.Font().Style & fsItalic);
    // The argument is an index into a table of charsets, not a charset: index 3 gives charset 128.
    d.ModifyFontCharset(3);
    EXPECT_EQ(text->Font.Charset, 128);
    // An index outside the table changes nothing.
    d.ModifyFontCharset(18);
    d.ModifyFontCharset(-1);
    EXPECT_EQ(text->Font.Charset, 128);
    EXPECT_EQ(d.Font().Charset, TFont().Charset);
    ASSERT_EQ(d.Model().UndoStepCount(), 2); // italic, charset
    // The two refused indexes added no step. The first undo therefore takes back the charset and
    // the second one the italic.
    d.UnDo();
    d.UnDo();
    EXPECT_FALSE(text->Font.Style & fsItalic);
}

TEST_F(SelectionStyle, CharsetOutsideTheTableWithNothingSelected)
{
    auto& d = Make();
    // A copy of the font, so the comparison below sees a change to any field that equality covers.
    const TFont before = d.Font();
    d.ModifyFontCharset(18);
    d.ModifyFontCharset(1000);
    EXPECT_EQ(d.Font(), before);
    // The last valid index is 17, which gives charset 186; 18 is the first one refused.
    d.ModifyFontCharset(17);
    EXPECT_EQ(d.Font().Charset, 186);
}

// Unlike the pen width, a text height given to the selection also becomes the default for new
// texts.
TEST_F(SelectionStyle, TextHeightChangesTheTextAndTheDefault)
{
    auto& d = Make();
    TText* text = addText(d, "abc", 20, 20);
    Select({text});
    d.ModifyFontSize(12);
    EXPECT_EQ(text->Height, 12);
    EXPECT_EQ(d.DefaultTextHeight(), 12);
    EXPECT_EQ(d.GetSlcFontSize(), 12);
}

TEST_F(SelectionStyle, CommonValuesOfTheSelection)
{
    auto& d = Make();
    TLine* a = AddLine(0, 0, 10, 0, 0, clBlack, 1);
    TLine* b = AddLine(0, 5, 10, 5, 0, clBlack, 2);
    // The default is set to 7 because neither line has that width. With widths 1 and 2 selected, a
    // result of 7 can only be the fallback to the default.
    d.SetDefaultPenWidth(7);
    Select({a, b});
    EXPECT_EQ(d.GetSlcPenWidth(), 7); // they differ
    EXPECT_EQ(d.GetSlcPenColor(), clBlack);
    EXPECT_EQ(d.GetSlcPolylineClosed(), d.DefaultPLineClosed());
    EXPECT_FALSE(d.IsTextSelected());

    // Selecting adds to what is already selected, so the lines have to be dropped before the text
    // can stand alone.
    d.DeselectAll(0);
    TText* one = addText(d, "one", 20, 20, "Liberation Sans");
    Select({one});
    EXPECT_EQ(d.GetSlcFontName(), "Liberation Sans");
    one->Font.Style = fsBold | fsStrikeOut;
    EXPECT_TRUE(d.GetSlcFontBold());
    EXPECT_TRUE(d.GetSlcFontStrike());
    EXPECT_FALSE(d.GetSlcFontItalic());
    // Two texts, even with equal fonts: the drawing's font.
    TText* two = addText(d, "two", 40, 40, "Liberation Sans");
    two->Font = one->Font;
    // The first text is still selected, so this call makes the selection two texts.
    Select({two});
    EXPECT_EQ(d.GetSlcFontName(), d.Font().Name);
    EXPECT_EQ(d.GetSlcFontColor(), d.Font().Color);
}

// A panel is handled like a text when the selection's font is read: as the only selected figure,
// its own height and font name are returned instead of the drawing's.
TEST_F(SelectionStyle, TextPanelsCountForTheFontAndItsSize)
{
    auto& d = Make();
    auto made = TTextPanel::Create(DoublePoint(0, 0), DoublePoint(40, 20), d.LayerAt(0), true, &d.Model());
    TTextPanel* panel = made.get();
    d.Model().AppendFigure(std::move(made));
    panel->Height = 6.5;
    panel->Font.Name = "Liberation Mono";
    Select({panel});
    EXPECT_EQ(d.GetSlcFontSize(), 6.5);
    EXPECT_EQ(d.GetSlcFontName(), "Liberation Mono");
}

} // namespace
} // namespace orvane::test
