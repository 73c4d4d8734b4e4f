/*
 * Checks a 50-item palette menu: its layout, choices by mouse and keyboard, the hook for its
 * colour dialog, and the pixels it paints. Most tests drive a probe that owns the pop-up and fills
 * both callbacks, so Qt events go in and a list of chosen indexes and colours comes out. A choice
 * closes the menu, so it has to be opened again before the next one. Two paths are set against
 * each other: picking a palette cell checks that cell alone, while setting a colour checks all
 * cells that have it. The drawing tests read pixels back from an image.
 */
#include "widgets/ColorPopup.h"

#include "platform/QtCanvas.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace orvane;

namespace {

struct TSelect {
    int Index;
    TColor Color;
};

// A pop-up that records its events and answers "More Colors" from a script.
struct TPopUpProbe {
    TColorPopUp popup;
    std::vector<TSelect> selected;
    std::vector<TColor> dialogShown;
    bool dialogOk = false;
    // Used only while dialogOk is true; otherwise the colour passed to the dialog stays as it was.
    TColor dialogAnswer = 0;

    // Both callbacks hold this probe's address, so the probe must stay in place for as long as the
    // pop-up can call them.
    TPopUpProbe()
    {
        popup.OnColorSelect = [this](TColorPopUpItem& item, TColor color) {
            selected.push_back({item.Index, color});
        };
        // The colour arrives by reference. It is logged before it can be overwritten, so
        // dialogShown holds what the pop-up offered and not the answer.
        popup.ColorDialog = [this](TColor& color) {
            dialogShown.push_back(color);
            if (dialogOk)
                color = dialogAnswer;
            return dialogOk;
        };
    }

    // Right and Bottom lie one past the last pixel, so the midpoint falls inside the item: 10 and
    // 28 give 19.
    QPoint centre(int index) const
    {
        const TRect r = popup.ItemRect(index);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void open() { popup.Popup(100, 100); }
    // Opens the menu first because a choice hides it; calls can therefore follow one another
    // directly.
    void click(int index)
    {
        open();
        QTest::mouseClick(&popup, Qt::LeftButton, Qt::NoModifier, centre(index));
    }
    // Indexes come out in ascending order, ready to compare with a literal list. The flags are
    // read one by one because CheckedItem() gives a single item even when two are checked.
    std::vector<int> checked() const
    {
        std::vector<int> out;
        for (int i = 0; i < TColorPopUp::ItemCount(); ++i)
            if (popup.Item(i).Checked)
                out.push_back(i);
        return out;
    }
};

// Converts to TColor so that a pixel compares directly with palette cells and the cl constants.
TColor pixel(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

} // namespace

TEST(ColorPopUp, ItemsFollowThePaletteAndAFreshPopUpChecksItsFourthItemOfGroupThree)
{
    TPopUpProbe p;
    for (int i = 0; i < TColorPopUp::ItemCount(); ++i) {
        const TColorPopUpItem& item = p.popup.Item(i);
        EXPECT_EQ(item.Index, i);
        EXPECT_EQ(item.Tag, ColorPaletteCells[static_cast<size_t>(i)]) << i;
        // Captions restart in each column: item 23 gives 23 % 10 + 1 = 4, the fourth item of the
        // third group.
        EXPECT_EQ(item.Caption, std::to_string(i % 10 + 1)) << i;
        // True for 10, 20, 30 and 40. Item 0 is excluded, since nothing stands before the first
        // column.
        EXPECT_EQ(item.Break, i > 0 && i % 10 == 0) << i;
        EXPECT_EQ(item.Hint, i == 0 ? "Layer Default" : i == 49 ? "More Colors" : "") << i;
    }
    EXPECT_EQ(p.popup.Item(0).Tag, -255);
    EXPECT_EQ(p.popup.Item(49).Tag, -500);
    // The first check does not follow from the colour: item 23 is checked with tag 0x404080 while
    // Color() is still 0.
    EXPECT_EQ(p.checked(), std::vector<int>{23});
    ASSERT_NE(p.popup.CheckedItem(), nullptr);
    EXPECT_EQ(p.popup.CheckedItem()->Tag, 0x404080);
    EXPECT_EQ(p.popup.Color(), 0);
    // Laid out as 5 columns of 10, each item as high as it measures.
    EXPECT_EQ(p.popup.ItemRect(9).Bottom - p.popup.ItemRect(9).Top, 16);
    EXPECT_EQ(p.popup.ItemRect(10).Top, p.popup.ItemRect(0).Top);
    EXPECT_GT(p.popup.ItemRect(10).Left, p.popup.ItemRect(9).Left);
    // ItemRect and ItemAt must be inverses; the mouse tests rely on it when they click at a
    // centre.
    for (int i = 0; i < TColorPopUp::ItemCount(); ++i) {
        const QPoint c = p.centre(i);
        EXPECT_EQ(p.popup.ItemAt(c.x(), c.y()), i);
    }
    EXPECT_EQ(p.popup.ItemAt(0, 0), -1);
}

TEST(ColorPopUp, MouseClicksChooseTheItemCheckItAndCallBackWithItsColour)
{
    TPopUpProbe p;
    struct TCase {
        int Index;
        TColor Color;
    };
    // Cell 47 shares 0x400040 with cell 29, so that case also shows that a click checks the
    // clicked item and not its twin.
    const TCase cases[] = {
        {5, 0x000080}, {0, clLayerDefault}, {47, 0x400040}, {39, 0xFFFFFF},
        {39, 0xFFFFFF}, // the checked item again: stays checked, same colour reported
        {23, 0x404080},
    };
    // One pop-up serves the whole table and its events pile up, so the third case expects three.
    // The exact count catches a click that reports twice or not at all.
    size_t n = 0;
    for (const TCase& c : cases) {
        p.click(c.Index);
        ++n;
        ASSERT_EQ(p.selected.size(), n) << c.Index;
        EXPECT_EQ(p.selected.back().Index, c.Index);
        EXPECT_EQ(p.selected.back().Color, c.Color);
        EXPECT_EQ(p.popup.Color(), c.Color);
        EXPECT_EQ(p.checked(), std::vector<int>{c.Index});
        EXPECT_EQ(p.popup.CheckedItem(), &p.popup.Item(c.Index));
        EXPECT_FALSE(p.popup.isVisible()) << "the menu closes on a choice";
    }
    EXPECT_TRUE(p.dialogShown.empty());

    // A press and release outside every item chooses nothing.
    p.open();
    QTest::mouseClick(&p.popup, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1)); // (0, 0) would mean the centre
    EXPECT_EQ(p.selected.size(), n);
}

TEST(ColorPopUp, KeyboardMovesTheHighlightThroughTheGridAndChooses)
{
    TPopUpProbe p;
    p.open();
    EXPECT_EQ(p.popup.Highlighted(), -1);
    // The first arrow highlights the checked item; then the arrows walk the grid.
    QTest::keyClick(&p.popup, Qt::Key_Down);
    EXPECT_EQ(p.popup.Highlighted(), 23);
    // Down adds one within a column and Right adds ten: 23 to 24 to 34.
    QTest::keyClick(&p.popup, Qt::Key_Down);
    QTest::keyClick(&p.popup, Qt::Key_Right);
    EXPECT_EQ(p.popup.Highlighted(), 34);
    QTest::keyClick(&p.popup, Qt::Key_Return);
    ASSERT_EQ(p.selected.size(), 1u);
    EXPECT_EQ(p.selected[0].Index, 34);
    EXPECT_EQ(p.selected[0].Color, 0x400080);
    EXPECT_EQ(p.checked(), std::vector<int>{34});
    EXPECT_FALSE(p.popup.isVisible());

    // Up from the top row wraps to the bottom; Left from the first column to the last.
    p.open();
    QTest::keyClick(&p.popup, Qt::Key_Up);  // highlights 34 (the checked item)
    // Four steps from 34: 33, 32, 31, 30.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&p.popup, Qt::Key_Up);
    EXPECT_EQ(p.popup.Highlighted(), 30);
    QTest::keyClick(&p.popup, Qt::Key_Up);
    EXPECT_EQ(p.popup.Highlighted(), 39);
    // From 39 the steps give 29, 19 and 9, and the fourth wraps to 49 in the same row.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&p.popup, Qt::Key_Left);
    EXPECT_EQ(p.popup.Highlighted(), 49);
    // Escape closes without a choice.
    QTest::keyClick(&p.popup, Qt::Key_Escape);
    EXPECT_FALSE(p.popup.isVisible());
    EXPECT_EQ(p.selected.size(), 1u);

    // Escape left the check on 34, and reopening dropped the highlight on 49. The first arrow
    // lands on 34 again, and Left gives 34 - 10 = 24.
    p.open();
    QTest::keyClick(&p.popup, Qt::Key_Down);
    QTest::keyClick(&p.popup, Qt::Key_Left);
    QTest::keyClick(&p.popup, Qt::Key_Space);
    ASSERT_EQ(p.selected.size(), 2u);
    EXPECT_EQ(p.selected[1].Index, 24);
    EXPECT_EQ(p.selected[1].Color, 0xFF8080);
}

TEST(ColorPopUp, MoreColorsAsksTheDialogAndCancelKeepsTheCheck)
{
    TPopUpProbe p;
    p.click(5); // $000080
    // Confirmed: the dialog's colour is set, which checks both cells of $400040.
    p.dialogOk = true;
    p.dialogAnswer = 0x400040;
    // Item 49 takes its colour from the dialog callback, not from its own tag of -500.
    p.click(49);
    ASSERT_EQ(p.dialogShown.size(), 1u);
    EXPECT_EQ(p.dialogShown[0], 0x000080) << "the dialog starts at the pop-up's colour";
    ASSERT_EQ(p.selected.size(), 2u);
    EXPECT_EQ(p.selected[1].Index, 49);
    EXPECT_EQ(p.selected[1].Color, 0x400040);
    EXPECT_EQ(p.popup.Color(), 0x400040);
    EXPECT_EQ(p.checked(), (std::vector<int>{29, 47}));
    // With two cells checked, CheckedItem() gives the one with the higher index.
    EXPECT_EQ(p.popup.CheckedItem(), &p.popup.Item(47));

    // A colour outside the palette checks nothing.
    p.dialogAnswer = 0x123456;
    p.click(49);
    EXPECT_EQ(p.popup.Color(), 0x123456);
    EXPECT_TRUE(p.checked().empty());
    EXPECT_EQ(p.popup.CheckedItem(), nullptr);

    // Cancelled: nothing changes, the event still comes with the old colour.
    p.click(12);
    p.dialogOk = false;
    p.click(49);
    ASSERT_EQ(p.selected.size(), 5u);
    EXPECT_EQ(p.selected[4].Index, 49);
    EXPECT_EQ(p.selected[4].Color, 0x00FF80);
    EXPECT_EQ(p.popup.Color(), 0x00FF80);
    EXPECT_EQ(p.checked(), std::vector<int>{12});
}

TEST(ColorPopUp, SetColorChecksEveryMatchingItemWithoutAnEvent)
{
    struct TCase {
        TColor Color;
        std::vector<int> Checked;
    };
    const TCase cases[] = {
        {0x400040, {29, 47}},
        {clLayerDefault, {0}},
        {0x808080, {48}},
        {0x123456, {}},
    };
    for (const TCase& c : cases) {
        // A new probe for each case, so no check or event carries over from the case before.
        TPopUpProbe p;
        p.popup.SetColor(c.Color);
        EXPECT_EQ(p.popup.Color(), c.Color);
        EXPECT_EQ(p.checked(), c.Checked) << std::hex << c.Color;
        EXPECT_EQ(p.popup.CheckedItem(),
                  c.Checked.empty() ? nullptr : &p.popup.Item(c.Checked.back()));
        EXPECT_TRUE(p.selected.empty());
    }
}

TEST(ColorPopUp, DrawsSwatchesCheckMarkHighlightAndLetters)
{
    TPopUpProbe p;
    p.popup.SetColor(0xFFFF00); // item 32
    p.open();
    // The grabbed image uses the widget's own coordinates, so ItemRect values serve as pixel
    // positions as long as one logical pixel is one image pixel.
    QImage image = p.popup.grab().toImage();
    ASSERT_FALSE(image.isNull());

    const TColor menu = ColorToRGB(TColor(0x80000004));
    // Every swatch: menu colour at R's corner, black outline of the inner
    // rectangle, the colour inside.
    for (int i = 1; i < 49; ++i) {
        const TRect r = p.popup.ItemRect(i);
        EXPECT_EQ(pixel(image, r.Left, r.Top), menu) << i;
        // Item 32 is compared with itself and so passes here; its sunken edge is tested in the
        // block below.
        EXPECT_EQ(pixel(image, r.Left + 1, r.Top + 3), i == 32 ? pixel(image, r.Left + 1, r.Top + 3) : clBlack) << i;
        EXPECT_EQ(pixel(image, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), ColorPaletteCells[i]) << i;
    }
    // The checked item has a sunken edge round its inner rectangle.
    {
        const TRect r = p.popup.ItemRect(32);
        const TRect in{r.Left + 1, r.Top + 2, r.Right - 1, r.Bottom - 2};
        EXPECT_EQ(pixel(image, in.Left, in.Top + 3), ColorToRGB(TColor(0x80000010)));      // outer top-left
        EXPECT_EQ(pixel(image, in.Right - 1, in.Top + 3), clWhite);                         // outer bottom-right
        EXPECT_EQ(pixel(image, in.Left + 1, in.Top + 3), ColorToRGB(TColor(0x80000015)));  // inner top-left
        EXPECT_EQ(pixel(image, in.Right - 2, in.Top + 3), ColorToRGB(TColor(0x80000016))); // inner bottom-right
    }
    // The two special items: red with a white "L", navy with a white "M".
    auto whites = [&](int index, TColor ground) {
        const TRect r = p.popup.ItemRect(index);
        int white = 0, background = 0;
        for (int y = r.Top + 3; y < r.Bottom - 3; ++y)
            for (int x = r.Left + 2; x < r.Right - 2; ++x) {
                const TColor c = pixel(image, x, y);
                white += c == clWhite;
                background += c == ground;
            }
        EXPECT_GT(white, 3) << index;
        EXPECT_GT(background, 20) << index;
    };
    whites(0, clRed);
    whites(49, clNavy);

    // Hovering highlights: the swatch then covers the whole item rectangle.
    const TRect r = p.popup.ItemRect(7);
    QTest::mouseMove(&p.popup, p.centre(7));
    EXPECT_EQ(p.popup.Highlighted(), 7);
    // The earlier image is a snapshot, so the highlight shows only in a second grab.
    image = p.popup.grab().toImage();
    EXPECT_EQ(pixel(image, r.Left, r.Top), clBlack);
    EXPECT_EQ(pixel(image, r.Left + 1, r.Top + 1), ColorPaletteCells[7]);
    EXPECT_EQ(pixel(image, p.popup.ItemRect(6).Left, p.popup.ItemRect(6).Top), menu);
}

TEST(ColorPopUp, DrawItemOnAnyCanvas)
{
    TColorPopUp popup;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TQtCanvas canvas(image);
        // Without a highlight the swatch is inset by 1 at the sides and 2 at top and bottom: {10,
        // 5, 28, 21} becomes {11, 7, 27, 19}. Its outline thus includes (11, 7) and (26, 18),
        // while (27, 18) is menu colour again.
        popup.DrawItem(canvas, 1, {10, 5, 28, 21}, false);
        // The rectangle covers the whole image, so a fill would show at (9, 5), which must stay
        // white.
        popup.DrawItem(canvas, 99, {0, 0, 40, 30}, true); // no such item: nothing
        canvas.EndPaint();
    }
    EXPECT_EQ(pixel(image, 9, 5), clWhite);
    EXPECT_EQ(pixel(image, 10, 5), ColorToRGB(TColor(0x80000004)));
    EXPECT_EQ(pixel(image, 11, 7), clBlack);
    EXPECT_EQ(pixel(image, 19, 13), 0xFFFF80);
    EXPECT_EQ(pixel(image, 26, 18), clBlack);
    EXPECT_EQ(pixel(image, 27, 18), ColorToRGB(TColor(0x80000004)));
}
