// The menus built from the command model, used with real mouse events
// offscreen, and the owner-drawn entries read back pixel by pixel.

#include "AppFakes.h"

#include "app/CadInterface.h"
#include "platform/QtCanvas.h"
#include "widgets/ColorPopup.h"
#include "widgets/CommandMenu.h"
#include "widgets/MenuPaint.h"
#include "widgets/OptionsPopUp.h"

#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

using Calls = std::vector<std::string>;

// TColor keeps red in the low byte (0x0000FF is red), unlike QRgb, so a pixel is converted before
// it is compared with the colour constants.
TColor pixel(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

// The window with the default interface built on a stand-in drawing.
struct BuiltMenus : ::testing::Test {
    // Members go in reverse order: the interface first, then the window it was built on, then the
    // drawing it was connected to.
    FakeCad cad;
    QMainWindow form;
    TCadInterface gui{&form};

    BuiltMenus()
    {
        gui.SetCadControl(&cad);
        gui.CreateDefaultGUI();
        gui.BuildUI();
        form.resize(640, 480);
        // Calls recorded while the interface is built are dropped, so a test can compare the whole
        // list with what its own clicks caused.
        cad.Calls.clear();
    }
    // This body runs before the members are destroyed, so open menus close while their window and
    // interface still exist.
    ~BuiltMenus() override { CloseOpenMenus(); }

    QMenuBar* bar() { return form.menuBar(); }
    // The submenu of a top-level entry.
    QMenu* top(const char* name)
    {
        // Look a menu up again after BuildUI or CreateDefaultGUI: a rebuild replaces the entries,
        // and a pointer kept from before may be dangling.
        for (QAction* action : bar()->actions())
            if (action->text() == name)
                return action->menu();
        return nullptr;
    }
    static QAction* entry(QMenu* menu, const std::string& caption)
    {
        // Compares Caption(), not the action's text, and passes over actions that are not command
        // items. The first match wins.
        for (QAction* action : menu->actions())
            if (auto* item = qobject_cast<TCommandMenuItem*>(action); item && item->Caption() == caption)
                return action;
        return nullptr;
    }
    // Opens Menu and clicks the entry as a person would.
    static void click(QMenu* menu, QAction* action)
    {
        menu->popup(QPoint(20, 20));
        // The click needs the menu laid out and on screen. A failed assertion leaves just this
        // helper, and the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    }
};

TEST_F(BuiltMenus, TheMainMenuHasEightEntriesWithTheListsBelowThem)
{
    QStringList titles;
    for (QAction* action : bar()->actions())
        titles << action->text();
    EXPECT_EQ(titles,
              (QStringList{"File", "Edit", "Arrange", "Format", "View", "Insert", "Options", "Tools"}));
    EXPECT_EQ(bar()->objectName(), "MainMenu");

    QMenu* view = top("View");
    ASSERT_NE(view, nullptr);
    QAction* zoom = entry(view, "Zoom");
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(zoom->menu(), nullptr);
    EXPECT_EQ(zoom->menu()->actions().size(), 7);
    // Separators where the lists have them.
    EXPECT_EQ(top("File")->actions().size(), 13);
    // Index 4 is the fifth place, so four entries stand above the first separator checked here.
    EXPECT_TRUE(top("File")->actions()[4]->isSeparator());

    // The bar's own entries are drawn by the platform and run nothing.
    for (QAction* action : bar()->actions()) {
        auto* item = qobject_cast<TCommandMenuItem*>(action);
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->OwnerDrawn());
        action->trigger();
    }
    EXPECT_TRUE(cad.Calls.empty());
}

TEST_F(BuiltMenus, ClickedEntriesRunTheirCommands)
{
    QMenu* edit = top("Edit");
    click(edit, entry(edit, "Undo Action"));
    // The whole list is compared: the value reaches the drawing first, then command 21 runs, and
    // nothing runs twice.
    EXPECT_EQ(cad.Calls, (Calls{"value 0", "run 21"}));

    cad.Calls.clear();
    QMenu* zoom = entry(top("View"), "Zoom")->menu();
    click(zoom, entry(zoom, "Zoom 150%"));
    EXPECT_EQ(cad.Calls, (Calls{"value 0", "run 78"}));

    // A toggle shows its state as the check of its entry.
    cad.Calls.clear();
    QMenu* options = top("Options");
    auto* rulers = qobject_cast<TCommandMenuItem*>(entry(options, "Show Rulers"));
    EXPECT_FALSE(rulers->Checked());
    // The state is changed on the drawing's side, and the existing entry must follow without a
    // rebuild.
    cad.Engine(135).SetChecked(true);
    EXPECT_TRUE(rulers->Checked());
    click(options, rulers);
    // The entry was checked when clicked, and flag 0 is passed before the run.
    EXPECT_EQ(cad.Calls, (Calls{"flag 0", "run 135"}));

    // A disabled command's entry is disabled.
    cad.Engine(179).SetEnabled(false);
    EXPECT_FALSE(entry(top("Arrange"), "Group Selection")->isEnabled());
}

TEST_F(BuiltMenus, EntriesSurviveTheirCommandsDeletion)
{
    QMenu* edit = top("Edit");
    // A QPointer turns null when its object is destroyed, which lets the test tell an entry taken
    // out of the menu from one already freed.
    QPointer<QAction> paste = entry(edit, "Paste");
    gui.DeleteCommand(gui.FindCommand("Paste"));
    // Taken out of the menu at once, freed later.
    EXPECT_FALSE(edit->actions().contains(paste.data()));
    // An entry may still be triggered between its removal and its deletion; with its command gone
    // it must reach nothing on the drawing.
    if (paste)
        paste->trigger();
    EXPECT_TRUE(cad.Calls.empty());
    // Deferred deletes are delivered by hand, because the test does not return to an event loop
    // that would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(paste.isNull());

    // Rebuilding replaces every entry.
    gui.BuildUI();
    // Still eight, so the rebuild replaced the old entries and did not add a second set.
    EXPECT_EQ(bar()->actions().size(), 8);
    EXPECT_EQ(top("Edit")->actions().size(), 12); // nine entries, three separators
}

// An options command whose third option is numbered 8 and fourth 2.
TQVOptionsCommand* numberedOptions(TCadInterface& gui)
{
    auto* command = gui.NewCommandOfClass<TQVOptionsCommand>("Numbered", 94, 4, nullptr);
    // Numbers and positions differ on purpose: "c" is at index 2 with number 8, "d" at index 3
    // with number 2. Code that mixed up the two would pass 2 for "c" and fail.
    const std::pair<const char*, uint8_t> options[] = {{"a", 0}, {"b", 1}, {"c", 8}, {"d", 2}};
    for (const auto& [caption, number] : options) {
        const TBitmap glyph = gui.OptionGlyph(1, 1);
        command->AddOption(&glyph, caption, number, false);
    }
    return command;
}

TEST_F(BuiltMenus, OptionPicksPassTheSameValueAndPositionFromPopUpAndSubmenu)
{
    TQVOptionsCommand* command = numberedOptions(gui);
    // The instance and its entry are made by hand here, not by BuildUI, so the test deletes both
    // itself at the end, the entry first.
    TCommandInstance* instance = command->NewInstance();
    auto* item = qobject_cast<TOptionsMenuItem*>(command->CreateMenuItem(&form, instance));
    instance->SetMenuItem(item);
    ASSERT_NE(item, nullptr);
    QMenu* submenu = item->menu();
    ASSERT_EQ(submenu->actions().size(), 4);

    const struct {
        int index;
        const char* calls;
        int value;
    } cases[] = {{2, "style 8", 8}, {3, "style 2", 2}};
    for (const auto& c : cases) {
        // Each option is picked twice, from the submenu and from the pop-up, and both ways must
        // record the same calls. For index 2 that is "style 8" then "run 94", with Value 8 and
        // Position 2.
        cad.Calls.clear();
        click(submenu, submenu->actions()[c.index]);
        EXPECT_EQ(cad.Calls, (Calls{c.calls, "run 94"}));
        EXPECT_EQ(command->Value, c.value);
        EXPECT_EQ(command->Position, c.index);
        EXPECT_EQ(item->CheckedItem(), item->Child(c.index));

        cad.Calls.clear();
        // Executing an options command without an instance opens its pop-up. The list was cleared
        // just before, so the check after the click also shows that opening ran nothing.
        command->Execute(nullptr);
        TOptionsPopUp* popup = command->PopUp();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        const TRect r = popup->ItemRect(c.index);
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier,
                          QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        EXPECT_EQ(cad.Calls, (Calls{c.calls, "run 94"}));
        EXPECT_EQ(command->Position, c.index);
    }

    // A value past the options checks nothing (it does not turn into the first option).
    command->Value = 200;
    command->UpdateControls();
    EXPECT_EQ(item->CheckedItem(), nullptr);
    EXPECT_EQ(command->PopUp()->CheckedItem(), nullptr);
    delete item;
    delete instance;
}

TEST_F(BuiltMenus, ColourSubmenuRunsOnlyOnAPick)
{
    QMenu* format = top("Format");
    auto* pen = qobject_cast<TColorMnItem*>(entry(format, "Pen Color"));
    ASSERT_NE(pen, nullptr);
    cad.Engine(92).SetValue(0x00FF00);
    EXPECT_EQ(pen->Color(), 0x00FF00);

    format->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(format));
    pen->menu()->popup(QPoint(200, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pen->menu()));
    // Both menus are open by now, and neither opening may have run the command.
    EXPECT_TRUE(cad.Calls.empty());

    // "More Colors" cancelled: the command runs with the colour it had.
    TColorPopUp& palette = pen->Palette();
    // Stands in for the colour dialog; returning false means it was cancelled.
    palette.ColorDialog = [](TColor&) { return false; };
    const TRect more = palette.ItemRect(49);
    QTest::mouseClick(&palette, Qt::LeftButton, Qt::NoModifier,
                      QPoint((more.Left + more.Right) / 2, (more.Top + more.Bottom) / 2));
    // 65280 is 0x00FF00 in decimal, the value set on the engine above.
    EXPECT_EQ(cad.Calls, (Calls{"color 65280", "run 92"}));

    cad.Calls.clear();
    const TRect red = palette.ItemRect(0);
    QTest::mouseClick(&palette, Qt::LeftButton, Qt::NoModifier,
                      QPoint((red.Left + red.Right) / 2, (red.Top + red.Bottom) / 2));
    // The first cell passes -255, the layer's default colour, and not a plain red; the swatch test
    // below shows how that value is drawn.
    EXPECT_EQ(cad.Calls, (Calls{"color -255", "run 92"}));
    EXPECT_EQ(pen->Color(), -255);
}

// ---- pixels -------------------------------------------------------------------------------

QImage drawn(const TOwnerDrawnAction& action, const TOwnerDrawState& state, int width = 160)
{
    // The height comes from the entry's own measure. The default width of 160 leaves bare
    // background right of a short caption, where the tests sample edges and fill at x 150. A new
    // QImage is not initialised, so the pixels compared must have been painted by Draw.
    const TSize size = action.Measure();
    QImage image(width, size.cy, QImage::Format_RGB32);
    TQtCanvas canvas(image);
    action.Draw(canvas, {0, 0, width, int(size.cy)}, state);
    canvas.EndPaint();
    return image;
}

bool darkIn(const QImage& image, int left, int top, int right, int bottom)
{
    // The right and bottom bounds are excluded. Dark means a grey value below 100, so black
    // letters count and the grey of a disabled caption, 100 to 150, does not.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (qGray(image.pixel(x, y)) < 100)
                return true;
    return false;
}

TEST(MenuPixels, PlainEntryDrawsGlyphAndCaptionAtTheirPlaces)
{
    TCadInterface gui;
    const TBitmap glyph = gui.CommandGlyph(1, 1);
    TCommandMenuItem item;
    item.SetCaption("Save");
    item.SetItemGlyph(&glyph);
    EXPECT_EQ(item.Measure().cy, 24);
    EXPECT_EQ(item.Measure().cx, ItemTextWidth("Save") + 18);

    const QImage plain = drawn(item, {});
    int glyphPixels = 0;
    // The glyph's corner is at (3, 4), so its 16 rows fill y 4 to 19 of the 24. White in the glyph
    // is transparent: the menu colour must show there.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (glyph.Pixel(x, y) != clWhite) {
                EXPECT_EQ(pixel(plain, 3 + x, 4 + y), glyph.Pixel(x, y)) << x << "," << y;
                ++glyphPixels;
            } else {
                EXPECT_EQ(pixel(plain, 3 + x, 4 + y), ColorToRGB(clMenu));
            }
    // Guards the loop above, which would check no glyph pixel at all if the glyph were blank.
    EXPECT_GT(glyphPixels, 20);
    // The caption starts at x 24, below y 4.
    EXPECT_TRUE(darkIn(plain, 24, 4, 24 + ItemTextWidth("Save"), 20));
    // The gap between the glyph, whose last column is x 18, and the caption at x 24.
    EXPECT_FALSE(darkIn(plain, 20, 0, 24, 24));
    EXPECT_FALSE(darkIn(plain, 24, 0, 160, 4));

    // Checked: light grey inside a sunken edge.
    const QImage checked = drawn(item, {false, false, true});
    EXPECT_EQ(pixel(checked, 150, 12), TColor(0xE6E6E6));
    // The edge lies two pixels inside the entry: rows 2 and 21 of 0 to 23, with row 1 still in the
    // menu colour.
    EXPECT_EQ(pixel(checked, 150, 2), ColorToRGB(clBtnShadow));
    EXPECT_EQ(pixel(checked, 150, 21), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(pixel(checked, 150, 1), ColorToRGB(clMenu));

    // Selected: a raised edge.
    const QImage selected = drawn(item, {true, false, false});
    EXPECT_EQ(pixel(selected, 150, 2), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(pixel(selected, 150, 21), ColorToRGB(clBtnShadow));

    // Disabled: the glyph embossed, the caption white under grey, no edge.
    const QImage disabled = drawn(item, {true, true, false});
    EXPECT_EQ(pixel(disabled, 150, 2), ColorToRGB(clMenu));
    bool shadow = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (glyph.Pixel(x, y) != clWhite) {
                // Embossing may leave a pixel that was already in the shadow colour as it is, so
                // such a pixel is compared with clNone, which is not a drawable colour, and the
                // check cannot fail on it.
                EXPECT_NE(pixel(disabled, 3 + x, 4 + y),
                          glyph.Pixel(x, y) == ColorToRGB(clBtnShadow) ? clNone : glyph.Pixel(x, y));
                shadow = shadow || pixel(disabled, 3 + x, 4 + y) == ColorToRGB(clBtnShadow);
            }
    EXPECT_TRUE(shadow);
    EXPECT_FALSE(darkIn(disabled, 24, 4, 160, 24));
    bool grey = false, white = false;
    for (int y = 4; y < 22; ++y)
        for (int x = 24; x < 24 + ItemTextWidth("Save") + 1; ++x) {
            // Grey letters (smoothed at their edges).
            const QRgb c = disabled.pixel(x, y);
            // Red and blue must be nearly equal, so coloured fringes from letter smoothing do not
            // pass as grey.
            grey = grey || (qGray(c) >= 100 && qGray(c) <= 150 && qAbs(qRed(c) - qBlue(c)) < 8);
            white = white || pixel(disabled, x, y) == clWhite;
        }
    EXPECT_TRUE(grey);
    EXPECT_TRUE(white);
}

TEST(MenuPixels, ColourEntryShowsItsSwatch)
{
    TColorMnItem item;
    item.SetCaption("Pen Color");
    EXPECT_EQ(item.Measure().cy, 22);

    item.SetColor(0x00FF00);
    const QImage green = drawn(item, {});
    // The swatch is 10 by 10 pixels, x 24 to 33 and y 5 to 14; the two checks after the loop take
    // the pixels just right of it and just above it.
    for (int y = 5; y < 15; ++y)
        for (int x = 24; x < 34; ++x)
            EXPECT_EQ(pixel(green, x, y), TColor(0x00FF00)) << x << "," << y;
    EXPECT_NE(pixel(green, 34, 10), TColor(0x00FF00));
    EXPECT_NE(pixel(green, 24, 4), TColor(0x00FF00));

    // The layer's default colour: red with a white "L".
    item.SetColor(-255);
    const QImage layer = drawn(item, {});
    int red = 0, white = 0;
    for (int y = 5; y < 15; ++y)
        for (int x = 24; x < 34; ++x) {
            // Each comparison adds 0 or 1. The swatch has 100 pixels, and the limits are loose
            // because the letter's smoothed edges are neither pure red nor pure white.
            red += pixel(layer, x, y) == TColor(0x0000FF);
            white += pixel(layer, x, y) == clWhite;
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(white, 4);

    // Disabled: only a silver outline.
    const QImage disabled = drawn(item, {false, true, false});
    // (24, 5) is the corner of the swatch, on the outline; (28, 10) is inside, where no colour may
    // show.
    EXPECT_EQ(pixel(disabled, 24, 5), ColorToRGB(clSilver));
    EXPECT_EQ(pixel(disabled, 28, 10), ColorToRGB(clMenu));
}

TEST_F(BuiltMenus, OwnerDrawnEntriesPaintThroughTheMenu)
{
    QMenu* options = top("Options");
    cad.Engine(135).SetChecked(true);
    options->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(options));
    const QImage shot = options->grab().toImage();
    // The geometry is in the menu's own coordinates, the same as those of the grabbed picture, so
    // its offsets apply to the shot directly.
    const QRect rulers = options->actionGeometry(entry(options, "Show Rulers"));
    EXPECT_EQ(rulers.height(), 24);
    // The checked entry's light grey, right of its caption.
    EXPECT_EQ(pixel(shot, rulers.right() - 8, rulers.center().y()), TColor(0xE6E6E6));
    // Its glyph, where the entry puts it.
    const TBitmap glyph = gui.CommandGlyph(4, 9);
    int same = 0, total = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (glyph.Pixel(x, y) != clWhite) {
                ++total;
                same += pixel(shot, rulers.left() + 3 + x, rulers.top() + 4 + y) == glyph.Pixel(x, y);
            }
    EXPECT_EQ(same, total);
    // Pictures for looking at are saved just when this variable names a folder. The folder must
    // exist, since saving does not create it, and a failed save does not fail the test.
    if (const char* dir = std::getenv("ORVANE_MENU_SHOTS")) {
        shot.save(QString(dir) + "/options.png");
        for (const char* name : {"File", "Edit", "View", "Format", "Arrange"}) {
            QMenu* menu = top(name);
            menu->popup(QPoint(0, 0));
            EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
            menu->grab().save(QString(dir) + "/" + name + ".png");
        }
        QMenu* brush = entry(top("Format"), "Brush Style")->menu();
        brush->popup(QPoint(0, 0));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(brush));
        brush->grab().save(QString(dir) + "/brush.png");
        auto* style = dynamic_cast<TQVOptionsCommand*>(gui.FindCommand("Brush Style"));
        style->Execute(nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(style->PopUp()));
        style->PopUp()->grab().save(QString(dir) + "/brushpopup.png");
        QMenu* colours = entry(top("Format"), "Pen Color")->menu();
        colours->popup(QPoint(0, 0));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(colours));
        colours->grab().save(QString(dir) + "/colours.png");
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.grab().save(QString(dir) + "/form.png");
    }
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

TEST_F(BuiltMenus, CustomizeMayRemoveTheEntryThatOpenedIt)
{
    QTemporaryDir dir;
    // Customizing ends with a save, so the file is placed in the temporary folder first.
    gui.SetFileName((dir.path() + "/Normal.dat").toStdString());
    int customized = 0;
    // Deletes the very command whose entry was clicked. Done inside the click, this would remove
    // the entry while its own handler was still running, hence the delay checked below.
    gui.CustomizeDialog = [&](TCadInterface& self) { self.DeleteCommand(self.FindCommand("Customize")); };
    gui.OnCusotmized = [&](TCadInterface&) { ++customized; };
    QMenu* tools = top("Tools");
    click(tools, entry(tools, "Customize"));
    // It runs once the click has returned, from the event loop.
    EXPECT_EQ(customized, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(customized, 1);
    EXPECT_EQ(gui.FindCommand("Customize"), nullptr);
    // Saved and rebuilt: the new menu lacks the entry.
    EXPECT_TRUE(QFile::exists(dir.path() + "/Normal.dat"));
    EXPECT_EQ(entry(top("Tools"), "Customize"), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The menu is looked up afresh, since the rebuild replaced the one that was clicked.
    EXPECT_EQ(top("Tools")->actions().size(), 4);
}

TEST(DialogBase, FollowsItsDrawingAndRefreshes)
{
    FakeDialog dialog;
    // Held by a pointer so that the drawing can be destroyed while the dialog lives on.
    auto cad = std::make_unique<FakeCad>();
    dialog.SetCadControl(cad.get());
    EXPECT_EQ(dialog.CadControl(), cad.get());
    EXPECT_EQ(dialog.Refreshed, 1);
    cad.reset();
    EXPECT_EQ(dialog.CadControl(), nullptr);
    // Losing the drawing counts as a change: the dialog clears its pointer and refreshes a second
    // time, after the refresh from SetCadControl.
    EXPECT_EQ(dialog.Refreshed, 2);
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

TEST_F(BuiltMenus, AClickMayReplaceTheWholeInterface)
{
    // What Customize's "Create Default GUI" does, from the menu entry that opened it.
    gui.CustomizeDialog = [](TCadInterface& self) { self.CreateDefaultGUI(); };
    QPointer<QMenuBar> old = bar();
    QMenu* tools = top("Tools");
    click(tools, entry(tools, "Customize"));
    // The order matters: this runs the delayed customizing, which replaces the menu bar, and the
    // next line then frees the old bar.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    ASSERT_NE(bar(), nullptr);
    // QMainWindow::menuBar() creates an empty bar when there is none, so it is this count that
    // proves the interface was rebuilt.
    EXPECT_EQ(bar()->actions().size(), 8);
    click(top("Edit"), entry(top("Edit"), "Redo Action"));
    // The list was not cleared after the Customize click, so this also shows that replacing the
    // interface ran no command on the drawing.
    EXPECT_EQ(cad.Calls, (Calls{"value 0", "run 22"}));
}

} // namespace
} // namespace orvane::test
