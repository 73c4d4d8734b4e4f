// The default interface: its categories, commands, lists and bars, with and
// without a drawing.

#include "AppFakes.h"

#include "app/CadInterface.h"

#include <gtest/gtest.h>

#include <set>

namespace orvane::test {
namespace {

// The drawing is set before the interface is created, so the listener counts read from its engines
// further down come from the building of the default commands alone.
TEST(DefaultGui, HasFourteenCategoriesHundredFiftyTwoCommandsAndNineBars)
{
    // Declared before the interface, so it is destroyed after it: the interface is given its
    // address and must not outlive it.
    FakeCad cad;
    TCadInterface gui;
    gui.SetCadControl(&cad);
    gui.CreateDefaultGUI();
    EXPECT_EQ(gui.Categories.size(), 14u);
    EXPECT_EQ(gui.Categories.front(), "File");
    EXPECT_EQ(gui.Categories.back(), "Menus");
    EXPECT_EQ(gui.Commands().size(), 152u); // with the map scale panel
    // An ASSERT, because the loop and the checks after it index the bars up to 8.
    ASSERT_EQ(gui.Toolbars().size(), 9u);

    // Matched by position, so the order of the bars is part of what is tested. The first entry is
    // the only one expected to be a menu.
    const std::pair<const char*, size_t> bars[] = {{"Main Menu", 8}, {"Draw", 18},       {"File", 5},
                                                   {"Edit", 5},      {"Format", 13},     {"Transform", 7},
                                                   {"Arrange", 15},  {"Command Bar", 1}, {"Status Bar", 15}};
    for (size_t i = 0; i < 9; ++i) {
        const TToolbarDef& bar = *gui.Toolbars()[i];
        EXPECT_EQ(bar.Name, bars[i].first);
        EXPECT_EQ(bar.Items.size(), bars[i].second) << bar.Name;
        EXPECT_EQ(bar.IsMenu, i == 0);
        EXPECT_TRUE(bar.Visible);
        for (const auto& item : bar.Items)
            EXPECT_NE(item->Command, nullptr);
    }
    // By the table above, bar 3 is Edit and bar 8 is Status Bar.
    EXPECT_EQ(gui.Toolbars()[3]->DockPos, 40);
    EXPECT_EQ(gui.Toolbars()[8]->Dock, dsBottom);
    EXPECT_EQ(gui.Toolbars()[8]->DockRow, 1);

    // Every list member was found: list sizes as laid down.
    const std::pair<const char*, size_t> lists[] = {
        {"File", 10},      {"Edit", 10},  {"Arrange", 17}, {"Order", 4}, {"Align", 8}, {"Format", 10},
        {"Font Style", 4}, {"Insert", 5}, {"View", 7},     {"Zoom", 7},  {"Tools", 5}, {"Options", 21}};
    for (const auto& [name, size] : lists)
        EXPECT_EQ(MemberNames(gui.FindCommand(name)).size(), size) << name;
    // A list can hold another list: Zoom is the last of the seven members of View and has seven of
    // its own.
    EXPECT_EQ(MemberNames(gui.FindCommand("View")).back(), "Zoom");

    // Names are unique but for the option texts, which are no commands.
    std::set<std::string> names;
    // insert() gives false in second for a name already in the set, so a failure prints the
    // repeated name. FindCommand looks commands up by name, which is clear only while names do not
    // repeat.
    for (const auto& command : gui.Commands())
        EXPECT_TRUE(names.insert(command->Name).second) << command->Name;
    EXPECT_EQ(gui.FindCommand("Fill Editor")->ID, 196);

    // Classes and details the bars and the file rely on.
    auto* brush = dynamic_cast<TQVOptionsCommand*>(gui.FindCommand("Brush Style"));
    ASSERT_NE(brush, nullptr);
    ASSERT_EQ(brush->Options.size(), 21u);
    // The number after the bar is not the position in the list: entry 2 carries 8 and entry 3
    // carries 2, while entry 20 happens to carry 20.
    EXPECT_EQ(brush->Options[2], "Fill Editor|8");
    EXPECT_EQ(brush->Options[3], "Horizontal Brush|2>");
    EXPECT_EQ(brush->Options[20], "MediumWood Texture|20");
    EXPECT_EQ(brush->GlyphWidth, 32);
    auto* charset = dynamic_cast<TQVOptionsCommand*>(gui.FindCommand("Text Charset"));
    EXPECT_TRUE(charset->ShowCaptions);
    EXPECT_EQ(charset->Options.size(), 18u);
    EXPECT_EQ(charset->GlyphWidth, 16);
    EXPECT_EQ(gui.FindCommand("Weld Into Polyline")->EventId, 179);
    // Several listeners share one event: five on 179, the event Weld Into Polyline names, and none
    // on 176.
    EXPECT_EQ(cad.Engine(179).ListenerCount(), 5u);
    EXPECT_EQ(cad.Engine(176).ListenerCount(), 0u);
    for (const char* toggle : {"Image Transparent", "Line/Polyline Bounded", "Polyline Closed"})
        EXPECT_NE(dynamic_cast<TQVToggleCommand*>(gui.FindCommand(toggle)), nullptr) << toggle;
    auto* knife = dynamic_cast<TToolCommand*>(gui.FindCommand("Knife Tool"));
    EXPECT_EQ(knife->ToolKind, 4);
    EXPECT_EQ(knife->ToolClass, "TKnife");
    EXPECT_FALSE(gui.FindCommand("Font Name")->AllowInMenu);
    EXPECT_EQ(gui.FindGroup("Tools")->EventId, 128);
    EXPECT_NE(gui.FindGroup("Tools")->EventItem(), nullptr);
    // Registered and found by name, yet without an instance.
    for (const char* loose : {"Transform Dialog", "Arc Style Open", "Arc Style Pie", "Arc Style Chord"})
        EXPECT_TRUE(gui.FindCommand(loose)->Instances.empty()) << loose;
}

// The reverse order of the first test: the interface is built first and gets its drawing
// afterwards.
TEST(DefaultGui, WithoutADrawingKeepsTheNumbersAndSubscribesNothing)
{
    TCadInterface gui;
    gui.CreateDefaultGUI();
    EXPECT_EQ(gui.Commands().size(), 152u); // with the map scale panel
    // The group's number stays 0 until a drawing is assigned, whereas a command such as Show
    // Rulers has its number from the start.
    EXPECT_EQ(gui.FindGroup("Tools")->EventId, 0);
    for (const auto& command : gui.Commands())
        EXPECT_EQ(command->EventItem(), nullptr);
    EXPECT_EQ(gui.FindCommand("Show Rulers")->EventId, 135);

    // A drawing assigned later: everything subscribes, the tools group too.
    FakeCad cad;
    // This drawing is declared after the interface and so is destroyed first; the call with
    // nullptr at the end detaches it before that happens.
    gui.SetCadControl(&cad);
    EXPECT_EQ(gui.FindGroup("Tools")->EventId, 128);
    // Exactly one: a second subscription on assignment would make it two.
    EXPECT_EQ(cad.Engine(128).ListenerCount(), 1u);
    EXPECT_EQ(cad.Engine(135).ListenerCount(), 1u);
    gui.SetCadControl(nullptr);
}

// Glyphs need neither a drawing nor CreateDefaultGUI.
TEST(DefaultGui, GlyphCellsAreCutFromTheSheets)
{
    TCadInterface gui;
    const TBitmap command = gui.CommandGlyph(10, 15);
    EXPECT_EQ(command.Width(), 16);
    EXPECT_EQ(command.Height(), 16);
    EXPECT_TRUE(gui.CommandGlyph(11, 1).Empty());
    const TBitmap option = gui.OptionGlyph(4, 8);
    EXPECT_EQ(option.Width(), 32);
    EXPECT_EQ(option.Height(), 16);
    const TBitmap gradient = gui.GradientGlyph(6);
    // Guards the reads below, where column 31 is the last of the 32.
    ASSERT_EQ(gradient.Width(), 32);
    // A black frame and a teal line down the left edge.
    EXPECT_EQ(gradient.Pixel(0, 8), TColor(0x808000));
    EXPECT_EQ(gradient.Pixel(1, 8), clBlack);
    EXPECT_EQ(gradient.Pixel(31, 8), clBlack);
    EXPECT_EQ(gradient.Pixel(16, 0), clBlack);
    // Inside the frame the test asks only that the pixel is not black, so the gradient's own
    // colours are left open.
    EXPECT_NE(gradient.Pixel(16, 8), clBlack);
    EXPECT_TRUE(gui.TextureGlyph(7).Empty());
}

} // namespace
} // namespace orvane::test
