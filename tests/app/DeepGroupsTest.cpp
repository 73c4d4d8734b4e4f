// Groups of groups, through the program's window as a user drives it: a
// rectangle grouped over and over with Ctrl+G and Arrange > Group
// Selection stops at the deepest level a drawing file holds, with a
// message; that group shows, saves and opens again, copies and pastes (on
// the page and inside itself), makes a block that inserts, all of it
// whole. A drawing or records on the clipboard one level deeper are
// refused with the reader's message, the open drawing as it was.

#include "MainWindowFixture.h"
#include "MenuClicks.h"

#include "app/MainForm.h"
#include "document/FigureBlock.h"
#include "drawing/Quarvel.h"
#include "figures/CommandIds.h"
#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "figures/Rectangle.h"
#include "platform/ClipboardTransfer.h"
#include "platform/Files.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedDrawingDialogs.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

constexpr const char* STooDeepToGroup =
    "Group Selection would nest figures more than 32 levels deep, more than a drawing file can hold. "
    "Nothing was changed.";

// The levels of Figure: a group is one more than its deepest member.
int Levels(const TFigure& figure)
{
    int deepest = 0;
    if (const auto* group = dynamic_cast<const TFigureGrp*>(&figure))
        for (const auto& member : group->Members)
            deepest = std::max(deepest, Levels(*member));
    return 1 + deepest;
}

class DeepGroups : public MainWindowFixture {
protected:
    // The colour the window shows at a point of the page.
    QRgb shown(double x, double y)
    {
        q->RefreshNow();
        const QImage image = q->Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return image.pixel(px(x, y)) & 0xFFFFFF;
    }
    // The texts of the message boxes shown since the last call.
    std::vector<std::string> messages()
    {
        const std::vector<std::string> all = dialogs->MessageTexts();
        std::vector<std::string> recent(all.begin() + ptrdiff_t(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return recent;
    }
    // A rectangle from (20, 20) to (40, 35) mm drawn with its tool and
    // grouped 31 times over (Ctrl+G, the last time by the menu): a group 32
    // levels deep, selected.
    void drawDeepGroup()
    {
        draw("TRectangle", 20, 20, 40, 35);
        ASSERT_EQ(q->FigureCount(), 1);
        key(Qt::Key_A);
        for (int i = 0; i < MaxFigureNesting - 2; ++i)
            key(Qt::Key_G);
        ChooseMenu(*form, QStringLiteral("Arrange"), QStringLiteral("Group Selection"));
        ASSERT_EQ(q->FigureCount(), 1);
        ASSERT_EQ(Levels(*q->FigureAt(0)), MaxFigureNesting);
        ASSERT_TRUE(q->FigureAt(0)->Selected);
    }

    size_t seen_ = 0;
};

// Grouped once more, by the menu or by Ctrl+G, the group is refused with a
// message: nothing changes, the next Ctrl+Z takes the last grouping back.
// The group shows its rectangle, is saved and opened again, pasted on the
// page and inside itself, and saved and opened again with the copies; made
// a block (Ctrl+M) and inserted with the block tool: every copy is as deep
// as the group and shows.
TEST_F(DeepGroups, GroupingStopsAtTheLimitAndTheGroupSavesOpensPastesAndInsertsWhole)
{
    TDrawingDialogsOverride fileDialogs;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_NO_FATAL_FAILURE(start());
    const QRgb page = shown(30, 50);
    ASSERT_NO_FATAL_FAILURE(drawDeepGroup());
    TFigure* deep = q->FigureAt(0);
    EXPECT_NE(shown(20, 27), page) << "the rectangle's left side";
    EXPECT_EQ(shown(30, 27), page) << "inside the rectangle";

    const int steps = q->Model().UndoStepCount();
    for (const char* how : {"menu", "Ctrl+G"}) {
        SCOPED_TRACE(how);
        dialogs->AnswerMessage(IDOK);
        if (std::string(how) == "menu")
            ChooseMenu(*form, QStringLiteral("Arrange"), QStringLiteral("Group Selection"));
        else
            key(Qt::Key_G);
        EXPECT_EQ(messages(), std::vector<std::string>{STooDeepToGroup});
        ASSERT_EQ(q->FigureCount(), 1);
        EXPECT_EQ(q->FigureAt(0), deep);
        EXPECT_TRUE(deep->Selected);
        EXPECT_EQ(Levels(*deep), MaxFigureNesting);
        EXPECT_EQ(q->Model().UndoStepCount(), steps);
    }
    key(Qt::Key_Z);
    ASSERT_EQ(q->FigureCount(), 1);
    EXPECT_EQ(Levels(*q->FigureAt(0)), MaxFigureNesting - 1);
    key(Qt::Key_Y);
    ASSERT_EQ(q->FigureAt(0), deep);
    EXPECT_EQ(Levels(*deep), MaxFigureNesting);
    EXPECT_EQ(dialogs->Unexpected(), 0);

    const std::string file = folder.filePath(QStringLiteral("deep.qvd")).toStdString();
    // File > Save (asking for a name the first time), File > Open.
    const auto saveAndOpen = [&] {
        if (q->IsUnNamed())
            fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, file);
        ChooseMenu(*form, QStringLiteral("File"), QStringLiteral("Save"));
        fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddOpen, file);
        ChooseMenu(*form, QStringLiteral("File"), QStringLiteral("Open"));
        EXPECT_EQ(fileDialogs->Pending(), 0u);
        EXPECT_EQ(fileDialogs->Unexpected(), 0);
        EXPECT_TRUE(messages().empty());
    };
    saveAndOpen();
    ASSERT_EQ(q->FigureCount(), 1);
    EXPECT_EQ(Levels(*q->FigureAt(0)), MaxFigureNesting);
    EXPECT_NE(shown(20, 27), page) << "the rectangle opened again";

    // Ctrl+C, then Ctrl+V with the group selected (the copy goes inside it,
    // clipped to it) and with nothing selected (the copy on the page).
    q->DeselectAll(0);
    key(Qt::Key_A);
    key(Qt::Key_C);
    key(Qt::Key_V);
    ASSERT_EQ(q->FigureCount(), 2);
    EXPECT_TRUE(q->FigureAt(1)->IsInside);
    q->DeselectAll(0);
    key(Qt::Key_V);
    ASSERT_EQ(q->FigureCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Levels(*q->FigureAt(i)), MaxFigureNesting) << i;
    saveAndOpen();
    ASSERT_EQ(q->FigureCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Levels(*q->FigureAt(i)), MaxFigureNesting) << i;
    EXPECT_TRUE(q->FigureAt(1)->IsInside) << "the copy pasted inside the group comes back inside it";
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");

    // Ctrl+M with the group selected, then the block placed with its tool.
    q->DeselectAll(0);
    q->SelectFigure(q->FigureAt(0));
    dialogs->AnswerText(TScriptedDialogs::dkInput, "Deep");
    key(Qt::Key_M);
    const std::string block = BlockFilePath("Deep");
    ASSERT_TRUE(IsExistingFile(block));
    q->DeselectAll(0);
    use(toolBlockFile, block.c_str(), {DoublePoint(70, 45)});
    ASSERT_EQ(q->FigureCount(), 4);
    TFigure* inserted = q->FigureAt(3);
    EXPECT_NE(dynamic_cast<TBlock*>(inserted), nullptr);
    EXPECT_EQ(Levels(*inserted), MaxFigureNesting);
    TDoubleRect r;
    inserted->GetExtentRect(r);
    EXPECT_NE(shown(r.Left, (r.Top + r.Bottom) / 2), page) << "the inserted block's left side";
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(dialogs->Unexpected(), 0);
    close();
}

// A drawing one level deeper than the limit (made by hand: the program
// makes none) is refused by File > Open with the reader's message; records
// that deep on the clipboard are refused by Ctrl+V the same way. The
// drawing open stays as it was.
TEST_F(DeepGroups, InputOneLevelTooDeepIsRefusedOnOpenAndOnPaste)
{
    TDrawingDialogsOverride fileDialogs;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TDrawingModel source;
    std::unique_ptr<TFigure> deep = TRectangle::Create(DoublePoint(0, 0), DoublePoint(5, 5), {1, 0, clBlack},
                                                       {bsSolid, clRed}, {source.LayerAt(0), true, nullptr});
    for (int level = 1; level <= MaxFigureNesting; ++level) {
        auto outer = TFigureGrp::Create(source.LayerAt(0), nullptr);
        outer->AddFigure(std::move(deep));
        deep = std::move(outer);
    }
    ASSERT_EQ(Levels(*deep), MaxFigureNesting + 1);
    const std::vector<uint8_t> records = WriteFigureBlock({deep.get()});
    source.AppendFigure(std::move(deep));
    const std::string tooDeep = folder.filePath(QStringLiteral("too-deep.qvd")).toStdString();
    source.SaveToFile(tooDeep);

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(drawDeepGroup());
    const std::string file = folder.filePath(QStringLiteral("open.qvd")).toStdString();
    fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, file);
    ChooseMenu(*form, QStringLiteral("File"), QStringLiteral("Save"));
    TFigure* open = q->FigureAt(0);

    dialogs->AnswerMessage(IDOK);
    fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddOpen, tooDeep);
    ChooseMenu(*form, QStringLiteral("File"), QStringLiteral("Open"));
    EXPECT_EQ(messages(), std::vector<std::string>{SFigureNestingTooDeep});
    ASSERT_EQ(q->FigureCount(), 1);
    EXPECT_EQ(q->FigureAt(0), open);

    StreamToClipboard(records, TQVDrawing::FigureClipboardFormat());
    const int steps = q->Model().UndoStepCount();
    q->DeselectAll(0);
    dialogs->AnswerMessage(IDOK);
    key(Qt::Key_V);
    EXPECT_EQ(messages(), std::vector<std::string>{SFigureNestingTooDeep});
    ASSERT_EQ(q->FigureCount(), 1);
    EXPECT_EQ(q->FigureAt(0), open);
    EXPECT_EQ(q->Model().UndoStepCount(), steps);
    EXPECT_EQ(Levels(*open), MaxFigureNesting);
    EXPECT_EQ(q->ActiveFile(), file);
    EXPECT_FALSE(q->Updated);
    EXPECT_EQ(dialogs->Unexpected(), 0);
    close();
}

} // namespace
} // namespace orvane::test
