// How deep figures nest, through the host functions: grouping stops at the
// deepest level a drawing file holds, and a group that deep saves, loads,
// copies, pastes and inserts as a block whole; importing it as a group of
// its own, converting a text that deep to curves, would pass the limit and
// are refused; a file one level deeper is refused on load and on paste.

#include "QvDocFixture.h"

#include "document/DrawingModel.h"
#include "document/FigureBlock.h"
#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "figures/Rectangle.h"
#include "platform/ClipboardTransfer.h"
#include "platform/Files.h"

#include <algorithm>
#include <fstream>

namespace orvane::test {
namespace {

std::string TooDeep(const std::string& command)
{
    return command
           + " would nest figures more than 32 levels deep, more than a drawing file can hold. "
             "Nothing was changed.";
}

class QvNesting : public QvDoc {
protected:
    // The levels of a figure, walked through the host functions: a group is
    // one more than its deepest member.
    static int Levels(int32_t figure)
    {
        int deepest = 0;
        const int32_t members = qvFigureGrpGetFigureCount(figure);
        for (int32_t i = 0; i < members; ++i)
            deepest = std::max(deepest, Levels(qvFigureGrpGetFigureHandle(figure, i)));
        return 1 + deepest;
    }
    static int32_t Top() { return int32_t(qvGetPropFigureCount()); }
    int32_t FigureHandle(int index) { return int32_t(D().FigureAt(index)->UserHandle()); }
    // The texts of the message boxes shown since the last call.
    std::vector<std::string> Shown()
    {
        const std::vector<std::string> all = dialogs->MessageTexts();
        std::vector<std::string> recent(all.begin() + ptrdiff_t(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return recent;
    }
    // The selection grouped Times times over; the last group.
    static int32_t GroupTimes(int times)
    {
        int32_t group = 0;
        for (int i = 0; i < times; ++i) {
            group = qvGroupSelection();
            if (!group) {
                ADD_FAILURE() << "grouping " << i + 1 << " refused";
                return 0;
            }
        }
        return group;
    }

    size_t seen_ = 0;
};

// A line grouped 31 times over is 32 levels deep, the deepest a drawing
// file holds: the next qvGroupSelection gives 0, says why and changes
// nothing. The group saves and loads, copies and pastes, and makes a
// block file that inserts, each as deep as it is; imported as a group of
// its own it would be a level deeper, and is refused.
TEST_F(QvNesting, GroupingStopsAtTheLimitAndWhatItMadeReadsBackWhole)
{
    Line(10, 10, 60, 40, 0, 1);
    const int32_t deep = GroupTimes(MaxFigureNesting - 1);
    ASSERT_NE(deep, 0);
    EXPECT_EQ(Levels(deep), MaxFigureNesting);
    const int steps = D().Model().UndoStepCount();
    dialogs->AnswerMessage(IDOK);
    EXPECT_EQ(qvGroupSelection(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{TooDeep("Group Selection")});
    EXPECT_EQ(Top(), 1);
    EXPECT_EQ(FigureHandle(0), deep);
    EXPECT_EQ(D().Model().UndoStepCount(), steps);
    EXPECT_EQ(qvGetSelectedHandle(0), deep);

    const std::string file = Path("deep.qvd");
    qvSaveToFile(0, file.c_str());
    qvClear(0);
    ASSERT_EQ(Top(), 0);
    qvLoadFromFile(file.c_str());
    ASSERT_EQ(Top(), 1);
    const int32_t loaded = FigureHandle(0);
    EXPECT_EQ(Levels(loaded), MaxFigureNesting);

    qvSelectFigure(loaded);
    qvCopyToClipBoard();
    qvPasteFromClipBoard(0);
    ASSERT_EQ(Top(), 2);
    EXPECT_EQ(Levels(FigureHandle(1)), MaxFigureNesting);

    const std::string block = Path("Deep.qvb");
    qvDeselectAll(0);
    qvSelectFigure(loaded);
    qvMakeSelectionBlock(block.c_str());
    ASSERT_TRUE(IsExistingFile(block));
    const int32_t inserted = qvInsertBlockwithFileName(0, block.c_str(), 100, 100);
    ASSERT_NE(inserted, 0);
    EXPECT_EQ(Top(), 3);
    EXPECT_EQ(Levels(inserted), MaxFigureNesting);
    EXPECT_TRUE(Shown().empty());

    dialogs->AnswerMessage(IDOK);
    EXPECT_EQ(qvImportDrawing(0, 0, 0, file.c_str(), 0), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{TooDeep("Import")});
    EXPECT_EQ(Top(), 3);

    // A drawing whose group is a level shallower imports, a level deeper.
    qvClear(0);
    Line(10, 10, 60, 40, 0, 1);
    ASSERT_NE(GroupTimes(MaxFigureNesting - 2), 0);
    const std::string shallower = Path("shallower.qvd");
    qvSaveToFile(0, shallower.c_str());
    qvClear(0);
    const int32_t imported = qvImportDrawing(0, 0, 0, shallower.c_str(), 0);
    ASSERT_NE(imported, 0);
    EXPECT_EQ(Levels(imported), MaxFigureNesting);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(D().Model().CheckFigureReferences(), "");
}

// A text at the bottom of groups becomes a group of its outlines when made
// curves: at the limit that is a level too deep, and Convert To Bezier and
// Duplicate As Bezier change nothing; a level higher they convert it.
TEST_F(QvNesting, ATextDeepInGroupsIsMadeCurvesOnlyWithinTheLimit)
{
    qvTextOut(0, 20, 20, 0, 8, 0, "O", "DejaVu Sans", 0, 0, 1);
    const int32_t deep = GroupTimes(MaxFigureNesting - 1);
    ASSERT_NE(deep, 0);
    const int steps = D().Model().UndoStepCount();
    for (const char* command : {"Convert To Bezier", "Duplicate As Bezier"}) {
        SCOPED_TRACE(command);
        dialogs->AnswerMessage(IDOK);
        if (std::string(command) == "Convert To Bezier")
            qvConvertSelectionToBezier();
        else
            qvDuplicateSelectionAsBezier(5, 5);
        EXPECT_EQ(Shown(), std::vector<std::string>{TooDeep(command)});
        ASSERT_EQ(Top(), 1);
        EXPECT_EQ(FigureHandle(0), deep);
        EXPECT_EQ(D().Model().UndoStepCount(), steps);
    }

    qvUnDo();
    ASSERT_EQ(Top(), 1);
    ASSERT_EQ(Levels(FigureHandle(0)), MaxFigureNesting - 1);
    qvSelectFigure(FigureHandle(0));
    qvConvertSelectionToBezier();
    ASSERT_EQ(Top(), 1);
    EXPECT_EQ(Levels(FigureHandle(0)), MaxFigureNesting);
    EXPECT_TRUE(Shown().empty());
}

// A drawing file and clipboard records one level deeper than the limit
// (made by hand: the program makes none): the load says why and leaves the
// drawing as it was; the paste inserts nothing.
TEST_F(QvNesting, InputOneLevelTooDeepIsRefusedOnLoadAndOnPaste)
{
    TDrawingModel source;
    std::unique_ptr<TFigure> deep = TRectangle::Create(DoublePoint(0, 0), DoublePoint(5, 5), {1, 0, clBlack},
                                                       {bsSolid, clRed}, {source.LayerAt(0), true, nullptr});
    for (int level = 1; level <= MaxFigureNesting; ++level) {
        auto outer = TFigureGrp::Create(source.LayerAt(0), nullptr);
        outer->AddFigure(std::move(deep));
        deep = std::move(outer);
    }
    const std::vector<uint8_t> records = WriteFigureBlock({deep.get()});
    source.AppendFigure(std::move(deep));
    const std::string file = Path("too-deep.qvd");
    {
        TMemoryStream out;
        source.SaveToStream(out);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(out.Bytes().data()), std::streamsize(out.Bytes().size()));
    }

    Line(10, 10, 60, 40);
    const int32_t line = FigureHandle(0);
    dialogs->AnswerMessage(IDOK);
    qvLoadFromFile(file.c_str());
    EXPECT_EQ(Shown(), std::vector<std::string>{SFigureNestingTooDeep});
    ASSERT_EQ(Top(), 1);
    EXPECT_EQ(FigureHandle(0), line);

    StreamToClipboard(records, TQVDrawing::FigureClipboardFormat());
    const int steps = D().Model().UndoStepCount();
    qvPasteFromClipBoard(0);
    ASSERT_EQ(Top(), 1);
    EXPECT_EQ(FigureHandle(0), line);
    EXPECT_EQ(D().Model().UndoStepCount(), steps);
    EXPECT_EQ(D().Model().CheckFigureReferences(), "");
}

} // namespace
} // namespace orvane::test
