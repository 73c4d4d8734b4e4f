// The block dialog and its library browser on a folder of block files and
// library lists, driven through its window with real events.

#include "app/BlockDialog.h"
#include "drawing/DrawingDialogs.h"
#include "drawing/PaintBoxExt.h"
#include "platform/Metafile.h"
#include "platform/Round.h"
#include "drawing/Quarvel.h"
#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "figures/Line.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "platform/Stream.h"
#include "tests/support/BlockFiles.h"
#include "tests/support/ScriptedDialogs.h"
#include "widgets/RollUp.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace orvane::test {
namespace {

// The view inserts a dropped block file through InsertBlockFile.
class BlockQuarvel : public TQuarvel {
protected:
    TFigure* InsertBlockFile(int layer, const std::string& fileName, double x, double y) override
    {
        return InsertBlockwithFileName(layer, fileName, x, y);
    }
};

class BlockDialogTest : public ::testing::Test {
protected:
    // Both folders are temporary. The settings file lies in the first, so what the dialog stores,
    // such as BlockDir, goes there. The library folder is a subfolder of it, which lets tests see
    // whether a name like "../x" escapes into the parent.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(elsewhere.isValid());
        TSettings::SetSettingsFile(folder.filePath(QStringLiteral("settings.ini")).toStdString());
        blocks = folder.filePath(QStringLiteral("blocks")).toStdString();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(blocks)));
        drawing = std::make_unique<BlockQuarvel>();
        drawing->SetPageLayout(plA4);
    }
    // Runs before the fixture's members are destroyed, so the settings stop pointing into the
    // temporary folder while it still exists.
    void TearDown() override { TSettings::SetSettingsFile({}); }

    // A block file holding one line from (X1, Y1) to (X2, Y2).
    static void writeBlock(const std::string& path, double x1, double y1, double x2, double y2)
    {
        TOwnedFigureList members;
        members.push_back(TLine::CreateTwoPoint(1, x1, y1, x2, y2, 0, 0, 0, nullptr, true, nullptr));
        WriteBlockFile(path, "b", std::move(members));
    }
    void block(const char* name, double x1 = 0, double y1 = 0, double x2 = 20, double y2 = 10)
    {
        // The default line from (0, 0) to (20, 10) gives a block of 20 by 10, the size that the
        // insert tests measure.
        writeBlock(blocks + "/" + name + ".qvb", x1, y1, x2, y2);
    }
    void list(const char* library, const QByteArray& lines)
    {
        // Writes the bytes as given, so each test chooses the line ends and can put in blank or
        // bad lines.
        QFile file(QString::fromStdString(blocks + "/" + library + ".qvl"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
    }
    static QByteArray read(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        // The marker keeps a missing file apart from an empty one: comparing with an empty
        // QByteArray passes only if the file is there and has no content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // A block file Name.qvb of these members in the library folder.
    void writeBlock(const std::string& name, TOwnedFigureList members)
    {
        WriteBlockFile(blocks + "/" + name + ".qvb", name, std::move(members));
    }
    void open()
    {
        // The drawing and the folder are set before the window is shown. Waiting for exposure
        // matters because the tests then click at positions in the laid-out window. A failed
        // ASSERT here leaves only this helper, not the test that called it.
        dialog.SetCadControl(drawing.get());
        dialog.SetBlockDirectory(blocks);
        dialog.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.Form()));
    }
    TBlockForm& form() { return *dialog.Form(); }
    QStringList libraries()
    {
        QStringList entries;
        for (int i = 0; i < form().ComboBox1->count(); ++i)
            entries << form().ComboBox1->itemText(i);
        return entries;
    }
    QStringList names()
    {
        QStringList entries;
        for (const std::string& n : form().BlockNames())
            entries << QString::fromStdString(n);
        return entries;
    }
    void chooseLibrary(int index)
    {
        // Setting the index from code does not emit activated, which Qt keeps for a choice by the
        // user, so the signal is emitted by hand.
        form().ComboBox1->setCurrentIndex(index);
        emit form().ComboBox1->activated(index);
    }
    void clickName(const char* name)
    {
        QListWidget* box = form().BlockLBox;
        const QList<QListWidgetItem*> found = box->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        // visualItemRect is in the coordinates of the viewport, so the click must go to the
        // viewport and not to the list widget itself.
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(found[0]).center());
    }
    // The dialog open on the library the test writes its blocks into (the last one).
    void openOwnLibrary()
    {
        open();
        // "All Blocks" comes after the named libraries. With no .qvl file written it is the only
        // entry, and it shows every block file in the folder, so these tests need no list file.
        chooseLibrary(form().ComboBox1->count() - 1);
    }
    // Clicks the block's name; the block its preview shows, or null.
    TBlock* previewOf(const char* name)
    {
        clickName(name);
        // Null both when there is no preview and when the preview is some other kind of figure.
        return dynamic_cast<TBlock*>(form().PreviewBlock());
    }
    void menu(const char* caption)
    {
        QListWidget* box = form().BlockLBox;
        // Asks for the context menu by its signal instead of a right click. The popup does not
        // block, so its entry can be clicked from here. The entry's action runs during that click,
        // so answers to its dialogs have to be queued before menu() is called.
        emit box->customContextMenuRequested(QPoint(10, 10));
        QMenu* popup = form().PopupMenu1;
        ASSERT_TRUE(popup->isVisible());
        for (QAction* action : popup->actions())
            if (action->text() == QLatin1String(caption)) {
                QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(action).center());
                return;
            }
        FAIL() << caption;
    }

    // Members are destroyed in reverse order: the dialog goes first, before the drawing it holds
    // as a plain pointer, and the folders go last, once nothing uses their files.
    QTemporaryDir folder, elsewhere;
    std::string blocks;
    std::unique_ptr<BlockQuarvel> drawing;
    TQVBlockDialog dialog;
};

TEST_F(BlockDialogTest, ListsLibrariesThenAllBlocks)
{
    block("door");
    block("arch");
    block("window");
    // The libraries and the names in "doors" are written out of alphabetical order, so the
    // expected lists below prove the sorting. The blank line at the end of "doors" must give no
    // entry.
    list("windows", "window\r\n");
    list("doors", "door\r\n../evil\r\narch\r\n\r\n");
    open();
    EXPECT_EQ(libraries(), QStringList({"doors", "windows", "All Blocks"}));
    EXPECT_EQ(form().SelectedLibrary(), "doors");
    // Sorted; the line naming no plain file is skipped.
    EXPECT_EQ(names(), QStringList({"arch", "door"}));
    EXPECT_EQ(form().SelectedBlock(), "arch");
    EXPECT_EQ(form().PreviewFile(), blocks + "/arch.qvb");

    // Entry 2 is "All Blocks", after "doors" and "windows". It also shows "window", which the
    // "doors" list does not name.
    chooseLibrary(2);
    EXPECT_TRUE(form().AllBlocksSelected());
    EXPECT_EQ(names(), QStringList({"arch", "door", "window"}));

    const std::vector<std::string> files = dialog.BlockFiles();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], blocks + "/arch.qvb");
    // The folder is the one the drawing inserts blocks from.
    std::string setting;
    ReadRegistryString("BlockDir", setting);
    EXPECT_EQ(setting, blocks);
    EXPECT_TRUE(form().Roller && form().Roller->Enabled());
}

TEST_F(BlockDialogTest, NoFolderNoLibraries)
{
    dialog.SetCadControl(drawing.get());
    dialog.SetBlockDirectory(blocks + "/missing");
    // A missing folder does not even give the "All Blocks" entry that an existing folder without
    // lists has.
    EXPECT_EQ(form().ComboBox1->count(), 0);
    EXPECT_TRUE(dialog.BlockFiles().empty());
}

TEST_F(BlockDialogTest, PreviewScalesAndCentresTheBlock)
{
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        double scale;
    };
    // The larger side is scaled to 105 within a preview of 106. "wide" gets 105 / 212, about
    // 0.495, so it becomes 105 by 4.95 with its left at 0.5 and its top near 50.5. "upright" has
    // no width and is scaled by its height, 105 / 40 = 2.625. "point" has no extent to divide by
    // and keeps scale 1.
    const Case cases[] = {
        {"wide", 0, 0, 212, 10, 105.0 / 212},
        {"upright", 5, 0, 5, 40, 105.0 / 40},
        {"point", 3, 3, 3, 3, 1},
    };
    for (const Case& c : cases)
        block(c.name, c.x1, c.y1, c.x2, c.y2);
    openOwnLibrary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(previewOf(c.name), nullptr);
        EXPECT_NEAR(form().PreviewScale(), c.scale, 1e-12);
        TDoubleRect r;
        form().PreviewBlock()->GetExtentRect(r);
        // Absolute sizes and the smaller of two sides make the checks hold whichever way up the
        // rectangle is given.
        const double w = std::fabs(r.Right - r.Left), h = std::fabs(r.Top - r.Bottom);
        EXPECT_NEAR(std::min(r.Left, r.Right), (106 - w) / 2, 1e-9);
        EXPECT_NEAR(std::min(r.Top, r.Bottom), (106 - h) / 2, 1e-9);
    }
    // The wide block is drawn across the middle of the preview.
    clickName("wide");
    const QImage image = form().BlockBox->grab().toImage();
    // The scaled line runs from about (0.5, 50.5) to (105.5, 55.5), inside rows 48 to 58. More
    // than 80 dark pixels there means it spans most of the width; the pixel at (53, 5), well above
    // it, must stay white.
    int dark = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 48; y <= 58; ++y)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 80);
    EXPECT_EQ(qGray(image.pixel(53, 5)), 255);
}

TEST_F(BlockDialogTest, BrokenBlockFilesGiveAnEmptyPreview)
{
    block("good");
    QFile bad(QString::fromStdString(blocks + "/bad.qvb"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The length is given because the text holds a zero byte, at which a plain string would end: 6
    // letters, the zero and 4 more bytes make 11.
    bad.write(QByteArray("TBlock\0\xff\xff\xff\xff", 11));
    bad.close();
    QFile other(QString::fromStdString(blocks + "/other.qvb"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("TLine");
    other.close();
    // The three ways to fail: a file that does not exist, one that breaks off after a block's
    // class name and four bytes, and one that starts with another class name.
    list("lib", "missing\r\nbad\r\nother\r\n");
    open();
    for (const char* name : {"missing", "bad", "other"}) {
        clickName(name);
        EXPECT_EQ(form().PreviewBlock(), nullptr) << name;
        EXPECT_EQ(form().PreviewFile(), "") << name;
    }
    // Paints the preview box while it has no block to show.
    form().BlockBox->grab();
}

// A block file whose member lies nowhere (a point that is no finite number,
// or a circle whose radius takes it past the largest double) previews and
// inserts without it: the rest of the block is shown scaled and centred, and
// goes into the drawing centred on the page.
TEST_F(BlockDialogTest, AMemberThatLiesNowhereIsLeftOutOfThePreviewAndTheInsert)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto line = [](double x1, double y1, double x2, double y2) {
        // Returns a maker, not a line: the figure is created when the block file is written, and
        // its ownership passes into the member list.
        return [=] {
            return std::unique_ptr<TFigure>(
                TLine::CreateTwoPoint(1, x1, y1, x2, y2, 0, 0, 0, nullptr, true, nullptr));
        };
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TFigure>()> odd;
    };
    const Case cases[] = {
        {"nan", line(nan, 0, 8, 8)},
        {"infinite", line(0, 0, 8, inf)},
        {"overflowing",
         [] {
             // Each number is finite by itself, but 1.5e308 + 1e308 = 2.5e308 is above the largest
             // double, about 1.8e308, so the right edge of the circle overflows to infinity.
             return std::unique_ptr<TFigure>(
                 TCircle::Create(1, 1.5e308, 0, 1e308, 0, 0, 0, 0, nullptr, true, nullptr));
         }},
    };
    for (const Case& c : cases) {
        TOwnedFigureList members;
        // The odd member comes first, so the good line after it also shows that reading goes on
        // past a member that is left out.
        members.push_back(c.odd());
        members.push_back(TLine::CreateTwoPoint(1, 0, 0, 20, 10, 0, 0, 0, nullptr, true, nullptr));
        writeBlock(c.name, std::move(members));
    }
    openOwnLibrary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBlock* shown = previewOf(c.name);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->Members.size(), 1u);
        // Only the 20 by 10 line counts: 105 / 20 = 5.25 makes it 105 by 52.5, which puts its left
        // at 0.5 and its top at 26.75.
        EXPECT_NEAR(form().PreviewScale(), 105.0 / 20, 1e-12);
        TDoubleRect r;
        shown->GetExtentRect(r);
        EXPECT_NEAR(std::min(r.Left, r.Right), (106 - 105) / 2.0, 1e-9);
        EXPECT_NEAR(std::min(r.Top, r.Bottom), (106 - 52.5) / 2, 1e-9);

        // The drawing keeps the blocks of earlier cases, so the count is compared with the one
        // before the click, and the old count is the index of the new figure.
        const int before = drawing->FigureCount();
        QTest::mouseClick(form().SpeedButton1, Qt::LeftButton);
        ASSERT_EQ(drawing->FigureCount(), before + 1);
        auto* inserted = dynamic_cast<TBlock*>(drawing->FigureAt(before));
        ASSERT_NE(inserted, nullptr);
        EXPECT_EQ(inserted->Members.size(), 1u);
        inserted->GetExtentRect(r);
        EXPECT_NEAR((r.Left + r.Right) / 2, drawing->WorkWidth() / 2, 1e-6);
        EXPECT_NEAR((r.Top + r.Bottom) / 2, drawing->WorkHeight() / 2, 1e-6);
        // The inserted block keeps its own width of 20; the preview's scale of 5.25 does not reach
        // the drawing.
        EXPECT_NEAR(std::fabs(r.Right - r.Left), 20, 1e-9);
    }
}

// A block file none of whose figures can be placed (each lies nowhere and
// is left out as the file is read, also inside a group of the block) is
// refused by Insert with its reason: nothing goes into the drawing, there is
// nothing to undo and the drawing is not changed. A block that keeps one
// figure goes in, with its step.
TEST_F(BlockDialogTest, InsertRefusesABlockWithNoFigureThatCanBePlaced)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    using TMake = std::function<std::unique_ptr<TFigure>()>;
    const auto line = [](double x1, double y1, double x2, double y2) -> TMake {
        return [=] {
            return std::unique_ptr<TFigure>(
                TLine::CreateTwoPoint(1, x1, y1, x2, y2, 0, 0, 0, nullptr, true, nullptr));
        };
    };
    const TMake overflowing = [] {
        return std::unique_ptr<TFigure>(
            TCircle::Create(1, 1.5e308, 0, 1e308, 0, 0, 0, 0, nullptr, true, nullptr));
    };
    // A group of a line at no number, kept as a group once its member is left out.
    const TMake emptiedGroup = [line, nan] {
        // Each line has its bad number in a different coordinate, so neither x nor y alone decides
        // that a line is left out. FrameValid is set by hand, whatever RecalcFrame made of such
        // members.
        auto group = TFigureGrp::Create(nullptr, nullptr);
        group->AddFigure(line(nan, 0, 8, 8)());
        group->AddFigure(line(0, nan, 8, 8)());
        group->RecalcFrame();
        group->FrameValid = true;
        return std::unique_ptr<TFigure>(std::move(group));
    };
    struct Case {
        const char* name;
        // Makers can be copied, which a vector filled from braces needs; std::unique_ptr cannot.
        std::vector<TMake> members;
        // The members the block holds as it is read, and whether it goes in.
        size_t read;
        bool placed;
    };
    // The group case is read with 1 member and still refused: the group itself stays, but both
    // lines in it are gone. So the number of direct members does not tell whether a block can be
    // placed; a figure inside a group has to be looked for.
    const Case cases[] = {
        {"a line at no number", {line(nan, 0, 8, 8)}, 0, false},
        {"a line to infinity and a circle past the largest double",
         {line(0, 0, 8, inf), overflowing},
         0,
         false},
        {"a group whose lines lie nowhere", {emptiedGroup}, 1, false},
        {"a line at no number beside one that lies somewhere",
         {line(nan, 0, 8, 8), line(0, 0, 20, 10)},
         1,
         true},
    };
    for (const Case& c : cases) {
        TOwnedFigureList members;
        for (const TMake& make : c.members)
            members.push_back(make());
        writeBlock(c.name, std::move(members));
    }
    openOwnLibrary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBlock* shown = previewOf(c.name);
        // Unlike a broken file, a block that lost all its figures still has a preview block and a
        // preview file. It is the insert that has to refuse it.
        ASSERT_EQ(form().PreviewFile(), blocks + "/" + c.name + ".qvb");
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->Members.size(), c.read);
        const int figures = drawing->FigureCount();
        const int steps = drawing->Model().UndoStepCount();
        // Cleared so that the check after the click sees only what this insert did, not an earlier
        // case.
        drawing->Updated = false;
        auto script = std::make_unique<TScriptedDialogs>();
        // The plain pointer is taken before the script is moved into the override, and is used
        // only while that override lives, to the end of this pass of the loop. An answer is queued
        // only for the cases that must show a message.
        TScriptedDialogs* dialogs = script.get();
        if (!c.placed)
            script->AnswerMessage(IDOK);
        TDialogsOverride over(std::move(script));
        QTest::mouseClick(form().SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(dialogs->Unexpected(), 0);
        // A block that goes in does so without a message, as one figure and one undo step, and
        // marks the drawing as updated.
        if (c.placed) {
            EXPECT_TRUE(dialogs->Calls().empty());
            ASSERT_EQ(drawing->FigureCount(), figures + 1);
            EXPECT_EQ(drawing->Model().UndoStepCount(), steps + 1);
            EXPECT_TRUE(drawing->Updated);
            continue;
        }
        ASSERT_EQ(dialogs->Calls().size(), 1u);
        EXPECT_EQ(dialogs->Calls()[0].Caption, "Error");
        EXPECT_EQ(dialogs->Calls()[0].Text, "Damaged block file: no figure in it can be placed");
        EXPECT_EQ(drawing->FigureCount(), figures);
        EXPECT_EQ(drawing->Model().UndoStepCount(), steps);
        EXPECT_FALSE(drawing->Updated);
    }
}

TEST_F(BlockDialogTest, NewLibraryRefusesBadAndTakenNames)
{
    list("doors", "");
    open();
    auto script = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* dialogs = script.get();
    // Answers are used in order: the first menu call takes "../x" and its message, the second
    // "doors" and its message, the third "tables". So Calls()[3] is the message about the taken
    // name.
    script->AnswerText(TScriptedDialogs::dkInput, "../x");
    script->AnswerMessage(IDOK);
    script->AnswerText(TScriptedDialogs::dkInput, "doors");
    script->AnswerMessage(IDOK);
    script->AnswerText(TScriptedDialogs::dkInput, "tables");
    TDialogsOverride over(std::move(script));

    menu("New Library");
    // Taken from the library folder, "../x" would land in its parent, so that is where the file
    // must not appear.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.path().toStdString() + "/x.qvl")));
    menu("New Library");
    ASSERT_GE(dialogs->Calls().size(), 4u);
    EXPECT_EQ(dialogs->Calls()[0].Caption, "Create New Library");
    EXPECT_EQ(dialogs->Calls()[3].Text, "doors already exists");
    menu("New Library");
    EXPECT_EQ(dialogs->Unexpected(), 0);
    EXPECT_EQ(libraries(), QStringList({"doors", "tables", "All Blocks"}));
    EXPECT_EQ(form().SelectedLibrary(), "tables");
    // The new library has a list file from the start, though an empty one.
    EXPECT_EQ(read(blocks + "/tables.qvl"), QByteArray());
}

TEST_F(BlockDialogTest, AddingCopiesIntoTheFolderAndKeepsExistingFiles)
{
    block("door", 0, 0, 5, 5);
    list("doors", "door\r\n");
    const std::string outside = elsewhere.path().toStdString();
    writeBlock(outside + "/gate.qvb", 0, 0, 1, 1);
    writeBlock(outside + "/door.qvb", 0, 0, 99, 99);
    open();
    const QByteArray ownDoor = read(blocks + "/door.qvb");
    // Stands in for the file chooser and is given the folder to start in. Of the three picks,
    // "gate" is new and gets copied, the outside "door" must not replace the file of that name in
    // the folder, and the folder's own "door" must not be listed twice.
    form().ChooseBlockFiles = [&](const std::string& start) {
        EXPECT_EQ(start, blocks);
        return std::vector<std::string>{outside + "/gate.qvb", outside + "/door.qvb", blocks + "/door.qvb"};
    };
    menu("Add Blocks To Library");
    EXPECT_EQ(names(), QStringList({"door", "gate"}));
    EXPECT_EQ(read(blocks + "/doors.qvl"), QByteArray("door\r\ngate\r\n"));
    EXPECT_EQ(read(blocks + "/gate.qvb"), read(outside + "/gate.qvb"));
    EXPECT_EQ(read(blocks + "/door.qvb"), ownDoor);

    // Removing takes the name from the list, not the file from the folder.
    clickName("door");
    menu("Remove From Library");
    EXPECT_EQ(names(), QStringList({"gate"}));
    EXPECT_EQ(read(blocks + "/doors.qvl"), QByteArray("gate\r\n"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(blocks + "/door.qvb")));

    // "All Blocks" has no list file: adding copies, removing does nothing.
    writeBlock(outside + "/bench.qvb", 0, 0, 1, 1);
    // With "doors" as the only library, entry 1 is "All Blocks". It still shows "door", whose file
    // stayed in the folder when the name left the list.
    chooseLibrary(1);
    form().ChooseBlockFiles = [&](const std::string&) { return std::vector<std::string>{outside + "/bench.qvb"}; };
    menu("Add Blocks To Library");
    EXPECT_EQ(names(), QStringList({"bench", "door", "gate"}));
    clickName("door");
    menu("Remove From Library");
    EXPECT_EQ(names(), QStringList({"bench", "door", "gate"}));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(blocks + "/All Blocks.qvl")));
    // Reads the libraries again: a list file written for "All Blocks" would now show up as a
    // library of its own.
    dialog.FillLibraries();
    EXPECT_EQ(libraries(), QStringList({"doors", "All Blocks"}));
}

TEST_F(BlockDialogTest, SelectionAsBlockRefusesBadNamesAndEmptySelections)
{
    list("doors", "");
    open();
    auto script = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* dialogs = script.get();
    // The first click takes "../x" and the message that refuses it. The second takes "door", a
    // good name, and ends without a message because nothing is selected.
    script->AnswerText(TScriptedDialogs::dkInput, "../x");
    script->AnswerMessage(IDOK);
    script->AnswerText(TScriptedDialogs::dkInput, "door");
    TDialogsOverride over(std::move(script));
    QTest::mouseClick(form().SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(dialogs->Calls()[0].Caption, "Make Block");
    EXPECT_EQ(dialogs->Calls()[0].Text, "Block Name");
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("x.qvb"))));
    // Nothing selected: no file and no entry.
    QTest::mouseClick(form().SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(dialogs->Unexpected(), 0);
    EXPECT_TRUE(names().isEmpty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(blocks + "/door.qvb")));
    EXPECT_EQ(read(blocks + "/doors.qvl"), QByteArray());
}

TEST_F(BlockDialogTest, DraggingThePreviewCarriesItsFile)
{
    block("door");
    list("doors", "door\r\n");
    open();
    std::unique_ptr<QMimeData> carried;
    // Takes the place of the real drag and becomes the owner of the data.
    form().StartDrag = [&](QMimeData* data) { carried.reset(data); };
    QWidget* box = form().BlockBox;
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(50, 50));
    // A move of 2 and 1 pixels is too short to start a drag; the next one, 20 pixels each way from
    // the press, does.
    QTest::mouseMove(box, QPoint(52, 51));
    EXPECT_EQ(carried, nullptr);
    QTest::mouseMove(box, QPoint(70, 70));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(70, 70));
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->data(QString::fromLatin1(BlockMimeType)).toStdString(), blocks + "/door.qvb");
}

// ---- with the drawing's block files ------------------------------------------------------------

// Answers the save dialog with a fixed file and records the request.
class SaveAnswer : public TDrawingDialogs {
public:
    explicit SaveAnswer(std::string answer) : answer_(std::move(answer)) {}
    bool OpenDrawing(TFileDialogRequest&) override { return false; }
    bool SaveDrawing(TFileDialogRequest& request) override
    {
        // The request is copied before its file name is replaced, so Asked keeps the name the
        // caller proposed. An empty answer acts as a cancelled dialog.
        Asked.push_back(request);
        if (answer_.empty())
            return false;
        request.FileName = answer_;
        return true;
    }
    bool Print() override { return false; }
    bool PrinterSetup() override { return false; }
    std::vector<TFileDialogRequest> Asked;

private:
    std::string answer_;
};

TEST_F(BlockDialogTest, SelectionAsBlockTakesTheDayCountForATakenName)
{
    block("door", 0, 0, 7, 7);
    list("doors", "door\r\n");
    open();
    const QByteArray oldDoor = read(blocks + "/door.qvb");
    // Gives the button a figure to save; with nothing selected it would write no file.
    drawing->Rectangle(0, 10, 10, 30, 20, 1, 0, 0, 0, clWhite, true);
    auto script = std::make_unique<TScriptedDialogs>();
    script->AnswerText(TScriptedDialogs::dkInput, "door");
    script->AnswerText(TScriptedDialogs::dkInput, "gate");
    TDialogsOverride over(std::move(script));

    QTest::mouseClick(form().SpeedButton2, Qt::LeftButton);
    // A taken name gets the number of days since 30 December 1899 added to it; on 1 January 1900
    // "door" would have become "door2". The old file stays as it was and the dated name joins the
    // library's list.
    const std::string dated = "door" + std::to_string(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    EXPECT_EQ(read(blocks + "/door.qvb"), oldDoor);
    EXPECT_TRUE(read(blocks + "/" + dated + ".qvb").startsWith(QByteArray("TBlock\0", 7)));
    EXPECT_EQ(names(), QStringList({"door", QString::fromStdString(dated)}));
    EXPECT_EQ(read(blocks + "/doors.qvl"), QByteArray::fromStdString("door\r\n" + dated + "\r\n"));

    // "gate" is free, so it is used as it is, without a number.
    QTest::mouseClick(form().SpeedButton2, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(blocks + "/gate.qvb")));
    EXPECT_EQ(names(), QStringList({"door", QString::fromStdString(dated), "gate"}));
}

TEST_F(BlockDialogTest, InsertIntoDrawingAndDropOnTheView)
{
    block("door", 0, 0, 20, 10);
    list("doors", "door\r\n");
    open();
    QTest::mouseClick(form().SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(drawing->FigureCount(), 1);
    TDoubleRect r;
    drawing->FigureAt(0)->GetExtentRect(r);
    EXPECT_NEAR((r.Left + r.Right) / 2, drawing->WorkWidth() / 2, 1e-6);
    EXPECT_NEAR((r.Top + r.Bottom) / 2, drawing->WorkHeight() / 2, 1e-6);

    // The preview dragged onto the view is inserted where it is dropped.
    drawing->resize(700, 500);
    // The view needs a size and an exposed window before a drawing position can be turned into a
    // pixel and events sent to its surface.
    drawing->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(drawing.get()));
    std::unique_ptr<QMimeData> carried;
    form().StartDrag = [&](QMimeData* data) { carried.reset(data); };
    QTest::mousePress(form().BlockBox, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseMove(form().BlockBox, QPoint(80, 80));
    QTest::mouseRelease(form().BlockBox, Qt::LeftButton, {}, QPoint(80, 80));
    ASSERT_NE(carried, nullptr);
    double x = 60, y = 70, z = 0;
    // Changes x and y in place, from a position in the drawing to one on the surface. Rounding to
    // whole pixels moves the point a little, hence the tolerance of 0.5 below, where the centred
    // insert allows 1e-6.
    drawing->ConvertXY(x, y, z);
    const QPoint at(Round(x), Round(y));
    QWidget* surface = drawing->Surface();
    // The events go straight to the surface with the data caught above. The enter event comes
    // first, as in a real drag, and has to be accepted before the drop is sent.
    QDragEnterEvent enter(at, Qt::CopyAction, carried.get(), Qt::LeftButton, {});
    QApplication::sendEvent(surface, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, carried.get(), Qt::LeftButton, {});
    QApplication::sendEvent(surface, &drop);
    ASSERT_EQ(drawing->FigureCount(), 2);
    drawing->FigureAt(1)->GetExtentRect(r);
    EXPECT_NEAR((r.Left + r.Right) / 2, 60, 0.5);
    EXPECT_NEAR((r.Top + r.Bottom) / 2, 70, 0.5);
}

TEST_F(BlockDialogTest, DoubleClickSavesThePictureWhereTheUserSays)
{
    block("door", 0, 0, 20, 10);
    list("doors", "door\r\n");
    open();
    const std::string target = elsewhere.filePath(QStringLiteral("door picture.emf")).toStdString();
    auto answer = std::make_unique<SaveAnswer>(target);
    SaveAnswer* save = answer.get();
    auto previous = SetDrawingDialogs(std::move(answer));
    QTest::mouseDClick(form().ScrollBox1, Qt::LeftButton, {}, QPoint(1, 1));
    // Puts the former dialogs back and takes ours out again. Keeping them in a variable matters:
    // save points into that object and is read below.
    const std::unique_ptr<TDrawingDialogs> ours = SetDrawingDialogs(std::move(previous));
    ASSERT_EQ(save->Asked.size(), 1u);
    // The proposed name is the block's name with .emf; the file itself is written to the path the
    // answer gave, and is loaded from there.
    EXPECT_EQ(save->Asked[0].FileName, "door.emf");
    EXPECT_EQ(save->Asked[0].Title, "Save Block Picture");
    TMetafile picture;
    picture.LoadFromFile(target);
    EXPECT_FALSE(picture.Empty());
}

} // namespace
} // namespace orvane::test
