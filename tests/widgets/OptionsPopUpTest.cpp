// Option texts, the options pop-up and the options menu entry, with real
// mouse and key events offscreen.

#include "widgets/OptionsPopUp.h"
#include "widgets/CommandMenu.h"
#include "widgets/MenuPaint.h"
#include "widgets/OptionText.h"

#include "platform/QtCanvas.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Checks how option texts such as "Fill|8" become entries that can be picked. The text helpers
// split off caption, value and column mark, and the pop-up and the menu entry each build one item
// per text, paired with a glyph by position. Both report a pick as value and position, and both
// keep a checked item that follows picks and SetValue. The pop-up gets mouse and key events once
// it is open, while the menu entry is fired through trigger().
TEST(OptionText, TextsCarryNumberAndColumnMark)
{
    EXPECT_EQ(MakeOptionText("Horizontal Brush", 2, true), "Horizontal Brush|2>");
    // 255 is the number that is left out of the text; 254 is still written.
    EXPECT_EQ(MakeOptionText("Solid Pen", 255, false), "Solid Pen");
    EXPECT_EQ(MakeOptionText("X", 254, false), "X|254");

    const struct {
        const char* text;
        int index;
        int number;
        const char* caption;
        int value;
        bool brk;
    } cases[] = {
        {"A|0", 4, 0, "A", 0, false},           {"Horizontal Brush|2>", 3, 2, "Horizontal Brush", 2, true},
        {"Plain", 5, 5, "Plain", 5, false},     {"Odd|x", 6, 6, "Odd", 6, false},
        {"Col>", 1, 1, "Col", 1, true},         {"Empty|", 2, 2, "Empty", 2, false},
        {"Big|300", 0, 300, "Big", 300, false}, {"Two|1|2", 7, 7, "Two", 7, false},
    };
    // Where no number can be read after the first bar, the index stands in: "Two|1|2" leaves
    // "1|2", which is not a number, so the value is 7. A trailing > sets the break even without a
    // number, and 300 shows that parsing does not cut values to a byte.
    for (const auto& c : cases) {
        EXPECT_EQ(OptionNumber(c.text, c.index), c.number) << c.text;
        const TOptionEntry entry = ParseOptionText(c.text, c.index);
        EXPECT_EQ(entry.Caption, c.caption) << c.text;
        EXPECT_EQ(entry.Value, c.value) << c.text;
        EXPECT_EQ(entry.Break, c.brk) << c.text;
    }
}

std::vector<TBitmap> glyphs(int count, int width)
{
    std::vector<TBitmap> list;
    for (int i = 0; i < count; ++i) {
        TBitmap glyph(width, 16);
        glyph.Fill(clWhite);
        // Gives each glyph its own colour, so a test can tell which one was drawn: glyph 1 is
        // 0x100080. The fill leaves a white border of two pixels, which the drawing test uses to
        // check transparency.
        glyph.Canvas().Brush().Color = TColor(0x000080 + i * 0x100000);
        glyph.Canvas().FillRect({2, 2, width - 2, 14});
        glyph.FinishDrawing();
        list.push_back(glyph);
    }
    return list;
}

QPoint centre(const TRect& r)
{
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

TEST(OptionsPopUp, ColumnsStartAtMarkedOptionsAndPicksPassValueAndPosition)
{
    TOptionsPopUp popup(nullptr, false,
                        {"Solid|0", "Clear|1", "Fill|8", "Horizontal|2>", "Vertical|3", "Grad|9>"},
                        glyphs(6, 32));
    EXPECT_EQ(popup.CellWidth(), 32);
    EXPECT_EQ(popup.CellHeight(), 16);
    EXPECT_EQ(popup.ItemCount(), 6);
    EXPECT_EQ(popup.Item(3).Hint, "Horizontal");
    EXPECT_TRUE(popup.Item(3).Break);
    EXPECT_EQ(popup.Item(2).Tag, 8);
    // Three columns side by side, 28 pixels a row.
    EXPECT_EQ(popup.ItemRect(1).Top, popup.ItemRect(0).Bottom);
    // The marks at 3 and 5 split the entries into columns 0-2, 3-4 and 5, each starting again at
    // the top.
    EXPECT_EQ(popup.ItemRect(3).Top, popup.ItemRect(0).Top);
    EXPECT_GT(popup.ItemRect(3).Left, popup.ItemRect(0).Right);
    EXPECT_GT(popup.ItemRect(5).Left, popup.ItemRect(4).Right);
    EXPECT_EQ(popup.ItemRect(0).Bottom - popup.ItemRect(0).Top, 28);
    EXPECT_TRUE(popup.Item(0).Checked);

    std::vector<std::pair<int, int>> picks;
    // Value and position differ for "Fill|8" (8 and 2), so swapped arguments would show up.
    popup.OnPick = [&](uint8_t value, uint8_t position) { picks.emplace_back(value, position); };
    popup.Popup(50, 50);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    QTest::mouseClick(&popup, Qt::LeftButton, Qt::NoModifier, centre(popup.ItemRect(2)));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(picks, (std::vector<std::pair<int, int>>{{8, 2}}));
    EXPECT_EQ(popup.CheckedItem(), &popup.Item(2));
    EXPECT_FALSE(popup.Item(0).Checked);

    // Keys: Right and Left go to the nearest entry of the next column, Return picks.
    popup.Popup(50, 50);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    // The first Down after opening lands on the checked entry, 2, not on entry 0.
    QTest::keyClick(&popup, Qt::Key_Down);
    EXPECT_EQ(popup.Highlighted(), 2);
    // Entry 2 is in the third row and the next column has only two, so Right goes to its last
    // entry, 4. Left from 5, in the top row, later gives 3 for the same reason.
    QTest::keyClick(&popup, Qt::Key_Right);
    EXPECT_EQ(popup.Highlighted(), 4);
    QTest::keyClick(&popup, Qt::Key_Right);
    EXPECT_EQ(popup.Highlighted(), 5);
    QTest::keyClick(&popup, Qt::Key_Left);
    EXPECT_EQ(popup.Highlighted(), 3);
    QTest::keyClick(&popup, Qt::Key_Return);
    EXPECT_EQ(picks.back(), (std::pair<int, int>{2, 3}));

    // Escape closes without a pick; a value no option has checks nothing.
    popup.Popup(50, 50);
    QTest::keyClick(&popup, Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(picks.size(), 2u);
    popup.SetValue(77);
    EXPECT_EQ(popup.CheckedItem(), nullptr);
}

TEST(OptionsPopUp, CheckedEntryIsLightGreyWithItsGlyph)
{
    TOptionsPopUp popup(nullptr, true, {"One", "Two"}, glyphs(2, 16));
    // These texts have no numbers, so the values are the positions and 1 checks "Two".
    popup.SetValue(1);
    const TRect r = popup.ItemRect(1);
    // Width: the cell, the hint's width and 8.
    EXPECT_EQ(popup.MeasureItem(1).cx, 16 + ItemTextWidth("Two") + 8);
    QImage image(r.Right + 4, r.Bottom + 4, QImage::Format_RGB32);
    TQtCanvas canvas(image);
    popup.DrawItem(canvas, 1, r, false);
    // Painting has to end before the pixels are read from the image.
    canvas.EndPaint();
    EXPECT_EQ(FromQRgb(image.pixel(r.Right - 4, r.Top + 4)), TColor(0xE6E6E6));
    // The glyph at (6, 6), its white left out.
    EXPECT_EQ(FromQRgb(image.pixel(r.Left + 6 + 4, r.Top + 6 + 4)), TColor(0x100080));
    // This is the glyph's white corner: the grey of the checked entry must show through it.
    EXPECT_EQ(FromQRgb(image.pixel(r.Left + 6, r.Top + 6)), TColor(0xE6E6E6));
}

TEST(OptionsMenuItem, SubmenuHasOneEntryPerOptionWithoutColumns)
{
    TOptionsMenuItem item(nullptr, false, {"a|0", "b|1", "c|8", "d|2>"}, glyphs(4, 32));
    ASSERT_EQ(item.ChildCount(), 4);
    EXPECT_EQ(item.menu()->actions().size(), 4);
    EXPECT_EQ(item.Child(2)->Value(), 8);
    EXPECT_EQ(item.Child(3)->Value(), 2);
    // The menu entry's hint keeps the whole option text, where the pop-up's hint is the caption
    // alone.
    EXPECT_EQ(item.Child(3)->Hint(), "d|2>");
    EXPECT_EQ(item.Child(0)->Measure().cy, 28);
    std::vector<std::pair<int, int>> picks;
    item.OnPick = [&](uint8_t value, uint8_t position) { picks.emplace_back(value, position); };
    item.Child(3)->trigger();
    EXPECT_EQ(picks, (std::vector<std::pair<int, int>>{{2, 3}}));
    EXPECT_TRUE(item.Child(3)->Checked());

    item.SetValue(8);
    EXPECT_EQ(item.CheckedItem(), item.Child(2));
    // No option has the value 9, so the check on the third entry is cleared and nothing replaces
    // it.
    item.SetValue(9);
    EXPECT_EQ(item.CheckedItem(), nullptr);
    EXPECT_FALSE(item.Child(0)->Checked());
}

} // namespace
