// The GUI definition file: round trips, its byte layout, and damaged files.

#include "AppFakes.h"

#include "app/CadInterface.h"
#include "app/GuiFile.h"
#include "drawing/QVDrawing.h"
#include "figures/Line.h"
#include "platform/Files.h"
#include "platform/Stream.h"
#include "tests/support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace orvane::test {
namespace {

// Checks the GUI definition file by writing a TCadInterface to bytes, reading them into a fresh
// one and comparing the two. The written() and readBack() helpers do this in memory, so a test can
// cut or alter the bytes in between; smallGui() supplies a small interface whose records are known
// one by one. The later tests go through real files in a temporary folder, with scripted dialogs
// that answer the messages a failed save or load brings up. An answer has to be queued before the
// call that shows the message.
std::vector<uint8_t> written(const TCadInterface& gui)
{
    TMemoryStream stream;
    gui.WriteGUI(stream);
    return {stream.Bytes().begin(), stream.Bytes().end()};
}

// Reads Bytes into a fresh component; throws what the reader throws.
std::unique_ptr<TCadInterface> readBack(const std::vector<uint8_t>& bytes)
{
    auto gui = std::make_unique<TCadInterface>();
    TMemoryStream stream(bytes);
    gui->ReadGUI(stream);
    return gui;
}

// The ASSERT leaves this helper alone, not the test that called it, so after a failed open the
// test runs on with the file missing. The file is closed, and its bytes are out, when the function
// returns.
void writeFile(const QString& name, const std::vector<uint8_t>& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// A file that cannot be opened gives an empty vector, the same as an empty file, so a comparison
// means something just when one side is known to hold bytes.
std::vector<uint8_t> readFile(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

// A small interface with every kind of record.
void smallGui(TCadInterface& gui)
{
    // The order of creation matters: the layout test reads the group and then the four commands in
    // this order, and other tests count on there being four.
    gui.Categories = {"File", "Menus"};
    TGroupList* group = gui.NewGroup("Radio", nullptr);
    group->EventId = 77;
    auto glyph = std::make_unique<TBitmap>(gui.CommandGlyph(1, 1));
    TQuarvCommand* save = gui.NewCommand("Save", 3, 0, std::move(glyph));
    gui.AddToGroup(group, save);
    auto* tool = gui.NewCommandOfClass<TToolCommand>("Draw Line", 128, 0, nullptr);
    tool->ToolKind = 4;
    tool->ToolClass = "TLine";
    auto* options = gui.NewCommandOfClass<TQVOptionsCommand>("Style", 94, 0, nullptr);
    options->ShowCaptions = true;
    for (int i = 0; i < 3; ++i) {
        const TBitmap g = gui.OptionGlyph(1, i + 1);
        // The second option gets the number 7, the third the flag. In the file they become "o1|7"
        // and "o2>", while 255 leaves no mark, so the first is plain "o0".
        options->AddOption(&g, "o" + std::to_string(i), i == 1 ? 7 : 255, i == 2);
    }
    auto* list = gui.NewCommandOfClass<TCommandList>("File", 99, 1, nullptr);
    list->AddCommand(save, false);
    list->AddCommand(tool, true)->CustomGlyph = true;
    gui.NewToolbarDef("Main Menu")->IsMenu = true;
    // The first argument is the bar's position in order of creation: 0 is "Main Menu", 1 is
    // "File".
    gui.AddInstance(0, list, false);
    gui.NewToolbarDef("File");
    gui.AddInstance(1, save, false);
    // The flag is set but there is no picture, a state the file has to keep apart from an item
    // without a picture of its own.
    TCommandInstance* cleared = gui.AddInstance(1, options, true);
    cleared->CustomGlyph = true;
    cleared->Glyph.reset();
    cleared->Caption = "My Style";
}

// Equal bytes alone would not show a field that both the writer and the reader leave out, so the
// commands are also compared field by field.
TEST(GuiFile, TheDefaultInterfaceReadsBackToTheSameBytes)
{
    // Made with a drawing, as at start-up: the tools group listens to 128.
    FakeCad cad;
    TCadInterface gui;
    gui.SetCadControl(&cad);
    gui.CreateDefaultGUI();
    const std::vector<uint8_t> first = written(gui);
    auto back = readBack(first);
    EXPECT_EQ(written(*back), first);

    // Asserted, not just expected, because the loop below indexes the read copy with positions
    // taken from gui.
    ASSERT_EQ(back->Commands().size(), 152u);
    for (size_t i = 0; i < gui.Commands().size(); ++i) {
        const TQuarvCommand& a = *gui.Commands()[i];
        const TQuarvCommand& b = *back->Commands()[i];
        EXPECT_STREQ(a.ClassName(), b.ClassName());
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.ID, b.ID);
        EXPECT_EQ(a.Category, b.Category);
        EXPECT_EQ(a.EventId, b.EventId);
        EXPECT_EQ(MemberNames(&a), MemberNames(&b));
        // Stops the test if one side alone has a picture, since the comparison below looks at
        // a.Glyph before it dereferences both. Both images are brought to one pixel format first,
        // as images of different formats would not compare equal.
        ASSERT_EQ(bool(a.Glyph), bool(b.Glyph)) << a.Name;
        if (a.Glyph)
            EXPECT_EQ(a.Glyph->Image().convertToFormat(QImage::Format_RGB32),
                      b.Glyph->Image().convertToFormat(QImage::Format_RGB32))
                << a.Name;
    }
    auto* brush = dynamic_cast<TQVOptionsCommand*>(back->FindCommand("Brush Style"));
    auto* original = dynamic_cast<TQVOptionsCommand*>(gui.FindCommand("Brush Style"));
    EXPECT_EQ(brush->Options, original->Options);
    EXPECT_EQ(brush->GlyphWidth, 32);
    EXPECT_EQ(brush->Glyphs[9].Image().convertToFormat(QImage::Format_RGB32),
              original->Glyphs[9].Image().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(back->Toolbars().size(), 9u);
    EXPECT_EQ(back->Toolbars()[6]->DockPos, 200); // "Arrange" is first placed by its name
    EXPECT_EQ(dynamic_cast<TQVColorCommand*>(back->FindCommand("Pen Color"))->Color, -255);
}

// Each read moves the stream on, so the lines below follow the file's order exactly; one read too
// many or too few shifts all that come after it.
TEST(GuiFile, RecordsHaveTheirByteLayout)
{
    TCadInterface gui;
    smallGui(gui);
    const std::vector<uint8_t> bytes = written(gui);
    TMemoryStream s(bytes);
    // The first byte is the one that switches the interface off when it is 0, as the test of
    // special first bytes shows.
    EXPECT_EQ(s.ReadUInt8(), 1);
    EXPECT_EQ(s.ReadUInt8(), 1);
    EXPECT_EQ(ReadGuiString(s), "File\r\nMenus\r\n");
    EXPECT_EQ(s.ReadInt32(), 1);
    EXPECT_EQ(ReadGuiString(s), "Radio");
    EXPECT_EQ(s.ReadInt32(), 77);
    // The commands are counted in 16 bits, unlike the groups above, which have a 32-bit count.
    EXPECT_EQ(s.ReadUInt16(), 4);
    EXPECT_EQ(ReadGuiString(s), "TQuarvCommand");
    EXPECT_EQ(ReadGuiString(s), "Save");
    EXPECT_EQ(s.ReadInt32(), 3);
    EXPECT_EQ(s.ReadInt32(), 0);
    EXPECT_EQ(s.ReadInt32(), 0);
    EXPECT_EQ(ReadGuiString(s), "Radio");
    EXPECT_EQ(s.ReadUInt8(), 1);
    EXPECT_EQ(ReadGuiBitmap(s)->Width(), 16);
    EXPECT_EQ(ReadGuiString(s), "TToolCommand");
    // Skips "Draw Line" with its closing zero (9 + 1), three 32-bit numbers (12), the empty group
    // name (its zero alone) and the picture byte, 0 here, so no bitmap follows.
    s.Seek(10 + 12 + 1 + 1, TSeekOrigin::soCurrent);
    EXPECT_EQ(s.ReadUInt8(), 4);
    EXPECT_EQ(s.ReadUInt8(), 0);
    EXPECT_EQ(ReadGuiString(s), "TLine");
    // The options command: three options, three lines, the flag, three bitmaps.
    EXPECT_EQ(ReadGuiString(s), "TQVOptionsCommand");
    // The same skip as for the tool, with "Style" and its zero making 6.
    s.Seek(6 + 12 + 1 + 1, TSeekOrigin::soCurrent);
    EXPECT_EQ(s.ReadInt32(), 3);
    EXPECT_EQ(ReadGuiString(s), "o0\r\no1|7\r\no2>\r\n");
    EXPECT_EQ(s.ReadUInt8(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadGuiBitmap(s)->Width(), 32);

    auto back = readBack(bytes);
    EXPECT_EQ(written(*back), bytes);
    // The file holds the group's name, so the reader has to turn it back into a pointer to its own
    // group, not to the one in gui.
    EXPECT_EQ(back->FindCommand("Save")->Group, back->FindGroup("Radio"));
    auto* list = dynamic_cast<TCommandList*>(back->FindCommand("File"));
    ASSERT_EQ(list->Items.size(), 2u);
    EXPECT_TRUE(list->Items[1]->BeginGroup);
    // A custom glyph that was cleared stays cleared.
    const TCommandInstance& item = *back->Toolbars()[1]->Items[1];
    EXPECT_TRUE(item.CustomGlyph);
    EXPECT_EQ(item.Glyph, nullptr);
    EXPECT_EQ(item.Caption, "My Style");
}

TEST(GuiFile, SpecialFirstBytesAndGroups)
{
    // Disabled: nothing else is read.
    auto off = readBack({0, 0xFF, 0xFF});
    EXPECT_FALSE(off->Enabled());
    EXPECT_FALSE(off->Filled());
    EXPECT_TRUE(off->Commands().empty());
    EXPECT_TRUE(off->Toolbars().empty());

    TCadInterface gui;
    gui.NewGroup("Tools", nullptr);
    // No event number is set above; a group called "Tools" comes back with 128 all the same.
    EXPECT_EQ(readBack(written(gui))->FindGroup("Tools")->EventId, 128);
}

TEST(GuiFile, DamagedInputIsRefusedWithoutACrash)
{
    TCadInterface gui;
    smallGui(gui);
    const std::vector<uint8_t> bytes = written(gui);
    // Tries each length from nothing up to one byte short of the whole. A different exception
    // type, or a part that loads, fails the test.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        EXPECT_THROW(readBack(part), EGuiFileError) << "cut at " << cut;
    }

    // Overwrites the start of the first match in a copy and keeps the length, so the records
    // behind it stay where they were: "TToolCommand" with 'X' becomes "XToolCommand".
    auto corrupt = [&](const char* find, std::vector<uint8_t> replace) {
        std::vector<uint8_t> copy = bytes;
        auto at = std::search(copy.begin(), copy.end(), find, find + std::strlen(find));
        EXPECT_NE(at, copy.end());
        std::copy(replace.begin(), replace.end(), at);
        return copy;
    };
    // An unknown class.
    EXPECT_THROW(readBack(corrupt("TToolCommand", {'X'})), EGuiFileError);
    // A member count of 2^31 (the list's count follows its glyph byte).
    {
        std::vector<uint8_t> copy = bytes;
        // The zeros inside are the ends of the two strings, so strlen would stop too early. sizeof
        // gives 19 with the literal's own closing zero, and taking 1 off leaves the 18 bytes to
        // look for.
        const char name[] = "TCommandList\0File\0";
        auto at = std::search(copy.begin(), copy.end(), name, name + sizeof name - 1);
        ASSERT_NE(at, copy.end());
        // From the match: 18 bytes of names, three 32-bit numbers, the empty group name's zero and
        // the picture byte, so the count starts 32 bytes on.
        const size_t count = size_t(at - copy.begin()) + sizeof name - 1 + 12 + 1 + 1;
        // The low byte comes first, so 0x80 in the last one makes 2^31, which is negative as a
        // signed 32-bit number.
        copy[count] = 0, copy[count + 1] = 0, copy[count + 2] = 0, copy[count + 3] = 0x80;
        EXPECT_THROW(readBack(copy), EGuiFileError);
    }
    // A bitmap claiming more bytes than there are, and one past 1024 pixels.
    {
        std::vector<uint8_t> copy = bytes;
        auto at = std::search(copy.begin(), copy.end(), "BM", "BM" + 2) - copy.begin();
        // A bitmap's size field starts at its byte 2, low byte first. Byte 4 counts in units of
        // 65536, so 0x7F claims over eight million bytes.
        copy[size_t(at) + 4] = 0x7F;
        EXPECT_THROW(readBack(copy), EGuiFileError);
        copy = bytes;
        // The width follows the 14-byte file header and the 4-byte size of the next one, at byte
        // 18. This is its second byte, worth 0x10 * 256 = 4096.
        copy[size_t(at) + 14 + 5] = 0x10; // width 16 + 4096
        EXPECT_THROW(readBack(copy), EGuiFileError);
    }
}

TEST(GuiFile, AListNamingItselfLosesThatMember)
{
    // A holds B; the file is then made to name A as A's own member.
    TCadInterface cyclic;
    auto* ca = cyclic.NewCommandOfClass<TCommandList>("A", 101, 0, nullptr);
    auto* cb = cyclic.NewCommandOfClass<TCommandList>("B", 102, 0, nullptr);
    ca->AddCommand(cb, false);
    TMemoryStream raw;
    cyclic.WriteGUI(raw);
    std::vector<uint8_t> file(raw.Bytes().begin(), raw.Bytes().end());
    // Rewrite the member record "B" of A into "A" (same length).
    const char member[] = "\0B\0B\0";
    // The name stands twice in the member record. B's own command record has its number, 102,
    // after the name, so this pattern does not match there.
    auto at = std::search(file.begin(), file.end(), member, member + 5);
    ASSERT_NE(at, file.end());
    at[1] = 'A';
    auto back = readBack(file);
    // The member is dropped without refusing the file: both commands are still there.
    EXPECT_TRUE(MemberNames(back->FindCommand("A")).empty());
    EXPECT_EQ(back->Commands().size(), 2u);
}

TEST(GuiFile, AnInterfacePastTheFileLimitsIsNotWritten)
{
    QTemporaryDir dir;
    const std::string name = (dir.path() + "/Normal.dat").toStdString();
    auto dialogs = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* script = dialogs.get();
    TDialogsOverride guard(std::move(dialogs));
    script->AnswerMessage(IDOK);

    TCadInterface gui;
    gui.CreateDefaultGUI();
    ASSERT_TRUE(SaveGUIFile(gui, name));
    const std::vector<uint8_t> before = readFile(QString::fromStdString(name));

    TQuarvCommand* save = gui.FindCommand("Save");
    // The 251 added items stay under 255 by themselves; the test relies on bar 2 already holding
    // at least five.
    for (int i = 0; i < 256 - 5; ++i)
        gui.AddInstance(2, save, false);
    EXPECT_THROW(written(gui), EGuiFileError);
    // The same error that written() throws is turned into a message and a false result here, and
    // the earlier file keeps its bytes.
    EXPECT_FALSE(SaveGUIFile(gui, name));
    EXPECT_EQ(readFile(QString::fromStdString(name)), before);
    ASSERT_EQ(script->Calls().size(), 1u);
    EXPECT_NE(script->Calls()[0].Text.find("255"), std::string::npos);
}

TEST(GuiFile, DrawingsBlocksAndTheInterfaceFileAreFlushedBeforeAndAfterTheRename)
{
    // Each of the program's own files goes through the safe save: its bytes
    // flushed to the disk before the rename, the folder after it.
    QTemporaryDir dir;
    const std::string drawing = (dir.path() + "/plan.qvd").toStdString();
    const std::string block = (dir.path() + "/door.qvb").toStdString();
    const std::string gui = (dir.path() + "/Normal.dat").toStdString();
    std::vector<std::pair<TSyncStep, std::string>> seen;
    SetSyncObserver([&](TSyncStep step, const std::string& name) { seen.emplace_back(step, name); });

    TQVDrawing d;
    d.SaveWithPreview = false;
    d.Model().AppendFigure(
        TLine::CreateTwoPoint(1, 0, 0, 10, 10, 0, clBlack, 0, d.LayerAt(0), true, &d.Model()));
    d.SaveToFile(drawing);
    // The block is made from the selection, so the line has to be selected first.
    d.SelectAll(0);
    d.MakeSelectionBlock(block);
    TCadInterface interface;
    smallGui(interface);
    ASSERT_TRUE(SaveGUIFile(interface, gui));
    SetSyncObserver(nullptr);

    std::vector<std::pair<TSyncStep, std::string>> expected;
    // The names stand in the order of the saves above. Comparing whole lists also catches a step
    // that is repeated, extra or out of turn.
    for (const std::string& name : {drawing, block, gui}) {
        expected.emplace_back(TSyncStep::FileData, name);
        expected.emplace_back(TSyncStep::Folder, name);
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(name))) << name;
    }
    EXPECT_EQ(seen, expected);
}

// The cases share one folder, and each starts from the files the one before it left, so their
// order cannot be changed freely.
TEST(GuiFile, StartUpReadsTheUserFileElseTheInstalledOneElseTheDefault)
{
    QTemporaryDir dir;
    TGuiFilePlaces places{(dir.path() + "/user/Normal.dat").toStdString(),
                          (dir.path() + "/Normal.dat").toStdString()};
    auto dialogs = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* script = dialogs.get();
    TDialogsOverride guard(std::move(dialogs));
    QMainWindow form;

    // Neither: the default, written to the user's file.
    {
        TCadInterface gui(&form);
        EXPECT_EQ(LoadStartupGUI(gui, places), TGuiSource::Default);
        EXPECT_EQ(gui.FileName(), places.User);
        // Nothing here makes the "user" folder, so the load has to create it as well as the file.
        EXPECT_TRUE(QFile::exists(QString::fromStdString(places.User)));
        EXPECT_NE(form.menuBar(), nullptr);
    }

    // An installed file is read when the user has none, and never written.
    TCadInterface small;
    smallGui(small);
    writeFile(QString::fromStdString(places.Installed), written(small));
    QFile::remove(QString::fromStdString(places.User));
    {
        TCadInterface gui(&form);
        EXPECT_EQ(LoadStartupGUI(gui, places), TGuiSource::Installed);
        // Four commands mean the small interface was read; the default would have 152.
        EXPECT_EQ(gui.Commands().size(), 4u);
        // The name is that of the user's file, although the content came from the installed one.
        EXPECT_EQ(gui.FileName(), places.User);
    }
    EXPECT_EQ(readFile(QString::fromStdString(places.Installed)), written(small));

    // The user's file is read first.
    writeFile(QString::fromStdString(places.User), written(small));
    {
        TCadInterface gui(&form);
        EXPECT_EQ(LoadStartupGUI(gui, places), TGuiSource::User);
        EXPECT_EQ(gui.Commands().size(), 4u);
    }

    // A damaged user file: a message, the file kept aside, the default.
    std::vector<uint8_t> damaged = written(small);
    // Half of a good file is one of the cuts that the reader refuses in the damage test.
    damaged.resize(damaged.size() / 2);
    writeFile(QString::fromStdString(places.User), damaged);
    script->AnswerMessage(IDOK);
    {
        TCadInterface gui(&form);
        EXPECT_EQ(LoadStartupGUI(gui, places), TGuiSource::Default);
        EXPECT_EQ(gui.Commands().size(), 152u);
    }
    // One message in all, so the three loads before this one asked nothing.
    ASSERT_EQ(script->Calls().size(), 1u);
    EXPECT_NE(script->Calls()[0].Text.find("damaged"), std::string::npos);
    const QStringList aside = QDir(dir.path() + "/user").entryList({"Normal.dat.damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(dir.path() + "/user/" + aside[0]), damaged);
    // The damaged file was moved away under another name, so this is a new one, holding the
    // default.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(places.User)));

    // A damaged installed file is skipped, not renamed.
    QFile::remove(QString::fromStdString(places.User));
    writeFile(QString::fromStdString(places.Installed), damaged);
    script->AnswerMessage(IDOK);
    {
        TCadInterface gui(&form);
        EXPECT_EQ(LoadStartupGUI(gui, places), TGuiSource::Default);
    }
    EXPECT_EQ(readFile(QString::fromStdString(places.Installed)), damaged);

    // A user file that cannot be read at all (here a folder) is reported and left alone.
    QFile::remove(QString::fromStdString(places.Installed));
    // The default written by the last load is in the way: mkpath cannot make a folder where a file
    // has that name.
    QFile::remove(QString::fromStdString(places.User));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(places.User)));
    script->AnswerMessage(IDOK);
    {
        TCadInterface gui(&form);
        EXPECT_EQ(LoadStartupGUI(gui, places), TGuiSource::Default);
        EXPECT_EQ(gui.Commands().size(), 152u);
    }
    EXPECT_NE(script->Calls().back().Text.find("cannot be read"), std::string::npos);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(places.User)).isDir());
    // The one match is left from the damaged file earlier; the folder was not renamed.
    EXPECT_EQ(QDir(dir.path() + "/user").entryList({"Normal.dat.damaged-*"}).size(), 1);
}

TEST(GuiFile, ALoadedFileRebindsToTheDrawing)
{
    QTemporaryDir dir;
    const std::string name = (dir.path() + "/Normal.dat").toStdString();
    TCadInterface source;
    source.CreateDefaultGUI();
    ASSERT_TRUE(SaveGUIFile(source, name));

    FakeCad cad;
    QMainWindow form;
    TCadInterface gui(&form);
    gui.SetCadControl(&cad);
    EXPECT_FALSE(gui.LoadFromFile(name + ".none"));
    // The name is taken over even though the load found no file.
    EXPECT_EQ(gui.FileName(), name + ".none");
    ASSERT_TRUE(gui.LoadFromFile(name));
    EXPECT_EQ(gui.FileName(), name);
    // The drawing was set before the load, so these listeners were attached while the file's
    // groups and commands were being read in.
    EXPECT_EQ(cad.Engine(128).ListenerCount(), 1u);
    EXPECT_EQ(cad.Engine(179).ListenerCount(), 5u);
    EXPECT_EQ(gui.FindCommand("Save")->CadInterface, &gui);
    EXPECT_EQ(form.menuBar()->actions().size(), 8);
}

} // namespace
} // namespace orvane::test
